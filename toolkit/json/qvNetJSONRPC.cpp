#include "toolkit/json/qvNetJSONRPC.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <exception>

#include "engine/Context.h"
#include "engine/Guard.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpUrlPolicy.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace {

// Values that identify the player or pay for something never reach the log.
constexpr std::array<std::string_view, 6> kSecretKeys = {
    "SID", "sUniqueDeviceId", "sFacebookId", "sFacebookToken", "sPaymentData", "PHPSESSID"};
constexpr const char* kRedacted = "***";

bool IsSecretKey(std::string_view sKey) {
  if (std::find(kSecretKeys.begin(), kSecretKeys.end(), sKey) != kSecretKeys.end()) return true;
  std::string lower(sKey);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("token") != std::string::npos;
}

// A copy of the value with every secret member masked; the original is shared and stays intact.
qvJsonValue Redacted(const qvJsonValue& value) {
  if (const qvJsonObjectPtr object = value.AsObject()) {
    auto copy = qvMakeJsonObject();
    for (const auto& [key, member] : *object)
      copy->Set(key, IsSecretKey(key) ? qvJsonValue(kRedacted) : Redacted(member));
    return copy;
  }
  if (const qvJsonListPtr list = value.AsList()) {
    auto copy = qvMakeJsonList();
    for (const auto& element : *list) copy->push_back(Redacted(element));
    return copy;
  }
  return value;
}

void ReplaceAll(std::string& sText, const std::string& sFrom, std::string_view sTo) {
  if (sFrom.empty()) return;
  for (std::size_t pos = sText.find(sFrom); pos != std::string::npos; pos = sText.find(sFrom, pos + sTo.size()))
    sText.replace(pos, sFrom.size(), sTo);
}

// Cut at a character boundary, saying how much there was.
std::string Truncated(const std::string& sText, std::size_t nMax) {
  if (sText.size() <= nMax) return sText;
  std::size_t cut = nMax;
  while (cut > 0 && (static_cast<unsigned char>(sText[cut]) & 0xC0) == 0x80) --cut;
  return sText.substr(0, cut) + "... (" + std::to_string(sText.size()) + " bytes)";
}

std::string LocalClockText() {
  const std::int64_t nSeconds = engine::Context::Require().time().LocalNowSeconds();
  const std::int64_t nOfDay = ((nSeconds % 86400) + 86400) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(nOfDay / 3600),
                static_cast<int>(nOfDay / 60 % 60), static_cast<int>(nOfDay % 60));
  return text;
}

}  // namespace

// --- NetMessage ---------------------------------------------------------------------------------

qvNetJSONRPC::NetMessage::NetMessage(std::string sMethodName, bool bInitData) : sMethod(std::move(sMethodName)) {
  if (bInitData) SetParams(qvMakeJsonObject());
}

std::string qvNetJSONRPC::NetMessage::Serialize() const { return qvJSON::Serialize(qvJsonValue(dicData), false); }

void qvNetJSONRPC::NetMessage::Deserialize(std::string_view sMessage) {
  dicData = qvJSON::Deserialize(sMessage).AsObject();
}

void qvNetJSONRPC::NetMessage::ParseData(const std::string& sMethodName) {
  eError = RequestError::GeneralError;
  if (!dicData) return;
  eError = RequestError::InvalidMessage;
  const qvJsonValue* method = dicData->Find("sMethod");
  if (method == nullptr || method->AsString() == nullptr || *method->AsString() != sMethodName) return;
  int nError = 0;
  try {
    nError = qvDicTools::GetValueInt32(dicData, "nError", 0);
  } catch (const std::exception&) {
    // An error number that is no 32-bit integer leaves the envelope unreadable, not the game.
    return;
  }
  sMethod = sMethodName;
  eError = static_cast<RequestError>(nError);
  dicParams = qvDicTools::GetValueDictionary(dicData, "oParams");
}

void qvNetJSONRPC::NetMessage::SetParams(qvJsonObjectPtr params) {
  dicParams = params ? std::move(params) : qvMakeJsonObject();
  if (!dicData) {
    dicData = qvMakeJsonObject();
    dicData->Set("sMethod", sMethod);
  }
  dicData->Set("oParams", dicParams);
}

void qvNetJSONRPC::NetMessage::SetParam(std::string sName, qvJsonValue oValue) {
  if (!dicParams) SetParams(qvMakeJsonObject());
  dicParams->Set(std::move(sName), std::move(oValue));
}

// --- qvNetJSONRPC -------------------------------------------------------------------------------

qvNetJSONRPC::qvNetJSONRPC(std::string sServerUrl, bool bPostSessionId)
    : m_bPostSessionId(bPostSessionId), m_sServerUrl(std::move(sServerUrl)) {}

engine::EventToken qvNetJSONRPC::AddCallback(NetRequestCallback cbk) { return m_callback.Add(std::move(cbk)); }

void qvNetJSONRPC::RemoveCallback(engine::EventToken token) { m_callback.Remove(token); }

void qvNetJSONRPC::ResetSession() {
  m_sSessionId.reset();
  m_dicHeaders.reset();
}

