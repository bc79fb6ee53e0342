/*
 * Decides which pop-ups, reminders and adverts are due and remembers what has been offered.
 * HasPopupToShow and the CheckShow methods are not plain queries: a true answer stores an id, a
 * day or a flag and saves it, so they should be called only when the pop-up will really be
 * displayed. Adverts and the welcome pack compare m_nBattlePlayed with a count fixed in advance.
 * The golden-ticket reminder is first armed by SetPartyGoldenTicketInform, then reported by
 * CheckShowPartyGoldenTicketInform.
 */
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "account/backend/IBackendClientHost.h"
#include "account/game/GameParams.h"
#include "account/party/EventData.h"
#include "account/party/EventInfo.h"
#include "account/party/EventManager.h"
#include "account/party/PartyInfo.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/social/FacebookManager.h"
#include "engine/Context.h"
#include "toolkit/qvTools.h"

namespace {

constexpr const char* WELCOME_PACK_OFFER = "StarterPackBundle0";
constexpr const char* PACK_BUNDLE_PARAM = "packBundleId";

std::int64_t Now() { return qvTools::GetTimeSinceUnixEpoch(false); }

// 1 to 366, on the device's local calendar.
int LocalDayOfYear() {
  const std::time_t nLocal = static_cast<std::time_t>(engine::Context::Require().time().LocalNowSeconds());
  std::tm date{};
  // The seconds are already in local time, so the UTC conversion is used: localtime_r would apply
  // the time zone a second time.
  gmtime_r(&nLocal, &date);
  return date.tm_yday + 1;
}

// A missing parameter never matches, not even a withdrawn (empty) offer.
bool IsOffered(const std::optional<std::string>& sBundleId, const std::string& sOffer) {
  return sBundleId && !sBundleId->empty() && *sBundleId == sOffer;
}

// Yields nothing when no event runs or when the event or its model cannot be found; IsOffered then
// answers false.
std::optional<std::string> RunningEventBundle() {
  const std::shared_ptr<EventManager> events = EventManager::instance();
  if (!events->IsEvent()) return std::nullopt;
  const EventManager::EventInfoPtr event = events->GetCurrentEvent();
  const EventManager::EventDataPtr model = event ? EventManager::GetEventData(event->m_sEventModelId) : nullptr;
  return model ? model->GetParam(PACK_BUNDLE_PARAM) : std::nullopt;
}

// The golden-ticket reminder sells the bundle that the party, or the running event, points at.
bool IsGoldenTicketOfferMatching(const PartyInfo& party, const std::string& sOffer) {
  return IsOffered(party.GetParam(PACK_BUNDLE_PARAM), sOffer) || IsOffered(RunningEventBundle(), sOffer);
}

constexpr const char* UNLIMITED_PACK_OFFER = "KidsBundle";
constexpr int RATE_POPUP_MIN_LEVEL = 2;
constexpr int FACEBOOK_POPUP_MIN_BATTLES = 5;

bool IsUnlimitedPackPopupDue(const PlayerData& data) {
  return data.playerShopData().sAvailableBundlePack() == UNLIMITED_PACK_OFFER;
}
bool IsRatePopupDue(const PlayerData& data) { return data.levelInfos().nLevel() >= RATE_POPUP_MIN_LEVEL; }
bool IsFacebookJoinPopupDue(const PlayerData& data) {
  return data.m_nBattlePlayed >= FACEBOOK_POPUP_MIN_BATTLES && !FacebookManager::instance()->isLoggin();
}

// In the order they are offered: the first one due and not yet shown wins.
struct OneShotPopup {
  // Points at the saved flag, so HasPopupToShow can both test it and set it.
  bool PlayerData::*bShown;
  NoMainPlacePopup ePopup;
  bool (*isDue)(const PlayerData&);
};
constexpr OneShotPopup ONE_SHOT_POPUPS[] = {
    {&PlayerData::m_bHasUnlimitedPackPopupShown, NoMainPlacePopup::unlimitedPack, &IsUnlimitedPackPopupDue},
    {&PlayerData::m_bHasRatePopupShown, NoMainPlacePopup::RatePopup, &IsRatePopupDue},
    {&PlayerData::m_bHasFbPopupShown, NoMainPlacePopup::facebookJoin, &IsFacebookJoinPopupDue},
};

}  // namespace

