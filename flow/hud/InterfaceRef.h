#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

// A weak handle on a component reached through an interface the flow declares (the hub screen,
// a popup of the screens library): it reads absent once the component is destroyed, as a Ref does.
template <class I>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  InterfaceRef(std::nullptr_t) {}
  explicit InterfaceRef(I* object) : m_component(dynamic_cast<engine::Component*>(object)), m_interface(object) {}

  // The first component of the object that offers I; absent when none does.
  static InterfaceRef On(const engine::GameObject* object) {
    return InterfaceRef(object != nullptr ? object->GetComponent<I>() : nullptr);
  }

  I* Get() const { return m_component ? m_interface : nullptr; }
  I* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  engine::Component* component() const { return m_component.Get(); }
  void Reset() {
    m_component.Reset();
    m_interface = nullptr;
  }

 private:
  engine::Ref<engine::Component> m_component;
  I* m_interface = nullptr;
};
