#pragma once

#include <string>
#include <type_traits>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/TypeName.h"
#include "toolkit/qvComponent.h"

// A scene component of which the current device registers one instance per T: found in the scene
// or created on a new object named after T, and kept across scene loads. T derives from
// qvSingletonComponent<T>.
//
// The registration is a weak reference, so an instance whose object was destroyed reads absent
// without anybody clearing it. A T placed in a scene is registered only by the first instance().
template <class T>
class qvSingletonComponent : public qvComponent {
 public:
  static T* instance() {
    if (!SearchInstance()) CreateInstance();
    return GetSlot().s_instance.Get();
  }

  // An absent argument changes nothing.
  static void SetInstance(engine::Ref<T> newInstance) {
    if (!newInstance) return;
    GetSlot().s_instance = newInstance;
    newInstance->gameObject().DontDestroyOnLoad();
  }

  static T* SearchInstance() {
    Slot& slot = GetSlot();
    if (!slot.s_instance) SetInstance(engine::Context::Require().scene().template FindObjectOfType<T>());
    return slot.s_instance.Get();
  }

  static T* CreateInstance() {
    static_assert(std::is_base_of_v<qvSingletonComponent<T>, T>, "T must derive from qvSingletonComponent<T>");
    Slot& slot = GetSlot();
    if (!slot.s_instance) {
      engine::GameObject& go = engine::Context::Require().scene().CreateObject(std::string(engine::TypeName<T>()));
      SetInstance(&go.AddComponent<T>());
    }
    return slot.s_instance.Get();
  }

  // Destroys the instance's whole object (at the end of the frame) and forgets it.
  static void DestroyInstance() {
    if (!IsInstanceValid()) return;
    engine::GameObject& go = GetSlot().s_instance->gameObject();
    go.scene().Destroy(go);
    FreeInstance();
  }

  // Forgets the instance without destroying anything.
  static void FreeInstance() { GetSlot().s_instance.Reset(); }

  static bool IsInstanceValid() { return static_cast<bool>(GetSlot().s_instance); }

  // Two absent references are equal: true for an absent argument exactly when nothing is registered.
  static bool IsInstanceEqualTo(engine::Ref<T> otherInstance) { return GetSlot().s_instance == otherInstance; }

 protected:
  qvSingletonComponent() = default;

 private:
  struct Slot {
    engine::Ref<T> s_instance;
  };
  static Slot& GetSlot() { return engine::Context::Require().registry().Get<Slot>(); }
};
