/*
 * Builds up and checks the data an Animator runs. The adding calls append without rejecting
 * anything and return a reference, so setup can be chained. Transitions name their states and
 * parameters as text, in whatever order these were added, and the Find methods turn a name into an
 * index. Validate is the step that catches a misspelt name, so it makes sense only once building
 * is done.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

namespace engine {

namespace {

// Bools and triggers take only If and IfNot, floats only Greater and Less, and ints the four
// comparisons, so Equals on a float does not fit. The final return is reached only by a value
// outside the enum.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
  const bool logical = mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
  switch (type) {
    case AnimatorParameterType::Bool:
    case AnimatorParameterType::Trigger:
      return logical;
    case AnimatorParameterType::Float:
      return mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less;
    case AnimatorParameterType::Int:
      return !logical;
  }
  return false;
}

}  // namespace

AnimatorState& AnimatorState::AddEvent(float time, std::string functionName, std::string stringParameter,
                                       float floatParameter, int intParameter) {
  clip.events.push_back({time, std::move(functionName), std::move(stringParameter), floatParameter, intParameter});
  // Sorting after each insertion keeps the list in time order whatever the order of the calls.
  // Being stable, it leaves events of equal time in the order added: 0.5 (A), 0.2 (B), 0.5 (C)
  // becomes B, A, C.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  return *this;
}

AnimatorState& AnimatorState::AddTrack(std::string path, AnimatedProperty property, AnimationCurve curve) {
  clip.tracks.push_back({std::move(path), property, std::move(curve)});
  return *this;
}

AnimatorTransition& AnimatorTransition::When(std::string parameter, AnimatorConditionMode mode, float threshold) {
  conditions.push_back({std::move(parameter), mode, threshold});
  return *this;
}

AnimatorTransition& AnimatorTransition::AtEnd(float normalizedTime) {
  hasExitTime = true;
  exitTime = normalizedTime;
  return *this;
}

AnimatorController& AnimatorController::AddParameter(std::string name, AnimatorParameterType type, float defaultValue) {
  AnimatorParameter p{std::move(name), type, 0, 0};
  if (type == AnimatorParameterType::Float) {
    p.defaultFloat = defaultValue;
  } else if (type == AnimatorParameterType::Int) {
    // The cast drops the fraction, so 2.9 gives 2 and -2.9 gives -2.
    p.defaultInt = static_cast<int>(defaultValue);
  } else {
    p.defaultInt = defaultValue != 0 ? 1 : 0;
  }
  m_parameters.push_back(std::move(p));
  return *this;
}

AnimatorState& AnimatorController::AddState(std::string name, float length, bool loop) {
  // Has to come before the next line, which moves the name away. A default set before the first
  // state was added is kept.
  if (m_defaultState.empty()) m_defaultState = name;
  // A negative length is stored as 0, which makes a state that only passes through.
  m_states.push_back(AnimatorState{std::move(name), AnimationClip{length < 0 ? 0 : length, loop, {}, {}}, 1});
  return m_states.back();
}

AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to) {
  // Starts with no condition and no exit time, a form Validate reports until When or AtEnd is
  // called on it.
  m_transitions.push_back(AnimatorTransition{std::move(from), std::move(to), {}, false, 1, false});
  return m_transitions.back();
}

// The first match wins, so a second state added under the same name is never found here. The
// result is -1 when there is none.
int AnimatorController::FindState(const std::string& name) const {
  for (std::size_t i = 0; i < m_states.size(); ++i)
    if (m_states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
  for (std::size_t i = 0; i < m_parameters.size(); ++i)
    if (m_parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> AnimatorController::EventNames() const {
  std::vector<std::string> names;
  for (const auto& state : m_states)
    for (const auto& e : state.clip.events)
      if (std::find(names.begin(), names.end(), e.functionName) == names.end()) names.push_back(e.functionName);
  return names;
}

std::vector<std::string> AnimatorController::Validate() const {
  std::vector<std::string> problems;
  // A controller without states is not reported for its default state.
  if (!m_states.empty() && FindState(m_defaultState) < 0)
    problems.push_back("default state '" + m_defaultState + "' does not exist");
  for (const auto& t : m_transitions) {
    const std::string where =
        "transition '" + (t.from.empty() ? std::string("any state") : t.from) + "' -> '" + t.to + "'";
    // An empty source means any state and needs no lookup, whereas the target must always be
    // found.
    if (!t.from.empty() && FindState(t.from) < 0) problems.push_back(where + ": unknown source state");
    if (FindState(t.to) < 0) problems.push_back(where + ": unknown target state");
    if (t.conditions.empty() && !t.hasExitTime) problems.push_back(where + ": neither a condition nor an exit time");
    for (const auto& c : t.conditions) {
      const int p = FindParameter(c.parameter);
      // The unknown name is handled first, so the index used in the other branch is never
      // negative.
      if (p < 0) {
        problems.push_back(where + ": unknown parameter '" + c.parameter + "'");
      } else if (!ModeFits(c.mode, m_parameters[static_cast<std::size_t>(p)].type)) {
        problems.push_back(where + ": condition on '" + c.parameter + "' does not fit its type");
      }
    }
  }
  for (const auto& s : m_states)
    for (const auto& e : s.clip.events)
      if (e.functionName.empty()) problems.push_back("state '" + s.name + "': event without a handler name");
  for (const auto& s : m_states)
    for (const auto& t : s.clip.tracks)
      if (t.property == AnimatedProperty::Active && t.path.empty())
        problems.push_back("state '" + s.name + "': an Active track hides the animator's own object");
  return problems;
}

}  // namespace engine
