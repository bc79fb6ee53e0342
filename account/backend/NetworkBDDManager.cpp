/*
 * Queues the game's backend requests and sends them in order over JSON-RPC, the next one going out
 * when the reply to the one before has been handled. A sender builds its parameters and calls
 * Send, which takes the method's policy and reply handler from a table; the reply comes back
 * through ProcessCallback, which runs the handlers, removes the request and then acts on the
 * error. A login is the exception: it goes to the front, drops what is not mandatory and lets the
 * rest follow under the new session. A poll on each frame reports the player's situation once a
 * login has brought a time stamp.
 */
#include "account/backend/NetworkBDDManager.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>

#include "account/game/GameConstants.h"
#include "account/game/GameParams.h"
#include "account/game/MiniGames.h"
#include "account/player/PlayerData.h"
#include "account/social/FacebookManager.h"
#include "engine/Context.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "toolkit/qvDicTools.h"

namespace {

using Param = std::pair<const char*, qvJsonValue>;

// A new dictionary holding the parameters in the order given, which is the wire order.
qvJsonObjectPtr Params(std::initializer_list<Param> params) {
  auto dic = qvMakeJsonObject();
  for (const auto& [sName, value] : params) dic->Set(sName, value);
  return dic;
}

// An empty part keeps its place between the bars, so the slots stay aligned: "a", an empty part
// and "c" give "a||c". A list without parts gives an empty string.
std::string JoinWithBars(const std::vector<std::string>& sParts) {
  std::string sJoined;
  for (std::size_t i = 0; i < sParts.size(); ++i) sJoined += (i > 0 ? "|" : "") + sParts[i];
  return sJoined;
}

// A failed login leaves no account for the requests behind it: they wait for the next one.
constexpr bool LetsQueueGoOn(NetworkBDDManager::RequestError eError, bool bLogin) {
  using E = NetworkBDDManager::RequestError;
  // OperationDenied and LackCurrency turn down one request, so the next may follow. LackCurrency
  // on a purchase therefore lets the queue move, while the same error on a login holds it.
  return eError == E::None || (!bLogin && (eError == E::OperationDenied || eError == E::LackCurrency));
}

constexpr const char* ErrorName(NetworkBDDManager::RequestError eError) {
  using E = NetworkBDDManager::RequestError;
  switch (eError) {
    case E::None:
      return "None";
    case E::GeneralError:
      return "GeneralError";
    case E::InvalidMessage:
      return "InvalidMessage";
    case E::InvalidSession:
      return "InvalidSession";
    case E::ObsoleteVersion:
      return "ObsoleteVersion";
    case E::OperationDenied:
      return "OperationDenied";
    case E::LackCurrency:
      return "LackCurrency";
    case E::Maintenance:
      return "Maintenance";
  }
  return "?";
}

// Relies on None being the lowest error and Maintenance the highest, with no gap between them. An
// error added after Maintenance would count as unknown, and be turned into InvalidMessage by
// ProcessCallback, until this range is extended.
constexpr bool IsKnownError(int nError) {
  return nError >= static_cast<int>(NetworkBDDManager::RequestError::None) &&
         nError <= static_cast<int>(NetworkBDDManager::RequestError::Maintenance);
}

// The login reply's keys that the account mirror cannot do without (its id, its name and its data
// record, which holds the tutorial step), and those whose values could not be read as the login
// reads them: a reply that fails either is refused whole, before anything is mirrored or stored.
struct LoginKey {
  // Each kind selects a check in LoginReplyFault: Id must convert to an integer and not be
  // negative, Text must hold a string, and the two number kinds have only to convert without an
  // exception.
  enum class Kind { Id, Text, Int32, UInt32 };
  std::string_view sKey;
  Kind eKind;
  bool bRequired;
};
// Checked from top to bottom, so the log names the first key at fault. A key that the login's
// handling starts to read with a throwing getter belongs here too; otherwise a bad value would
// surface halfway through, with part of the reply already taken.
constexpr LoginKey kLoginKeys[] = {
    {"nUserId", LoginKey::Kind::Id, true},          {"sPlayerName", LoginKey::Kind::Text, true},
    {"sUserDatas", LoginKey::Kind::Text, true},     {"questsRemainTime", LoginKey::Kind::Int32, false},
    {"nPlayerLevel", LoginKey::Kind::Int32, false}, {"lastUpdate", LoginKey::Kind::UInt32, false},
};

// Why the login reply cannot be taken; empty when it can.
std::string LoginReplyFault(const NetworkBDDManager::NetMessage& reply) {
  for (const LoginKey& key : kLoginKeys) {
    const qvJsonValue* value = reply.GetParams() ? reply.GetParams()->Find(key.sKey) : nullptr;
    // Null counts as absent: that is a fault for a required key, while an optional one is passed
    // over.
    if (value == nullptr || value->IsNull()) {
      if (key.bRequired) return "has no \"" + std::string(key.sKey) + "\"";
      continue;
    }
    // The number getters are called for their exceptions alone. What they throw becomes the end of
    // the fault's text, so the log tells why the value could not be read.
    try {
      switch (key.eKind) {
        case LoginKey::Kind::Id:
          if (reply.GetParamInt32(key.sKey) < 0) return "has a negative \"" + std::string(key.sKey) + "\"";
          break;
        case LoginKey::Kind::Text:
          if (!value->AsString()) return "has a \"" + std::string(key.sKey) + "\" that is no text";
          break;
        case LoginKey::Kind::Int32:
          (void)reply.GetParamInt32(key.sKey);
          break;
        case LoginKey::Kind::UInt32:
          (void)reply.GetParamUInt32(key.sKey);
          break;
      }
    } catch (const std::exception& e) {
      return "has an unreadable \"" + std::string(key.sKey) + "\": " + e.what();
    }
  }
  return {};
}

// Gives null, after a warning, when no host is registered, so each caller has to test the result.
// The shared pointer keeps the host alive while the caller uses it.
std::shared_ptr<IBackendClientHost> HostFor(std::string_view sWhat) {
  auto host = IBackendClientHost::Current();
  if (!host) engine::LogWarning("NetworkBDDManager: no client host for " + std::string(sWhat));
  return host;
}

}  // namespace

