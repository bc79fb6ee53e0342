/*
 * Drives the social SDK's login and graph queries and passes the results on to the backend client
 * and the listening screens. Start-up and login both end in OnPostLogin, which marks the session
 * as linked and tells the backend once. The friend query fills m_fbDico and asks the backend for
 * those players' profiles; UpdateFriends then attaches profile data to the entries by id.
 * m_bLoggedIn is this object's own mark, apart from the SDK's login state: OnPostLogin sets it and
 * LogoutFB clears it.
 */
#include "account/social/FacebookManager.h"

#include <vector>

#include "account/backend/IBackendClientHost.h"
#include "account/backend/NetworkBDDManager.h"
#include "account/game/GameConstants.h"
#include "account/game/GameSettings.h"
#include "engine/Context.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/social/ISocialSdk.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

const std::vector<std::string>& ReadPermissions() {
  static const std::vector<std::string> permissions = {"public_profile", "email", "user_friends"};
  return permissions;
}

// Without a registered host the action is skipped, so the mask and popup calls need no test of
// their own.
template <typename F>
void WithHost(F&& fn) {
  if (const auto host = IBackendClientHost::Current()) fn(*host);
}

void HideWaitingMask() {
  WithHost([](IBackendClientHost& host) { host.HideWaitingMask(); });
}

NetworkBDDManager* Backend() { return engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>(); }

// An absent entry, an absent key and a value that is not text all give "", so callers need not
// tell them apart.
std::string TextOf(const qvJsonObjectPtr& entry, std::string_view sKey) {
  const qvJsonValue* value = entry ? entry->Find(sKey) : nullptr;
  const std::string* text = value ? value->AsString() : nullptr;
  return text ? *text : std::string();
}

// The "data" list of a graph reply's raw text; null when the text is not such an object.
qvJsonListPtr DataList(const std::string& sRaw) {
  // The reply is outside text, so whatever the parser throws is logged and stopped here, before it
  // can unwind into the SDK's callback.
  try {
    const qvJsonObjectPtr root = qvJSON::Deserialize(sRaw).AsObject();
    const qvJsonValue* data = root ? root->Find("data") : nullptr;
    return data ? data->AsList() : nullptr;
  } catch (...) {
    engine::LogWarning("FacebookManager: unreadable friend list: " + engine::DescribeCurrentException());
    return nullptr;
  }
}

}  // namespace

engine::ISocialSdk& FacebookManager::Sdk() { return engine::ISocialSdk::Of(engine::Context::Require()); }

// Wraps a member function as a callback for any argument list. The lock also keeps the object
// alive while the handler runs. The instance must be owned by a shared_ptr, or the weak pointer is
// empty and every answer is dropped. The definition has to stay above its first use, because its
// return type is deduced from the body.
template <class F>
auto FacebookManager::Weakly(F fn) {
  return [weak = weak_from_this(), fn = std::move(fn)](auto&&... args) {
    if (const auto self = weak.lock()) (self.get()->*fn)(std::forward<decltype(args)>(args)...);
  };
}

std::optional<std::string> FacebookManager::sFacebookUserId() const {
  const auto token = Sdk().CurrentAccessToken();
  if (!token) return std::nullopt;
  return token->userId;
}

std::string FacebookManager::sFacebookAccessToken() const {
  const auto token = Sdk().CurrentAccessToken();
  return token ? token->tokenString : std::string();
}

void FacebookManager::InitFB() {
  if (m_bInitialized) return;
  Sdk().Init(FACEBOOK_APP_ID(), Weakly(&FacebookManager::OnInitComplete), [](bool bIsGameShown) {
    engine::LogInfo(std::string("FacebookManager: game shown ") + (bIsGameShown ? "true" : "false"));
  });
  engine::LogInfo(std::string("FacebookManager: initialisation asked with app id ") + FACEBOOK_APP_ID());
}

// The mask goes up before the SDK is asked, and HandleResult settles when it comes down. The
// starting place is kept for CloseFromPopup.
void FacebookManager::LoginFB(fbConnectionFrom from) {
  m_from = from;
  WithHost([](IBackendClientHost& host) { host.ShowWaitingMask(); });
  Sdk().LogInWithReadPermissions(ReadPermissions(), Weakly(&FacebookManager::HandleResult));
}

void FacebookManager::LogoutFB() {
  Sdk().LogOut();
  // Cleared so that the next login passes the guard in OnPostLogin and is linked again.
  m_bLoggedIn = false;
  m_onLogChange(false);
}

void FacebookManager::GetInfos() {
  if (!Sdk().IsLoggedIn()) return;
  Sdk().GraphGet(PROFILE_QUERY, Weakly(&FacebookManager::Facebook_onGetInfos));
  GetFriendsPlayingThisGame();
}

void FacebookManager::GetFriendsPlayingThisGame() {
  if (!Sdk().IsLoggedIn()) return;
  Sdk().GraphGet(FRIENDS_QUERY, Weakly(&FacebookManager::OnFacebookGetFriend));
}

