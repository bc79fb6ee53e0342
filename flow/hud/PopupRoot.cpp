#include "flow/hud/PopupRoot.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

namespace {

// How far below its place a popup starts rising, in reference pixels.
constexpr float kRise = 60;

std::function<void()> Copy(const std::function<void()>& cbk) { return cbk; }

}  // namespace

void PopupRoot::OnPopupShown() {
  // A copy: the callback may set another one.
  if (auto cbk = Copy(m_onPopupShown)) cbk();
}

void PopupRoot::OnPopupHide() {
  if (auto cbk = Copy(m_onPopupHide)) cbk();
}

void PopupRoot::OnMaskClick() {
  if (auto cbk = Copy(m_onMaskClick)) cbk();
}

engine::Animator* PopupRoot::animator() const { return GetComponent<engine::Animator>(); }

void PopupRoot::Awake() {
  if (engine::Animator* anim = animator()) {
    anim->AddEventHandler("OnPopupShown", *this, [this] { OnPopupShown(); });
    anim->AddEventHandler("OnPopupHide", *this, [this] { OnPopupHide(); });
  }
}

void PopupRoot::Build(engine::GameObject& object) {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger(kHideTrigger);
  // The popups fade in while rising into place and fade out as they go; between two popups the
  // root is drawn as it is, for a popup kept on screen after its hide animation.
  using engine::AnimatedProperty;
  controller->AddState("Idle").Hold("", AnimatedProperty::Alpha, 1).Hold("", AnimatedProperty::PositionY, 0);
  const float fShow = FlowHudValue("PopupRoot.Popup_apparition", 0.25f);
  const float fHide = FlowHudValue("PopupRoot.Popup_disparition", 0.25f);
  controller->AddState(kShowState, fShow)
      .AddEvent(fShow, "OnPopupShown")
      .Tween("", AnimatedProperty::Alpha, 0, 1)
      .Tween("", AnimatedProperty::PositionY, -kRise, 0);
  controller->AddState("Popup_shown").Hold("", AnimatedProperty::Alpha, 1).Hold("", AnimatedProperty::PositionY, 0);
  controller->AddState("Popup_disparition", fHide)
      .AddEvent(fHide, "OnPopupHide")
      .Tween("", AnimatedProperty::Alpha, 1, 0);
  controller->AddTransition(kShowState, "Popup_shown").AtEnd();
  controller->AddAnyStateTransition("Popup_disparition").When(kHideTrigger);
  controller->AddTransition("Popup_disparition", "Idle").AtEnd();
  hud_widgets::Stretch(object);
  object.AddComponent<engine::ui::CanvasGroup>();
  hud_widgets::AddAnimator(object, controller);
  object.AddComponent<PopupRoot>();
}