// --- NetMessage ---------------------------------------------------------------------------------

NetworkBDDManager::NetMessage::NetMessage(RequestMethod eMethodValue, std::string sMethodName, qvJsonObjectPtr sParams)
    : eMethod(eMethodValue), sMethod(std::move(sMethodName)), sParamDic(std::move(sParams)) {}

// bInFlight is no argument here: SendRequest sets it and ProcessCallback clears it, possibly more
// than once for a request that is sent again after a login.
NetworkBDDManager::NetRequest::NetRequest(NetMessage message, bool bSession, bool bKeep, std::optional<Bytes> binData,
                                          NetResultCallback callback)
    : netMessage(std::move(message)),
      pBinData(std::move(binData)),
      bGetSession(bSession),
      bMandatory(bKeep),
      pCallback(std::move(callback)) {}

// --- The queue ----------------------------------------------------------------------------------

NetworkBDDManager::NetworkBDDManager() : m_rpc(GameConstants::GetServerURL() + "/request.php", true) {
  InstallReplyHandlers();
}

void NetworkBDDManager::SetReplyHandler(ReplyHandler eHandler, NetResultCallback handler) {
  // at() throws for a value outside the table. Setting an empty handler is allowed: the reply is
  // then passed over by the callback from MakeHandlerCallback.
  m_replyHandlers.at(static_cast<std::size_t>(eHandler)) = std::move(handler);
}

NetworkBDDManager::NetResultCallback NetworkBDDManager::MakeHandlerCallback(ReplyHandler eHandler) {
  // An empty callback is skipped by CallHandlers, but the reply is still announced through
  // m_cbkResult.
  if (eHandler == ReplyHandler::None) return {};
  // Looked up when the reply comes, so a handler set after the send still gets it.
  return [this, eHandler](const NetMessage& result) {
    if (const auto& handler = m_replyHandlers[static_cast<std::size_t>(eHandler)]) handler(result);
  };
}

void NetworkBDDManager::AddRequest(RequestMethod eMethod, qvJsonObjectPtr sParamDic, bool bMandatory,
                                   NetResultCallback pCallback) {
  // A sender may pass null; the user id below still needs a dictionary to go into.
  if (!sParamDic) sParamDic = qvMakeJsonObject();
  // This writes into the caller's own dictionary and replaces an id already there. The id is the
  // one known now, at queueing, not at sending. A login keeps the id that came with its
  // parameters, as it is the request that fetches m_nUserId.
  if (eMethod != RequestMethod::UserLogin) sParamDic->Set("nUserId", m_nUserId);
  NetMessage netMessage(eMethod, std::string(NetworkBDDMethods::WireName(eMethod)), std::move(sParamDic));
  AddRequest(std::move(netMessage), eMethod == RequestMethod::UserLogin, bMandatory, std::nullopt,
             std::move(pCallback));
}

void NetworkBDDManager::AddRequest(NetMessage netMessage, bool bGetSession, bool bMandatory,
                                   std::optional<Bytes> pBinData, NetResultCallback pCallback) {
  // Listeners hear of a request even when it is answered below without being sent. A login from
  // ResendLogin does not pass here, so they are not told of it.
  m_cbkRequest.Invoke(netMessage.eMethod);
  auto netRequest = std::make_shared<NetRequest>(std::move(netMessage), bGetSession, bMandatory, std::move(pBinData),
                                                 std::move(pCallback));
  if (m_rpc.bHasFailed() && !bGetSession) {
    // Failed mode: answered at once with the request's own parameters, and no popup.
    netRequest->netMessage.eError = RequestError::GeneralError;
    // The handlers run before AddRequest returns, so a sender must have its own state ready before
    // it sends. Nothing is queued in this case, not even a mandatory request.
    CallHandlers(*netRequest, netRequest->netMessage);
    return;
  }
  m_requests.push_back(netRequest);
  // Only a request that finds the queue empty starts here. With one already waiting the size
  // becomes 2, and RemoveRequest sends the new one when its turn comes.
  if (m_requests.size() == 1) SendRequest(netRequest);
}

