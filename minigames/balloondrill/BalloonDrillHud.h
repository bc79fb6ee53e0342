#pragma once

#include <memory>

#include "engine/Object.h"
#include "minigames/framework/MiniGameHud.h"

namespace engine {
class GameObject;
namespace ui {
class Image;
class Sprite;
class Text;
}  // namespace ui
}  // namespace engine

// The balloon drill's HUD: the player panels, the time left and the picture of the objective
// colour.
class BalloonDrillHud : public MiniGameHud {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/BalloonDrillHud";
  static void Build(engine::GameObject& root);

  engine::Ref<engine::ui::Text> m_timer;
  engine::Ref<engine::ui::Image> m_objectiveImage;

  // The time left in whole seconds; -1 empties the timer.
  void UpdateTime(int nTime);
  // Without a sprite the picture is hidden.
  void SetObjective(std::shared_ptr<const engine::ui::Sprite> objSprite);
};
