#include "services/backend/BackendMethods.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "account/backend/NetworkBDDMethods.h"
#include "account/player/GameItem.h"
#include "flow/GameConstants.h"
#include "minigames/framework/MiniGameManager.h"
#include "services/backend/BackendFreshAccount.h"
#include "toolkit/qvDicTools.h"

namespace backend {

namespace {

using Method = NetworkBDDMethods::RequestMethod;
using Fresh = BackendFreshAccount;

constexpr int kBattleTypeFriendly = 1;
constexpr int kBattleTypeTutorial = 3;
constexpr int kFriendlyBattleCost = 5;
constexpr int kBattleCost = 10;
constexpr int kFriendErrorInvalidCode = 1;
constexpr int kFriendErrorOwnCode = 2;
constexpr std::size_t kLoggedTextMax = 200;

// The refusals for want of currency below hold while every account is a fresh one.
static_assert(Fresh::nGems < GameConstants::CHANGENAME_COST && Fresh::nGems < GameConstants::ASKNEWQUEST_COST &&
              Fresh::nCoins == 0);

qvJsonObjectPtr Object(std::initializer_list<std::pair<const char*, qvJsonValue>> members) {
  auto object = qvMakeJsonObject();
  for (const auto& [key, value] : members) object->Set(key, value);
  return object;
}

qvJsonObjectPtr NoProgression() {
  return Object({{"progressionUpdate", qvMakeJsonList()}, {"levelComplete", Fresh::bLevelComplete}});
}

template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& ids, std::string_view sId) {
  return std::find(ids.begin(), ids.end(), sId) != ids.end();
}

// A client's text in the service's log: one bounded line.
std::string OneLine(std::string_view sText) {
  std::string line;
  for (char c : sText.substr(0, kLoggedTextMax)) line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
  return sText.size() > kLoggedTextMax ? line + "..." : line;
}

}  // namespace

struct BackendMethods::Entry {
  Method eMethod;
  // Null: the method is refused with eRefusal, for the reason given.
  Handler fnHandler;
  BackendError eRefusal;
  const char* sWhy;
};

const BackendMethods::Entry BackendMethods::kEntries[] = {
    {Method::UserReset, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::UserSetFacebook, &BackendMethods::SetFacebook, BackendError::None, nullptr},
    {Method::UserContinueFacebook, nullptr, BackendError::OperationDenied, "no account is linked to this social id"},
    {Method::UserGetFacebookuserProfile, &BackendMethods::GetFacebookProfiles, BackendError::None, nullptr},
    {Method::UserUpdateName, &BackendMethods::UpdateName, BackendError::None, nullptr},
    {Method::UserChangeName, nullptr, BackendError::LackCurrency, "a name change costs 100 gems"},
    {Method::UserUpdateDatas, &BackendMethods::UpdateDatas, BackendError::None, nullptr},
    {Method::UserUpdateTutorial, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::UserSaveTutorialMask, &BackendMethods::SaveTutorialMask, BackendError::None, nullptr},
    {Method::UserAddEnergy, &BackendMethods::AddEnergy, BackendError::None, nullptr},
    {Method::UserUseEnergy, &BackendMethods::UseEnergy, BackendError::None, nullptr},
    {Method::UserCancelBattle, &BackendMethods::CancelBattle, BackendError::None, nullptr},
    {Method::UserUseJoker, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::BagSetItem, nullptr, BackendError::OperationDenied, "items are the backend's to set"},
    {Method::UserUpdateSituationAndCheckChange, &BackendMethods::Poll, BackendError::None, nullptr},
    {Method::FriendResearch, &BackendMethods::SearchFriend, BackendError::None, nullptr},
    {Method::FriendAskRelationship, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::MessageAnswer, &BackendMethods::AnswerMessage, BackendError::None, nullptr},
    {Method::MessageSendDuelRequest, &BackendMethods::RequestDuel, BackendError::None, nullptr},
    {Method::MessageCancelDuel, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::MessageSendDuelAnswer, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::ShopBuyItem, nullptr, BackendError::OperationDenied, "no shop offer is served yet"},
    {Method::BattleCreateBattle, &BackendMethods::CreateBattle, BackendError::None, nullptr},
    {Method::BattleJoinBattle, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::BattleTellBattleEnded, &BackendMethods::TellBattleEnded, BackendError::None, nullptr},
    {Method::BattleCreateMiniGame, &BackendMethods::CreateMiniGame, BackendError::None, nullptr},
    {Method::BattleSetScore, &BackendMethods::SetScore, BackendError::None, nullptr},
    {Method::BattleSetStats, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::BattleSetScoreAndStats, &BackendMethods::SetScore, BackendError::None, nullptr},
    {Method::BattleEndBattle, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::BattleChangeServer, &BackendMethods::ChangeServer, BackendError::None, nullptr},
    {Method::BattleKickClient, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::MiniGameUpgrade, &BackendMethods::UpgradeMiniGame, BackendError::None, nullptr},
    {Method::MiniGameUnlock, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::QuestsCheckComplete, &BackendMethods::CheckQuests, BackendError::None, nullptr},
    {Method::QuestsCheckArrayComplete, &BackendMethods::CheckQuests, BackendError::None, nullptr},
    {Method::QuestsClaimReward, nullptr, BackendError::OperationDenied, "no such finished quest"},
    {Method::QuestsCancel, nullptr, BackendError::OperationDenied, "no such running quest"},
    {Method::QuestsAskNewQuest, nullptr, BackendError::LackCurrency, "a new quest costs 50 gems"},
    {Method::PartyUpdateScore, nullptr, BackendError::OperationDenied, "no such party"},
    {Method::PartyGetRanking, nullptr, BackendError::OperationDenied, "no such party"},
    {Method::PartyUpdatePartyList, &BackendMethods::UpdatePartyList, BackendError::None, nullptr},
    {Method::PartyCheckRankPreviousParty, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::ProgressionClaimLevelWin, nullptr, BackendError::OperationDenied, "the level is not complete"},
    {Method::ProgressionChangeLevel, nullptr, BackendError::OperationDenied, "the level is the backend's to set"},
    {Method::DebugAddLog, &BackendMethods::AddLog, BackendError::None, nullptr},
};

