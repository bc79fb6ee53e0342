#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/SdkAnswerQueue.h"
#include "engine/social/ISocialSdk.h"
#include "engine/social/SocialTokenVerifier.h"

namespace engine {

// What the stand-in answers to one login.
struct SocialLoginScript {
  enum class Kind { Null, Error, Cancelled, Empty, Success };
  Kind kind = Kind::Cancelled;
  std::string error;
  SocialAccessToken token;

  static SocialLoginScript Null() { return {Kind::Null, {}, {}}; }
  static SocialLoginScript Error(std::string error) { return {Kind::Error, std::move(error), {}}; }
  static SocialLoginScript Cancelled() { return {Kind::Cancelled, {}, {}}; }
  static SocialLoginScript Empty() { return {Kind::Empty, {}, {}}; }
  static SocialLoginScript Success(std::string userId, std::string token) {
    return {Kind::Success, {}, {std::move(userId), std::move(token)}};
  }
};

struct SocialFriend {
  std::string name;
  std::string id;
};

struct SocialShareRecord {
  std::string url;
  std::string title;
  std::string description;
};

// The social network on a machine that has none: no traffic, every answer scripted by a test
// (or the defaults below), every call recorded. Unscripted logins answer "cancelled", as a player
// closing the dialogue would.
class SocialSdkStandIn final : public ISocialSdk {
 public:
  static constexpr const char* kProfileQuery = "/me/?fields=name,email";
  static constexpr const char* kFriendsQuery = "/me/friends";

  explicit SocialSdkStandIn(Context& device);

  // Installs a new stand-in as the device's SDK and returns it.
  static SocialSdkStandIn& InstallOn(Context& device);

  // Script.
  // A session the SDK kept from an earlier run: logged in as soon as Init completes.
  void ScriptKeptSession(SocialAccessToken token) { m_keptSession = std::move(token); }
  void ScriptLogin(SocialLoginScript answer) { m_logins.push_back(std::move(answer)); }
  void ScriptProfile(std::map<std::string, std::string> profile) { m_profile = std::move(profile); }
  void ScriptFriends(std::vector<SocialFriend> friends) { m_friends = std::move(friends); }
  // Replaces the built answer for one query (a broken reply, an error).
  void ScriptGraph(const std::string& query, SocialGraphResult result) { m_graphOverrides[query] = std::move(result); }
  // Tokens handed out from now on are entered there, for a backend stand-in to check.
  void AttachVerifier(std::shared_ptr<SocialTokenVerifier> verifier) { m_verifier = std::move(verifier); }

  // Record.
  int initCalls() const { return m_initCalls; }
  const std::string& appId() const { return m_appId; }
  const std::vector<std::vector<std::string>>& loginRequests() const { return m_loginRequests; }
  int logoutCalls() const { return m_logoutCalls; }
  const std::vector<std::string>& graphQueries() const { return m_graphQueries; }
  const std::vector<SocialShareRecord>& shares() const { return m_shares; }
  std::size_t pendingAnswers() const { return m_answers.PendingCount(); }

  void Init(const std::string& appId, std::function<void()> onInitComplete,
            std::function<void(bool)> onHideGame) override;
  bool IsInitialized() const override { return m_initialized; }
  bool IsLoggedIn() const override { return m_token.has_value(); }
  void LogInWithReadPermissions(const std::vector<std::string>& permissions, SocialLoginCallback onResult) override;
  void LogOut() override;
  std::optional<SocialAccessToken> CurrentAccessToken() const override { return m_token; }
  void GraphGet(const std::string& query, SocialGraphCallback onResult) override;
  void ShareLink(const std::string& url, const std::string& title, const std::string& description) override;

 private:
  void StartSession(const SocialAccessToken& token);
  std::optional<SocialLoginResult> BuildLoginResult(const SocialLoginScript& answer,
                                                    const std::vector<std::string>& permissions);
  SocialGraphResult BuildGraphResult(const std::string& query) const;
  std::string FriendsJson() const;
  std::string NextCallbackId() { return std::to_string(++m_callbackId); }

  SdkAnswerQueue m_answers;
  std::shared_ptr<SocialTokenVerifier> m_verifier;
  std::optional<SocialAccessToken> m_keptSession;
  std::optional<SocialAccessToken> m_token;
  std::deque<SocialLoginScript> m_logins;
  std::map<std::string, std::string> m_profile{{"name", "Sam Rivers"}, {"email", "sam.rivers@example.com"}};
  std::vector<SocialFriend> m_friends;
  std::map<std::string, SocialGraphResult> m_graphOverrides;
  std::string m_appId;
  std::vector<std::vector<std::string>> m_loginRequests;
  std::vector<std::string> m_graphQueries;
  std::vector<SocialShareRecord> m_shares;
  int m_initCalls = 0;
  int m_logoutCalls = 0;
  int m_callbackId = 0;
  bool m_initialized = false;
};

}  // namespace engine
