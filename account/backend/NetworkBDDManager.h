#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/backend/IBackendClientHost.h"
#include "account/backend/NetworkBDDMethods.h"
#include "account/player/GameItem.h"
#include "engine/Event.h"
#include "toolkit/json/qvNetJSONRPC.h"
#include "toolkit/json/qvParamGetters.h"
#include "toolkit/qvComponent.h"

// The game's client of its web backend: one queue of remote calls sent one at a time through the
// JSON-RPC transport, the session, the error popups, the login that jumps the queue and the
// 15-second poll. The application root adds it to its own object; it lives for the whole run.
//
// Each reply removes its own request from the queue, so a reply that arrives after a login has
// dropped its request can no longer remove the login or send the next request early.
class NetworkBDDManager : public qvComponent {
 public:
  using RequestMethod = NetworkBDDMethods::RequestMethod;
  using ReplyHandler = NetworkBDDMethods::ReplyHandler;
  using Bytes = qvNetJSONRPC::Bytes;

  // 0 to 3 are the transport's; 1 and 2 come from the transport itself, the rest from "nError".
  enum class RequestError : int {
    None = 0,
    GeneralError = 1,
    InvalidMessage = 2,
    InvalidSession = 3,
    ObsoleteVersion = 4,
    OperationDenied = 5,
    LackCurrency = 6,
    Maintenance = 7,
  };

  // One request, or its result as every handler receives it.
  class NetMessage : public qvParamGetters<NetMessage> {
   public:
    NetMessage(RequestMethod eMethod, std::string sMethod, qvJsonObjectPtr sParamDic);

    RequestMethod eMethod;
    std::string sMethod;
    RequestError eError = RequestError::GeneralError;
    // The request's parameters, or the reply's "oParams"; may be null.
    qvJsonObjectPtr sParamDic;

    bool HasError() const { return eError != RequestError::None; }
    const qvJsonObjectPtr& GetParams() const { return sParamDic; }
  };

  using NetResultCallback = std::function<void(const NetMessage&)>;
  using NetRequestCallback = std::function<void(RequestMethod)>;

  struct NetRequest {
    NetRequest(NetMessage netMessage, bool bGetSession, bool bMandatory, std::optional<Bytes> pBinData,
               NetResultCallback pCallback);

    NetMessage netMessage;
    std::optional<Bytes> pBinData;
    bool bGetSession;  // the login only
    bool bMandatory;
    NetResultCallback pCallback;
    bool bInFlight = false;  // posted, reply not handled yet
  };

  // Indexed by RequestMethod; entry 0 is empty.
  static constexpr std::array<std::string_view, NetworkBDDMethods::kMethodCount + 1> METHOD_NAMES = [] {
    std::array<std::string_view, NetworkBDDMethods::kMethodCount + 1> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = NetworkBDDMethods::METHODS[i].sWireName;
    return names;
  }();

  NetworkBDDManager();

  void SetServerUrl(std::string sServerUrl) { m_rpc.SetServerUrl(std::move(sServerUrl)); }
  const std::string& GetServerUrl() const { return m_rpc.sServerUrl(); }

  int nUserId() const { return m_nUserId; }
  bool bLoggedIn() const { return m_nUserId != -1 && !m_rpc.bHasFailed(); }
  bool bPayingUser() const { return m_nBuyCount > 0; }
  bool bNewUser() const { return m_bNewUser; }
  const std::string& sUserIpAddr() const { return m_sUserIpAddr; }
  const std::string& sUserCountry() const { return m_sUserCountry; }
  // The backend's stamp of the last reply that gave one; 0: no polling.
  std::uint32_t GetLastUpdateTime() const { return m_nLastUpdateTime; }
  std::size_t GetQueuedRequestCount() const { return m_requests.size(); }