void NetworkBDDManager::Send(RequestMethod eMethod, qvJsonObjectPtr sParamDic) {
  const NetworkBDDMethods::MethodInfo& info = NetworkBDDMethods::Info(eMethod);
  // Whether the request is mandatory and which handler gets its reply come from the method table,
  // so changing either there changes it for each sender that goes through Send.
  AddRequest(eMethod, std::move(sParamDic), info.bMandatory, MakeHandlerCallback(info.eHandler));
}

// The request keeps its parameters and binary data after sending, so the same object can go out
// again after a login. The reply callback holds a shared pointer to it: a request dropped from the
// queue meanwhile still exists when its reply arrives.
void NetworkBDDManager::SendRequest(const RequestPtr& netRequest) {
  qvNetJSONRPC::NetMessage envelope(netRequest->netMessage.sMethod, false);
  envelope.SetParams(netRequest->netMessage.sParamDic);
  netRequest->bInFlight = true;
  StartRoutine(m_rpc.SendWebRequestAsync(
      std::move(envelope), netRequest->pBinData, netRequest->bGetSession,
      [this, netRequest](const qvNetJSONRPC::NetMessage& reply) { ProcessCallback(netRequest, reply); }));
}

// Works in a fixed order: translate the reply, run the handlers, remove the request, apply the
// error's effects. An error that holds the queue thus takes the request out before a popup or a
// new login follows. A mandatory request refused for its session skips the handlers and the
// removal, so its handler hears nothing until a later reply.
void NetworkBDDManager::ProcessCallback(const RequestPtr& netRequest, const qvNetJSONRPC::NetMessage& reply) {
  netRequest->bInFlight = false;
  // Cleared whatever the login brought. If a failed login left it set, ResendLogin would turn away
  // each later attempt.
  if (netRequest->bGetSession) m_bLoginAlreadySent = false;
  NetMessage result(netRequest->netMessage.eMethod, reply.sMethod, reply.dicParams);
  const int nError = static_cast<int>(reply.eError);
  if (IsKnownError(nError)) {
    result.eError = static_cast<RequestError>(nError);
  } else {
    // No rule says what an unknown number means; a queue waiting on it would wait for ever.
    engine::LogWarning("NetworkBDDManager: " + result.sMethod + " answered with unknown error " +
                       std::to_string(nError));
    result.eError = RequestError::InvalidMessage;
    // Without parameters the handlers cannot take values from a reply whose outcome is not
    // understood.
    result.sParamDic = nullptr;
  }
  if (result.eError == RequestError::None && netRequest->netMessage.eMethod == RequestMethod::UserLogin) {
    if (const std::string sFault = LoginReplyFault(result); !sFault.empty()) {
      engine::LogError("NetworkBDDManager: the login reply " + sFault + "; nothing of it is taken");
      // From here the login counts as failed: KeepSessionFields leaves the old user id and stamp
      // alone, the queue stays held and ApplyLoginErrorEffects opens the popup.
      result.eError = RequestError::InvalidMessage;
      result.sParamDic = nullptr;
    }
  }

  // A mandatory request refused for its session stays at the head for after the next login.
  if (!(result.eError == RequestError::InvalidSession && netRequest->bMandatory)) {
    // The request is still in the queue while its handlers run, so a request they add waits behind
    // it instead of starting at once. A handler that throws turns even a good reply into
    // InvalidMessage: the request is removed, the queue is held and the error popup follows.
    if (!CallHandlers(*netRequest, result)) result.eError = RequestError::InvalidMessage;
    RemoveRequest(netRequest, result.eError);
  }
  if (result.eError == RequestError::None) {
    // An ordinary success allows one more automatic login. The login's own success must not, or a
    // backend that accepts logins but keeps refusing the session would be asked to log in over and
    // over.
    if (!netRequest->bGetSession) m_bSessionRecoveryUsed = false;
    return;
  }
  ApplyErrorEffects(*netRequest, result.eError);
}

// Runs the session bookkeeping, then the request's callback, then the m_cbkResult listeners. It
// returns false when one of the first two throws, and the listeners are then not called. Errors
// are passed on as well as successes, so a callback has to look at the result's error itself.
bool NetworkBDDManager::CallHandlers(const NetRequest& netRequest, const NetMessage& result) {
  try {
    // However many of the device-local values a reply changes (the login sets the name on the
    // way and saves at its end), they are saved once, when its handler is done.
    std::optional<PlayerData::DeferredSave> oneSave;
    // Without a PlayerData instance the optional stays empty and the handlers run with no save to
    // hold back.
    if (PlayerData::IsInstanceValid()) oneSave.emplace(PlayerData::instance());
    // Done before the callback, so that a request which the login's handler sends already carries
    // the new user id.
    KeepSessionFields(netRequest, result);
    if (netRequest.pCallback) netRequest.pCallback(result);
  } catch (...) {
    // A value of the wrong type raises in the getters; the queue must still move on.
    engine::LogError("NetworkBDDManager: the reply to " + result.sMethod +
                     " could not be handled: " + engine::DescribeCurrentException());
    return false;
  }
  // Outside the try block, so this deferred save has ended before the listeners run, and an
  // exception from a listener is not caught here.
  m_cbkResult.Invoke(result);
  return true;
}

