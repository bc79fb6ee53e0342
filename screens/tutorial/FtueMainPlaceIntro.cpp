/*
 * Builds the instructor's intro as one timed animator state whose closing event calls the
 * registered callback and then destroys the object.
 */
#include "screens/tutorial/FtueMainPlaceIntro.h"

#include <memory>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

void FtueMainPlaceIntro::OnEndAnim() {
  // The callback is copied before the call, so it can replace or clear the stored one without
  // destroying the function still running. Without a callback the object is destroyed all the
  // same.
  if (const auto dlg = m_onEndAnimDlg) dlg();
  context().scene().Destroy(gameObject());
}

void FtueMainPlaceIntro::Awake() {
  if (auto* animator = GetComponent<engine::Animator>())
    animator->AddEventHandler(kEndEvent, *this, [this] { OnEndAnim(); });
}

void FtueMainPlaceIntro::Build(engine::GameObject& root) {
  const float fLength = SceneData::Of("SceneData/Screens").Duration("FtueMainPlaceIntro.Length", 2.0f);
  hud_widgets::Stretch(root);
  hud_widgets::AddImage(hud_widgets::Child(root, "Instructor", {0, -200}, {400, 600})).SetRaycastTarget(false);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddState("Intro", fLength).AddEvent(fLength, kEndEvent);
  root.AddComponent<FtueMainPlaceIntro>();
  hud_widgets::AddAnimator(root, controller);
}
