#pragma once

#include "engine/Component.h"

namespace engine {
class GameObject;
}

// The waiting screen of the battle's ready steps (HUD waitingOpponent): all template.
class WaitingOpponentHud : public engine::Component {
 public:
  static void Build(engine::GameObject& root);
};
