/*
 * Asks the player to rate the game and opens the store page on request. Build lays out the text
 * and two buttons, and Awake binds them by path; the rate button starts a routine that opens the
 * page and then closes the popup, the other closes it at once.
 */
#include "screens/popups/StoreStarsPopup.h"

#include "account/game/GameConstants.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

void StoreStarsPopup::OnRate() { StartRoutine(OpenStorePage()); }

// The popup closes after the page is asked for: the routine must outlive the press.
engine::Routine StoreStarsPopup::OpenStorePage() {
  // One frame passes before the page is requested, so the press that started the routine is over
  // by then.
  co_await engine::NextFrame();
  context().application().OpenURL(GameConstants::GAME_STORE_URL());
  Close();
}

void StoreStarsPopup::Close() { HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::RatePopup, true); }

void StoreStarsPopup::Awake() {
  // The paths must match the names used in Build; a button that is not found is skipped. Each
  // lambda keeps its own copy of the handler, since this table is gone once Awake returns.
  const std::pair<const char*, void (StoreStarsPopup::*)()> buttons[] = {
      {"Panel/RateButton", &StoreStarsPopup::OnRate},
      {"Panel/CloseButton", &StoreStarsPopup::OnClose},
  };
  for (const auto& [sPath, handler] : buttons)
    if (auto* child = gameObject().transform().Find(sPath))
      if (auto* button = child->gameObject().GetComponent<engine::ui::Button>())
        button->onClick().Add(*this, [this, handler = handler] { (this->*handler)(); });
}

void StoreStarsPopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of("SceneData/Screens");
  const auto languages = qvLanguageManager::instance();
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(
      root, "Panel", {0, 0}, {data.Float("StoreStarsPopup.Width", 900), data.Float("StoreStarsPopup.Height", 700)});
  hud_widgets::AddImage(panel);
  hud_widgets::AddLabel(panel, "Text", {0, 120}, {800, 300}).SetText(languages->GetString("str_rate_text"));
  auto& rate = hud_widgets::AddButton(panel, "RateButton", {0, -220}, {500, 140});
  hud_widgets::AddLabel(rate.gameObject(), "Label", {0, 0}, {500, 140})
      .SetText(languages->GetString("str_rate_button"));
  hud_widgets::AddButton(panel, "CloseButton", {380, 280}, {120, 120});
  root.AddComponent<StoreStarsPopup>();
}
