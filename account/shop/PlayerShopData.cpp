/*
 * Keeps the player's shop rotation and bundle offer as the backend's dictionaries describe them,
 * and works out which blasons and emotes to show. Setup and SetupSpecialOffer only store values,
 * while the update methods also notify listeners. The pieces on offer are computed anew at each
 * request from the stored ids, the running event or party and what the player owns, so nothing has
 * to be refreshed when one of these changes.
 */
#include "account/shop/PlayerShopData.h"

#include <algorithm>
#include <string_view>

#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/shop/ShopManager.h"
#include "engine/Context.h"
#include "toolkit/qvDicTools.h"

namespace {

using IdList = std::vector<std::string>;

// Ids separated by '|'; empty pieces name nothing.
IdList SplitIds(std::string_view sIds) {
  IdList ids;
  std::size_t nStart = 0;
  // For "a||b" the starts are 0, 2 and 3: "a" is taken, the empty piece at 2 is skipped, "b" is
  // taken, and the next start, 5, ends the loop. An empty text gives no ids.
  while (nStart <= sIds.size()) {
    std::size_t nEnd = sIds.find('|', nStart);
    if (nEnd == std::string_view::npos) nEnd = sIds.size();
    if (nEnd > nStart) ids.emplace_back(sIds.substr(nStart, nEnd - nStart));
    nStart = nEnd + 1;
  }
  return ids;
}

std::optional<IdList> WeeklyIds(const qvJsonObjectPtr& dic, std::string_view sKey) {
  const std::optional<std::string> sIds = qvDicTools::GetValueString(dic, sKey);
  // Absent and empty both mean no weekly list, so callers need to test only one case.
  if (!sIds || sIds->empty()) return std::nullopt;
  return SplitIds(*sIds);
}

// The shop pieces of the running event, else of the running party; none otherwise.
struct SpecialPieces {
  std::optional<IdList> sBlasons;
  std::optional<IdList> sEmotes;
};

// An event takes precedence over a party. If its details or model cannot be found, the result is
// empty and the party is not tried.
SpecialPieces CurrentSpecialPieces() {
  if (EventManager::instance()->IsEvent()) {
    const EventManager::EventInfoPtr event = EventManager::instance()->GetCurrentEvent();
    const EventManager::EventDataPtr model = event ? EventManager::GetEventData(event->m_sEventModelId) : nullptr;
    if (!model) return {};
    return {model->GetBlasonsEvent(), model->GetEmotesEvent()};
  }
  if (PartyManager::instance()->IsParty()) {
    const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty();
    if (!party) return {};
    return {party->GetBlasonsParty(), party->GetEmotesParty()};
  }
  return {};
}

bool IsOwned(const IdList& owned, const std::string& sId) {
  return std::find(owned.begin(), owned.end(), sId) != owned.end();
}

// As many unowned pieces as there are special ones (as there are rotation ones without special
// pieces), special ones first, rotation ones taking the places of owned special ones.
IdList UnownedOnOffer(const std::optional<IdList>& special, const IdList& rotation, const IdList& owned) {
  // The special list sets the number of places even when the rotation is longer. With special s1
  // and s2, rotation r1, r2 and r3, and s1 owned, there are two places and the result is s2, r1. A
  // special list that is present but empty gives zero places, unlike an absent one, which leaves
  // the count to the rotation.
  const std::size_t nCount = special ? special->size() : rotation.size();
  IdList candidates = special.value_or(IdList{});
  candidates.insert(candidates.end(), rotation.begin(), rotation.end());
  IdList retained;
  for (const std::string& sId : candidates) {
    // Fewer pieces than places come back when the player owns too many of the candidates.
    if (retained.size() >= nCount) break;
    if (!IsOwned(owned, sId)) retained.push_back(sId);
  }
  return retained;
}

// Weekly pieces have no substitutes: owned ones just drop out and the list gets shorter.
IdList Unowned(const std::optional<IdList>& ids, const IdList& owned) {
  IdList retained;
  if (!ids) return retained;
  for (const std::string& sId : *ids)
    if (!IsOwned(owned, sId)) retained.push_back(sId);
  return retained;
}

float RealTimeNow() { return static_cast<float>(engine::Context::Require().time().realtimeSinceStartup()); }

}  // namespace

