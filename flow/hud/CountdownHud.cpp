/*
 * Plays the intro, countdown and outro of a round's count as animator states and calls back when
 * each one ends. A trigger starts a state, an event at the end of that state reaches a handler set
 * up in Awake, and the handler runs the stored callback. Build creates the states and events, so
 * its trigger and event names must match those used by the methods.
 */
#include "flow/hud/CountdownHud.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

void CountdownHud::Awake() {
  m_animator = GetComponent<engine::Animator>();
  if (!m_animator) return;
  m_animator->AddEventHandler("OnEndIntro", *this, [this] { OnEndIntro(); });
  m_animator->AddEventHandler("OnEndCountdown", *this, [this] { OnEndCountdown(); });
  m_animator->AddEventHandler("OnEndOutro", *this, [this] { OnEndOutro(); });
}

void CountdownHud::PlayIntro() {
  if (m_animator) m_animator->SetTrigger("Start");
}

void CountdownHud::StartCountdown(std::function<void()> action) {
  // Stored before the trigger, so it is in place when the end event comes. A second call replaces
  // the callback of the first.
  m_OnEndCountdownAnimation = std::move(action);
  if (m_animator) m_animator->SetTrigger("Ready");
}

void CountdownHud::StartFinalAnimation(std::function<void()> action) {
  m_OnEndOutroAnimation = std::move(action);
  if (m_animator) m_animator->SetTrigger("End");
}

void CountdownHud::OnEndIntro() {
  if (const auto cbk = m_OnEndIntroAnimation) cbk();
}

void CountdownHud::OnEndCountdown() {
  // Calls a copy, so a callback that starts another countdown can replace the member without
  // destroying the function that is running.
  if (const auto cbk = m_OnEndCountdownAnimation) cbk();
}

void CountdownHud::OnEndOutro() {
  if (const auto cbk = m_OnEndOutroAnimation) cbk();
  // Comes after the callback, so the object ends up inactive even if the callback activated it.
  gameObject().SetActive(false);
}

void CountdownHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  hud_widgets::AddLabel(root, "Count", {0, 0}, {600, 400});
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Start").AddTrigger("Ready").AddTrigger("End");
  const float fIntro = FlowHudValue("Countdown.Intro", 0.5f);
  const float fCount = FlowHudValue("Countdown.Countdown", 3.0f);
  const float fOutro = FlowHudValue("Countdown.Outro", 0.5f);
  controller->AddState("Idle");
  // The event sits at the state's full length, so a changed duration moves the callback along with
  // it.
  controller->AddState("Intro", fIntro).AddEvent(fIntro, "OnEndIntro");
  controller->AddState("Countdown", fCount).AddEvent(fCount, "OnEndCountdown");
  controller->AddState("Outro", fOutro).AddEvent(fOutro, "OnEndOutro");
  // These transitions start from whichever state is playing, so a trigger need not wait for the
  // previous animation to end.
  controller->AddAnyStateTransition("Intro").When("Start");
  controller->AddAnyStateTransition("Countdown").When("Ready");
  controller->AddAnyStateTransition("Outro").When("End");
  for (const char* state : {"Intro", "Countdown", "Outro"}) controller->AddTransition(state, "Idle").AtEnd();
  // Added before CountdownHud, whose Awake looks the animator up and registers no handlers without
  // one.
  hud_widgets::AddAnimator(root, controller);
  root.AddComponent<CountdownHud>();
}
