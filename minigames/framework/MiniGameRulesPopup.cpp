/*
 * Shows one mini-game's rules in a popup whose OK button appears only after a delay. Build
 * assembles the objects and Awake wires the button to Close. Setup then swaps in the chosen game's
 * animation and starts the delay that Update watches. Close clears the animation, hides the popup
 * and runs the caller's action, so Setup must come first each time the popup opens.
 */
#include "minigames/framework/MiniGameRulesPopup.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

std::string MiniGameRulesPopup::RulesAnimationTemplateName(MiniGames miniGame) {
  return "MiniGame/Rules/" + std::string(MiniGameCatalogue::GetMiniGameName(miniGame));
}

MiniGameRulesPopup::MiniGameRulesPopup() {
  for (MiniGames game : qvEnumValueList<MiniGames>) m_miniGamePrefabs[game] = RulesAnimationTemplateName(game);
}

void MiniGameRulesPopup::Awake() {
  // Without a button, or without its Button component, nothing is wired and only code can close
  // the popup.
  if (engine::GameObject* button = m_validButton.Get())
    if (auto* press = button->GetComponent<engine::ui::Button>()) press->onClick().Add(*this, [this] { Close(); });
}

void MiniGameRulesPopup::Setup(MiniGames miniGame, std::function<void()> onCloseDlg, bool bUsePopupRootAnimator) {
  m_bUsePopupRootAnimator = bUsePopupRootAnimator;
  m_onCloseDlg = std::move(onCloseDlg);
  // A repeated Setup replaces the previous animation instead of stacking a second one.
  DestroyAnimation();
  engine::GameObject* root = m_miniGameRoot.Get();
  // A value that is no mini-game leaves the popup without an animation, and the OK button still
  // comes.
  if (MiniGameCatalogue::IsMiniGame(static_cast<int>(miniGame)))
    m_miniGameAnimation =
        context().scene().Instantiate(m_miniGamePrefabs[miniGame], root != nullptr ? &root->transform() : nullptr);
  if (engine::GameObject* button = m_validButton.Get()) button->SetActive(false);
  m_fOpenTimer = context().time().time() + m_fTimeBeforeOkButtonAppear;
}

void MiniGameRulesPopup::Update() {
  // With a delay of 1 and an opening at time 10, the button shows on the first frame past 11.
  if (m_fOpenTimer == -1 || context().time().time() <= m_fOpenTimer) return;
  m_fOpenTimer = -1;
  if (engine::GameObject* button = m_validButton.Get()) button->SetActive(true);
}

void MiniGameRulesPopup::Close() {
  DestroyAnimation();
  // Hidden before the action runs, so a popup reopened by that action is not hidden again.
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::FtuePopup, m_bUsePopupRootAnimator);
  // Taken first: the action may open the popup again with another one.
  const auto onClose = std::move(m_onCloseDlg);
  // A moved-from std::function has an unspecified content, so it is emptied explicitly.
  m_onCloseDlg = nullptr;
  if (onClose) onClose();
}

void MiniGameRulesPopup::DestroyAnimation() {
  if (engine::GameObject* animation = m_miniGameAnimation.Get()) animation->scene().Destroy(*animation);
  m_miniGameAnimation.Reset();
}

void MiniGameRulesPopup::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, {960, 1300});
  hud_widgets::AddImage(panel);
  auto& popup = root.AddComponent<MiniGameRulesPopup>();
  popup.m_fTimeBeforeOkButtonAppear =
      SceneData::Of("SceneData/MiniGames").Duration("FtuePopup.TimeBeforeOkButtonAppear", 1.0f);
  popup.m_miniGameRoot = &hud_widgets::Child(panel, "MiniGameRoot", {0, 100}, {900, 900});
  popup.m_validButton = &hud_widgets::AddButton(panel, "OkButton", {0, -540}, {360, 140}).gameObject();
}

void MiniGameRulesPopup::BuildRulesAnimation(engine::GameObject& root, MiniGames miniGame) {
  hud_widgets::Stretch(root);
  hud_widgets::AddLabel(root, "Rules", {0, 0}, {860, 860})
      .SetText(qvLanguageManager::instance()->GetString(
          "str_collection_" + std::string(MiniGameCatalogue::GetMiniGameName(miniGame)) + "_rules"));
}
