#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "account/design/OrderedDictionary.h"
#include "account/party/EventData.h"
#include "account/party/EventInfo.h"
#include "account/party/PartyTypes.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvSingleton.h"

// The device's special events: the model table read once from "GameDesign/Event" and the
// backend's list of scheduled events (the current or next one first). It answers whether an
// event is running, what it pays, and notices when that answer changes.
class EventManager : public qvSingleton<EventManager> {
 public:
  using EventDictionary = OrderedDictionary<EventData>;
  using EventDataPtr = std::shared_ptr<const EventData>;
  using EventInfoPtr = std::shared_ptr<EventInfo>;

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/Event";

  // Reads the resource into this device's table.
  static void Init();
  // The same from a text; the table is replaced only when the whole text reads. A repeated sId,
  // a special or currency that names no member, or a reward that is not an integer raises.
  static void LoadXml(std::string_view sXml);

  static const EventDictionary& EVENT_DICTIONARY() { return instance()->m_eventDictionary; }
  // Null for an id the table does not have.
  static EventDataPtr GetEventData(std::string_view sId) { return EVENT_DICTIONARY().Find(sId); }

  // The first event of the list; null when it is empty.
  EventInfoPtr GetCurrentEvent() const;
  // After the first-time tutorial, while the current event's dates hold now.
  bool IsEvent() const;
  // While an event runs, the currency its model pays; otherwise Count.
  GameItem::Currency GetCurrentSpecialCurrency() const;
  // The current event's reward for that result; 0 without an event or rewards.
  int GetCurrentCurrencyAdd(BattleResultType result) const;
  // Called by the hub: when the answer of IsEvent has changed since last time, refreshes the
  // shop, whose pieces depend on the event, and returns true.
  bool IsEventStatusChange();

  // The backend's list ("events") of the login reply; the login never counts as a change.
  void SetupEvent(const qvJsonListPtr& eventList);
  // The list of the party-list reply.
  void UpdateEvent(const qvJsonListPtr& eventList);

  const std::vector<EventInfoPtr>& eventList() const { return m_eventList; }
  bool bIsPreviouslyAEvent() const { return m_bIsPreviouslyAEvent; }
  void bIsPreviouslyAEvent(bool bEvent) { m_bIsPreviouslyAEvent = bEvent; }

 private:
  // The whole list is read before it replaces the old one, so a bad entry leaves the old list.
  void ReadEventList(const qvJsonListPtr& eventList);
  // The model of the current event; null without one.
  EventDataPtr GetCurrentEventData() const;

  std::vector<EventInfoPtr> m_eventList;
  bool m_bIsPreviouslyAEvent = false;
  EventDictionary m_eventDictionary;
};