void NetworkBDDManager::KeepSessionFields(const NetRequest& netRequest, const NetMessage& result) {
  // On an error the poll keeps its stamp: a refused poll carries only what it sent.
  if (result.HasError()) return;
  switch (netRequest.netMessage.eMethod) {
    case RequestMethod::UserLogin:
      m_nUserId = result.GetParamInt32("nUserId");
      // A reply without the stamp gives 0, and Poll sends nothing while the stamp is 0.
      m_nLastUpdateTime = result.GetParamUInt32("lastUpdate", 0);
      break;
    case RequestMethod::UserUpdateSituationAndCheckChange:
      // The next poll sends this stamp back as its own "lastUpdate", so each successful poll moves
      // the starting point for the one after it.
      m_nLastUpdateTime = result.GetParamUInt32("lastUpdate", 0);
      break;
    default:
      break;
  }
}

// Runs after the request's own handler has seen the error. The effects here concern the whole
// game, such as a popup or a new login, and not the single request.
void NetworkBDDManager::ApplyErrorEffects(const NetRequest& netRequest, RequestError eError) {
  if (netRequest.bGetSession) {
    ApplyLoginErrorEffects(eError);
    return;
  }
  switch (eError) {
    case RequestError::GeneralError:
    case RequestError::InvalidMessage:
      PrepareAndShowErrorPopup(ConnectionErrorType());
      break;
    // Failed mode is not entered for this error. The requests already queued stay held, but one
    // added to an empty queue is still sent.
    case RequestError::ObsoleteVersion:
      if (const auto host = HostFor("the obsolete-version popup")) {
        host->ResetBattle();
        host->ShowErrorPopup(ErrorPopupType::obsoleteVersion);
      }
      break;
    case RequestError::Maintenance:
      PrepareAndShowErrorPopup(ErrorPopupType::maintenance);
      break;
    case RequestError::InvalidSession:
      // A lost session logs in again once; the queue behind it then follows the new session.
      if (!netRequest.bGetSession && !m_bLoginAlreadySent && !m_bSessionRecoveryUsed) {
        // Set before the login goes out and cleared by the next success of another request. A
        // request refused, followed by a good login and a second refusal, thus starts one login
        // and not two.
        m_bSessionRecoveryUsed = true;
        ResendLogin();
      }
      break;
    // OperationDenied and LackCurrency end here: the request's handler has had its say and
    // RemoveRequest has already let the queue go on.
    default:
      break;
  }
}

void NetworkBDDManager::ApplyLoginErrorEffects(RequestError eError) {
  // The game waits behind the splash screen for this reply: whatever it brought, the player gets
  // a popup (which can log in again, but for an obsolete version) and the log says why.
  const std::string sWhy = "NetworkBDDManager: the login failed with " + std::string(ErrorName(eError)) + " (nError " +
                           std::to_string(static_cast<int>(eError)) + ")";
  switch (eError) {
    case RequestError::ObsoleteVersion:
      engine::LogWarning(sWhy + "; the error popup offers the store page");
      if (const auto host = HostFor("the obsolete-version popup")) {
        host->ResetBattle();
        host->ShowErrorPopup(ErrorPopupType::obsoleteVersion);
      }
      break;
    case RequestError::Maintenance:
      engine::LogWarning(sWhy + "; the error popup offers to try again");
      PrepareAndShowErrorPopup(ErrorPopupType::maintenance);
      break;
    // Takes in the errors that are mild for other requests too, such as OperationDenied, and also
    // InvalidSession: a login is not repeated by itself, only from outside this routine.
    default:
      engine::LogError(sWhy + "; the error popup offers to try again");
      PrepareAndShowErrorPopup(ConnectionErrorType());
      break;
  }
}

// Used for failed logins and for general errors of other requests alike, so that a full device is
// named as the cause in place of the connection.
ErrorPopupType NetworkBDDManager::ConnectionErrorType() {
  const engine::DeviceStorage& storage = context().storage();
  if (!storage.full()) return ErrorPopupType::noConnection;
  engine::LogError("NetworkBDDManager: the device's storage is full (a write to '" + storage.fullAt() +
                   "' found no space); the error popup says so");
  return ErrorPopupType::storageFull;
}

void NetworkBDDManager::RemoveRequest(const RequestPtr& netRequest, RequestError eError) {
  const auto it = std::find(m_requests.begin(), m_requests.end(), netRequest);
  // Dropped by a login meanwhile: its late reply moves nothing.
  if (it == m_requests.end()) return;
  // The request need not be at the front: a login may have been put ahead of it while it was in
  // flight.
  m_requests.erase(it);
  // After an error that holds the queue, the remaining requests stay where they are. They move
  // again when a later login succeeds and is removed in its turn.
  if (m_requests.empty() || !LetsQueueGoOn(eError, netRequest->bGetSession)) return;
  // The new front may already be on its way. If mandatory request A is in flight when a login is
  // put before it, and the login's reply comes first, A is now at the front and sending it again
  // would deliver it twice.
  if (!m_requests.front()->bInFlight) SendRequest(m_requests.front());
}

