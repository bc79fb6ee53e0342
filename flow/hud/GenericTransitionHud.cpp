/*
 * Closes and opens a full-screen curtain by flipping one animator bool, with a caller's action run
 * at the end of each animation. Build sets up four states, two of which fire a timed event at
 * their end; Awake ties those events to the end handlers, which call the stored actions. Opening
 * also ends by switching the object off.
 */
#include "flow/hud/GenericTransitionHud.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

namespace {
constexpr const char* kActive = "TransitionActive";
}

void GenericTransitionHud::Awake() {
  m_animator = GetComponent<engine::Animator>();
  if (!m_animator) return;
  // The event names must match those Build puts in the controller, or the actions are not called.
  m_animator->AddEventHandler("OnEndTransitionIn", *this, [this] { OnEndTransitionIn(); });
  m_animator->AddEventHandler("OnEndTransitionOut", *this, [this] { OnEndTransitionOut(); });
}

void GenericTransitionHud::StartTransitionIn(std::function<void()> action) {
  if (m_animator) m_animator->SetBool(kActive, true);
  m_OnEndTransitionIn = std::move(action);
}

void GenericTransitionHud::StartTransitionOut(std::function<void()> action) {
  m_OnEndTransitionOut = std::move(action);
  if (m_animator) m_animator->SetBool(kActive, false);
}

void GenericTransitionHud::OnEndTransitionIn() {
  // A copy: the action may close the curtain again with another one.
  if (const auto action = m_OnEndTransitionIn) action();
}

void GenericTransitionHud::OnEndTransitionOut() {
  if (const auto action = m_OnEndTransitionOut) action();
  gameObject().SetActive(false);
}

void GenericTransitionHud::Reset() {
  // With both empty, an end event that still arrived would call nothing.
  m_OnEndTransitionIn = nullptr;
  m_OnEndTransitionOut = nullptr;
  gameObject().SetActive(false);
}

void GenericTransitionHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  auto& canvas = root.AddComponent<engine::ui::Canvas>();
  canvas.SetOverrideSorting(true);
  canvas.SetSortingOrder(kSortingOrder);
  hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Curtain"), engine::Color{0.05f, 0.04f, 0.1f, 1});

  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool(kActive);
  const float fIn = FlowHudValue("GenericTransition.TransitionIn", 0.4f);
  const float fOut = FlowHudValue("GenericTransition.TransitionOut", 0.4f);
  controller->AddState("Open");
  // The event sits at the full length of the state, 0.4 unless the scene data says otherwise, so
  // leaving the state early skips it.
  controller->AddState("TransitionIn", fIn).AddEvent(fIn, "OnEndTransitionIn");
  controller->AddState("Closed");
  controller->AddState("TransitionOut", fOut).AddEvent(fOut, "OnEndTransitionOut");
  controller->AddTransition("Open", "TransitionIn").When(kActive);
  controller->AddTransition("TransitionIn", "Closed").AtEnd();
  // Lets the curtain turn back while still closing; TransitionIn is then cut short before its end
  // event.
  controller->AddTransition("TransitionIn", "TransitionOut").When(kActive, engine::AnimatorConditionMode::IfNot);
  controller->AddTransition("Closed", "TransitionOut").When(kActive, engine::AnimatorConditionMode::IfNot);
  controller->AddTransition("TransitionOut", "TransitionIn").When(kActive);
  controller->AddTransition("TransitionOut", "Open").AtEnd();
  hud_widgets::AddAnimator(root, controller);
  root.AddComponent<GenericTransitionHud>();
}
