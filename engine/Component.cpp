/*
 * Connects a component to its object, scene and device: changes of state are reported to the
 * scene, while routines and delayed calls go to the context's schedulers with this component as
 * their owner. Scheduling reaches the device through m_gameObject, so the component must be
 * attached first.
 */
#include "engine/Component.h"

#include "engine/Context.h"
#include "engine/DeviceCheck.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Component::~Component() {
  // Takes the component off the scene's per-kind list, which would otherwise still refer to it
  // after its death.
  if (m_tracked != TrackedKind::None && m_gameObject != nullptr) m_gameObject->scene().Untrack(*this);
}

Transform& Component::transform() const { return m_gameObject->transform(); }
Context& Component::context() const { return m_gameObject->context(); }
const std::string& Component::name() const { return m_gameObject->name(); }

bool Component::isActiveAndEnabled() const {
  return m_enabled && !m_pendingDestroy && m_gameObject != nullptr && m_gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  m_gameObject->scene().MarkStructureChanged();
  m_gameObject->RefreshComponent(*this);
}

void Component::MarkLayoutDirty() const {
  if (m_gameObject != nullptr) m_gameObject->scene().MarkLayoutChanged();
}

void Component::MarkStructureDirty() const {
  if (m_gameObject != nullptr) m_gameObject->scene().MarkStructureChanged();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // Only the object's activity counts here: a disabled component on an active object can still
  // start a routine.
  if (!m_gameObject->activeInHierarchy()) {
    LogError("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
    return {};
  }
  CheckCurrentDevice(context(), "StartRoutine", name());
  return context().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { context().routines().Stop(handle); }
void Component::StopAllRoutines() { context().routines().StopAllOf(*this); }

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
  CheckCurrentDevice(context(), "Invoke", this->name());
  // The due time is absolute game time: at 12 s a delay of 0.5 gives 12.5, and a time scale of 0
  // holds it back. The 0 passed is the repeat rate, for a single call.
  context().invokes().Add(*this, std::move(name), context().time().time() + delay, 0, std::move(fn));
}

void Component::InvokeRepeating(std::string name, float delay, float repeatRate, std::function<void()> fn) {
  CheckCurrentDevice(context(), "InvokeRepeating", this->name());
  context().invokes().Add(*this, std::move(name), context().time().time() + delay, repeatRate, std::move(fn));
}

void Component::CancelInvoke(const std::string& name) { context().invokes().Cancel(*this, &name); }
// A null name stands for all of this component's calls.
void Component::CancelInvoke() { context().invokes().Cancel(*this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return context().invokes().IsPending(*this, name); }

}  // namespace engine
