#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/anim/AnimatorController.h"

namespace engine {

// Runs an AnimatorController on its object. Every request (parameters, Play, Restart) only
// records what is wanted; the device's animate phase then enters states, advances clips by the
// frame's game time and fires their events, so no event ever runs inside SetTrigger or Play,
// even for a clip of length zero. One state change per frame at most: a chain of zero-length
// states takes one frame per link.
//
// The current clip's tracks are applied after it advances, so the frame drawn after the animate
// phase shows what the clip says (a hidden badge, a fading popup).
//
// Deactivating the object resets the animator (parameters to their defaults, the default state
// entered again at the next frame), so appearance sequences replay each time a screen is shown.
// Disabling only the component pauses it where it is. An object told to be destroyed fires no
// event from then on, though it is freed only at the end of the frame.
class Animator : public Component {
 public:
  using EventHandler = std::function<void(const AnimationEvent&)>;

  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return m_controller.get(); }

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  bool HasParameter(const std::string& name) const;

  // Enters the state at the next animate phase, at a fraction of its clip.
  void Play(const std::string& state, float normalizedTime = 0);
  // Plays the current state again from its start (the default one when none was entered yet).
  void Restart();

  // Name of the state entered last; empty before the first frame.
  std::string currentStateName() const;
  bool IsInState(const std::string& name) const { return currentStateName() == name; }
  bool HasState(const std::string& name) const;
  // Time in the current state over its clip length (1 once a clip of length 0 has been entered).
  float normalizedTime() const;
  // The current clip has reached its end (never for a looping one).
  bool IsCurrentClipFinished() const;

  // Registers the handler of an event name for a component of this object; it is skipped once
  // that component is destroyed. Several handlers of one name all run, in registration order.
  void AddEventHandler(const std::string& functionName, Component& owner, EventHandler handler);
  void AddEventHandler(const std::string& functionName, Component& owner, std::function<void()> handler);
  // Event names of the controller that no live handler answers: a prefab contract test asserts
  // this is empty.
  std::vector<std::string> MissingEventHandlers() const;

  // What the animator was told and did ("SetTrigger disparition", "Play Popup_apparition",
  // "Enter Popup_apparition", "Event OnPopupShown"), oldest first; bounded.
  const std::vector<std::string>& history() const { return m_history; }
  void ClearHistory() { m_history.clear(); }

  // One animate step of dt seconds; the device's animate phase calls it for every active, enabled
  // animator in creation order.
  void Step(float dt);

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  struct ParameterValue {
    float f = 0;
    int i = 0;
  };
  struct Handler {
    std::string name;
    Ref<Component> owner;
    EventHandler fn;
  };
  struct PendingPlay {
    int state;
    float normalizedTime;
  };

  void ResetToDefaults();
  void Record(std::string line);
  ParameterValue* Value(const std::string& name, AnimatorParameterType expected, const char* operation);
  const ParameterValue* Value(const std::string& name) const;
  void Enter(int state, float normalizedTime);
  const AnimatorTransition* PickTransition() const;
  bool ConditionsHold(const AnimatorTransition& transition) const;
  void ConsumeTriggers(const AnimatorTransition& transition);
  void Advance(float dt, bool justEntered);
  // Sets what the current clip's tracks say at its time.
  void ApplyTracks();
  // Fires the current clip's events with times in (from, to], or [from, to] when inclusive; false
  // when a handler changed the animator (state, reset, destruction) and firing must stop.
  bool FireEvents(float from, float to, bool inclusive);
  void Dispatch(const AnimationEvent& event);

  std::shared_ptr<const AnimatorController> m_controller;
  std::vector<ParameterValue> m_values;
  std::vector<Handler> m_handlers;
  std::vector<std::string> m_history;
  std::optional<PendingPlay> m_pending;
  int m_nState = -1;
  float m_fTime = 0;
  unsigned m_nEpoch = 0;  // bumped on every entry and reset, so firing notices a handler's change
  bool m_bRegistered = false;
};

}  // namespace engine
