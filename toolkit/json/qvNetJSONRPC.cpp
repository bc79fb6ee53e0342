/*
 * Sends method calls to a server as form posts, retries failed transfers and reports one reply per
 * request. SendWebRequestAsync drives it: it serializes the message, posts the form from
 * BuildForm, and lets OnSuccess or OnFailure update the session and the log. A request made with
 * bGetSession takes the session from its reply, and later forms carry it as a field or as a cookie
 * header. The callbacks run whether or not a reply arrived, and the outcome is in its eError.
 * Bodies and parameters are masked before they are logged.
 */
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

// The listed names must match exactly; beyond them, a key containing "token" in any letter case
// counts, such as "accessToken".
bool IsSecretKey(std::string_view sKey) {
  if (std::find(kSecretKeys.begin(), kSecretKeys.end(), sKey) != kSecretKeys.end()) return true;
  std::string lower(sKey);
  // The parameter is unsigned because tolower is undefined for negative values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("token") != std::string::npos;
}

// A copy of the value with every secret member masked; the original is shared and stays intact.
qvJsonValue Redacted(const qvJsonValue& value) {
  // A secret member is replaced whole, even when it holds an object or a list; other members are
  // searched at every depth.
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

// The end of the JSON string whose opening quote is at `start`: the index after its closing
// quote, or the text's size when it is cut before one.
std::size_t StringEnd(std::string_view sText, std::size_t start) {
  // The character after a backslash is stepped over, so an escaped quote does not count as the
  // end. For the six characters "a\"b" with their outer quotes, the result is 6.
  for (std::size_t i = start + 1; i < sText.size(); ++i) {
    if (sText[i] == '\\') {
      ++i;
    } else if (sText[i] == '"') {
      return i + 1;
    }
  }
  return sText.size();
}

// A text that does not decode (a cut reply, say) may still carry secret members: each string
// value of a secret key is masked where it stands, to its end or to where the text stops.
std::string MaskedAsText(std::string_view sText) {
  // Copies the text piecewise: `copied` marks how far the source has been carried over. For
  // {"SID":"abc cut right there, the part up to and including the value's opening quote is copied,
  // then the mask, giving {"SID":"***.
  std::string sMasked;
  std::size_t copied = 0;
  for (std::size_t i = sText.find('"'); i != std::string_view::npos;) {
    const std::size_t keyEnd = StringEnd(sText, i);
    std::size_t next = keyEnd;
    while (next < sText.size() && std::isspace(static_cast<unsigned char>(sText[next]))) ++next;
    // A string counts as a key only when a colon follows it. Requiring both quotes keeps the
    // length subtraction from wrapping.
    if (next < sText.size() && sText[next] == ':' && keyEnd - i >= 2 &&
        IsSecretKey(sText.substr(i + 1, keyEnd - i - 2))) {
      ++next;
      while (next < sText.size() && std::isspace(static_cast<unsigned char>(sText[next]))) ++next;
      if (next < sText.size() && sText[next] == '"') {
        const std::size_t valueEnd = StringEnd(sText, next);
        sMasked.append(sText.substr(copied, next + 1 - copied)).append(kRedacted);
        // The closing quote is put back only if the value had one, so a cut text still looks cut.
        if (valueEnd > next + 1 && sText[valueEnd - 1] == '"') sMasked += '"';
        copied = valueEnd;
        next = valueEnd;
      }
    }
    i = next < sText.size() ? sText.find('"', next) : std::string_view::npos;
  }
  sMasked.append(sText.substr(copied));
  return sMasked;
}

void ReplaceAll(std::string& sText, const std::string& sFrom, std::string_view sTo) {
  // An empty search text matches at every position and the loop would not end. The search resumes
  // behind the inserted text, so a replacement that contains sFrom is not replaced again.
  if (sFrom.empty()) return;
  for (std::size_t pos = sText.find(sFrom); pos != std::string::npos; pos = sText.find(sFrom, pos + sTo.size()))
    sText.replace(pos, sFrom.size(), sTo);
}

// Cut at a character boundary, saying how much there was.
std::string Truncated(const std::string& sText, std::size_t nMax) {
  if (sText.size() <= nMax) return sText;
  // Bytes of the form 10xxxxxx continue a character. If the cut falls on the second byte of a
  // two-byte character, it moves back to the first and the whole character is left out.
  std::size_t cut = nMax;
  while (cut > 0 && (static_cast<unsigned char>(sText[cut]) & 0xC0) == 0x80) --cut;
  return sText.substr(0, cut) + "... (" + std::to_string(sText.size()) + " bytes)";
}

// The first bytes of a text on one log line: control characters written as escapes, cut at a
// character boundary.
std::string OneLine(std::string_view sText, std::size_t nMax) {
  // The loop below also tests cut against the size, because an uncut text has no byte at that
  // index.
  std::size_t cut = std::min(nMax, sText.size());
  while (cut > 0 && cut < sText.size() && (static_cast<unsigned char>(sText[cut]) & 0xC0) == 0x80) --cut;
  std::string sLine;
  for (const char c : sText.substr(0, cut)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      sLine += "\\n";
    } else if (c == '\r') {
      sLine += "\\r";
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      // Gives four characters, such as \x1B, plus the terminator, which fits the buffer.
      std::snprintf(escape, sizeof escape, "\\x%02X", u);
      sLine += escape;
    } else {
      sLine += c;
    }
  }
  if (cut < sText.size()) sLine += "...";
  return sLine;
}

