/*
 * Presents a list of mini-games one card at a time. Each card passes through comeIn, idle and
 * comeOut, and a press counts only in idle. Animation events move the state on: the end of the way
 * in allows a press, and the end of the way out either brings the next card or hides the popup and
 * runs the callback given to Setup. Awake connects those events and the touch area under the names
 * that Build uses.
 */
#include "screens/collection/NewMiniGamePopup.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/round/MiniGameCard.h"
#include "screens/collection/CollectionMiniGameRoulette.h"
#include "toolkit/localisation/qvLanguageManager.h"

void NewMiniGamePopup::Setup(std::vector<MiniGames> miniGames, std::function<void()> onEndDlg) {
  m_miniGames = std::move(miniGames);
  m_onEndDlg = std::move(onEndDlg);
  m_nGameIndex = 0;
  SetNextGame();
  m_popupAnimState = popupAnimState::comeIn;
}

bool NewMiniGamePopup::SetNextGame() {
  // The index points at the next card, not the one on screen. With two games, the first two calls
  // show them and leave the index at 2, and the third returns false.
  if (m_nGameIndex >= static_cast<int>(m_miniGames.size())) return false;
  if (m_gameCard) m_gameCard->InitGame(static_cast<int>(m_miniGames[static_cast<std::size_t>(m_nGameIndex)]));
  ++m_nGameIndex;
  return true;
}

void NewMiniGamePopup::OnEndComeIn() { m_popupAnimState = popupAnimState::idle; }

void NewMiniGamePopup::OnPress() {
  if (m_popupAnimState != popupAnimState::idle) return;
  // The state changes with the first press, so a second press during the way out is ignored and
  // cannot set the trigger again.
  m_popupAnimState = popupAnimState::comeOut;
  if (m_animator) m_animator->SetTrigger(kOutTrigger);
}

void NewMiniGamePopup::OnEndMiniGameOut() {
  if (SetNextGame()) {
    // No transition leads out of the way-out state, so the next card has to start its entrance by
    // playing that state directly.
    if (m_animator) m_animator->Play(kComeInState);
    m_popupAnimState = popupAnimState::comeIn;
    return;
  }
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::newMiniGameUnlock, false);
  // The callback runs from a copy, so it may call Setup again and replace m_onEndDlg while it is
  // still running. An empty callback is skipped.
  if (const auto cbk = m_onEndDlg) cbk();
}

void NewMiniGamePopup::Awake() {
  if (m_gameCard) m_gameCard->RemoveCanvas();
  if (m_animator) {
    m_animator->AddEventHandler("OnEndComeIn", *this, [this] { OnEndComeIn(); });
    m_animator->AddEventHandler("OnEndMiniGameOut", *this, [this] { OnEndMiniGameOut(); });
  }
  if (auto* touch = gameObject().transform().Find("Touch"))
    if (auto* button = touch->gameObject().GetComponent<engine::ui::Button>())
      button->onClick().Add(*this, [this] { OnPress(); });
}

void NewMiniGamePopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(CollectionMiniGameRoulette::kSceneData);
  hud_widgets::Stretch(root);
  // The touch that dismisses a card covers the whole screen, under the card.
  engine::GameObject& touch = hud_widgets::StretchedChild(root, "Touch");
  hud_widgets::AddImage(touch, engine::Color{0, 0, 0, data.Float("NewMiniGame.BackgroundAlpha", 0.7f)});
  touch.AddComponent<engine::ui::Button>();
  auto& title = hud_widgets::AddRichLabel(root, "Title", {0, data.Float("NewMiniGame.TitleY", 520)}, {900, 140});
  title.SetText(qvLanguageManager::instance()->GetString("str_newMiniGame_title"));
  engine::GameObject& card = hud_widgets::Child(root, "Card", {0, data.Float("NewMiniGame.CardY", 0)});
  MiniGameCard::Build(card);

  const float fIn = data.Duration("NewMiniGame.ComeIn", 0.6f);
  const float fOut = data.Duration("NewMiniGame.ComeOut", 0.4f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger(kOutTrigger);
  // The event fires at the end of the entrance, just as the animator moves to its idle state. The
  // popup's own state thus turns idle together with the only animator state that reacts to the out
  // trigger.
  controller->AddState(kComeInState, fIn).AddEvent(fIn, "OnEndComeIn");
  controller->AddState(kIdleState);
  controller->AddState(kOutState, fOut).AddEvent(fOut, "OnEndMiniGameOut");
  controller->AddTransition(kComeInState, kIdleState).AtEnd();
  controller->AddTransition(kIdleState, kOutState).When(kOutTrigger);
  auto& animator = hud_widgets::AddAnimator(root, controller);

  auto& popup = root.AddComponent<NewMiniGamePopup>();
  popup.m_gameCard = card.GetComponent<MiniGameCard>();
  popup.m_animator = &animator;
}

std::vector<std::string> NewMiniGamePopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_gameCard", m_gameCard);
  RequireField(missing, "m_animator", m_animator);
  return missing;
}
