#pragma once

#include <map>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Object.h"
#include "screens/friends/InboxFriendItem.h"
#include "screens/popups/MainPlacePopup.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class GameObject;
class Transform;
namespace ui {
class Button;
class InputField;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

enum class FriendPopupTabs : int { friends = 0, search = 1, facebook = 2 };
QV_ENUM_TRAITS(FriendPopupTabs, QV_ENUM_ENTRY(FriendPopupTabs, friends), QV_ENUM_ENTRY(FriendPopupTabs, search),
               QV_ENUM_ENTRY(FriendPopupTabs, facebook));
enum class FriendPopupFbMode : int { login = 0, logout = 1 };
QV_ENUM_TRAITS(FriendPopupFbMode, QV_ENUM_ENTRY(FriendPopupFbMode, login), QV_ENUM_ENTRY(FriendPopupFbMode, logout));

// The friends building: the player's friends with their online state and the duel button, a
// search by friend code that can send a friend request, and the social network's friends who
// play, with login, share and logout; the player's own friend code on top. Made on first opening,
// it follows the friend and social-network events for the rest of the run.
class FriendPopup : public MainPlacePopup {
 public:
  // The tabs keep the name they had when they lived in the post building.
  using inboxTabs = FriendPopupTabs;
  using fbMode = FriendPopupFbMode;
  class TabTransform : public qvEnumArray<inboxTabs, engine::Ref<engine::GameObject>> {};
  class FbGameObject : public qvEnumArray<fbMode, engine::Ref<engine::GameObject>> {};
  static constexpr const char* kSwitchTabSound = "event:/Menu/SwitchTab";

  void InitFriendTab();
  void InitFacebookTab();
  void SelectTab(inboxTabs tab, bool bFirst);
  void OnFriends();
  void OnSearch();
  void OnFacebook();
  void LaunchResearch();
  void OnFbConnect();
  void OnFbShare();
  void OnFbInvite();
  void OnResearchResult(PlayerData::RequestFriendError requestError, const qvJsonObjectPtr& friendDico);
  void OnFriendsUpdate(const qvJsonObjectPtr& friendsUpdate);
  void OnDuel(int nOpponentId);
  void RefreshFacebookRoot(bool bLogin);
  void RefreshFacebookFriends();

  inboxTabs currentTab() const { return m_currentTabs; }
  engine::GameObject* tabPage(inboxTabs tab) const { return m_tabTransform[tab].Get(); }
  engine::GameObject* tabContainer(inboxTabs tab) const { return m_tabContainer[tab].Get(); }
  engine::GameObject* fbRoot(fbMode mode) const { return m_fbRoot[mode].Get(); }
  const engine::ui::RichTextLabel* playerIdText() const { return m_playerIdText.Get(); }
  const engine::ui::RichTextLabel* noFriendText() const { return m_noFriendText.Get(); }
  const engine::ui::RichTextLabel* errorText() const { return m_errorText.Get(); }
  engine::ui::InputField* researchField() const { return m_researchField.Get(); }
  engine::ui::Button* researchButton() const { return m_researchButton.Get(); }
  InboxFriendItem* researchFriendItem() const { return m_researchFriendItem.Get(); }
  // Null when no card has that key.
  InboxFriendItem* friendCard(const std::string& sKey) const;
  InboxFriendItem* fbFriendCard(const std::string& sFbId) const;
  std::size_t friendCardCount() const { return m_friendsDictionnary.size(); }
  std::size_t fbFriendCardCount() const { return m_fbFriendsDictionnary.size(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  using CardMap = std::map<std::string, engine::Ref<InboxFriendItem>>;
  InboxFriendItem* CreateCard(inboxTabs tab);
  // Sets the card up from the data; a card the data cannot fill is dropped, and false returned.
  bool SetupCard(InboxFriendItem& card, const qvJsonObjectPtr& data, InboxFriendItem::friendItemMode mode, bool bDuel);
  // Adds or refreshes the friend card under that key; true when a card was added.
  bool ShowFriend(const std::string& sKey, const qvJsonObjectPtr& data);

  engine::Ref<engine::ui::RichTextLabel> m_playerIdText;
  TabTransform m_tabTransform;
  TabTransform m_tabContainer;
  std::string m_friendItemPrefab = InboxFriendItem::kTemplateName;
  engine::Ref<engine::ui::RichTextLabel> m_noFriendText;
  engine::Ref<engine::ui::RichTextLabel> m_errorText;
  FbGameObject m_fbRoot;
  engine::Ref<engine::ui::InputField> m_researchField;
  engine::Ref<engine::ui::Button> m_researchButton;
  inboxTabs m_currentTabs = inboxTabs::friends;
  engine::Ref<InboxFriendItem> m_researchFriendItem;
  CardMap m_friendsDictionnary;
  CardMap m_fbFriendsDictionnary;
};
