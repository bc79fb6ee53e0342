#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Context.h"
#include "engine/TypeName.h"

// A plain object of which the current device holds at most one instance per T, made on first use.
// T derives from qvSingleton<T> and has a public parameterless constructor.
//
// instance() hands out shared ownership: whoever still holds the instance after DestroyInstance
// keeps a live object, and a call such as T::instance()->Reset() survives Reset destroying the
// singleton it runs on.
template <class T>
class qvSingleton {
 public:
  static std::shared_ptr<T> instance() {
    Slot& slot = GetSlot();
    if (!slot.s_instance) {
      // T's constructor reading its own instance would construct again without end.
      if (slot.m_bConstructing)
        throw std::logic_error(std::string(engine::TypeName<T>()) + " reads its own instance while it is constructed");
      slot.m_bConstructing = true;
      try {
        auto created = std::make_shared<T>();
        slot.m_bConstructing = false;
        slot.s_instance = std::move(created);
      } catch (...) {
        slot.m_bConstructing = false;
        throw;
      }
    }
    return slot.s_instance;
  }

  // Forgets the instance; holders keep theirs, and the next instance() makes a new one.
  static void DestroyInstance() { GetSlot().s_instance.reset(); }

  static bool IsInstanceValid() { return GetSlot().s_instance != nullptr; }

 protected:
  qvSingleton() = default;

 private:
  // One per T in each device's registry.
  struct Slot {
    std::shared_ptr<T> s_instance;
    bool m_bConstructing = false;
  };
  static Slot& GetSlot() { return engine::Context::Require().registry().Get<Slot>(); }
};