// Does nothing while a login is on its way, so several callers may ask for one without causing a
// second. Unlike AddRequest it does not wait for the queue: the login is sent even when another
// request is in flight.
void NetworkBDDManager::ResendLogin() {
  if (m_bLoginAlreadySent) return;
  const auto host = HostFor("the login");
  qvJsonObjectPtr params = host ? host->GetLoginParams() : nullptr;
  if (!params) {
    engine::LogError("NetworkBDDManager: no login parameters, the login is not sent");
    return;
  }
  // Set only once the parameters are in hand. Since just a login's reply clears it, setting it
  // before the checks above would block later attempts after a missing host.
  m_bLoginAlreadySent = true;
  m_rpc.ResetSession();
  // Dropped requests that were still waiting get no answer at all; one in flight still has its
  // handlers run when the reply comes. With A and C mandatory and B not, the queue A, B, C becomes
  // login, A, C.
  std::erase_if(m_requests, [](const RequestPtr& request) { return !request->bMandatory; });
  NetMessage netMessage(RequestMethod::UserLogin, std::string(NetworkBDDMethods::WireName(RequestMethod::UserLogin)),
                        std::move(params));
  // The login is itself not mandatory, so a login refused for its session is removed and does not
  // stay at the head of the queue.
  auto login = std::make_shared<NetRequest>(std::move(netMessage), true, false, std::nullopt,
                                            MakeHandlerCallback(ReplyHandler::onUserLogin));
  m_requests.push_front(login);
  SendRequest(login);
}

// The order counts: the battle's network session stops first, failed mode shuts out new requests
// before the game changes state, and the popup opens last, once the battle has been reset. Without
// a host, failed mode is still entered and the creation callbacks are still dropped.
void NetworkBDDManager::PrepareAndShowErrorPopup(ErrorPopupType eErrorType) {
  const auto host = HostFor("the error popup");
  if (host) host->StopNetworkSession();
  // Every later request but the login is refused until a transfer succeeds.
  m_rpc.SetHasFailed(true);
  if (host) {
    // A failed login usually finds the game already waiting, and the state is then not entered a
    // second time.
    if (host->GetCurrentStateName() != "GameWaitState") host->EnterWaitState();
    host->ResetTransitionCurtain();
  }
  Clean();
  if (host) {
    host->ResetBattle();
    host->ShowErrorPopup(eErrorType);
  }
}

// Forgets just the callbacks that wait for a battle or a mini-game to be created. The queue, the
// user id and the poll's stamp are left alone.
void NetworkBDDManager::Clean() {
  engine::LogInfo("Clean bdd");
  m_onBattleCreatedCbk = nullptr;
  m_onMiniGameCreatedCbk = nullptr;
}

void NetworkBDDManager::OnFrame() {
  qvComponent::OnFrame();
  Poll();
}

// A negative timer means that polling has not begun: the first call with a stamp notes the time
// and sends nothing, so the first poll comes an interval later. Were the interval 10 and the start
// 100, a frame at 110 would send nothing, while one at 110.5 would send and count on from 110.5.
void NetworkBDDManager::Poll() {
  if (m_nLastUpdateTime == 0) return;
  const auto fNow = static_cast<float>(context().time().realtimeSinceStartup());
  if (m_fUpdateTimer < 0) {
    m_fUpdateTimer = fNow;
  } else if (fNow - m_fUpdateTimer > static_cast<float>(GameParams::TIME_FOR_BDD_UPDATE)) {
    m_fUpdateTimer = fNow;
    // The timer restarts whether or not this succeeds. In failed mode the poll is answered locally
    // with an error and keeps its stamp, ready for the polls after the next login.
    UpdateSituationAndCheckChange();
  }
}

// --- The senders --------------------------------------------------------------------------------

void NetworkBDDManager::UserReset() {
  // Uses the same parameters as a login, so without a host there is nothing to send and the reset
  // does not take place.
  const auto host = HostFor("user.reset");
  qvJsonObjectPtr params = host ? host->GetLoginParams() : nullptr;
  // The queue then puts the backend's user id in place of the stored one.
  if (params) Send(RequestMethod::UserReset, std::move(params));
}

// Unlinking sends at once. Linking first compares the social id with the one stored for the
// player, and sends only when they differ and there is a social session.
void NetworkBDDManager::UserSetFacebook(bool bSet) {
  const std::string sDeviceId = context().application().deviceUniqueIdentifier();
  if (!bSet) {
    Send(RequestMethod::UserSetFacebook, Params({{"sUniqueDeviceId", sDeviceId}, {"sFacebookId", ""}}));
    return;
  }
  const auto social = FacebookManager::instance();
  const std::optional<std::string> sFacebookId = social->sFacebookUserId();
  if (sFacebookId.value_or("") == PlayerData::instance()->m_sFacebookId) {
    // Already linked to this account: nothing to tell the backend.
    if (!bLoggedIn()) {
      // A login replaces the link request here, because the stored id matches but no account is
      // logged in yet.
      ResendLogin();
    } else {
      social->GetInfos();
    }
    return;
  }
  if (!sFacebookId) {
    // Without a token there is no social account to link, and an empty id would unlink.
    engine::LogWarning("NetworkBDDManager: no social session, nothing to link");
    return;
  }
  // The backend checks the token against the social network: an id alone proves nothing.
  Send(RequestMethod::UserSetFacebook, Params({{"sUniqueDeviceId", sDeviceId},
                                               {"sFacebookId", *sFacebookId},
                                               {"sFacebookToken", social->sFacebookAccessToken()}}));
}