BackendMethods::BackendMethods(BackendDatabase& database, BackendDispatcher& dispatcher)
    : m_database(database), m_dispatcher(dispatcher) {}

void BackendMethods::RegisterOn(BackendDispatcher& dispatcher) {
  for (const Entry& entry : kEntries) {
    std::string sMethod(NetworkBDDMethods::WireName(entry.eMethod));
    if (dispatcher.Knows(sMethod)) continue;
    dispatcher.Register(std::move(sMethod), true, [this, &entry](BackendCall& call) {
      if (entry.fnHandler != nullptr) return (this->*entry.fnHandler)(call);
      BackendResult refusal = BackendResult::Error(entry.eRefusal, entry.sWhy);
      // The client rebuilds its inventory from the backend's view when it lacks currency.
      if (entry.eRefusal == BackendError::LackCurrency) refusal.params->Set("sInventory", Fresh::sInventory);
      return refusal;
    });
  }
}

BackendResult BackendMethods::Empty(BackendCall&) { return BackendResult::Ok(nullptr); }

BackendResult BackendMethods::SetFacebook(BackendCall&) {
  // "" unlinks; no other account is linked to a social id yet, so a link always succeeds.
  return BackendResult::Ok(Object({{"bOk", true}}));
}

BackendResult BackendMethods::GetFacebookProfiles(BackendCall&) {
  return BackendResult::Ok(Object({{"users", qvMakeJsonObject()}}));
}

BackendResult BackendMethods::UpdateName(BackendCall& call) {
  return BackendResult::Ok(Object({{"sPlayerName", qvDicTools::GetValueString(call.params, "sName", "")}}));
}

BackendResult BackendMethods::UpdateDatas(BackendCall& call) {
  // Only owned pieces can be worn; wearing the same one again is no change.
  const std::string sBlasonId = qvDicTools::GetValueString(call.params, "sBlasonId", "");
  const std::string sTitleId = qvDicTools::GetValueString(call.params, "sTitleId", "");
  const bool bBlasonChange = IsOneOf(Fresh::sOwnedBlasons, sBlasonId) && sBlasonId != Fresh::sBlasonId;
  const bool bTitleChange = IsOneOf(Fresh::sOwnedTitles, sTitleId) && sTitleId != Fresh::sTitleId;
  return BackendResult::Ok(Object({{"bBlasonChange", bBlasonChange}, {"bTitleChange", bTitleChange}}));
}

BackendResult BackendMethods::SaveTutorialMask(BackendCall& call) {
  const int xFlagId = qvDicTools::GetValueInt32(call.params, "xFlagId", -1);
  // A bit number of the 32-bit tutorial mask.
  if (xFlagId < 0 || xFlagId > 31) return BackendResult::Error(BackendError::OperationDenied, "no such tutorial flag");
  return BackendResult::Ok(Object({{"xTutoFlag", xFlagId}}));
}

BackendResult BackendMethods::AddEnergy(BackendCall& call) {
  // The server's clock and cap decide, not the amount asked for; a full bar gains nothing.
  const int nAsked = qvDicTools::GetValueInt32(call.params, "nAdd", 0);
  const int nGranted = std::clamp(std::min(nAsked, Fresh::nEnergyMax - Fresh::nEnergy), 0, Fresh::nEnergyMax);
  return BackendResult::Ok(Object({{"nAdd", nGranted}, {"eSource", static_cast<int>(GameItem::ItemSource::Time)}}));
}

BackendResult BackendMethods::UseEnergy(BackendCall& call) {
  const int battleType = qvDicTools::GetValueInt32(call.params, "battleType", 0);
  const bool bFree = battleType == kBattleTypeTutorial || !Fresh::sTutoId.empty();
  const int nCost = bFree ? 0 : (battleType == kBattleTypeFriendly ? kFriendlyBattleCost : kBattleCost);
  if (nCost > Fresh::nEnergy) return BackendResult::Error(BackendError::LackCurrency, "not enough energy");
  return BackendResult::Ok(Object({{"nUsedLifeCount", nCost}}));
}

