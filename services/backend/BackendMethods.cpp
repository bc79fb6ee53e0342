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

constexpr int kFriendErrorInvalidCode = 1;
constexpr int kFriendErrorOwnCode = 2;
constexpr std::size_t kLoggedTextMax = 200;

qvJsonObjectPtr Object(std::initializer_list<std::pair<const char*, qvJsonValue>> members) {
  auto object = qvMakeJsonObject();
  for (const auto& [key, value] : members) object->Set(key, value);
  return object;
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
    {Method::UserUpdateDatas, &BackendMethods::UpdateDatas, BackendError::None, nullptr},
    {Method::UserSaveTutorialMask, &BackendMethods::SaveTutorialMask, BackendError::None, nullptr},
    {Method::BagSetItem, nullptr, BackendError::OperationDenied, "items are the backend's to set"},
    {Method::FriendResearch, &BackendMethods::SearchFriend, BackendError::None, nullptr},
    {Method::FriendAskRelationship, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::MessageAnswer, &BackendMethods::AnswerMessage, BackendError::None, nullptr},
    {Method::MessageSendDuelRequest, &BackendMethods::RequestDuel, BackendError::None, nullptr},
    {Method::MessageCancelDuel, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::MessageSendDuelAnswer, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::BattleJoinBattle, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::BattleTellBattleEnded, &BackendMethods::TellBattleEnded, BackendError::None, nullptr},
    {Method::BattleCreateMiniGame, &BackendMethods::CreateMiniGame, BackendError::None, nullptr},
    {Method::BattleSetScore, &BackendMethods::SetScore, BackendError::None, nullptr},
    {Method::BattleSetStats, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::BattleSetScoreAndStats, &BackendMethods::SetScore, BackendError::None, nullptr},
    {Method::BattleEndBattle, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::BattleChangeServer, &BackendMethods::ChangeServer, BackendError::None, nullptr},
    {Method::BattleKickClient, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::MiniGameUnlock, &BackendMethods::Empty, BackendError::None, nullptr},
    {Method::ProgressionChangeLevel, nullptr, BackendError::OperationDenied, "the level is the backend's to set"},
    {Method::DebugAddLog, &BackendMethods::AddLog, BackendError::None, nullptr},
};

BackendMethods::BackendMethods(BackendDatabase& database, BackendAccountStore& store, BackendDispatcher& dispatcher)
    : m_database(database), m_store(store), m_dispatcher(dispatcher) {}

void BackendMethods::RegisterOn(BackendDispatcher& dispatcher) {
  for (const Entry& entry : kEntries) {
    std::string sMethod(NetworkBDDMethods::WireName(entry.eMethod));
    if (dispatcher.Knows(sMethod)) continue;
    dispatcher.Register(std::move(sMethod), true, [this, &entry](BackendCall& call) {
      if (entry.fnHandler != nullptr) return (this->*entry.fnHandler)(call);
      return BackendResult::Error(entry.eRefusal, entry.sWhy);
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

BackendResult BackendMethods::TellBattleEnded(BackendCall& call) {
  // Objectives are counted by the reports of each mini-game, so none progress here.
  const auto progression =
      Object({{"progressionUpdate", qvMakeJsonList()}, {"levelComplete", m_store.Load(call.nUserId).bLevelComplete}});
  return BackendResult::Ok(
      Object({{"progressionUpdate", progression}, {"currency", ""}, {"eventCurrency", 0}, {"bonusCurrency", 0}}));
}

BackendResult BackendMethods::CreateMiniGame(BackendCall&) {
  return BackendResult::Ok(Object({{"id", ++m_nLastMiniGameId}}));
}

BackendResult BackendMethods::SetScore(BackendCall& call) {
  return BackendResult::Ok(Object({{"xAvailableGame", m_store.Load(call.nUserId).xAvailableGame}}));
}

BackendResult BackendMethods::ChangeServer(BackendCall& call) {
  const int nBattleId = qvDicTools::GetValueInt32(call.params, "nBattleId", 0);
  return BackendResult::Ok(Object({{"id", nBattleId}, {"currentMiniGameId", -1}}));
}

BackendResult BackendMethods::AddLog(BackendCall& call) {
  const std::string sMessage = qvDicTools::GetValueString(call.params, "sMessage", "");
  const int eLogType = qvDicTools::GetValueInt32(call.params, "eLogType", 0);
  m_dispatcher.Log(engine::LogType::Warning, "debug.addLog from account " + std::to_string(call.nUserId) + " (type " +
                                                 std::to_string(eLogType) + "): " + OneLine(sMessage));
  return BackendResult::Ok(nullptr);
}

}  // namespace backend
