#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "minigames/expressions/EX_ExpressionsTypes.h"

namespace engine {
class Animator;
class Catalogue;
class GameObject;
namespace ui {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace ui
}  // namespace engine

// One wanted face on the HUD, a button: touching it takes the first character out with that face,
// or costs points when none is out. It shows the face and the points a catch is worth.
class ExpressionSlot : public engine::Component {
 public:
  using SpriteArray = std::array<std::shared_ptr<const engine::ui::Sprite>, EX_ExpressionsTypes::CHARACTER_PART_COUNT>;
  using OnPressDlg = std::function<bool(int nExpressionMask, engine::Vector3 vSlotPos)>;

  static constexpr const char* TEMPLATE = "EX_ExpressionSlot";
  static constexpr const char* REWARD_KEY = "str_expressions_reward";

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // --- Scene values ---------------------------------------------------------------------------
  engine::Ref<engine::Animator> m_animator;
  // Indexed by CharacterPart.
  std::array<engine::Ref<engine::ui::Image>, EX_ExpressionsTypes::CHARACTER_PART_COUNT> m_expressionImg;
  engine::Ref<engine::ui::Text> m_wantedPrice;
  engine::Ref<engine::ui::Button> m_button;

  void Setup(std::uint16_t nExpressionMask, const SpriteArray& sprites, int nPointsWin, OnPressDlg onPress);
  // The slot's button.
  void OnClick();
  void PlayGoodAnim();

  std::uint16_t nExpressionMask() const { return m_nExpressionMask; }

  // The reward's text: the key's text with %VALUE% replaced by the points.
  static std::string RewardText(int nPointsWin);

 protected:
  void Awake() override;

 private:
  std::uint16_t m_nExpressionMask = 0;
  OnPressDlg m_onPress;
};
