#pragma once

#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Context;
class GameObject;
class Transform;

// Kinds of engine component that engine services look for every frame: the scene keeps a list of
// each kind's enabled ones, so that finding them walks no scene.
enum class TrackedKind : unsigned char { None, Canvas, Camera, LayoutGroup, ContentSizeFitter, Count };

// Base of everything placed on a scene object. The engine calls the hooks in this order:
// Awake (when created on an active object, or when its object first becomes active),
// OnEnable/OnDisable (on every change of "enabled and active in hierarchy"), Start (once, before
// the first Update), Update (every frame while enabled and active), LateUpdate (the same, once
// every Update, routine, delayed call and animator of the frame has run), OnGUI (the overlay pass),
// OnDestroy (when destroyed, if it was awake). All hooks are guarded: an exception is logged.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *m_gameObject; }
  Transform& transform() const;
  Context& context() const;
  const std::string& name() const;

  bool enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // Destroy was called on it and the end of the frame has not yet come.
  bool isPendingDestroy() const { return m_pendingDestroy; }

  template <class T>
  T* GetComponent() const;

  // Runs the routine at once up to its first wait, then resumes it once per frame. It stops when
  // it returns, when stopped, or when this component is destroyed or its object deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Calls fn after `delay` seconds of game time, by name, until cancelled or this is destroyed.
  void Invoke(std::string name, float delay, std::function<void()> fn);
  // Calls fn after `delay` seconds and then every `repeatRate` seconds.
  void InvokeRepeating(std::string name, float delay, float repeatRate, std::function<void()> fn);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

  // For the application's pause notification, sent to every component of an active object.
  virtual void OnApplicationPause(bool /*paused*/) {}

 protected:
  Component() = default;
  explicit Component(TrackedKind tracked) : m_tracked(tracked) {}

  // A change that a layout pass reads (a text, a sprite, a layout setting): canvases lay out
  // again at their next update.
  void MarkLayoutDirty() const;
  // A change to what canvases draw and in which order (sorting): the draw order is computed again.
  void MarkStructureDirty() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Scene;

  GameObject* m_gameObject = nullptr;
  TrackedKind m_tracked = TrackedKind::None;
  bool m_enabled = true;
  bool m_awake = false;
  bool m_started = false;
  bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not yet
  bool m_pendingDestroy = false;
};

}  // namespace engine
