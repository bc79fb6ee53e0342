#include "flow/hud/PopupRoot.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

namespace {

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
  controller->AddState("Idle");
  const float fShow = FlowHudValue("PopupRoot.Popup_apparition", 0.25f);
  const float fHide = FlowHudValue("PopupRoot.Popup_disparition", 0.25f);
  controller->AddState(kShowState, fShow).AddEvent(fShow, "OnPopupShown");
  controller->AddState("Popup_shown");
  controller->AddState("Popup_disparition", fHide).AddEvent(fHide, "OnPopupHide");
  controller->AddTransition(kShowState, "Popup_shown").AtEnd();
  controller->AddAnyStateTransition("Popup_disparition").When(kHideTrigger);
  controller->AddTransition("Popup_disparition", "Idle").AtEnd();
  hud_widgets::Stretch(object);
  hud_widgets::AddAnimator(object, controller);
  object.AddComponent<PopupRoot>();
}
