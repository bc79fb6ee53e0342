/*
 * Shows a picture for the length of a single clip; the event at the clip's end calls the owner's
 * callback and then destroys the object.
 */
#include "flow/hud/VsInstructorHud.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

void VsInstructorHud::Awake() {
  if (auto* anim = GetComponent<engine::Animator>()) anim->AddEventHandler("OnEndAnim", *this, [this] { OnEndAnim(); });
}

void VsInstructorHud::OnEndAnim() {
  // The callback runs before the destruction is requested, and from a copy, so it may call Setup
  // again without destroying itself in mid-call.
  if (const auto cbk = m_onEndAnimDlg) cbk();
  gameObject().scene().Destroy(gameObject());
}

void VsInstructorHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  hud_widgets::AddImage(hud_widgets::Child(root, "Instructor", {0, 0}, {700, 1100}));
  auto controller = std::make_shared<engine::AnimatorController>();
  const float fLength = FlowHudValue("VsInstructor.Intro", 2.0f);
  controller->AddState("Intro", fLength).AddEvent(fLength, "OnEndAnim");
  controller->AddState("Done");
  controller->AddTransition("Intro", "Done").AtEnd();
  hud_widgets::AddAnimator(root, controller);
  root.AddComponent<VsInstructorHud>();
}