void PlayerData::AddOneBattleStat() {
  ++m_nBattlePlayed;
  InternalSave();
}

bool PlayerData::IsAdReward() const {
  if (!IsFTUEEnded()) return false;
  // Either enough battles or enough time is sufficient. Load sets the battle count to 0, so the
  // first test holds after each start. The time is added in 64 bits, where it cannot wrap.
  return m_nBattlePlayed >= m_nAdBattlePlayed ||
         static_cast<std::int64_t>(m_adRewardTimer) + GameParams::TIME_FOR_ADREWARD < Now();
}

void PlayerData::UpdateNextAdReward() {
  // Restarts both conditions of IsAdReward: the time from now, the battles from the present count.
  m_adRewardTimer = static_cast<std::uint32_t>(Now());
  m_nAdBattlePlayed = m_nBattlePlayed + GameParams::INTER_ADREWARD_BATTLECOUNT;
  InternalSave();
}

void PlayerData::SetWelcomePackAlert(int nAlert) {
  // Stored as a total, not as a distance: with 7 battles played and nAlert 3, the alert is due
  // from battle 10.
  m_nWelcomePackAlert = m_nBattlePlayed + nAlert;
  InternalSave();
}

bool PlayerData::IsWelcomeAlertAvailable() const {
  // -1 is the default in Load and means that no alert was set; without this test the battle count
  // would always pass.
  return playerShopData().sAvailableBundlePack() == WELCOME_PACK_OFFER && m_nWelcomePackAlert != -1 &&
         m_nBattlePlayed >= m_nWelcomePackAlert;
}

// Takes the field by reference, so parties and events share the rule. Only the latest id is kept:
// the ids 4, 5, 4 in turn are each reported.
bool PlayerData::RememberInform(int& nLastInformId, int nId) {
  if (nId == nLastInformId) return false;
  nLastInformId = nId;
  InternalSave();
  return true;
}

bool PlayerData::CheckShowPartyStartPopup() {
  const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty();
  // Without a party the second half is not evaluated, so the remembered id stays.
  return party && RememberInform(m_nLastPartyStartInformId, party->m_nPartyId);
}

bool PlayerData::CheckShowEventStartPopup() {
  const EventManager::EventInfoPtr event = EventManager::instance()->GetCurrentEvent();
  return event && RememberInform(m_nLastEventInformId, event->m_nEventId);
}

void PlayerData::SetPartyGoldenTicketInform() {
  const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty();
  // A party whose reminder has already been shown is not armed again.
  if (!party || party->m_nPartyId == m_nLastPartyGoldenTicketInformId) return;
  if (!IsGoldenTicketOfferMatching(*party, playerShopData().sAvailableBundlePack())) return;
  m_nPartyHaveToGoldenTicketInformId = party->m_nPartyId;
  InternalSave();
}

bool PlayerData::CheckShowPartyGoldenTicketInform() {
  const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty();
  if (!party || party->m_nPartyId != m_nPartyHaveToGoldenTicketInformId) return false;
  // Checked again because the shop's offer may have changed since the reminder was armed.
  if (!IsGoldenTicketOfferMatching(*party, playerShopData().sAvailableBundlePack())) return false;
  const int nDay = LocalDayOfYear();
  // Party 4 shown on day 120 stays silent for the rest of that day and is shown again on day 121.
  // Another armed party is shown even on day 120.
  if (nDay == m_nPartyGoldenTicketDay && party->m_nPartyId == m_nLastPartyGoldenTicketInformId) return false;
  m_nPartyGoldenTicketDay = nDay;
  m_nLastPartyGoldenTicketInformId = party->m_nPartyId;
  InternalSave();
  return true;
}

bool PlayerData::HasPopupToShow(NoMainPlacePopup& popToShow) {
  for (const OneShotPopup& popup : ONE_SHOT_POPUPS) {
    // Popups already shown and those not yet due are passed over, so a later entry can win before
    // an earlier one is due.
    if (this->*popup.bShown || !popup.isDue(*this)) continue;
    // Marked and saved before returning, so it is not offered again even if the game closes before
    // it appears. Others that are due wait for the next call; popToShow is left alone when the
    // answer is false.
    this->*popup.bShown = true;
    popToShow = popup.ePopup;
    InternalSave();
    return true;
  }
  return false;
}