void PlayerShopData::Setup(const qvJsonObjectPtr& dic) {
  m_sBlasonsIds = SplitIds(qvDicTools::GetValueString(dic, "sBlasonsId", ""));
  m_sEmoticonesIds = SplitIds(qvDicTools::GetValueString(dic, "sEmoticonesId", ""));
  m_sWeeklyBlasonsIds = WeeklyIds(dic, "sWeekBlasonsId");
  m_sWeeklyEmoticonesIds = WeeklyIds(dic, "sWeekEmoticonesId");
}

void PlayerShopData::SetupSpecialOffer(const qvJsonObjectPtr& dic) {
  m_sAvailableBundlePack = qvDicTools::GetValueString(dic, "sBundleId", "");
  const int nRemainTime = qvDicTools::GetValueInt32(dic, "RemainTime", 0);
  // A remaining time of -1 is stored as -1 and not turned into an end time. Otherwise the end is
  // on the clock that starts with the application: 3600 seconds left at 120 gives 3720, a value
  // that means nothing in another run.
  m_fEndBundlePackTime = nRemainTime == -1 ? -1.0f : RealTimeNow() + static_cast<float>(nRemainTime);
}

void PlayerShopData::UpdateSpecialOffer(const qvJsonObjectPtr& dic) {
  // The same bundle returns before RemainTime is read, so the end time already set stays.
  if (qvDicTools::GetValueString(dic, "sBundleId", "") == m_sAvailableBundlePack) return;
  SetupSpecialOffer(dic);
  // Raised after both fields are set, so listeners see the new bundle with its own end time.
  m_onAvailablePackChange(m_sAvailableBundlePack);
}

void PlayerShopData::Update(const qvJsonObjectPtr& dic) {
  Setup(dic);
  m_onShopChange();
}

void PlayerShopData::RefreshShop() { m_onShopChange(); }

// Changes only the bundle id; the end time stays as SetupSpecialOffer left it.
void PlayerShopData::SetAvailableBundlePack(const std::string& sBundleId) {
  if (sBundleId == m_sAvailableBundlePack) return;
  m_sAvailableBundlePack = sBundleId;
  m_onAvailablePackChange(sBundleId);
}

PlayerShopData::ShopPieces PlayerShopData::ComputeBlasonAndEmoteInShop() const {
  ShopPieces pieces;
  const SpecialPieces special = CurrentSpecialPieces();
  // Without the "CustoPacks" context all four lists stay empty, whatever the player owns.
  if (ShopManager::instance()->GetShopContext("CustoPacks") == nullptr) return pieces;
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  pieces.sBlasons = UnownedOnOffer(special.sBlasons, m_sBlasonsIds, player->blasonList());
  pieces.sEmotes = UnownedOnOffer(special.sEmotes, m_sEmoticonesIds, player->emoticonesList());
  pieces.sWeeklyBlasons = Unowned(m_sWeeklyBlasonsIds, player->blasonList());
  pieces.sWeeklyEmotes = Unowned(m_sWeeklyEmoticonesIds, player->emoticonesList());
  return pieces;
}

void PlayerShopData::ComputeBlasonAndEmoteInShop(std::vector<std::string>& sBlasons, std::vector<std::string>& sEmotes,
                                                 std::vector<std::string>& sWeeklyBlasons,
                                                 std::vector<std::string>& sWeeklyEmotes) const {
  // The pieces are a local result, so their lists can be moved out; whatever the caller's vectors
  // held is replaced.
  ShopPieces pieces = ComputeBlasonAndEmoteInShop();
  sBlasons = std::move(pieces.sBlasons);
  sEmotes = std::move(pieces.sEmotes);
  sWeeklyBlasons = std::move(pieces.sWeeklyBlasons);
  sWeeklyEmotes = std::move(pieces.sWeeklyEmotes);
}
