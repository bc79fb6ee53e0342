// The replies to the social network's methods.
#include "account/backend/NetworkBDDManager.h"
#include "account/social/FacebookManager.h"

namespace {

template <typename F>
void WithHost(F&& fn) {
  if (const auto host = IBackendClientHost::Current()) fn(*host);
}

}  // namespace

void NetworkBDDManager::onUserSetFacebook(const NetMessage& msg) {
  WithHost([](IBackendClientHost& host) { host.HideWaitingMask(); });
  if (msg.HasError()) return;
  const auto social = FacebookManager::instance();
  if (msg.GetParamBool("bOk")) {
    social->GetInfos();
    return;
  }
  // The social account belongs to another game account: offer to continue with that one.
  social->CloseFromPopup();
  const qvJsonObjectPtr userDatas = msg.GetParamDictionary("userDatas");
  WithHost([&](IBackendClientHost& host) { host.ShowFacebookConfirmPopup(userDatas); });
}

void NetworkBDDManager::onFacebookUsersGet(const NetMessage& msg) {
  WithHost([](IBackendClientHost& host) { host.HideWaitingMask(); });
  if (msg.HasError()) return;
  FacebookManager::instance()->UpdateFriends(msg.GetParamDictionary("users"));
}