// Carries the same three keys as linking, but does not compare the social id with the stored one
// first.
void NetworkBDDManager::UserContinueFacebook() {
  const auto social = FacebookManager::instance();
  Send(RequestMethod::UserContinueFacebook,
       Params({{"sUniqueDeviceId", context().application().deviceUniqueIdentifier()},
               {"sFacebookId", social->sFacebookUserId().value_or("")},
               {"sFacebookToken", social->sFacebookAccessToken()}}));
}

void NetworkBDDManager::GetFacebookUserProfiles(const std::vector<std::string>& sfbIds) {
  Send(RequestMethod::UserGetFacebookuserProfile, Params({{"sfbIds", sfbIds}}));
}

void NetworkBDDManager::UserUpdateName(const std::string& sName) {
  Send(RequestMethod::UserUpdateName, Params({{"sName", sName}}));
}

void NetworkBDDManager::UserChangeName(const std::string& sName) {
  Send(RequestMethod::UserChangeName, Params({{"sName", sName}}));
}

// The worn pieces are asked of the host at the moment of sending, so without a host no update goes
// out.
void NetworkBDDManager::UserUpdateDatas() {
  const auto host = HostFor("user.updateDatas");
  if (!host) return;
  const IBackendClientHost::WornCustomisation worn = host->GetWornCustomisation();
  Send(RequestMethod::UserUpdateDatas, Params({{"sBlasonId", worn.sBlasonId},
                                               {"sTitleId", worn.sTitleId},
                                               {"sEmoticones", JoinWithBars(worn.sEmoticones)}}));
}

void NetworkBDDManager::SaveTutorialProgression(const std::string& sCurrentTutorial) {
  // The analytics event is optional: without a host the tutorial step still goes to the backend.
  if (const auto host = HostFor("the tutorial analytics"))
    host->LogAnalyticsEvent("Tuto", sCurrentTutorial, sCurrentTutorial, 1);
  Send(RequestMethod::UserUpdateTutorial, Params({{"sCurrentTutorial", sCurrentTutorial}}));
}

void NetworkBDDManager::SaveTutorialMaskDone(int nFlagId) {
  Send(RequestMethod::UserSaveTutorialMask, Params({{"xFlagId", nFlagId}}));
}

// The free flag is passed as a bool. Flags have no common wire form here: TellBattleEnded uses
// integers and the quest checks use text, so a new sender has to follow its own method.
void NetworkBDDManager::AddEnergy(int nAdd, GameItem::ItemSource eSource, bool bFree) {
  Send(RequestMethod::UserAddEnergy,
       Params({{"nAdd", nAdd}, {"eSource", static_cast<int>(eSource)}, {"bFree", bFree}}));
}

void NetworkBDDManager::UseEnergy(int battleType) {
  Send(RequestMethod::UserUseEnergy, Params({{"battleType", battleType}}));
}

void NetworkBDDManager::CancelBattle(int battleType) {
  Send(RequestMethod::UserCancelBattle, Params({{"battleType", battleType}}));
}

void NetworkBDDManager::UseJoker(const std::vector<int>& nJokerUse, int nBattleId, int nRoundId) {
  // std::all_of is true for an empty list, so both no jokers and nothing but zeros end here
  // without a request.
  if (std::all_of(nJokerUse.begin(), nJokerUse.end(), [](int n) { return n == 0; })) return;
  Send(RequestMethod::UserUseJoker,
       Params({{"jokerUse", nJokerUse}, {"nBattleId", nBattleId}, {"nRoundId", nRoundId}}));
}

void NetworkBDDManager::BagSetItem(int eType, int nIndex, const std::vector<int>& valuesPerSource) {
  Send(RequestMethod::BagSetItem, Params({{"eType", eType}, {"nIndex", nIndex}, {"valuesPerSource", valuesPerSource}}));
}

void NetworkBDDManager::UpdateSituationAndCheckChange() {
  // Asks for the host directly and not through HostFor, which would log a warning at each poll
  // while none is registered.
  const auto host = IBackendClientHost::Current();
  Send(RequestMethod::UserUpdateSituationAndCheckChange,
       Params({{"lastUpdate", m_nLastUpdateTime}, {"sCurrent", host ? host->GetCurrentStateName() : std::string()}}));
}

void NetworkBDDManager::SearchFriend(const std::string& sResearch) {
  Send(RequestMethod::FriendResearch, Params({{"sResearch", sResearch}}));
}

void NetworkBDDManager::AskFriendRelationship(int nFriendUserId) {
  Send(RequestMethod::FriendAskRelationship, Params({{"nFriendUserId", nFriendUserId}}));
}

// The dictionary is the caller's own and receives the user id on the way; null is accepted and
// replaced by an empty one.
void NetworkBDDManager::AnswerMessage(qvJsonObjectPtr sParamDic) {
  Send(RequestMethod::MessageAnswer, std::move(sParamDic));
}