void FacebookManager::UpdateFriends(const qvJsonObjectPtr& friendDico) {
  // Only friends already in the table receive data. With "10" and "11" in the table and a reply
  // for "11" and "12", "11" is updated and "12" is ignored. The event is raised even when there
  // was nothing to merge.
  if (friendDico && m_fbDico) {
    for (const auto& [sId, value] : *friendDico) {
      const auto it = m_fbDico->find(sId);
      if (it != m_fbDico->end()) it->second.m_mvData = value.AsObject();
    }
  }
  m_onFriendInfosGet();
}

std::string FacebookManager::GetUserName(const std::string& sFbUserId) const {
  if (!m_fbDico) return "";
  const auto it = m_fbDico->find(sFbUserId);
  return it == m_fbDico->end() ? "" : it->second.m_sName;
}

void FacebookManager::CloseFromPopup() {
  if (m_from != fbConnectionFrom::inboxPopup) return;
  WithHost([](IBackendClientHost& host) { host.HidePostPopup(); });
}

void FacebookManager::Share(const std::string& sTxt) {
  Sdk().ShareLink(GameConstants::GAME_URL(), qvLanguageManager::instance()->GetString("str_fb_shareTitle"), sTxt);
}

void FacebookManager::OnInitComplete() {
  engine::LogInfo(std::string("FacebookManager: initialised, logged in ") + (Sdk().IsLoggedIn() ? "true" : "false") +
                  ", initialised " + (Sdk().IsInitialized() ? "true" : "false"));
  // A session the SDK kept from an earlier run is linked as a new login would be.
  OnPostLogin(nullptr);
  // Set after OnPostLogin, so a listener told of a kept session still reads isInitialized as
  // false.
  m_bInitialized = true;
}

void FacebookManager::OnPostLogin(const engine::SocialLoginResult*) {
  // The second test keeps a session from being linked twice, for instance when both the start-up
  // and a login lead here.
  if (!Sdk().IsLoggedIn() || m_bLoggedIn) return;
  // Set before the backend call and the event, so a listener that leads back here stops at the
  // guard and reads the new state.
  m_bLoggedIn = true;
  Facebook_ProcessLogin();
  m_onLogChange(true);
}

void FacebookManager::Facebook_ProcessLogin() {
  if (NetworkBDDManager* bdd = Backend()) bdd->UserSetFacebook(true);
}

void FacebookManager::HandleResult(const engine::SocialLoginResult* result) {
  if (result == nullptr) {
    HideWaitingMask();
    engine::LogInfo("Null Response\n");
    return;
  }
  // Failures are sorted out first, and each hides the mask itself, because no link request follows
  // whose answer could do it.
  if (!result->error.empty()) {
    HideWaitingMask();
    engine::LogInfo("Error Response:\n" + result->error);
  } else if (result->cancelled) {
    HideWaitingMask();
    engine::LogInfo("Cancelled Response:\n" + result->rawResult);
  } else if (result->rawResult.empty()) {
    HideWaitingMask();
    engine::LogInfo("Empty Response\n");
  } else if (m_bLoggedIn) {
    // Already linked: no backend answer is coming to hide the mask.
    HideWaitingMask();
  } else {
    // The mask stays until the backend's answer to the link hides it.
    OnPostLogin(result);
  }
  // The SDK's text form leaves the token and the user id out.
  engine::LogInfo(result->ToString());
}

void FacebookManager::Facebook_onGetInfos(const engine::SocialGraphResult& result) {
  const auto it = result.resultDictionary.find("name");
  // A reply without a name keeps the earlier one and raises no event.
  if (it == result.resultDictionary.end() || it->second.empty()) return;
  m_sFacebookName = it->second;
  engine::LogInfo("Hello : " + m_sFacebookName);
  m_onGetInfos(m_sFacebookName);
}

void FacebookManager::OnFacebookGetFriend(const engine::SocialGraphResult& result) {
  const qvJsonListPtr data = DataList(result.rawResult);
  if (!data) return;
  // The table does not exist until the first readable reply, so fbFriends tells "not received yet"
  // from "no friends", which is an empty table. An unreadable reply has returned above and leaves
  // the earlier friends in place.
  if (!m_fbDico) m_fbDico.emplace();
  // The entries are rebuilt from the new list, so the backend data attached to them goes too,
  // until UpdateFriends brings it again.
  m_fbDico->clear();
  if (data->empty()) return;
  std::vector<std::string> sIds;
  for (const qvJsonValue& value : *data) {
    const qvJsonObjectPtr entry = value.AsObject();
    const std::string sId = TextOf(entry, "id");
    // The first entry of an id listed twice keeps its name; the backend is asked for both.
    m_fbDico->emplace(sId, FbFriend(TextOf(entry, "name")));
    sIds.push_back(sId);
  }
  if (NetworkBDDManager* bdd = Backend()) bdd->GetFacebookUserProfiles(sIds);
}

const std::string& FacebookManager::FACEBOOK_APP_ID() { return GameSettings::Current().sSocialAppId; }
