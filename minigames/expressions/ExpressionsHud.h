#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "minigames/expressions/ExpressionSlot.h"
#include "minigames/framework/MiniGameHud.h"

namespace engine {
class GameObject;
}

// The expressions game's HUD: the player panels, the time left, and one slot per wanted face
// along the bottom of the screen.
class ExpressionsHud : public MiniGameCommonHud {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/ExpressionsHud";
  static void Build(engine::GameObject& root);

  // --- Scene values ---------------------------------------------------------------------------
  std::string m_slotPrefab = ExpressionSlot::TEMPLATE;
  engine::Ref<engine::GameObject> m_slotRoot;
  // Centre-to-centre distance of the slots.
  float m_fSlotSpacing = 320;

  // Once per round: a slot for each wanted face, in order.
  void Setup(const std::vector<std::uint16_t>& nExpressionMask,
             const std::vector<ExpressionSlot::SpriteArray>& spritesArray, int nPointsWin,
             ExpressionSlot::OnPressDlg onSlotPress);
  void PlaySpotGoodAnim(int nExpressionMask);
  void Exit() override;

  bool bIsSet() const { return m_bIsSet; }
  // The slots made by Setup; none before it and after Exit.
  std::vector<ExpressionSlot*> slots() const;

 private:
  std::optional<std::vector<engine::Ref<ExpressionSlot>>> m_slots;
  bool m_bIsSet = false;
};
