/*
 * Plays the social SDK in memory, with scripted logins and prepared graph data. Init, login and
 * graph requests post their work to m_answers, so their callbacks and session changes happen when
 * the answer runs, not when the call is made; LogOut takes effect at once. m_token is the shared
 * state: StartSession sets it for a kept session or a successful login, LogOut clears it, and
 * graph replies depend on it.
 */
#include "engine/social/SocialSdkStandIn.h"

#include "engine/Context.h"
#include "engine/DeviceService.h"
#include "engine/Log.h"

namespace engine {

namespace {

std::string JsonQuoted(const std::string& text) {
  static const char* const kHex = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : ",") + part;
  return out;
}

}  // namespace

std::string SocialLoginResult::ToString() const {
  std::string text = "SocialLoginResult(";
  if (!error.empty()) text += "error: " + error + ", ";
  text += cancelled ? "cancelled" : "not cancelled";
  text += accessToken ? ", with access token" : ", no access token";
  return text + ", raw: " + rawResult + ")";
}

ISocialSdk& ISocialSdk::Of(Context& device) {
  return DeviceService<ISocialSdk>::Of(device, [&device] { return std::make_unique<SocialSdkStandIn>(device); });
}

void ISocialSdk::Install(Context& device, std::unique_ptr<ISocialSdk> sdk) {
  DeviceService<ISocialSdk>::Install(device, std::move(sdk));
}

SocialSdkStandIn::SocialSdkStandIn(Context& device) : m_answers(device, "social SDK answer", StepRank::SocialSdk) {}

SocialSdkStandIn& SocialSdkStandIn::InstallOn(Context& device) {
  auto sdk = std::make_unique<SocialSdkStandIn>(device);
  // Taken before the move below, which leaves `sdk` empty; the device service is handed the
  // ownership.
  SocialSdkStandIn& standIn = *sdk;
  Install(device, std::move(sdk));
  return standIn;
}

void SocialSdkStandIn::Init(const std::string& appId, std::function<void()> onInitComplete,
                            std::function<void(bool)> onHideGame) {
  ++m_initCalls;
  m_appId = appId;
  (void)onHideGame;  // the stand-in never covers the game
  m_answers.Post([this, onInitComplete = std::move(onInitComplete)] {
    // The session starts before the callback, so that onInitComplete finds the user logged in. A
    // login already in force is not replaced by the kept one.
    if (m_keptSession && !m_token) StartSession(*m_keptSession);
    m_initialized = true;
    LogInfo(m_token ? "Social stand-in: initialised with a kept session" : "Social stand-in: initialised");
    if (onInitComplete) onInitComplete();
  });
}

void SocialSdkStandIn::StartSession(const SocialAccessToken& token) {
  m_token = token;
  // The verifier is optional; when present, it is told of each token a session starts with.
  if (m_verifier) m_verifier->Accept(token.userId, token.tokenString);
}

void SocialSdkStandIn::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                SocialLoginCallback onResult) {
  m_loginRequests.push_back(permissions);
  SocialLoginScript answer = SocialLoginScript::Cancelled();
  if (m_logins.empty()) {
    LogWarning("Social stand-in: no scripted login answer, the login is cancelled");
  } else {
    // Taken at request time, so scripted answers go to logins in the order of the calls; an empty
    // queue leaves the cancelled default.
    answer = std::move(m_logins.front());
    m_logins.pop_front();
  }
  m_answers.Post([this, answer = std::move(answer), permissions, onResult = std::move(onResult)] {
    std::optional<SocialLoginResult> result = BuildLoginResult(answer, permissions);
    // The pointer refers to a local and is valid only during the callback; a receiver that wants
    // to keep the result must copy it.
    if (onResult) onResult(result ? &*result : nullptr);
  });
}

std::optional<SocialLoginResult> SocialSdkStandIn::BuildLoginResult(const SocialLoginScript& answer,
                                                                    const std::vector<std::string>& permissions) {
  using Kind = SocialLoginScript::Kind;
  const std::string callbackId = JsonQuoted(NextCallbackId());
  SocialLoginResult result;
  switch (answer.kind) {
    case Kind::Null:
      // No result at all: the callback receives a null pointer, unlike Empty below, which delivers
      // a result with no error, token or raw text.
      return std::nullopt;
    case Kind::Error:
      result.error = answer.error;
      result.rawResult = "{\"error\":" + JsonQuoted(answer.error) + ",\"callback_id\":" + callbackId + "}";
      break;
    case Kind::Cancelled:
      result.cancelled = true;
      result.rawResult = "{\"cancelled\":true,\"callback_id\":" + callbackId + "}";
      break;
    case Kind::Empty:
      break;
    case Kind::Success:
      StartSession(answer.token);
      result.accessToken = answer.token;
      // The raw text names what was granted, never the token itself, so logging it is harmless.
      result.rawResult =
          "{\"granted_permissions\":" + JsonQuoted(Joined(permissions)) + ",\"callback_id\":" + callbackId + "}";
      break;
  }
  LogInfo("Social stand-in: login answered");
  return result;
}

void SocialSdkStandIn::LogOut() {
  ++m_logoutCalls;
  m_token.reset();
  // A logout ends the kept session too: the next run starts logged out.
  m_keptSession.reset();
}

void SocialSdkStandIn::GraphGet(const std::string& query, SocialGraphCallback onResult) {
  m_graphQueries.push_back(query);
  m_answers.Post([this, query, onResult = std::move(onResult)] {
    SocialGraphResult result = BuildGraphResult(query);
    if (onResult) onResult(result);
  });
}

SocialGraphResult SocialSdkStandIn::BuildGraphResult(const std::string& query) const {
  // An override wins over everything else, even without a login, and is returned as it stands.
  if (auto it = m_graphOverrides.find(query); it != m_graphOverrides.end()) return it->second;
  SocialGraphResult result;
  if (!m_token) {
    result.error = "An active access token must be used to query information about the current user.";
  } else if (query == kProfileQuery) {
    result.resultDictionary = m_profile;
    // Set after copying the profile, so the session's user id replaces an `id` the profile may
    // hold.
    result.resultDictionary["id"] = m_token->userId;
    std::string raw;
    // The dictionary holds at least `id`, so the opening brace is sure to be written; keys come in
    // the map's sorted order.
    for (const auto& [key, value] : result.resultDictionary)
      raw.append(raw.empty() ? "{" : ",").append(JsonQuoted(key)).append(":").append(JsonQuoted(value));
    result.rawResult = raw + "}";
  } else if (query == kFriendsQuery) {
    result.rawResult = FriendsJson();
  } else {
    result.error = "Unknown path components: " + query;
  }
  // Both error branches above get their raw text here, in one shape.
  if (!result.error.empty()) result.rawResult = "{\"error\":{\"message\":" + JsonQuoted(result.error) + "}}";
  return result;
}

std::string SocialSdkStandIn::FriendsJson() const {
  std::string data;
  for (const auto& f : m_friends)
    data.append(data.empty() ? "" : ",")
        .append("{\"name\":")
        .append(JsonQuoted(f.name))
        .append(",\"id\":")
        .append(JsonQuoted(f.id))
        .append("}");
  return "{\"data\":[" + data + "],\"summary\":{\"total_count\":" + std::to_string(m_friends.size()) + "}}";
}

void SocialSdkStandIn::ShareLink(const std::string& url, const std::string& title, const std::string& description) {
  m_shares.push_back({url, title, description});
  LogInfo("Social stand-in: link shared");
}

}  // namespace engine
