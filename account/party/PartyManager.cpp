/*
 * Keeps the party models and the backend's schedule and answers questions about the party running
 * now. The front entry is the current party; IsParty adds the player's progress and the clock to
 * that, and the banner and skin queries go through it. SetupParty and UpdateParty replace the
 * schedule, while IsPartyStatusChange compares a fresh IsParty with the stored flag and sets off
 * the follow-up work when they differ.
 */
#include "account/party/PartyManager.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/design/DesignTable.h"
#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "toolkit/qvTools.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

std::uint32_t UtcNow() { return qvTools::GetTimeSinceUnixEpoch(false); }

}  // namespace

void PartyManager::Init() { LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH)); }

void PartyManager::LoadXml(std::string_view sXml) {
  instance()->m_partyDictionary = DesignTable::ReadKeyedModels<PartyData>(RESOURCE_PATH, sXml, "PARTY");
}

PartyManager::PartyInfoPtr PartyManager::GetCurrentParty() const {
  return m_partyList.empty() ? nullptr : m_partyList.front();
}

bool PartyManager::IsParty() const {
  const auto player = PlayerData::instance();
  if (!player->IsFTUEEnded() || !player->IsTutoFlagDone(static_cast<int>(TutorialManager::tutoCondition::firstJoker)))
    return false;
  const PartyInfoPtr party = GetCurrentParty();
  return party && party->IsPartyRunning(UtcNow());
}

PartyManager::PartyInfoPtr PartyManager::GetRunningParty() const { return IsParty() ? GetCurrentParty() : nullptr; }

PartyManager::PartyInfoPtr PartyManager::GetResultAciveParty() const {
  if (m_partyList.empty()) return nullptr;
  // Only the dates count here, not the tutorial conditions of IsParty. If the front party starts
  // tomorrow, the entry at index 1 is returned.
  if (m_partyList.front()->IsPartyRunning(UtcNow())) return m_partyList.front();
  return m_partyList.size() > 1 ? m_partyList[1] : nullptr;
}

bool PartyManager::IsPartyStatusChange() {
  const bool bIsParty = IsParty();
  if (bIsParty == m_bIsPreviouslyAParty) return false;
  if (NetworkBDDManager* bdd = engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>())
    bdd->UpdatePartyList();
  else
    engine::LogError("No backend client to ask for the party list");
  const auto player = PlayerData::instance();
  // The ranks of a party that has just ended are final only once the backend has counted it.
  if (m_bIsPreviouslyAParty) player->AskToRefreshPartyRank();
  player->playerShopData().m_onShopChange();
  // Stored last because the rank check above needs the old value: true there means that a party
  // has just ended.
  m_bIsPreviouslyAParty = bIsParty;
  return true;
}

std::string PartyManager::GetCurrentBossBanner() const {
  const PartyInfoPtr party = GetRunningParty();
  const std::optional<std::string> sBanName = party ? party->GetParam("sBanName") : std::nullopt;
  return sBanName && !sBanName->empty() ? *sBanName : std::string(DEFAULT_BOSS_BANNER);
}

PartyData::partySpecialEvent PartyManager::GetCurrentPartySpecialEvent() const {
  const PartyInfoPtr party = GetRunningParty();
  return party ? party->GetSpecialEvent() : PartyData::partySpecialEvent::none;
}

void PartyManager::ReadPartyList(const qvJsonListPtr& partyList) {
  std::vector<PartyInfoPtr> parties;
  if (partyList)
    for (const qvJsonValue& entry : *partyList) parties.push_back(std::make_shared<PartyInfo>(entry.AsObject()));
  // The new entries are fresh objects without listeners, so a screen must set its score, rank and
  // step callbacks on them again.
  m_partyList = std::move(parties);
}

void PartyManager::SetupParty(const qvJsonListPtr& partyList) {
  ReadPartyList(partyList);
  // Must follow the reading, since IsParty looks at the new list.
  m_bIsPreviouslyAParty = IsParty();
}

void PartyManager::UpdateParty(const qvJsonListPtr& partyList) {
  ReadPartyList(partyList);
  // Called once the new list is in place, so the listener reads the new parties. The status flag
  // stays as it was, leaving a change for IsPartyStatusChange to find.
  if (m_onUpdateParty) m_onUpdateParty();
}

void PartyManager::UpdatePartyScore(int nPartyId, int nScore, int nRanking, int nPreviousRanking, int nLevel) {
  for (const PartyInfoPtr& party : m_partyList) {
    if (party->m_nPartyId != nPartyId) continue;
    // Each setter may call its listener at once, so a score listener still sees the old rank and
    // level.
    party->SetScore(nScore);
    party->SetRanking(nRanking, nPreviousRanking);
    party->SetLevel(nLevel);
    return;
  }
}
