/*
 * Turns a backend error type into a localised message and gives the player one button to act on
 * it. Setup stores the type, and OnBtnPress branches on that stored value later, so the button
 * follows the latest Setup call. Build names the button object and Awake looks it up by the same
 * path, so the two must change together.
 */
#include "screens/popups/ErrorPopup.h"

#include <memory>

#include "account/game/GameConstants.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/states/GameInitState.h"
#include "flow/states/StateSupport.h"
#include "toolkit/localisation/qvLanguageManager.h"

void ErrorPopup::Setup(ErrorType errorType) {
  m_errorType = errorType;
  const char* sKey = nullptr;
  switch (errorType) {
    case ErrorType::noConnection:
      sKey = "str_error_noConnection";
      break;
    case ErrorType::obsoleteVersion:
      sKey = "str_error_badVersion";
      break;
    case ErrorType::maintenance:
      sKey = "str_error_maintenance";
      break;
    case ErrorType::storageFull:
      sKey = "str_error_storageFull";
      break;
  }
  // A type that matches no case leaves the key null, which blanks the label rather than leaving
  // the previous message on it.
  if (m_errorText) m_errorText->SetText(sKey != nullptr ? qvLanguageManager::instance()->GetString(sKey) : "");
}

void ErrorPopup::OnBtnPress() {
  if (m_errorType == ErrorType::obsoleteVersion) {
    // The early return keeps the popup up, so the player can press again after coming back from
    // the store.
    StartRoutine(OpenStorePage());
    return;
  }
  PlayerData::instance()->isReady(false);
  // The game starts again from its splash: nothing that was open stays over it.
  HudManager::instance()->HideDirectlyAllPopups();
  ChangeGameState(std::make_shared<GameInitState>());
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::ErrorPopup, false);
}

// The wait lets OnBtnPress return first; the page is opened on the next frame.
engine::Routine ErrorPopup::OpenStorePage() {
  co_await engine::NextFrame();
  context().application().OpenURL(GameConstants::GAME_STORE_URL());
}

void ErrorPopup::Awake() {
  // If the path finds nothing, no handler is bound and nothing reports it.
  if (auto* button = gameObject().transform().Find("Panel/Button"))
    if (auto* press = button->gameObject().GetComponent<engine::ui::Button>())
      press->onClick().Add(*this, [this] { OnBtnPress(); });
}

void ErrorPopup::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  auto& canvas = root.AddComponent<engine::ui::Canvas>();
  canvas.SetOverrideSorting(true);
  canvas.SetSortingOrder(kSortingOrder);
  hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Dim"), engine::Color{0, 0, 0, 0.6f});
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, {900, 700});
  hud_widgets::AddImage(panel);
  auto& popup = root.AddComponent<ErrorPopup>();
  popup.m_errorText = &hud_widgets::AddLabel(panel, "Text", {0, 100}, {800, 400});
  hud_widgets::AddButton(panel, "Button", {0, -250}, {400, 140});
}

std::vector<std::string> ErrorPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_errorText", m_errorText);
  return missing;
}
