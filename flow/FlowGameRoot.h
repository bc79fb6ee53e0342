#pragma once

#include "account/game/IGameRoot.h"

// The game root as the account sees it: answers from the device's GameSingleton.
class FlowGameRoot : public IGameRoot {
 public:
  std::optional<std::string> GetServerUrl() override;
  engine::Component* FindRoutineOwner() override;
};
