#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Context.h"

// What the account asks of the game's root object, which the flow owns: the backend address it
// was given and a component whose routines live as long as the root does. The flow implements it
// and registers it on its device; without one the account behaves as if there were no root.
class IGameRoot {
 public:
  virtual ~IGameRoot() = default;

  // The registered root's backend address; none while no root is registered.
  virtual std::optional<std::string> GetServerUrl() = 0;
  // The root's component, found in the scene if need be, for long-running routines; null without
  // a root. Never creates one: that would start the whole game.
  virtual engine::Component* FindRoutineOwner() = 0;

  // The device's root seam, or null. Held weakly: the seam's lifetime is the root's.
  static std::shared_ptr<IGameRoot> Current() { return Slot().m_root.lock(); }
  static void Register(const std::shared_ptr<IGameRoot>& root) { Slot().m_root = root; }

 private:
  struct RootSlot {
    std::weak_ptr<IGameRoot> m_root;
  };
  static RootSlot& Slot() { return engine::Context::Require().registry().Get<RootSlot>(); }
};
