/*
 * Holds the special-event state in one singleton: a model table that LoadXml fills and a schedule
 * that ReadEventList replaces. The front entry of the schedule counts as the current event, and
 * its model id is the key into the table, so currency and reward queries need both to be filled.
 * IsEvent is worked out from the clock on every call, while m_bIsPreviouslyAEvent keeps the answer
 * last acted upon.
 */
#include "account/party/EventManager.h"

#include "account/design/DesignTable.h"
#include "account/player/PlayerData.h"
#include "toolkit/qvTools.h"
#include "toolkit/xml/qvXmlReader.h"

void EventManager::Init() { LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH)); }

void EventManager::LoadXml(std::string_view sXml) {
  instance()->m_eventDictionary = DesignTable::ReadKeyedModels<EventData>(RESOURCE_PATH, sXml, "EVENT");
}

EventManager::EventInfoPtr EventManager::GetCurrentEvent() const {
  return m_eventList.empty() ? nullptr : m_eventList.front();
}

bool EventManager::IsEvent() const {
  if (!PlayerData::instance()->IsFTUEEnded()) return false;
  const EventInfoPtr event = GetCurrentEvent();
  return event && event->IsEventRunning(qvTools::GetTimeSinceUnixEpoch(false));
}

EventManager::EventDataPtr EventManager::GetCurrentEventData() const {
  const EventInfoPtr event = GetCurrentEvent();
  return event ? GetEventData(event->m_sEventModelId) : nullptr;
}

GameItem::Currency EventManager::GetCurrentSpecialCurrency() const {
  const EventDataPtr model = IsEvent() ? GetCurrentEventData() : nullptr;
  return model ? model->m_eventCurrency : GameItem::Currency::Count;
}

int EventManager::GetCurrentCurrencyAdd(BattleResultType result) const {
  const EventDataPtr model = GetCurrentEventData();
  // A result whose enum position is negative pays 0; the test has to precede the indexing below.
  if (!model || !model->m_battleCurrencyRewards || qvEnumPosition(result) < 0) return 0;
  return (*model->m_battleCurrencyRewards)[result];
}

bool EventManager::IsEventStatusChange() {
  const bool bIsEvent = IsEvent();
  if (bIsEvent == m_bIsPreviouslyAEvent) return false;
  // The flag is stored after the refresh, so if the refresh raises, the next call still sees the
  // change.
  PlayerData::instance()->playerShopData().RefreshShop();
  m_bIsPreviouslyAEvent = bIsEvent;
  return true;
}

void EventManager::ReadEventList(const qvJsonListPtr& eventList) {
  std::vector<EventInfoPtr> events;
  if (eventList)
    for (const qvJsonValue& entry : *eventList) events.push_back(std::make_shared<EventInfo>(entry.AsObject()));
  m_eventList = std::move(events);
}

void EventManager::SetupEvent(const qvJsonListPtr& eventList) {
  ReadEventList(eventList);
  m_bIsPreviouslyAEvent = IsEvent();
}

// The flag is left alone here: if it is true and the new list is empty, the next
// IsEventStatusChange returns true.
void EventManager::UpdateEvent(const qvJsonListPtr& eventList) { ReadEventList(eventList); }
