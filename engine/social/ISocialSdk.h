#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Context;

// The token the social network issued for the logged-in user. Both parts are secrets as far as
// logs go: neither is ever written to a log line.
struct SocialAccessToken {
  std::string userId;
  std::string tokenString;
};

// The answer to a login. The SDK may also answer with no result at all (a null pointer).
struct SocialLoginResult {
  std::string error;       // not empty: the login failed
  bool cancelled = false;  // the player closed the dialogue
  std::string rawResult;   // the SDK's raw JSON text; empty when it sent nothing
  std::optional<SocialAccessToken> accessToken;

  // The result as the game may log it: never the token nor the user id.
  std::string ToString() const;
};

// The answer to a graph request: a dictionary of the reply's top-level text fields and the raw text.
struct SocialGraphResult {
  std::string error;
  std::string rawResult;
  std::map<std::string, std::string> resultDictionary;
};

using SocialLoginCallback = std::function<void(const SocialLoginResult*)>;
using SocialGraphCallback = std::function<void(const SocialGraphResult&)>;

// The social-network SDK as the game calls it. Answers never come inside the call that asked:
// they arrive in the Receive phase of a later frame.
class ISocialSdk {
 public:
  virtual ~ISocialSdk() = default;

  // `onInitComplete` follows once the SDK is ready (a session kept from an earlier run is then
  // already logged in); `onHideGame(isGameShown)` tells when the SDK covers the game.
  virtual void Init(const std::string& appId, std::function<void()> onInitComplete,
                    std::function<void(bool)> onHideGame) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, SocialLoginCallback onResult) = 0;
  virtual void LogOut() = 0;
  // None without a login.
  virtual std::optional<SocialAccessToken> CurrentAccessToken() const = 0;
  // A GET on the graph for the logged-in user, such as "/me/friends".
  virtual void GraphGet(const std::string& query, SocialGraphCallback onResult) = 0;
  virtual void ShareLink(const std::string& url, const std::string& title, const std::string& description) = 0;

  // The device's SDK: the stand-in unless another one was installed.
  static ISocialSdk& Of(Context& device);
  static void Install(Context& device, std::unique_ptr<ISocialSdk> sdk);
};

}  // namespace engine