void NetworkBDDManager::RequestDuel(int nOpponentId) {
  Send(RequestMethod::MessageSendDuelRequest, Params({{"nOpponentId", nOpponentId}}));
}

void NetworkBDDManager::CancelDuel(int nDuelId) {
  Send(RequestMethod::MessageCancelDuel, Params({{"nDuelId", nDuelId}}));
}

void NetworkBDDManager::AnswerDuel(int nDuelId, bool bAccept) {
  Send(RequestMethod::MessageSendDuelAnswer, Params({{"nDuelId", nDuelId}, {"bAccept", bAccept}}));
}

void NetworkBDDManager::ShopBuyItem(const std::string& sItemId, const std::string& sInAppId,
                                    const std::string& sPaymentData, const std::string& sAdditionalData) {
  ShopBuyItem(sItemId, sInAppId, sPaymentData, sAdditionalData, {});
}

// The purchase is recorded before the request exists, so the record is there even if no answer
// comes. A non-empty sInAppId marks a store purchase: it raises the count and switches the adverts
// off at once, without waiting for the backend.
void NetworkBDDManager::ShopBuyItem(const std::string& sItemId, const std::string& sInAppId,
                                    const std::string& sPaymentData, const std::string& sAdditionalData,
                                    NetResultCallback onAnswer) {
  const auto host = HostFor("shop.buyItem");
  if (host) host->RecordPurchase(sItemId, sPaymentData, sAdditionalData);
  if (!sInAppId.empty()) {
    ++m_nBuyCount;
    if (host) host->SetFreeAds();
  }
  auto params = Params({{"sItemId", sItemId}, {"sPaymentData", sPaymentData}});
  if (!sAdditionalData.empty()) params->Set("sAdditionalData", sAdditionalData);
  // With no onAnswer the ordinary route is enough. Otherwise the callback is built by hand below,
  // since Send has room for the table's handler alone.
  if (!onAnswer) return Send(RequestMethod::ShopBuyItem, std::move(params));
  const NetworkBDDMethods::MethodInfo& info = NetworkBDDMethods::Info(RequestMethod::ShopBuyItem);
  AddRequest(RequestMethod::ShopBuyItem, std::move(params), info.bMandatory,
             [handler = MakeHandlerCallback(info.eHandler), onAnswer = std::move(onAnswer)](const NetMessage& result) {
               // The table's handler goes first, so onAnswer sees the state it leaves. If the
               // handler throws, onAnswer is not called and CallHandlers reports the failure. Both
               // also run for errors.
               if (handler) handler(result);
               onAnswer(result);
             });
}

void NetworkBDDManager::CreateBattle(int battleType) {
  Send(RequestMethod::BattleCreateBattle, Params({{"battleType", battleType}}));
}

void NetworkBDDManager::JoinBattle(int nWebBattleId) {
  Send(RequestMethod::BattleJoinBattle, Params({{"nWebBattleId", nWebBattleId}}));
}

void NetworkBDDManager::TellBattleEnded(int nWebBattleId, bool bWin, bool bChampion, bool bPartyBattle) {
  // The backend reads these three flags as integers.
  Send(RequestMethod::BattleTellBattleEnded, Params({{"nWebBattleId", nWebBattleId},
                                                     {"bWin", bWin ? 1 : 0},
                                                     {"bChampion", bChampion ? 1 : 0},
                                                     {"bPartyBattle", bPartyBattle ? 1 : 0}}));
}

void NetworkBDDManager::CreateMiniGame(int nBattleId, int nMiniGameType, int nGameDataId, int nDifficulty) {
  Send(RequestMethod::BattleCreateMiniGame, Params({{"nBattleId", nBattleId},
                                                    {"nMiniGameType", nMiniGameType},
                                                    {"nGameDataId", nGameDataId},
                                                    {"nDifficulty", nDifficulty}}));
}

void NetworkBDDManager::SetMiniGameScore(int nBattleId, int nMiniGameId, int nScore, bool bIsIA) {
  // The player's id travels as text: user 42 sends "42", and a score with bIsIA set goes in under
  // "-1". AddRequest still adds the real user id as "nUserId".
  Send(RequestMethod::BattleSetScore, Params({{"nPlayerId", bIsIA ? std::string("-1") : std::to_string(m_nUserId)},
                                              {"nBattleId", nBattleId},
                                              {"nMiniGameId", nMiniGameId},
                                              {"nScore", nScore}}));
}

void NetworkBDDManager::SetMiniGameStats(int nBattleId, int nMiniGameId, const std::map<int, int>& dic) {
  Send(RequestMethod::BattleSetStats, Params({{"nBattleId", nBattleId}, {"nMiniGameId", nMiniGameId}, {"dic", dic}}));
}

// Has no bIsIA, so the score goes in under the logged-in player's id.
void NetworkBDDManager::SetMiniGameScoreAndStats(int nBattleId, int nMiniGameId, int nScore,
                                                 const std::map<int, int>& dic) {
  Send(RequestMethod::BattleSetScoreAndStats, Params({{"nPlayerId", std::to_string(m_nUserId)},
                                                      {"nBattleId", nBattleId},
                                                      {"nMiniGameId", nMiniGameId},
                                                      {"nScore", nScore},
                                                      {"dic", dic}}));
}

