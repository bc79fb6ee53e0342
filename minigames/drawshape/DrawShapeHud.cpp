/*
 * Sets up the drawing game's HUD on top of the common mini-game HUD and adds a next-shape button
 * that slides in and out. One bool, "Visible", drives the button's two-state animator, and
 * SetButtonInteractive sets it together with the button's own interactable flag so that the
 * picture and the input agree. A tap runs from the button through OnNextShape to whatever action
 * was stored, if there is one.
 */
#include "minigames/drawshape/DrawShapeHud.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "flow/hud/HudWidgets.h"

namespace {

// The button slides in and out; while out of sight it takes no tap.
constexpr float kShownY = -780, kHiddenY = -1100;  // below the screen's bottom edge

std::shared_ptr<engine::AnimatorController> BuildButtonController() {
  using engine::AnimatedProperty;
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("Visible");
  // Each state starts its tween at the other state's resting height, so a change of "Visible"
  // moves the button over the 320 units in between within 0.25 s instead of making it jump.
  controller->AddState("Hidden", 0.25f).Tween("", AnimatedProperty::PositionY, kShownY, kHiddenY);
  controller->AddState("Shown", 0.25f).Tween("", AnimatedProperty::PositionY, kHiddenY, kShownY);
  controller->AddTransition("Hidden", "Shown").When("Visible", engine::AnimatorConditionMode::If);
  controller->AddTransition("Shown", "Hidden").When("Visible", engine::AnimatorConditionMode::IfNot);
  return controller;
}

}  // namespace

void DrawShapeHud::Build(engine::GameObject& root) {
  auto& hud = root.AddComponent<DrawShapeHud>();
  MiniGameCommonHud::BuildBase(root, hud);
  engine::ui::Button& button = hud_widgets::AddButton(root, "NextShape", {0, kHiddenY}, {360, 160});
  hud.m_nextShapeButton = &button;
  hud.m_animator = &hud_widgets::AddAnimator(button.gameObject(), BuildButtonController());
  // The handler holds a Ref, not the bare reference, so a click that arrives after the HUD is gone
  // does nothing.
  button.onClick().Add([self = engine::Ref<DrawShapeHud>(&hud)] {
    if (DrawShapeHud* alive = self.Get()) alive->OnNextShape();
  });
  // Comes after both references are stored, because SetButtonInteractive silently skips a
  // reference that is not set.
  hud.SetButtonInteractive(false);
}

void DrawShapeHud::SetButtonInteractive(bool bInteractive) {
  if (engine::Animator* animator = m_animator.Get()) animator->SetBool("Visible", bInteractive);
  if (engine::ui::Button* button = m_nextShapeButton.Get()) button->SetInteractable(bInteractive);
}

void DrawShapeHud::OnNextShape() {
  if (m_onNextShapeAction) m_onNextShapeAction();
}
