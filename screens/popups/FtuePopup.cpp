/*
 * Puts up a bare panel whose close button hides the popup and then runs the callback stored by
 * Setup.
 */
#include "screens/popups/FtuePopup.h"

#include "engine/GameObject.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"

// The mini-game argument is ignored, since the panel shows nothing specific to a game.
void FtuePopup::Setup(MiniGames, std::function<void()> onCloseDlg, bool bUsePopupRootAnimator) {
  m_bUsePopupRootAnimator = bUsePopupRootAnimator;
  m_onCloseDlg = std::move(onCloseDlg);
}

void FtuePopup::Close() {
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::FtuePopup, m_bUsePopupRootAnimator);
  // Running a local copy lets the callback call Setup again without replacing the function that is
  // still executing.
  if (const auto cbk = m_onCloseDlg) cbk();
}

void FtuePopup::Awake() {
  if (auto* button = gameObject().transform().Find("Panel/CloseButton"))
    if (auto* press = button->gameObject().GetComponent<engine::ui::Button>())
      press->onClick().Add(*this, [this] { Close(); });
}

void FtuePopup::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, {960, 1300});
  hud_widgets::AddImage(panel);
  hud_widgets::AddButton(panel, "CloseButton", {420, 580}, {120, 120});
  root.AddComponent<FtuePopup>();
}
