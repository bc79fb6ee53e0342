#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "account/design/OrderedDictionary.h"
#include "account/party/PartyData.h"
#include "account/party/PartyInfo.h"
#include "account/party/PartyTypes.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvSingleton.h"

// The device's parties: the model table read once from "GameDesign/Party" and the backend's list
// of scheduled parties (the current or next one first, the previous one second). It answers
// whether a party is running and notices when that answer changes.
class PartyManager : public qvSingleton<PartyManager> {
 public:
  using PartyType = PartyTypes::PartyType;
  using PartyDictionary = OrderedDictionary<PartyData>;
  using PartyDataPtr = std::shared_ptr<const PartyData>;
  // Shared, so a screen holding a party keeps it when a new list replaces it.
  using PartyInfoPtr = std::shared_ptr<PartyInfo>;

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/Party";
  static constexpr std::string_view DEFAULT_BOSS_BANNER = "pink";

  // Reads the resource into this device's table.
  static void Init();
  // The same from a text; the table is replaced only when the whole text reads. A repeated sId,
  // a type or special that names no member, or a step or rank that is not an integer raises.
  static void LoadXml(std::string_view sXml);

  static const PartyDictionary& PARTY_DICTIONARY() { return instance()->m_partyDictionary; }
  // Null for an id the table does not have.
  static PartyDataPtr GetPartyData(std::string_view sId) { return PARTY_DICTIONARY().Find(sId); }

  // The first party of the list; null when it is empty.
  PartyInfoPtr GetCurrentParty() const;
  // After the first-time tutorial and the first joker, while the current party's dates hold now.
  bool IsParty() const;
  // The party whose results the party screen shows: the first while it runs, else the second.
  PartyInfoPtr GetResultAciveParty() const;
  // Called by the hub: when the answer of IsParty has changed since last time, asks the backend
  // for the list, schedules the rank check of a party that has just ended, tells the shop, and
  // returns true.
  bool IsPartyStatusChange();
  // While a party runs, its "sBanName" when not empty; otherwise the default banner.
  std::string GetCurrentBossBanner() const;
  // While a party runs, its model's skin; otherwise none.
  PartyData::partySpecialEvent GetCurrentPartySpecialEvent() const;

  // The backend's list ("party") of the login reply; the login never counts as a change.
  void SetupParty(const qvJsonListPtr& partyList);
  // The list of the party-list reply; tells the party screen.
  void UpdateParty(const qvJsonListPtr& partyList);
  // The score-update reply, applied to the first party of that id; none of that id: nothing.
  void UpdatePartyScore(int nPartyId, int nScore, int nRanking, int nPreviousRanking, int nLevel);

  const std::vector<PartyInfoPtr>& partyList() const { return m_partyList; }
  const qvJsonListPtr& currentLeaderBoard() const { return m_currentLeaderBoard; }
  void currentLeaderBoard(qvJsonListPtr leaderBoard) { m_currentLeaderBoard = std::move(leaderBoard); }
  bool bIsPreviouslyAParty() const { return m_bIsPreviouslyAParty; }
  void bIsPreviouslyAParty(bool bParty) { m_bIsPreviouslyAParty = bParty; }
  void onUpdateParty(std::function<void()> cbk) { m_onUpdateParty = std::move(cbk); }

 private:
  // The whole list is read before it replaces the old one, so a bad entry leaves the old list.
  void ReadPartyList(const qvJsonListPtr& partyList);
  // The current party while IsParty holds; null otherwise.
  PartyInfoPtr GetRunningParty() const;

  std::function<void()> m_onUpdateParty;
  std::vector<PartyInfoPtr> m_partyList;
  bool m_bIsPreviouslyAParty = false;
  qvJsonListPtr m_currentLeaderBoard;
  PartyDictionary m_partyDictionary;
};
