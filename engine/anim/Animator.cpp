/*
 * Runs a state machine of animation clips on an object. One system per device steps its animators
 * in the Animate phase: a step may enter a state, moves the clip time on, fires the events passed
 * on the way and then applies the tracks. Parameter setters, Play and Restart only store what the
 * next step reads. Event handlers can run any game code in mid-step, so liveness checks and an
 * epoch counter tell the step when to stop.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

constexpr std::size_t kMaxHistory = 512;
// A looping clip far shorter than the frame still fires a bounded number of cycles per frame.
constexpr int kMaxCyclesPerStep = 1000;

// The device's animators in creation order, stepped in the animate phase.
struct AnimatorSystem {
  Context* context = nullptr;
  EventToken token;
  std::vector<Ref<Animator>> animators;

  AnimatorSystem() = default;
  AnimatorSystem(const AnimatorSystem&) = delete;
  AnimatorSystem& operator=(const AnimatorSystem&) = delete;
  ~AnimatorSystem() {
    // The step's callback refers to this system, so it must be removed first; context is null if
    // no step was ever added.
    if (context != nullptr) context->RemoveFrameStep(FramePhase::Animate, token);
  }

  static AnimatorSystem& Of(Context& device) {
    AnimatorSystem& system = device.registry().Get<AnimatorSystem>();
    // A null context marks the first use on this device, so the step is added once. The callback
    // keeps a reference, so the system must stay where it is.
    if (system.context == nullptr) {
      system.context = &device;
      system.token = device.AddFrameStep(FramePhase::Animate, [&system] { system.StepAll(); });
    }
    return system;
  }

  void StepAll() {
    const auto dt = static_cast<float>(context->time().deltaTime());
    // Animators woken by an event of this frame start with the next one.
    const std::size_t count = animators.size();
    // Walks by index because a handler may wake another animator, and the append in Awake can move
    // the vector's storage.
    for (std::size_t i = 0; i < count; ++i) {
      Animator* animator = animators[i].Get();
      // An object already told to go fires nothing more, though it is only freed at the frame's end.
      if (animator != nullptr && animator->isActiveAndEnabled() &&
          !animator->gameObject().IsPendingDestroyInHierarchy())
        animator->Step(dt);
    }
    // Dropped only after the loop, so that the indices above hold while handlers run.
    std::erase_if(animators, [](const Ref<Animator>& a) { return !a; });
  }
};

std::string Describe(bool value) { return value ? "true" : "false"; }

}  // namespace

void Animator::Awake() {
  // A second entry in the list would step this animator twice a frame.
  if (m_bRegistered) return;
  m_bRegistered = true;
  AnimatorSystem::Of(context()).animators.emplace_back(this);
}

void Animator::OnDisable() {
  // The object itself went inactive (not only this component): start afresh when shown again.
  if (!gameObject().activeInHierarchy() || gameObject().IsPendingDestroy()) ResetToDefaults();
}

// The old values and state index belong to the old controller, so they are reset as soon as it is
// replaced. A null controller leaves the animator idle. Problems found by Validate are logged, but
// the controller stays in use.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  m_controller = std::move(controller);
  ResetToDefaults();
  if (!m_controller) return;
  for (const std::string& problem : m_controller->Validate()) LogError("Animator on '" + name() + "': " + problem);
}

// Rebuilds the values in the order of the controller's parameters, so one index serves both lists.
// State -1 makes the next step enter the default state, and the new epoch stops an event loop that
// is still running.
void Animator::ResetToDefaults() {
  m_values.clear();
  if (m_controller)
    for (const auto& p : m_controller->parameters()) m_values.push_back({p.defaultFloat, p.defaultInt});
  m_pending.reset();
  m_nState = -1;
  m_fTime = 0;
  ++m_nEpoch;
}

// At 512 lines the oldest 128 go in one cut, so that the costly shift of the vector does not
// happen on every call.
void Animator::Record(std::string line) {
  if (m_history.size() >= kMaxHistory)
    m_history.erase(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(kMaxHistory / 4));
  m_history.push_back(std::move(line));
}

// Finds a parameter for writing, or warns and returns null if it is missing or of another type.
// Bool and Trigger stand in for each other, since both are kept as 0 or 1 in the same field;
// SetFloat on an Int parameter is refused.
Animator::ParameterValue* Animator::Value(const std::string& parameter, AnimatorParameterType expected,
                                          const char* operation) {
  const int index = m_controller ? m_controller->FindParameter(parameter) : -1;
  if (index < 0) {
    LogWarning("Animator on '" + name() + "': " + operation + " of parameter '" + parameter +
               "', which does not exist");
    return nullptr;
  }
  const AnimatorParameterType type = m_controller->parameters()[static_cast<std::size_t>(index)].type;
  const bool logical = [](AnimatorParameterType t) {
    return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
  }(type);
  const bool wantLogical = expected == AnimatorParameterType::Bool || expected == AnimatorParameterType::Trigger;
  if (type != expected && !(logical && wantLogical)) {
    LogWarning("Animator on '" + name() + "': " + operation + " of parameter '" + parameter + "' of another type");
    return nullptr;
  }
  return &m_values[static_cast<std::size_t>(index)];
}

// Lookup for reading: no warning and no type check, so the getters answer false or 0 for an
// unknown parameter.
const Animator::ParameterValue* Animator::Value(const std::string& parameter) const {
  const int index = m_controller ? m_controller->FindParameter(parameter) : -1;
  return index < 0 ? nullptr : &m_values[static_cast<std::size_t>(index)];
}

// The trigger stays set through frames where no transition uses it, until one that names it is
// taken or something resets it.
void Animator::SetTrigger(const std::string& parameter) {
  Record("SetTrigger " + parameter);
  if (ParameterValue* v = Value(parameter, AnimatorParameterType::Trigger, "SetTrigger")) v->i = 1;
}

void Animator::ResetTrigger(const std::string& parameter) {
  Record("ResetTrigger " + parameter);
  if (ParameterValue* v = Value(parameter, AnimatorParameterType::Trigger, "ResetTrigger")) v->i = 0;
}

void Animator::SetBool(const std::string& parameter, bool value) {
  Record("SetBool " + parameter + " " + Describe(value));
  if (ParameterValue* v = Value(parameter, AnimatorParameterType::Bool, "SetBool")) v->i = value ? 1 : 0;
}

bool Animator::GetBool(const std::string& parameter) const {
  const ParameterValue* v = Value(parameter);
  return v != nullptr && v->i != 0;
}

void Animator::SetInteger(const std::string& parameter, int value) {
  Record("SetInteger " + parameter + " " + std::to_string(value));
  if (ParameterValue* v = Value(parameter, AnimatorParameterType::Int, "SetInteger")) v->i = value;
}

int Animator::GetInteger(const std::string& parameter) const {
  const ParameterValue* v = Value(parameter);
  return v != nullptr ? v->i : 0;
}

void Animator::SetFloat(const std::string& parameter, float value) {
  Record("SetFloat " + parameter + " " + std::to_string(value));
  if (ParameterValue* v = Value(parameter, AnimatorParameterType::Float, "SetFloat")) v->f = value;
}

float Animator::GetFloat(const std::string& parameter) const {
  const ParameterValue* v = Value(parameter);
  return v != nullptr ? v->f : 0;
}

bool Animator::HasParameter(const std::string& parameter) const {
  return m_controller && m_controller->FindParameter(parameter) >= 0;
}

bool Animator::HasState(const std::string& state) const { return m_controller && m_controller->FindState(state) >= 0; }

// Stores a request that the next step honours ahead of any transition; another Play before then
// replaces it. The start is a fraction of the clip: 0.5 of a 2-second clip begins at 1 second.
void Animator::Play(const std::string& state, float normalizedTime) {
  Record("Play " + state);
  const int index = m_controller ? m_controller->FindState(state) : -1;
  if (index < 0) {
    LogError("Animator on '" + name() + "': Play of state '" + state + "', which does not exist");
    return;
  }
  m_pending = PendingPlay{index, std::clamp(normalizedTime, 0.0f, 1.0f)};
}

void Animator::Restart() {
  Record("Restart");
  // A waiting Play keeps its state and only loses its start offset; otherwise the current state is
  // queued from 0. With neither there is nothing to queue, as the first step enters the default
  // state at 0 anyway.
  if (m_pending) {
    m_pending->normalizedTime = 0;
  } else if (m_nState >= 0) {
    m_pending = PendingPlay{m_nState, 0};
  }
}

std::string Animator::currentStateName() const {
  if (!m_controller || m_nState < 0) return {};
  return m_controller->states()[static_cast<std::size_t>(m_nState)].name;
}

// Not wrapped or capped: 5 seconds into a looping 2-second clip gives 2.5. A clip without length
// counts as complete, which avoids the division by zero.
float Animator::normalizedTime() const {
  if (!m_controller || m_nState < 0) return 0;
  const float length = m_controller->states()[static_cast<std::size_t>(m_nState)].clip.length;
  return length > 0 ? m_fTime / length : 1.0f;
}

bool Animator::IsCurrentClipFinished() const {
  if (!m_controller || m_nState < 0) return false;
  const AnimationClip& clip = m_controller->states()[static_cast<std::size_t>(m_nState)].clip;
  return !clip.loop && m_fTime >= clip.length;
}

void Animator::AddEventHandler(const std::string& functionName, Component& owner, EventHandler handler) {
  // The Ref lets a handler lapse with its owner: Dispatch and MissingEventHandlers both pass over
  // entries whose owner is gone. Several handlers may share a name.
  m_handlers.push_back({functionName, Ref<Component>(owner), std::move(handler)});
}

void Animator::AddEventHandler(const std::string& functionName, Component& owner, std::function<void()> handler) {
  AddEventHandler(functionName, owner, [fn = std::move(handler)](const AnimationEvent&) { fn(); });
}

std::vector<std::string> Animator::MissingEventHandlers() const {
  std::vector<std::string> missing;
  if (!m_controller) return missing;
  for (const std::string& event : m_controller->EventNames()) {
    const bool answered =
        std::any_of(m_handlers.begin(), m_handlers.end(), [&](const Handler& h) { return h.name == event && h.owner; });
    if (!answered) missing.push_back(event);
  }
  return missing;
}

// A requested Play comes first, then the initial entry, then a transition, so a step enters at
// most one state. The state entered is advanced by the whole dt in the same step.
void Animator::Step(float dt) {
  if (!m_controller || m_controller->states().empty()) return;
  bool entered = true;
  if (m_pending) {
    const PendingPlay play = *m_pending;
    m_pending.reset();
    Enter(play.state, play.normalizedTime);
  } else if (m_nState < 0) {
    // An unknown default name gives a negative index, which becomes 0; that state exists because
    // an empty list was ruled out above.
    Enter(std::max(m_controller->FindState(m_controller->defaultState()), 0), 0);
  } else if (const AnimatorTransition* transition = PickTransition()) {
    ConsumeTriggers(*transition);
    Enter(m_controller->FindState(transition->to), 0);
  } else {
    entered = false;
  }
  // A handler run by Advance may destroy this animator, so the Ref is tested before any member is
  // read. It may also reset the animator, which leaves state -1 and no tracks to apply.
  const Ref<Animator> self(this);
  Advance(dt, entered);
  if (self && m_nState >= 0 && !gameObject().IsPendingDestroyInHierarchy()) ApplyTracks();
}

void Animator::ApplyTracks() {
  const AnimatorState& state = m_controller->states()[static_cast<std::size_t>(m_nState)];
  if (state.clip.tracks.empty()) return;
  const float length = state.clip.length;
  float time = std::max(m_fTime, 0.0f);
  // The stored time runs on past the end, so it is folded back here: at 5 seconds a 2-second clip
  // is sampled at 1 if it loops and at 2 if not.
  if (length > 0) time = state.clip.loop ? std::fmod(time, length) : std::min(time, length);
  for (const AnimationTrack& track : state.clip.tracks) {
    Transform* target = track.path.empty() ? &transform() : transform().Find(track.path);
    // A path that matches no object skips this track alone.
    if (target == nullptr) continue;
    GameObject& object = target->gameObject();
    const float value = track.curve.Evaluate(time);
    switch (track.property) {
      case AnimatedProperty::Active:
        // The animator's own object is left out, because once inactive it would not be stepped and
        // no curve could bring it back. For other objects SetActive is called only on a change,
        // with 0.5 as the dividing value.
        if (target != &transform() && object.activeSelf() != (value >= 0.5f)) object.SetActive(value >= 0.5f);
        break;
      case AnimatedProperty::Alpha:
        if (auto* group = object.GetComponent<ui::CanvasGroup>()) {
          // What a clip fades out entirely is gone: taps go through it to what lies under.
          group->SetAlpha(value);
          group->SetBlocksRaycasts(value > 0);
        } else if (auto* graphic = object.GetComponent<ui::Graphic>()) {
          graphic->SetAlpha(value);
        }
        break;
      // Only one axis is overwritten, so X and Y can have separate tracks and an axis without a
      // track keeps its place.
      case AnimatedProperty::PositionX:
      case AnimatedProperty::PositionY: {
        const bool x = track.property == AnimatedProperty::PositionX;
        if (auto* rect = object.GetComponent<ui::RectTransform>()) {
          Vector2 p = rect->anchoredPosition();
          (x ? p.x : p.y) = value;
          rect->SetAnchoredPosition(p);
        } else {
          Vector3 p = target->localPosition();
          (x ? p.x : p.y) = value;
          target->SetLocalPosition(p);
        }
        break;
      }
    }
  }
}

void Animator::Enter(int state, float normalizedTime) {
  const AnimatorState& s = m_controller->states()[static_cast<std::size_t>(state)];
  m_nState = state;
  m_fTime = normalizedTime * s.clip.length;
  // Entering counts as a change even when the state is the same one.
  ++m_nEpoch;
  Record("Enter " + s.name);
}

// Every condition must hold, so a transition without conditions passes, while one that names an
// unknown parameter does not. If and IfNot look at the integer field; the other modes compare the
// float field for Float parameters and the integer one otherwise.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
  for (const AnimatorCondition& c : transition.conditions) {
    const ParameterValue* v = Value(c.parameter);
    if (v == nullptr) return false;
    const int p = m_controller->FindParameter(c.parameter);
    const bool isFloat = m_controller->parameters()[static_cast<std::size_t>(p)].type == AnimatorParameterType::Float;
    const float number = isFloat ? v->f : static_cast<float>(v->i);
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        holds = v->i != 0;
        break;
      case AnimatorConditionMode::IfNot:
        holds = v->i == 0;
        break;
      case AnimatorConditionMode::Greater:
        holds = number > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        holds = number < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        holds = number == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        holds = number != c.threshold;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// Returns the first eligible transition in the controller's order, or null. An empty source name
// marks an any-state transition, and one leading to the current state needs canTransitionToSelf.
const AnimatorTransition* Animator::PickTransition() const {
  const std::string& current = m_controller->states()[static_cast<std::size_t>(m_nState)].name;
  const float progress = normalizedTime();
  auto eligible = [&](const AnimatorTransition& t) {
    if (m_controller->FindState(t.to) < 0) return false;
    // Exit time is a fraction of the clip: 0.75 of a 2-second clip is reached at 1.5 seconds. As
    // progress does not wrap, it stays reached in later cycles.
    if (t.hasExitTime && progress < t.exitTime) return false;
    return ConditionsHold(t);
  };
  // Any-state transitions take precedence, as in the engines the game was written for.
  for (const AnimatorTransition& t : m_controller->transitions())
    if (t.from.empty() && (t.canTransitionToSelf || t.to != current) && eligible(t)) return &t;
  for (const AnimatorTransition& t : m_controller->transitions())
    if (t.from == current && eligible(t)) return &t;
  return nullptr;
}

// Clears only the triggers the taken transition names; other triggers stay set for later steps,
// and Bool parameters keep their value.
void Animator::ConsumeTriggers(const AnimatorTransition& transition) {
  for (const AnimatorCondition& c : transition.conditions) {
    const int p = m_controller->FindParameter(c.parameter);
    if (p >= 0 && m_controller->parameters()[static_cast<std::size_t>(p)].type == AnimatorParameterType::Trigger)
      m_values[static_cast<std::size_t>(p)].i = 0;
  }
}

void Animator::Advance(float dt, bool justEntered) {
  const AnimatorState& state = m_controller->states()[static_cast<std::size_t>(m_nState)];
  const float length = state.clip.length;
  const float previous = m_fTime;
  // A negative speed holds the clip still instead of running it backwards.
  const float next = previous + std::max(0.0f, dt * state.speed);
  // Stored before any event fires, so handlers see the new time and nothing is written to an
  // animator that a handler destroyed.
  m_fTime = next;
  if (!state.clip.loop || length <= 0) {
    // With both ends capped, a clip of 2 seconds going from 1.9 to 2.1 fires up to 2. On later
    // steps both ends are 2 and the start is excluded, so nothing fires twice.
    FireEvents(std::min(previous, length), std::min(next, length), justEntered);
    return;
  }
  // Cuts the step at clip boundaries. With length 1, going from 0.9 to 2.2 covers 0.9 to 1, then 0
  // to 1, then 0 to 0.2. Cycles that begin within the step include their start, so events at time
  // 0 fire in each.
  float cycleStart = std::floor(previous / length) * length;
  for (int n = 0; n < kMaxCyclesPerStep && cycleStart <= next; ++n, cycleStart += length) {
    const float from = std::max(previous - cycleStart, 0.0f);
    const float to = std::min(next - cycleStart, length);
    // After false the state may have been replaced or the animator destroyed, so neither may be
    // touched again.
    if (!FireEvents(from, to, justEntered || cycleStart > previous)) return;
  }
}

// Fires the events after from and up to to, in the clip's list order; inclusive adds those exactly
// at from, which a clip just entered needs for events at its start. Returns false when a handler
// ended this run.
bool Animator::FireEvents(float from, float to, bool inclusive) {
  const AnimatorState& state = m_controller->states()[static_cast<std::size_t>(m_nState)];
  // A handler may set another controller; this copy keeps the old one alive, and with it the state
  // and events being walked.
  const std::shared_ptr<const AnimatorController> keep = m_controller;
  const Ref<Animator> self(this);
  const unsigned epoch = m_nEpoch;
  for (const AnimationEvent& e : state.clip.events) {
    // An event placed outside the clip moves to the nearer end: one at 3 seconds in a 2-second
    // clip fires at 2.
    const float t = std::clamp(e.time, 0.0f, state.clip.length);
    if (!(inclusive ? t >= from : t > from) || t > to) continue;
    Dispatch(e);
    // The Ref is tested first, since the other two checks read members of this animator.
    if (!self || m_nEpoch != epoch || gameObject().IsPendingDestroyInHierarchy()) return false;
  }
  return true;
}

void Animator::Dispatch(const AnimationEvent& event) {
  Record("Event " + event.functionName);
  // Works on copies, because a handler may add handlers and move the storage of m_handlers, or
  // destroy this animator.
  std::vector<Handler> handlers;
  for (const Handler& h : m_handlers)
    if (h.name == event.functionName && h.owner) handlers.push_back(h);
  if (handlers.empty()) {
    LogError("Animator on '" + name() + "': no handler for event '" + event.functionName + "' of state '" +
             currentStateName() + "'");
    return;
  }
  // The owner is tested again before each call, since an earlier handler may have destroyed it.
  for (const Handler& h : handlers)
    if (h.owner) Guarded("Animation event", [&] { h.fn(event); });
}

}  // namespace engine
