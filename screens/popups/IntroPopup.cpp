/*
 * Plays a timed intro once and, through an animation event at its end, marks the player data
 * ready, hides the popup and runs the end callback.
 */
#include "screens/popups/IntroPopup.h"

#include <memory>

#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"

void IntroPopup::OnEndAnim() {
  // Readiness is set before the callback, so code run from there already sees it.
  PlayerData::instance()->isReady(true);
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::intro, false);
  if (const auto cbk = m_onEndDlg) cbk();
}

void IntroPopup::Awake() {
  if (auto* anim = GetComponent<engine::Animator>()) anim->AddEventHandler("OnEndAnim", *this, [this] { OnEndAnim(); });
}

void IntroPopup::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Bkg"), engine::Color{0.1f, 0.1f, 0.2f, 1});
  auto controller = std::make_shared<engine::AnimatorController>();
  const float fLength = SceneData::Of("SceneData/Screens").Duration("IntroPopup.Intro", 3.0f);
  // The event sits at the state's full length, 3 seconds unless the scene data overrides it.
  controller->AddState("Intro", fLength).AddEvent(fLength, "OnEndAnim");
  // Nothing leads out of this state, so the intro does not loop and raise its event again.
  controller->AddState("Done");
  controller->AddTransition("Intro", "Done").AtEnd();
  hud_widgets::AddAnimator(root, controller);
  root.AddComponent<IntroPopup>();
}
