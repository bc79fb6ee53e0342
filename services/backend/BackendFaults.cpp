/*
 * Plays chosen failures around the serving of a request: Before can answer in its place, and After
 * alters the body of a reply already made. Both read the public fields, which a test sets
 * beforehand; forced errors and the dropped session stay until unset.
 */
#include "services/backend/BackendFaults.h"

#include <cctype>

#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace backend {

namespace {

// Empty when there is no envelope or its sMethod is missing or not a string.
std::string MethodOf(const qvJsonObjectPtr& envelope) {
  const qvJsonValue* method = envelope ? envelope->Find("sMethod") : nullptr;
  return method != nullptr && method->AsString() != nullptr ? *method->AsString() : "";
}

}  // namespace

std::optional<engine::HttpServerReply> BackendFaults::Before(std::string_view sRequest) {
  // Comes before any parsing, so even an unreadable request uses up one failure.
  if (nHttpErrors > 0) {
    --nHttpErrors;
    return engine::HttpServerReply::Text(500, "injected failure");
  }
  if (forcedErrors.empty()) return std::nullopt;
  const std::string sMethod = MethodOf(qvJSON::Deserialize(sRequest).AsObject());
  const auto forced = forcedErrors.find(sMethod);
  if (forced == forcedErrors.end()) return std::nullopt;
  auto envelope = qvMakeJsonObject();
  envelope->Set("sMethod", sMethod);
  envelope->Set("nError", forced->second);
  envelope->Set("oParams", qvMakeJsonObject());
  engine::HttpServerReply reply;
  reply.contentType = "application/json; charset=utf-8";
  reply.body = qvJSON::Serialize(qvJsonValue(envelope));
  return reply;
}

void BackendFaults::After(std::string& sBody) {
  // Wins over the other two faults; a pending case flip stays armed for a later reply.
  if (bNonJsonBody) {
    bNonJsonBody = false;
    sBody = "<html>502 Bad Gateway</html>";
    return;
  }
  if (!bWrongMethodCase && !bDropSession) return;
  const qvJsonObjectPtr envelope = qvJSON::Deserialize(sBody).AsObject();
  if (!envelope) return;
  std::string sMethod = MethodOf(envelope);
  // Without a name to flip, the fault stays armed.
  if (bWrongMethodCase && !sMethod.empty()) {
    bWrongMethodCase = false;
    const auto c = static_cast<unsigned char>(sMethod[0]);
    // "user.addEnergy" becomes "User.addEnergy".
    sMethod[0] = static_cast<char>(std::islower(c) ? std::toupper(c) : std::tolower(c));
    envelope->Set("sMethod", sMethod);
  }
  if (bDropSession) {
    if (const qvJsonObjectPtr params = qvDicTools::GetValueDictionary(envelope, "oParams")) params->Remove("PHPSESSID");
  }
  sBody = qvJSON::Serialize(qvJsonValue(envelope));
}

}  // namespace backend