std::string LocalClockText() {
  const std::int64_t nSeconds = engine::Context::Require().time().LocalNowSeconds();
  // The remainder of a negative number is negative in C++, so a day is added and the remainder
  // taken again: -1 becomes 86399, shown as 23:59:59.
  const std::int64_t nOfDay = ((nSeconds % 86400) + 86400) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(nOfDay / 3600),
                static_cast<int>(nOfDay / 60 % 60), static_cast<int>(nOfDay % 60));
  return text;
}

}  // namespace

// --- NetMessage ---------------------------------------------------------------------------------

qvNetJSONRPC::NetMessage::NetMessage(std::string sMethodName, bool bInitData) : sMethod(std::move(sMethodName)) {
  // Without bInitData the message has no envelope until Deserialize or SetParams provides one;
  // replies are built that way.
  if (bInitData) SetParams(qvMakeJsonObject());
}

std::string qvNetJSONRPC::NetMessage::Serialize() const { return qvJSON::Serialize(qvJsonValue(dicData), false); }

void qvNetJSONRPC::NetMessage::Deserialize(std::string_view sMessage) {
  // Text that holds no object leaves dicData null, which ParseData then reports.
  dicData = qvJSON::Deserialize(sMessage).AsObject();
}

std::string_view qvNetJSONRPC::NetMessage::ParseData(const std::string& sMethodName) {
  // Returns an empty text when the envelope is readable, else the reason it is not. eError is set
  // ahead of the checks so that each early return leaves the right code. An empty result does not
  // mean that the call succeeded: eError then holds the server's own nError, with 0 standing in
  // when it is absent.
  eError = RequestError::GeneralError;
  if (!dicData) return "it is no JSON object";
  eError = RequestError::InvalidMessage;
  const qvJsonValue* method = dicData->Find("sMethod");
  if (method == nullptr || method->AsString() == nullptr) return "it has no \"sMethod\"";
  if (*method->AsString() != sMethodName) return "it names another method";
  int nError = 0;
  try {
    nError = qvDicTools::GetValueInt32(dicData, "nError", 0);
  } catch (const std::exception&) {
    // An error number that is no 32-bit integer leaves the envelope unreadable, not the game.
    return "its \"nError\" is no 32-bit integer";
  }
  sMethod = sMethodName;
  eError = static_cast<RequestError>(nError);
  dicParams = qvDicTools::GetValueDictionary(dicData, "oParams");
  return {};
}