  // Single-slot callbacks that screens and states set before they send.
  void onEndUserGotCbk(std::function<void(bool, const std::string&)> cbk) { m_onEndUserGotCbk = std::move(cbk); }
  void onUserUpdateNameCbk(std::function<void()> cbk) { m_onUserUpdateNameCbk = std::move(cbk); }
  void onBattleCreatedCbk(std::function<void(bool, int)> cbk) { m_onBattleCreatedCbk = std::move(cbk); }
  void onMiniGameCreatedCbk(std::function<void(bool, int)> cbk) { m_onMiniGameCreatedCbk = std::move(cbk); }
  void onMiniGameUpdateCbk(std::function<void(int, int)> cbk) { m_onMiniGameUpdateCbk = std::move(cbk); }
  void onMiniGameUpdateFailCbk(std::function<void()> cbk) { m_onMiniGameUpdateFailCbk = std::move(cbk); }
  void onChangeNameFailCbk(std::function<void()> cbk) { m_onChangeNameFailCbk = std::move(cbk); }
  // The first argument is the search's error number (none 0 ... friendAlreadyAsk 5).
  void onFriendResearch(std::function<void(int, const qvJsonObjectPtr&)> cbk) { m_onFriendResearch = std::move(cbk); }
  void onLeaderBoard(std::function<void(const qvJsonListPtr&, int)> cbk) { m_onLeaderBoard = std::move(cbk); }

  // Where the reply handlers plug in; a method whose handler is not set only advances the queue.
  void SetReplyHandler(ReplyHandler eHandler, NetResultCallback handler);

  engine::EventToken AddResultCallback(NetResultCallback cbk) { return m_cbkResult.Add(std::move(cbk)); }
  void RemoveResultCallback(engine::EventToken token) { m_cbkResult.Remove(token); }
  engine::EventToken AddRequestCallback(NetRequestCallback cbk) { return m_cbkRequest.Add(std::move(cbk)); }
  void RemoveRequestCallback(engine::EventToken token) { m_cbkRequest.Remove(token); }

  // The senders' entry: adds "nUserId" (but to the login), wraps and queues.
  void AddRequest(RequestMethod eMethod, qvJsonObjectPtr sParamDic, bool bMandatory, NetResultCallback pCallback);
  // Queues a prepared message; refused at once while the transport has failed, but for the login.
  void AddRequest(NetMessage netMessage, bool bGetSession, bool bMandatory, std::optional<Bytes> pBinData,
                  NetResultCallback pCallback);

  // Starts a login ahead of the queue; nothing while one is outstanding.
  void UserLogin() { ResendLogin(); }
  void ResendLogin();
  void PrepareAndShowErrorPopup(ErrorPopupType eErrorType);
  // Drops the battle-created and mini-game-created callbacks.
  void Clean();

