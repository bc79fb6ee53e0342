#pragma once

#include "engine/Object.h"
#include "minigames/framework/MiniGameHud.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// The conveyor belt's HUD: the player panels and the time left.
class ConveyorBeltHud : public MiniGameHud {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/ConveyorBeltHud";
  static void Build(engine::GameObject& root);

  engine::Ref<engine::ui::Text> m_timer;

  // The time left in whole seconds; -1 empties the timer.
  void UpdateTime(int nTime);
};