void qvNetJSONRPC::NetMessage::SetParams(qvJsonObjectPtr params) {
  // The envelope and dicParams share one object, so what SetParam adds later shows up in the
  // serialized message without another Set. A null argument becomes an empty object.
  dicParams = params ? std::move(params) : qvMakeJsonObject();
  if (!dicData) {
    dicData = qvMakeJsonObject();
    // Set before "oParams", so it is written first.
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

// Clears both ways of carrying a session, whichever one is in use.
void qvNetJSONRPC::ResetSession() {
  m_sSessionId.reset();
  m_dicHeaders.reset();
}

// The parameters are taken by value because they must live in the coroutine frame across the wait.
// Members are used after it too, so this object has to outlive the routine.
engine::Routine qvNetJSONRPC::SendWebRequestAsync(NetMessage netMessage, std::optional<Bytes> pBinData,
                                                  bool bGetSession, NetRequestCallback pCallback) {
  std::optional<engine::HttpResponse> delivered;
  // A failed login forgets the session, but a later failure's body may still echo it.
  const std::optional<std::string> sSessionAtStart = m_sSessionId;
  // The count goes up in the call to OnFailure; a success leaves by break.
  for (int nConsecutiveFails = 0; nConsecutiveFails < kMaxAttempts;) {
    // Message and form are rebuilt for each attempt, so a retry after a failed login no longer
    // carries the session that OnFailure dropped.
    const std::string sRequest = netMessage.Serialize();
    engine::HttpTransfer transfer =
        engine::HttpClient::Of(engine::Context::Require()).PostForm(BuildForm(sRequest, pBinData));
    // Capturing by reference works because the transfer lives in the coroutine frame while the
    // routine is suspended.
    co_await engine::WaitUntil([&transfer] { return transfer.Done(); });
    engine::HttpResponse response = transfer.Response();
    transfer = {};
    if (!response.HasError()) {
      // Must come before the move below, since it reads the body and headers.
      OnSuccess(response, bGetSession);
      delivered = std::move(response);
      break;
    }
    OnFailure(response, netMessage, sSessionAtStart, ++nConsecutiveFails, bGetSession);
  }
  // If every attempt failed, the reply has no envelope and ParseData sets GeneralError, so callers
  // handle one kind of result.
  NetMessage reply(netMessage.sMethod, false);
  if (delivered) reply.Deserialize(delivered->body);
  const std::string_view sFault = reply.ParseData(netMessage.sMethod);
  // A transfer that failed has logged each attempt; one that worked but brought no envelope
  // (a web page, a cut text, a redirect) gets its one line here.
  if (delivered && !sFault.empty()) LogUnreadableReply(*delivered, netMessage, sFault, sSessionAtStart);
  // The request's own callback runs before those registered through AddCallback.
  if (pCallback) engine::Guarded("qvNetJSONRPC request callback", [&] { pCallback(reply); });
  m_callback.Invoke(reply);
}

engine::HttpFormRequest qvNetJSONRPC::BuildForm(const std::string& sRequest,
                                                const std::optional<Bytes>& pBinData) const {
  engine::HttpFormRequest form{m_sServerUrl, {engine::HttpFormField::Text("sRequest", sRequest)}, {}};
  if (pBinData)
    form.fields.push_back(
        engine::HttpFormField::File("pBinData", std::string(pBinData->begin(), pBinData->end()), "file.dat"));
  // The session travels one way only: as the "SID" field, or else as stored headers. Before a
  // login has supplied one, the form goes out without it.
  if (m_bPostSessionId) {
    if (m_sSessionId) form.fields.push_back(engine::HttpFormField::Text("SID", *m_sSessionId));
  } else if (m_dicHeaders) {
    for (const auto& [name, value] : *m_dicHeaders) form.headers.push_back({name, value});
  }
  return form;
}

void qvNetJSONRPC::OnSuccess(const engine::HttpResponse& response, bool bGetSession) {
  // Cleared by any transfer that worked, even if its body later turns out to be no envelope.
  m_bHasFailed = false;
  if (!bGetSession) return;
  if (m_bPostSessionId) {
    // Taken whatever the reply's error: the backend chooses when to hand out a session.
    const qvJsonObjectPtr envelope = qvJSON::Deserialize(response.body).AsObject();
    const qvJsonObjectPtr params = envelope ? qvDicTools::GetValueDictionary(envelope, "oParams") : nullptr;
    // A reply without a non-empty text here keeps the session already held.
    const qvJsonValue* session = params ? params->Find("PHPSESSID") : nullptr;
    if (session != nullptr && session->AsString() != nullptr && !session->AsString()->empty())
      m_sSessionId = *session->AsString();
    return;
  }
  const std::string* cookie = response.FindHeader("SET-COOKIE");
  if (cookie == nullptr) return;
  // Keeps the name and value and drops the attributes: "a=b; path=/" becomes "a=b". Without a
  // semicolon, find returns npos and the whole header is taken.
  const std::string sValue = cookie->substr(0, cookie->find(';'));
  if (!sValue.empty()) m_dicHeaders = std::map<std::string, std::string>{{"Cookie", sValue}};
}

void qvNetJSONRPC::OnFailure(const engine::HttpResponse& response, const NetMessage& netMessage,
                             const std::optional<std::string>& sEarlierSession, int nConsecutiveFails,
                             bool bGetSession) {
  // Logged before the flag is set, so only the first failure after a success is an upload.
  LogFailure(response, netMessage, sEarlierSession);
  // A running maximum over this object's requests: the debug text shows the longest streak, not
  // the current one.
  m_nMaxConsecutiveFails = std::max(m_nMaxConsecutiveFails, nConsecutiveFails);
  if (m_debugTextHook) {
    const std::string sText = "consecutive fails : " + std::to_string(m_nMaxConsecutiveFails);
    engine::Guarded("qvNetJSONRPC debug text", [&] { m_debugTextHook(sText); });
  }
  m_bHasFailed = true;
  // Only a failed login drops the session; other requests keep it for their retries.
  if (bGetSession) ResetSession();
}

void qvNetJSONRPC::LogFailure(const engine::HttpResponse& response, const NetMessage& netMessage,
                              const std::optional<std::string>& sEarlierSession) const {
  engine::LogError("[NET] method=" + netMessage.sMethod + " " + LocalClockText());
  engine::LogInfo("[NET] Error=" + response.errorText + " status=" + std::to_string(response.status));
  // Masked before it is cut: cutting first could split a session id, and the remaining piece would
  // no longer match.
  engine::LogInfo("[NET] Error text=" + Truncated(MaskedBody(response.body, sEarlierSession), kLoggedBodyBytes));
  // Masks a copy, since the same dictionary is sent again on the next attempt.
  engine::LogInfo("[NET] Error params =" + qvJSON::Serialize(Redacted(qvJsonValue(netMessage.dicData)), false));
  engine::LogInfo("[NET] m_sServerUrl =" + engine::UrlForLog(m_sServerUrl));
}

void qvNetJSONRPC::LogUnreadableReply(const engine::HttpResponse& response, const NetMessage& netMessage,
                                      std::string_view sWhy, const std::optional<std::string>& sEarlierSession) const {
  const std::string* contentType = response.FindHeader("Content-Type");
  // The content type and the body come from the server, so both pass through OneLine to keep the
  // entry on a single line.
  engine::LogError("[NET] the reply to " + netMessage.sMethod + " is no envelope (" + std::string(sWhy) + "): status " +
                   std::to_string(response.status) + ", content type \"" +
                   OneLine(contentType != nullptr ? *contentType : "", kLoggedReplyStartBytes) + "\", " +
                   std::to_string(response.body.size()) + " bytes, starting \"" +
                   OneLine(MaskedBody(response.body, sEarlierSession), kLoggedReplyStartBytes) + "\"");
}

std::string qvNetJSONRPC::MaskedBody(const std::string& sBody,
                                     const std::optional<std::string>& sEarlierSession) const {
  // A body that decodes to an object or a list is masked by member and written out again, so its
  // spacing and escapes may differ from what arrived. Anything else is masked as plain text.
  const qvJsonValue body = qvJSON::Deserialize(sBody);
  std::string sMasked =
      body.IsObject() || body.IsList() ? qvJSON::Serialize(Redacted(body), false) : MaskedAsText(sBody);
  // Members are masked by key, so a session id echoed under another name would remain; this pass
  // removes the value wherever it stands. Both the current id and the one held when the request
  // began are covered, as they can differ after a reset.
  for (const auto* session : {&m_sSessionId, &sEarlierSession})
    if (*session) ReplaceAll(sMasked, **session, kRedacted);
  return sMasked;
}
