#pragma once

#include <functional>

#include "engine/Object.h"
#include "minigames/framework/MiniGameHud.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Button;
}
}  // namespace engine

// The draw shape's HUD: the player panels, the time left and the next-shape button, which the
// button's animator shows and hides.
class DrawShapeHud : public MiniGameCommonHud {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/DrawShapeHud";
  static void Build(engine::GameObject& root);

  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::ui::Button> m_nextShapeButton;

  void onNextShapeAction(std::function<void()> action) { m_onNextShapeAction = std::move(action); }
  // Shows or hides the button; a hidden button takes no tap.
  void SetButtonInteractive(bool bInteractive);
  // The button's handler.
  void OnNextShape();

 private:
  std::function<void()> m_onNextShapeAction;
};