  // --- The remote methods, one sender each, parameters in the wire order ---------------------
  void UserReset();
  void UserSetFacebook(bool bSet);
  void UserContinueFacebook();
  void GetFacebookUserProfiles(const std::vector<std::string>& sfbIds);
  void UserUpdateName(const std::string& sName);
  void UserChangeName(const std::string& sName);
  void UserUpdateDatas();
  void SaveTutorialProgression(const std::string& sCurrentTutorial);
  // nFlagId: the step's end flag, a bit number.
  void SaveTutorialMaskDone(int nFlagId);
  void AddEnergy(int nAdd, GameItem::ItemSource eSource, bool bFree);
  // battleType: 0 normal, 1 friendly, 2 champion, 3 tutorial.
  void UseEnergy(int battleType);
  void CancelBattle(int battleType);
  // One count per joker kind (DoublePoint, Relaunch, Equals); nothing is sent when all are 0.
  void UseJoker(const std::vector<int>& nJokerUse, int nBattleId, int nRoundId);
  void BagSetItem(int eType, int nIndex, const std::vector<int>& valuesPerSource);
  void UpdateSituationAndCheckChange();
  void SearchFriend(const std::string& sResearch);
  void AskFriendRelationship(int nFriendUserId);
  // The dictionary the inbox item built ("msgType", "msgKey", "nFriendUserId" or "nMsgId", "bValid").
  void AnswerMessage(qvJsonObjectPtr sParamDic);
  void RequestDuel(int nOpponentId);
  void CancelDuel(int nDuelId);
  void AnswerDuel(int nDuelId, bool bAccept);
  // sInAppId is not empty for a store purchase, whose receipt is sPaymentData.
  void ShopBuyItem(const std::string& sItemId, const std::string& sInAppId, const std::string& sPaymentData,
                   const std::string& sAdditionalData);
  // The same; onAnswer then hears this request's own result, after its reply handler.
  void ShopBuyItem(const std::string& sItemId, const std::string& sInAppId, const std::string& sPaymentData,
                   const std::string& sAdditionalData, NetResultCallback onAnswer);
  void CreateBattle(int battleType);
  void JoinBattle(int nWebBattleId);
  void TellBattleEnded(int nWebBattleId, bool bWin, bool bChampion, bool bPartyBattle);
  void CreateMiniGame(int nBattleId, int nMiniGameType, int nGameDataId, int nDifficulty);
  void SetMiniGameScore(int nBattleId, int nMiniGameId, int nScore, bool bIsIA);
  void SetMiniGameStats(int nBattleId, int nMiniGameId, const std::map<int, int>& dic);
  void SetMiniGameScoreAndStats(int nBattleId, int nMiniGameId, int nScore, const std::map<int, int>& dic);
  void SetBattleEnded(int nBattleId);
  void BattleChangeServer(int nBattleId, int nOpponentScore);
  void BattleKickClient(int nMiniGameId, int nOpponentScore);
  void UpgradeMiniGame(int nMiniGame);
  // xMask: the whole mask of available mini-games after the unlock.
  void UnlockMiniGame(int xMask);
  // sQuestType: the quest type's member name; a negative mini-game is sent as "none".
  void CheckQuestsComplete(std::string_view sQuestType, int nMiniGameId, int nAddValue, bool bUpdateDailyQuests);
  void CheckQuestsArrayComplete(qvJsonListPtr quests, bool bUpdateDailyQuests);
  void ClaimQuestsReward(int nQuestId);
  void CancelQuests(int nQuestId);
  void QuestAskNew();
  void UpdatePartyScore(int nPartyId, int nAdd);
  // rgTab: top10 0, world 1, friends 2; remembered for the score updates and refreshes.
  void GetPartyRanking(int nPartyId, int rgTab);
  void RefreshPartyRanking(int nPartyId);
  void UpdatePartyList();
  void CheckRankPreviousParty();
  void ClaimLevelWin(int nLevel);
  void ChangeLevel(int nLevel);
  // eLogType: the engine's log type (0 error, 1 assertion, 4 exception).
  void DebugAddLog(const std::string& sMessage, const std::string& sStackTrace, int eLogType);

 protected:
  void OnFrame() override;

 private:
  using RequestPtr = std::shared_ptr<NetRequest>;

  // Queues a sender's parameters with the method's handler and mandatory flag from the table.
  void Send(RequestMethod eMethod, qvJsonObjectPtr sParamDic);
  // The callback that hands a result to the handler slot; none for ReplyHandler::None.
  NetResultCallback MakeHandlerCallback(ReplyHandler eHandler);
  void SendRequest(const RequestPtr& netRequest);
  void ProcessCallback(const RequestPtr& netRequest, const qvNetJSONRPC::NetMessage& reply);
  // Handler then result hook; false when the handler raised.
  bool CallHandlers(const NetRequest& netRequest, const NetMessage& result);
  // The manager's own fields that a reply carries: the user id and the poll's stamp.
  void KeepSessionFields(const NetRequest& netRequest, const NetMessage& result);
  void ApplyErrorEffects(const NetRequest& netRequest, RequestError eError);
  // Every error of a login ends in a log line and the error popup.
  void ApplyLoginErrorEffects(RequestError eError);
  // The popup for a request that failed on its way: a full storage of the device (which logs
  // it) rather than the network when a write on the device has just found no space.
  ErrorPopupType ConnectionErrorType();
  // Removes this request (when still queued) and sends the new head when the error lets the
  // queue go on and the head is not already out.
  void RemoveRequest(const RequestPtr& netRequest, RequestError eError);
  void Poll();