// Carries the battle's id alone; the outcome flags travel with TellBattleEnded.
void NetworkBDDManager::SetBattleEnded(int nBattleId) {
  Send(RequestMethod::BattleEndBattle, Params({{"nBattleId", nBattleId}}));
}

void NetworkBDDManager::BattleChangeServer(int nBattleId, int nOpponentScore) {
  Send(RequestMethod::BattleChangeServer, Params({{"nBattleId", nBattleId}, {"nOpponentScore", nOpponentScore}}));
}

// Takes the mini-game's id, where BattleChangeServer takes the battle's. Both are plain integers,
// so the compiler would not notice a mix-up.
void NetworkBDDManager::BattleKickClient(int nMiniGameId, int nOpponentScore) {
  Send(RequestMethod::BattleKickClient, Params({{"nMiniGameId", nMiniGameId}, {"nOpponentScore", nOpponentScore}}));
}

void NetworkBDDManager::UpgradeMiniGame(int nMiniGame) {
  // The upgrade's handler hides the mask again.
  if (const auto host = HostFor("the waiting mask")) host->ShowWaitingMask();
  // Must follow the mask: in failed mode the handler runs inside this call, and a mask shown
  // afterwards would have nothing left to hide it.
  Send(RequestMethod::MiniGameUpgrade, Params({{"nMiniGame", nMiniGame}}));
}

void NetworkBDDManager::UnlockMiniGame(int xMask) { Send(RequestMethod::MiniGameUnlock, Params({{"xMask", xMask}})); }

void NetworkBDDManager::CheckQuestsComplete(std::string_view sQuestType, int nMiniGameId, int nAddValue,
                                            bool bUpdateDailyQuests) {
  // A negative id stands for no particular mini-game: -1 sends "none". Other ids are sent as the
  // catalogue's name and not as a number.
  const std::string_view sMiniGame =
      nMiniGameId < 0 ? "none" : MiniGameCatalogue::GetMiniGameName(static_cast<MiniGames>(nMiniGameId));
  Send(RequestMethod::QuestsCheckComplete, Params({{"questType", sQuestType},
                                                   {"miniGame", sMiniGame},
                                                   {"bUpdateDailyQuests", bUpdateDailyQuests ? "1" : "0"},
                                                   {"nAddValue", nAddValue}}));
}

void NetworkBDDManager::CheckQuestsArrayComplete(qvJsonListPtr quests, bool bUpdateDailyQuests) {
  // A null list is sent as an empty one, so the "quests" key is present in each request.
  Send(RequestMethod::QuestsCheckArrayComplete, Params({{"quests", quests ? std::move(quests) : qvMakeJsonList()},
                                                        {"bUpdateDailyQuests", bUpdateDailyQuests ? "1" : "0"}}));
}

void NetworkBDDManager::ClaimQuestsReward(int nQuestId) {
  Send(RequestMethod::QuestsClaimReward, Params({{"nQuestId", nQuestId}}));
}

void NetworkBDDManager::CancelQuests(int nQuestId) {
  Send(RequestMethod::QuestsCancel, Params({{"nQuestId", nQuestId}}));
}

// The empty list still gives a dictionary, to which AddRequest adds the user id.
void NetworkBDDManager::QuestAskNew() { Send(RequestMethod::QuestsAskNewQuest, Params({})); }

void NetworkBDDManager::UpdatePartyScore(int nPartyId, int nAdd) {
  Send(RequestMethod::PartyUpdateScore,
       Params({{"partyId", nPartyId}, {"addValue", nAdd}, {"rankingMode", m_nLastRankingTabRequest}}));
}

void NetworkBDDManager::GetPartyRanking(int nPartyId, int rgTab) {
  // Stored before the refresh, which reads it. UpdatePartyScore sends the same remembered tab, so
  // both follow the tab last asked for here.
  m_nLastRankingTabRequest = rgTab;
  RefreshPartyRanking(nPartyId);
}

void NetworkBDDManager::RefreshPartyRanking(int nPartyId) {
  Send(RequestMethod::PartyGetRanking, Params({{"partyId", nPartyId}, {"rankingMode", m_nLastRankingTabRequest}}));
}

void NetworkBDDManager::UpdatePartyList() { Send(RequestMethod::PartyUpdatePartyList, Params({})); }

void NetworkBDDManager::CheckRankPreviousParty() { Send(RequestMethod::PartyCheckRankPreviousParty, Params({})); }

void NetworkBDDManager::ClaimLevelWin(int nLevel) {
  Send(RequestMethod::ProgressionClaimLevelWin, Params({{"nLevel", nLevel}}));
}

void NetworkBDDManager::ChangeLevel(int nLevel) {
  Send(RequestMethod::ProgressionChangeLevel, Params({{"nLevel", nLevel}}));
}

// Log entries share the queue with the other requests: they wait behind them, and in failed mode
// they are answered locally and do not leave the device.
void NetworkBDDManager::DebugAddLog(const std::string& sMessage, const std::string& sStackTrace, int eLogType) {
  Send(RequestMethod::DebugAddLog,
       Params({{"sMessage", sMessage}, {"sStackTrace", sStackTrace}, {"eLogType", eLogType}}));
}
