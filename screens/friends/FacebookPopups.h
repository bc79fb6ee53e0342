#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "flow/hud/IPopups.h"
#include "screens/ScreenContract.h"
#include "screens/friends/InboxFriendItem.h"

namespace engine {
class GameObject;
}

// The social account the player just logged in with already belongs to another game account:
// switch to that account, or log out of the social network and keep this one.
class FacebookConfirmPopup : public engine::Component, public IFacebookConfirmPopup, public IScreenContract {
 public:
  void Setup(const qvJsonObjectPtr& friendDico) override;
  void OnConfirm();
  void OnCancel();
  void Close();

  InboxFriendItem* friendInfo() const { return m_friendInfo.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<InboxFriendItem> m_friendInfo;
};

// The one-time invitation to log in with the social network.
class FacebookJoinPopup : public engine::Component, public IScreenContract {
 public:
  void OnJoin();
  void OnClose();

  std::vector<std::string> MissingFields() const override { return {}; }
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
};
