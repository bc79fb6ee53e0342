#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  float defaultFloat = 0;
  int defaultInt = 0;  // bools and triggers: 0 or 1
};

// A call made at a time of a clip: the named handler registered on the animator's object, with
// the optional arguments the handler may read.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

// What a track of a clip sets on its object, every frame the clip plays, from its curve at the
// clip's time: shown (a value of at least 0.5) or hidden; the alpha of the object's canvas group
// (which stops catching taps at 0), or of its graphic when it has no group; its anchored position (a UI object) or
// local position.
enum class AnimatedProperty { Active, Alpha, PositionX, PositionY };

// The object is the animator's own (empty path) or one under it, by a '/'-separated path of
// child names. Hiding the animator's own object would stop the animator: an Active track names
// a child.
struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Alpha;
  AnimationCurve curve;
};

struct AnimationClip {
  float length = 0;  // seconds; 0 for a state that only passes through
  bool loop = false;
  std::vector<AnimationEvent> events;
  std::vector<AnimationTrack> tracks;
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  float speed = 1;

  AnimatorState& AddEvent(float time, std::string functionName, std::string stringParameter = {},
                          float floatParameter = 0, int intParameter = 0);
  AnimatorState& AddTrack(std::string path, AnimatedProperty property, AnimationCurve curve);
  // A track holding one value for the whole clip.
  AnimatorState& Hold(std::string path, AnimatedProperty property, float value) {
    return AddTrack(std::move(path), property, AnimationCurve::Constant(0, clip.length, value));
  }
  // A track going from one value to another over the whole clip.
  AnimatorState& Tween(std::string path, AnimatedProperty property, float from, float to) {
    return AddTrack(std::move(path), property, AnimationCurve::Linear(0, from, clip.length, to));
  }
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

// From one state (or from any state when `from` is empty) to another, when every condition holds
// and, with an exit time, once the source state has played that fraction of its clip (1 = its end).
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  bool canTransitionToSelf = false;  // any-state transitions only

  AnimatorTransition& When(std::string parameter, AnimatorConditionMode mode = AnimatorConditionMode::If,
                           float threshold = 0);
  AnimatorTransition& AtEnd(float normalizedTime = 1);
};

// What an animator runs: parameters, states with their clips, transitions and the default state.
// It is scene data built with the prefab and shared by every instance of it.
class AnimatorController {
 public:
  AnimatorController& AddParameter(std::string name, AnimatorParameterType type, float defaultValue = 0);
  AnimatorController& AddTrigger(std::string name) {
    return AddParameter(std::move(name), AnimatorParameterType::Trigger);
  }
  AnimatorController& AddBool(std::string name, bool defaultValue = false) {
    return AddParameter(std::move(name), AnimatorParameterType::Bool, defaultValue ? 1.0f : 0.0f);
  }
  AnimatorController& AddInt(std::string name, int defaultValue = 0) {
    return AddParameter(std::move(name), AnimatorParameterType::Int, static_cast<float>(defaultValue));
  }
  AnimatorController& AddFloat(std::string name, float defaultValue = 0) {
    return AddParameter(std::move(name), AnimatorParameterType::Float, defaultValue);
  }
  // The first state added is the default one until SetDefaultState says otherwise.
  AnimatorState& AddState(std::string name, float length = 0, bool loop = false);
  AnimatorTransition& AddTransition(std::string from, std::string to);
  AnimatorTransition& AddAnyStateTransition(std::string to) { return AddTransition({}, std::move(to)); }
  void SetDefaultState(std::string name) { m_defaultState = std::move(name); }

  const std::vector<AnimatorParameter>& parameters() const { return m_parameters; }
  const std::deque<AnimatorState>& states() const { return m_states; }
  const std::deque<AnimatorTransition>& transitions() const { return m_transitions; }
  const std::string& defaultState() const { return m_defaultState; }

  int FindState(const std::string& name) const;
  int FindParameter(const std::string& name) const;
  // Every event name of every clip, once each, in state order.
  std::vector<std::string> EventNames() const;

  // What is wrong with the content: transitions to or from unknown states, conditions on unknown
  // parameters or of a mode that does not fit the parameter, an unknown default state. Empty when
  // sound; prefab contract tests assert it.
  std::vector<std::string> Validate() const;

 private:
  std::vector<AnimatorParameter> m_parameters;
  // Deques, so that a reference returned while building stays valid as more are added.
  std::deque<AnimatorState> m_states;
  std::deque<AnimatorTransition> m_transitions;
  std::string m_defaultState;
};

}  // namespace engine
