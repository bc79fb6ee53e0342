#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"

namespace engine::ui {

// Delivers an event to the handler components of an object, the way the event system does:
// only components that are enabled on an active object take it, each call guarded.
class ExecuteEvents {
 public:
  template <class Handler>
  static bool CanHandle(const GameObject& object) {
    for (const auto& c : object.components())
      if (dynamic_cast<Handler*>(c.get()) != nullptr && c->isActiveAndEnabled()) return true;
    return false;
  }

  // The object itself or its nearest ancestor that handles the event; null when none does.
  template <class Handler>
  static GameObject* GetEventHandler(const GameObject* object) {
    for (const Transform* t = object != nullptr ? &object->transform() : nullptr; t != nullptr; t = t->parent())
      if (CanHandle<Handler>(t->gameObject())) return &t->gameObject();
    return nullptr;
  }

  // Calls fn(handler) on every handler component of the object; true when there was one.
  template <class Handler, class F>
  static bool Execute(GameObject* object, F&& fn) {
    if (object == nullptr) return false;
    std::vector<Ref<Component>> targets;
    for (const auto& c : object->components())
      if (dynamic_cast<Handler*>(c.get()) != nullptr && c->isActiveAndEnabled()) targets.emplace_back(c.get());
    for (auto& ref : targets)
      if (Component* c = ref.Get(); c != nullptr && c->isActiveAndEnabled())
        Guarded("UI event", [&] { fn(*dynamic_cast<Handler*>(c)); });
    return !targets.empty();
  }

  // Execute on GetEventHandler's object; returns that object, or null.
  template <class Handler, class F>
  static GameObject* ExecuteHierarchy(GameObject* object, F&& fn) {
    GameObject* handler = GetEventHandler<Handler>(object);
    Execute<Handler>(handler, fn);
    return handler;
  }
};

}  // namespace engine::ui