BackendResult BackendMethods::CancelBattle(BackendCall&) {
  // Nothing was charged for the battle being cancelled, so nothing comes back.
  return BackendResult::Ok(Object({{"nAdd", 0}, {"eSource", static_cast<int>(GameItem::ItemSource::Unknown)}}));
}

BackendResult BackendMethods::Poll(BackendCall& call) {
  // Always a stamp (the client stops polling without one), the current offer (a missing one
  // withdraws it) and the quests' renewal time.
  const auto nStamp = static_cast<std::uint32_t>(std::max<std::int64_t>(call.nNow, 1));
  return BackendResult::Ok(Object({{"lastUpdate", nStamp},
                                   {"userShopSpecialOffer", Object({{"sBundleId", Fresh::sSpecialOfferBundle},
                                                                    {"RemainTime", Fresh::nSpecialOfferRemainTime}})},
                                   {"questsRemainTime", Fresh::nQuestRenewalSeconds}}));
}

BackendResult BackendMethods::SearchFriend(BackendCall& call) {
  const std::string sResearch = qvDicTools::GetValueString(call.params, "sResearch", "");
  const auto account = m_database.FindAccount(call.nUserId);
  const bool bOwnCode = account && !sResearch.empty() && account->sFriendCode == sResearch;
  return BackendResult::Ok(Object({{"error", bOwnCode ? kFriendErrorOwnCode : kFriendErrorInvalidCode}}));
}

BackendResult BackendMethods::AnswerMessage(BackendCall& call) {
  return BackendResult::Ok(Object({{"msgKey", qvDicTools::GetValueString(call.params, "msgKey", "")}}));
}

BackendResult BackendMethods::RequestDuel(BackendCall& call) {
  const int nOpponentId = qvDicTools::GetValueInt32(call.params, "nOpponentId", -1);
  if (nOpponentId == call.nUserId || !m_database.FindAccount(nOpponentId))
    return BackendResult::Error(BackendError::OperationDenied, "no such opponent");
  return BackendResult::Ok(Object({{"nDuelId", ++m_nLastDuelId}, {"nOpponentId", nOpponentId}}));
}

BackendResult BackendMethods::CreateBattle(BackendCall& call) {
  const int battleType = qvDicTools::GetValueInt32(call.params, "battleType", 0);
  return BackendResult::Ok(Object({{"id", ++m_nLastBattleId}, {"battleType", battleType}, {"partyGamePlayed", -1}}));
}

BackendResult BackendMethods::TellBattleEnded(BackendCall&) {
  return BackendResult::Ok(
      Object({{"progressionUpdate", NoProgression()}, {"currency", ""}, {"eventCurrency", 0}, {"bonusCurrency", 0}}));
}

BackendResult BackendMethods::CreateMiniGame(BackendCall&) {
  return BackendResult::Ok(Object({{"id", ++m_nLastMiniGameId}}));
}

BackendResult BackendMethods::SetScore(BackendCall&) {
  return BackendResult::Ok(Object({{"xAvailableGame", Fresh::xAvailableGame}}));
}

BackendResult BackendMethods::ChangeServer(BackendCall& call) {
  const int nBattleId = qvDicTools::GetValueInt32(call.params, "nBattleId", 0);
  return BackendResult::Ok(Object({{"id", nBattleId}, {"currentMiniGameId", -1}}));
}

BackendResult BackendMethods::UpgradeMiniGame(BackendCall& call) {
  if (!MiniGameManager::IsMiniGame(qvDicTools::GetValueInt32(call.params, "nMiniGame", -1)))
    return BackendResult::Error(BackendError::OperationDenied, "no such mini-game");
  // Every level above the first costs coins, and a fresh account has none.
  BackendResult refusal = BackendResult::Error(BackendError::LackCurrency, "not enough coins");
  refusal.params->Set("sInventory", Fresh::sInventory);
  return refusal;
}

BackendResult BackendMethods::CheckQuests(BackendCall&) {
  return BackendResult::Ok(Object({{"questUpdate", qvMakeJsonList()}, {"progressionUpdate", NoProgression()}}));
}

BackendResult BackendMethods::UpdatePartyList(BackendCall&) {
  return BackendResult::Ok(Object({{"party", qvMakeJsonList()}, {"events", qvMakeJsonList()}}));
}

BackendResult BackendMethods::AddLog(BackendCall& call) {
  const std::string sMessage = qvDicTools::GetValueString(call.params, "sMessage", "");
  const int eLogType = qvDicTools::GetValueInt32(call.params, "eLogType", 0);
  m_dispatcher.Log(engine::LogType::Warning, "debug.addLog from account " + std::to_string(call.nUserId) + " (type " +
                                                 std::to_string(eLogType) + "): " + OneLine(sMessage));
  return BackendResult::Ok(nullptr);
}

}  // namespace backend
