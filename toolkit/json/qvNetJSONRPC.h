#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/http/HttpTypes.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/json/qvParamGetters.h"

// The JSON-RPC transport to the game's web backend. A call is an envelope {"sMethod", "oParams"}
// posted as the form field "sRequest" (then "pBinData" and "SID"); the reply is an envelope
// {"sMethod", "nError", "oParams"}. A failed transfer is posted again at once, three posts in
// all; the backend client owns the only instance and starts every send on its component.
class qvNetJSONRPC {
 public:
  enum class RequestError { None = 0, GeneralError = 1, InvalidMessage = 2, InvalidSession = 3 };

  static constexpr int kMaxAttempts = 3;
  // A failed reply's body goes to the log cut to this many bytes.
  static constexpr std::size_t kLoggedBodyBytes = 256;
  // A reply that is no envelope shows this many of its first bytes in its one log line.
  static constexpr std::size_t kLoggedReplyStartBytes = 120;

  // A request envelope, or a parsed reply.
  class NetMessage : public qvParamGetters<NetMessage> {
   public:
    // With bInitData, an empty parameter dictionary inside a new envelope; else both null (a
    // message about to receive a reply).
    NetMessage(std::string sMethod, bool bInitData);

    std::string sMethod;
    // Also holds the backend's own numbers beyond InvalidSession, passed on unchanged.
    RequestError eError = RequestError::GeneralError;
    qvJsonObjectPtr dicParams;
    qvJsonObjectPtr dicData;

    std::string Serialize() const;
    // The envelope becomes the decoded text when it is a JSON object, else null.
    void Deserialize(std::string_view sMessage);
    // Returns why the decoded text is no reply envelope to that method (then eError is
    // GeneralError or InvalidMessage), or an empty text when it is one.
    std::string_view ParseData(const std::string& sMethodName);
    bool HasError() const { return eError != RequestError::None; }

    // The dictionary is shared, not copied: later changes through either side show in both.
    void SetParams(qvJsonObjectPtr params);
    void SetParam(std::string sName, qvJsonValue oValue);
    const qvJsonObjectPtr& GetParams() const { return dicParams; }
  };

  using NetRequestCallback = std::function<void(const NetMessage&)>;
  using Bytes = std::vector<std::uint8_t>;

  qvNetJSONRPC(std::string sServerUrl, bool bPostSessionId);

  const std::string& sServerUrl() const { return m_sServerUrl; }
  void SetServerUrl(std::string sServerUrl) { m_sServerUrl = std::move(sServerUrl); }
  bool bPostSessionId() const { return m_bPostSessionId; }
  void SetPostSessionId(bool bPostSessionId) { m_bPostSessionId = bPostSessionId; }
  bool bHasFailed() const { return m_bHasFailed; }
  void SetHasFailed(bool bHasFailed) { m_bHasFailed = bHasFailed; }
  bool HasSession() const { return m_sSessionId.has_value(); }
  int nMaxConsecutiveFails() const { return m_nMaxConsecutiveFails; }

  // Client-wide reply callbacks, called after each request's own.
  engine::EventToken AddCallback(NetRequestCallback cbk);
  void RemoveCallback(engine::EventToken token);

  // The send as a routine for the caller to start on one of its components; nothing goes out
  // before that. bGetSession marks the login, whose reply may set the session (and whose failed
  // attempts forget it). pCallback, then the client-wide callbacks, get the one reply.
  engine::Routine SendWebRequestAsync(NetMessage netMessage, std::optional<Bytes> pBinData, bool bGetSession,
                                      NetRequestCallback pCallback);

  // Forgets the session id and the cookie headers.
  void ResetSession();

  // Where the developer text of the HUD goes; nothing shows it until the HUD sets it.
  void SetDebugTextHook(std::function<void(const std::string&)> hook) { m_debugTextHook = std::move(hook); }

 private:
  engine::HttpFormRequest BuildForm(const std::string& sRequest, const std::optional<Bytes>& pBinData) const;
  void OnSuccess(const engine::HttpResponse& response, bool bGetSession);
  void OnFailure(const engine::HttpResponse& response, const NetMessage& netMessage,
                 const std::optional<std::string>& sEarlierSession, int nConsecutiveFails, bool bGetSession);
  // Method, status and error; the request and the reply with every secret masked, the reply cut.
  void LogFailure(const engine::HttpResponse& response, const NetMessage& netMessage,
                  const std::optional<std::string>& sEarlierSession) const;
  // One line for a transfer that worked but brought no envelope: method, status, content type
  // and the first bytes of the body, secrets masked.
  void LogUnreadableReply(const engine::HttpResponse& response, const NetMessage& netMessage, std::string_view sWhy,
                          const std::optional<std::string>& sEarlierSession) const;
  // The body as the log may show it: every secret member and session id masked.
  std::string MaskedBody(const std::string& sBody, const std::optional<std::string>& sEarlierSession) const;

  // Never logged, never shown.
  std::optional<std::string> m_sSessionId;
  bool m_bPostSessionId;
  std::optional<std::map<std::string, std::string>> m_dicHeaders;
  engine::Event<const NetMessage&> m_callback;
  std::string m_sServerUrl;
  bool m_bHasFailed = false;
  // The attempts of each send are counted by that send (a login beside another request must not
  // change the other's retries); only the highest count is shared, for the developer text.
  int m_nMaxConsecutiveFails = 0;
  std::function<void(const std::string&)> m_debugTextHook;
};