engine::Routine qvNetJSONRPC::SendWebRequestAsync(NetMessage netMessage, std::optional<Bytes> pBinData,
                                                  bool bGetSession, NetRequestCallback pCallback) {
  std::optional<std::string> sMessageText;
  // A failed login forgets the session, but a later failure's body may still echo it.
  const std::optional<std::string> sSessionAtStart = m_sSessionId;
  for (int nConsecutiveFails = 0; nConsecutiveFails < kMaxAttempts;) {
    const std::string sRequest = netMessage.Serialize();
    engine::HttpTransfer transfer =
        engine::HttpClient::Of(engine::Context::Require()).PostForm(BuildForm(sRequest, pBinData));
    co_await engine::WaitUntil([&transfer] { return transfer.Done(); });
    const engine::HttpResponse response = transfer.Response();
    transfer = {};
    if (!response.HasError()) {
      OnSuccess(response, bGetSession);
      sMessageText = response.body;
      break;
    }
    OnFailure(response, netMessage, sSessionAtStart, ++nConsecutiveFails, bGetSession);
  }
  NetMessage reply(netMessage.sMethod, false);
  if (sMessageText) reply.Deserialize(*sMessageText);
  reply.ParseData(netMessage.sMethod);
  if (pCallback) engine::Guarded("qvNetJSONRPC request callback", [&] { pCallback(reply); });
  m_callback.Invoke(reply);
}

engine::HttpFormRequest qvNetJSONRPC::BuildForm(const std::string& sRequest,
                                                const std::optional<Bytes>& pBinData) const {
  engine::HttpFormRequest form{m_sServerUrl, {engine::HttpFormField::Text("sRequest", sRequest)}, {}};
  if (pBinData)
    form.fields.push_back(
        engine::HttpFormField::File("pBinData", std::string(pBinData->begin(), pBinData->end()), "file.dat"));
  if (m_bPostSessionId) {
    if (m_sSessionId) form.fields.push_back(engine::HttpFormField::Text("SID", *m_sSessionId));
  } else if (m_dicHeaders) {
    for (const auto& [name, value] : *m_dicHeaders) form.headers.push_back({name, value});
  }
  return form;
}

void qvNetJSONRPC::OnSuccess(const engine::HttpResponse& response, bool bGetSession) {
  m_bHasFailed = false;
  if (!bGetSession) return;
  if (m_bPostSessionId) {
    // Taken whatever the reply's error: the backend chooses when to hand out a session.
    const qvJsonObjectPtr envelope = qvJSON::Deserialize(response.body).AsObject();
    const qvJsonObjectPtr params = envelope ? qvDicTools::GetValueDictionary(envelope, "oParams") : nullptr;
    const qvJsonValue* session = params ? params->Find("PHPSESSID") : nullptr;
    if (session != nullptr && session->AsString() != nullptr && !session->AsString()->empty())
      m_sSessionId = *session->AsString();
    return;
  }
  const std::string* cookie = response.FindHeader("SET-COOKIE");
  if (cookie == nullptr) return;
  const std::string sValue = cookie->substr(0, cookie->find(';'));
  if (!sValue.empty()) m_dicHeaders = std::map<std::string, std::string>{{"Cookie", sValue}};
}

void qvNetJSONRPC::OnFailure(const engine::HttpResponse& response, const NetMessage& netMessage,
                             const std::optional<std::string>& sEarlierSession, int nConsecutiveFails,
                             bool bGetSession) {
  // Logged before the flag is set, so only the first failure after a success is an upload.
  LogFailure(response, netMessage, sEarlierSession);
  m_nMaxConsecutiveFails = std::max(m_nMaxConsecutiveFails, nConsecutiveFails);
  if (m_debugTextHook) {
    const std::string sText = "consecutive fails : " + std::to_string(m_nMaxConsecutiveFails);
    engine::Guarded("qvNetJSONRPC debug text", [&] { m_debugTextHook(sText); });
  }
  m_bHasFailed = true;
  if (bGetSession) ResetSession();
}

void qvNetJSONRPC::LogFailure(const engine::HttpResponse& response, const NetMessage& netMessage,
                              const std::optional<std::string>& sEarlierSession) const {
  engine::LogError("[NET] method=" + netMessage.sMethod + " " + LocalClockText());
  engine::LogInfo("[NET] Error=" + response.errorText + " status=" + std::to_string(response.status));
  const qvJsonValue body = qvJSON::Deserialize(response.body);
  std::string sBody = body.IsObject() || body.IsList() ? qvJSON::Serialize(Redacted(body), false) : response.body;
  for (const auto* session : {&m_sSessionId, &sEarlierSession})
    if (*session) ReplaceAll(sBody, **session, kRedacted);
  engine::LogInfo("[NET] Error text=" + Truncated(sBody, kLoggedBodyBytes));
  engine::LogInfo("[NET] Error params =" + qvJSON::Serialize(Redacted(qvJsonValue(netMessage.dicData)), false));
  engine::LogInfo("[NET] m_sServerUrl =" + engine::UrlForLog(m_sServerUrl));
}
