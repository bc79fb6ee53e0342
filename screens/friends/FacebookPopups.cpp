/*
 * Builds and drives two small popups around the social login: one settles an account conflict, the
 * other invites the player to log in. Both Build methods lay out a text panel with two buttons
 * through the shared helpers, and each Awake finds those buttons by their path under Panel, so the
 * names in the two places must agree. Confirming and joining ask for the hide first and then hand
 * over to FacebookManager, while cancelling logs out before it closes.
 */
#include "screens/friends/FacebookPopups.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/social/FacebookManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/friends/SocialScreens.h"
#include "screens/friends/SocialTexts.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

// The prefix picks the size entries, such as FacebookJoinPopup.Width, with 900 by 800 as the
// fallback. At that size the text sits at y = 800 / 2 - 130 = 270 and is 820 wide.
engine::GameObject& Panel(engine::GameObject& root, const char* sPrefix, const char* sTextKey) {
  const SceneData& data = SceneData::Of(social_texts::kSocialData);
  const engine::Vector2 vPanel{data.Float(std::string(sPrefix) + ".Width", 900),
                               data.Float(std::string(sPrefix) + ".Height", 800)};
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {}, vPanel);
  hud_widgets::AddImage(panel);
  hud_widgets::AddRichLabel(panel, "Text", {0, vPanel.y / 2 - 130}, {vPanel.x - 80, 200})
      .SetText(qvLanguageManager::instance()->GetString(sTextKey));
  return panel;
}

void LabelledButton(engine::GameObject& panel, const char* sName, engine::Vector2 vPos, const char* sKey) {
  auto& button = hud_widgets::AddButton(panel, sName, vPos, {360, 130});
  hud_widgets::AddRichLabel(button.gameObject(), "Label", {}, {360, 130})
      .SetText(qvLanguageManager::instance()->GetString(sKey));
}

}  // namespace

// --- FacebookConfirmPopup ------------------------------------------------------------------------

void FacebookConfirmPopup::Setup(const qvJsonObjectPtr& friendDico) {
  // The card is for display here: it is set up as offline and gets an empty duel action.
  if (m_friendInfo) m_friendInfo->Setup(friendDico, InboxFriendItem::friendItemMode::offline, nullptr);
}

void FacebookConfirmPopup::OnConfirm() {
  Close();
  // The mask is raised before the requests go out, so it is already up when an answer comes. This
  // class does not take it down.
  HudManager::instance()->ShowWaitingMask();
  FacebookManager::instance()->GetInfos();
  if (NetworkBDDManager* backend = social_screens::Backend()) backend->UserContinueFacebook();
}

void FacebookConfirmPopup::OnCancel() {
  FacebookManager::instance()->LogoutFB();
  Close();
}

void FacebookConfirmPopup::Close() {
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::facebookConfirm, true);
}

void FacebookConfirmPopup::Awake() {
  social_screens::BindButton(*this, "Panel/ConfirmButton", [this] { OnConfirm(); });
  social_screens::BindButton(*this, "Panel/CancelButton", [this] { OnCancel(); });
}

std::vector<std::string> FacebookConfirmPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_friendInfo", m_friendInfo);
  return missing;
}

void FacebookConfirmPopup::Build(engine::GameObject& root) {
  engine::GameObject& panel = Panel(root, "FacebookConfirmPopup", "str_facebookConfirm_desc");
  auto& popup = root.AddComponent<FacebookConfirmPopup>();
  engine::GameObject& card = hud_widgets::Child(panel, "FriendInfo", {0, 20}, {900, 200});
  InboxFriendItem::Build(card);
  popup.m_friendInfo = card.GetComponent<InboxFriendItem>();
  // Read back from the panel so that the buttons follow the size set in the scene data: a height
  // of 800 gives -400 + 120 = -280. At x = 200 and -200, buttons 360 wide leave 40 between them.
  const float fY = -engine::ui::RectTransform::Of(panel)->size().y / 2 + 120;
  LabelledButton(panel, "ConfirmButton", {200, fY}, "str_facebookConfirm_confirm");
  LabelledButton(panel, "CancelButton", {-200, fY}, "str_facebookConfirm_cancel");
}

// --- FacebookJoinPopup ---------------------------------------------------------------------------

void FacebookJoinPopup::OnJoin() {
  // Hidden whatever the login then gives: its result is not awaited here.
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::facebookJoin, true);
  // Not started from the friends popup: the login closes no building popup.
  FacebookManager::instance()->LoginFB(FacebookManager::fbConnectionFrom::none);
}

void FacebookJoinPopup::OnClose() {
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::facebookJoin, true);
}

void FacebookJoinPopup::Awake() {
  social_screens::BindButton(*this, "Panel/JoinButton", [this] { OnJoin(); });
  social_screens::BindButton(*this, "Panel/CloseButton", [this] { OnClose(); });
}

// The component has no reference to fill, so the result of AddComponent is dropped and
// MissingFields returns an empty list.
void FacebookJoinPopup::Build(engine::GameObject& root) {
  engine::GameObject& panel = Panel(root, "FacebookJoinPopup", "str_facebookJoin_desc");
  root.AddComponent<FacebookJoinPopup>();
  const float fY = -engine::ui::RectTransform::Of(panel)->size().y / 2 + 120;
  LabelledButton(panel, "JoinButton", {200, fY}, "str_facebookJoin_join");
  LabelledButton(panel, "CloseButton", {-200, fY}, "str_facebookJoin_close");
}
