#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/DeviceService.h"

// What the account asks of the game's root object, which the flow owns: the backend address it
// was given and a component whose routines live as long as the root does. The flow implements it
// and registers it on its device; without one the account behaves as if there were no root.
class IGameRoot : public engine::DeviceSeam<IGameRoot> {
 public:
  virtual ~IGameRoot() = default;

  // The registered root's backend address; none while no root is registered.
  virtual std::optional<std::string> GetServerUrl() = 0;
  // The root's component, found in the scene if need be, for long-running routines; null without
  // a root. Never creates one: that would start the whole game.
  virtual engine::Component* FindRoutineOwner() = 0;
};