  // The reply handlers, installed in the slots at construction.
  void InstallReplyHandlers();
  void onUserLogin(const NetMessage& msg);
  void UpdateUser(const NetMessage& msg, bool bOverwrite);
  void onUserReset(const NetMessage& msg);
  void onUserContinueFacebook(const NetMessage& msg);
  // The social network's replies.
  void onUserSetFacebook(const NetMessage& msg);
  void onFacebookUsersGet(const NetMessage& msg);
  void onLevelChange(const NetMessage& msg);
  void onUserUpdateName(const NetMessage& msg);
  void onUserDatasChange(const NetMessage& msg);
  void onSaveTutorialMaskDone(const NetMessage& msg);
  void OnUpdateSituationAndCheckChange(const NetMessage& msg);
  void onSearchFriend(const NetMessage& msg);
  void onAnswerMessage(const NetMessage& msg);
  void onDuelRequest(const NetMessage& msg);
  void onBattleCreate(const NetMessage& msg);
  void onMiniGameCreated(const NetMessage& msg);
  void onScoreSetted(const NetMessage& msg);
  void onBattleEnded(const NetMessage& msg);
  void onBattleServerChange(const NetMessage& msg);
  void onBattleEndedTold(const NetMessage& msg);
  void onAddEnergy(const NetMessage& msg);
  void onUseEnergy(const NetMessage& msg);
  void onShopBuyItem(const NetMessage& msg);
  void onUpgradeMiniGame(const NetMessage& msg);
  void onQuestsCheckComplete(const NetMessage& msg);
  void onQuestsClaimReward(const NetMessage& msg);
  void onQuestsCancel(const NetMessage& msg);
  void onQuestsAddNew(const NetMessage& msg);
  void onRankingGet(const NetMessage& msg);
  void onUpdatePartyScore(const NetMessage& msg);
  void onPartyUpdateList(const NetMessage& msg);
  void onClaimLevelWin(const NetMessage& msg);
  // The inventory as the backend sees it, after a refusal for lack of currency.
  void RefreshPlayerInventory(const NetMessage& msg);
  void CheckProgressionUpdate(const NetMessage& msg);
  // The info popup with a localised text.
  static void ShowInfo(std::string_view sTextKey);
  // Forgets the account and logs in again from the start-up state.
  void ReenterInitState();

  std::function<void(bool, const std::string&)> m_onEndUserGotCbk;
  std::function<void()> m_onUserUpdateNameCbk;
  std::function<void(bool, int)> m_onBattleCreatedCbk;
  std::function<void(bool, int)> m_onMiniGameCreatedCbk;
  std::function<void(int, int)> m_onMiniGameUpdateCbk;
  std::function<void()> m_onMiniGameUpdateFailCbk;
  std::function<void()> m_onChangeNameFailCbk;
  std::function<void(int, const qvJsonObjectPtr&)> m_onFriendResearch;
  std::function<void(const qvJsonListPtr&, int)> m_onLeaderBoard;
  std::uint32_t m_nLastUpdateTime = 0;
  float m_fUpdateTimer = -1;
  int m_nLastRankingTabRequest = 0;
  int m_nUserId = -1;
  std::string m_sUserIpAddr;
  std::string m_sUserCountry;
  bool m_bNewUser = false;
  int m_nBuyCount = 0;
  qvNetJSONRPC m_rpc;
  std::deque<RequestPtr> m_requests;
  engine::Event<const NetMessage&> m_cbkResult;
  engine::Event<RequestMethod> m_cbkRequest;
  bool m_bLoginAlreadySent = false;
  // An InvalidSession reply has started a login that no success has confirmed yet: a second one
  // waits, so a backend that refuses every session cannot make the client log in without end.
  bool m_bSessionRecoveryUsed = false;
  std::array<NetResultCallback, NetworkBDDMethods::kReplyHandlerCount> m_replyHandlers;
};
