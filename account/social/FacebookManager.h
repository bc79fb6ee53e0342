#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Event.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvSingleton.h"

namespace engine {
class ISocialSdk;
struct SocialLoginResult;
struct SocialGraphResult;
}  // namespace engine

// Links the game account to the player's social-network account and brings in the social
// friends who play. One per device, kept for the whole run.
class FacebookManager : public qvSingleton<FacebookManager>, public std::enable_shared_from_this<FacebookManager> {
 public:
  // Where the last login was started.
  enum class fbConnectionFrom : int { inboxPopup = 0, none = 1 };

  class FbFriend {
   public:
    explicit FbFriend(std::string sName) : m_sName(std::move(sName)) {}
    std::string m_sName;
    // Nothing fills the game user id; the friends popup reads "nFriendUserId" from m_mvData.
    int m_nMVUserId = -1;
    qvJsonObjectPtr m_mvData;
  };
  using FriendTable = std::map<std::string, FbFriend>;

  // The social network's id of the game, a setting of the build.
  static const std::string& FACEBOOK_APP_ID();
  static constexpr const char* PROFILE_QUERY = "/me/?fields=name,email";
  static constexpr const char* FRIENDS_QUERY = "/me/friends";

  // Screens combine their handlers into these and remove them again.
  engine::Event<bool> m_onLogChange;
  engine::Event<const std::string&> m_onGetInfos;
  engine::Event<> m_onFriendInfosGet;

  const std::optional<FriendTable>& fbFriends() const { return m_fbDico; }
  bool isLoggin() const { return m_bLoggedIn; }
  bool isInitialized() const { return m_bInitialized; }
  const std::string& sFacebookName() const { return m_sFacebookName; }
  fbConnectionFrom from() const { return m_from; }
  // The current access token's user id; none without a token.
  std::optional<std::string> sFacebookUserId() const;
  // The current access token itself, for the backend to check the user id against; "" without one.
  std::string sFacebookAccessToken() const;

  void InitFB();
  void LoginFB(fbConnectionFrom from);
  void LogoutFB();
  void GetInfos();
  void GetFriendsPlayingThisGame();
  void UpdateFriends(const qvJsonObjectPtr& friendDico);
  std::string GetUserName(const std::string& sFbUserId) const;
  void CloseFromPopup();
  void Share(const std::string& sTxt);

  // The SDK's answers.
  void OnInitComplete();
  void OnPostLogin(const engine::SocialLoginResult* result);
  void Facebook_ProcessLogin();
  void HandleResult(const engine::SocialLoginResult* result);
  void Facebook_onGetInfos(const engine::SocialGraphResult& result);
  void OnFacebookGetFriend(const engine::SocialGraphResult& result);

 private:
  static engine::ISocialSdk& Sdk();
  // The SDK may answer after this instance was dropped; the answer then goes nowhere.
  template <class F>
  auto Weakly(F fn);

  bool m_bInitialized = false;
  bool m_bLoggedIn = false;
  std::string m_sFacebookName;
  fbConnectionFrom m_from = fbConnectionFrom::inboxPopup;
  std::optional<FriendTable> m_fbDico;
};
