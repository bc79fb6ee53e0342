#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/ui/EventData.h"
#include "minigames/expressions/EX_ExpressionsTypes.h"
#include "minigames/expressions/EX_NetworkConfig.h"

namespace engine {
class Animator;
class BoxCollider2D;
class Catalogue;
class SpriteRenderer;
namespace ui {
class Sprite;
}
}  // namespace engine
class EX_MoveConfig;

// One character peeking out of a hiding spot: it comes out along its arrival curve, stays, hides
// again and goes back to its pool; once tapped during play it shows "Found" or "Wrong" and stays
// as it is for the rest of the round.
class EX_Character : public engine::Component, public engine::ui::IPointerDownHandler {
 public:
  enum class CharacterState : int { appear = 0, idle = 1, disappear = 2, found = 3 };
  using SpriteArray = std::array<std::shared_ptr<const engine::ui::Sprite>, EX_ExpressionsTypes::CHARACTER_PART_COUNT>;
  using DeleteActionDlg = std::function<void(EX_Character&)>;
  using OnPressActionDlg = std::function<bool(EX_Character&)>;
  using ItemSpawnInfo = EX_NetworkConfig::ItemSpawnInfo;

  static constexpr const char* TEMPLATE = "EX_Character";
  // Drawing order of a tapped character, above every hiding spot.
  static constexpr int FOUND_ORDER_LAYER = 10;

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // --- Scene values ---------------------------------------------------------------------------
  // Indexed by CharacterPart.
  std::vector<engine::Ref<engine::SpriteRenderer>> m_spriteRenderers;
  engine::Ref<engine::Animator> m_animator;
  std::vector<engine::Ref<engine::SpriteRenderer>> m_glowSpriteRenderers;
  engine::Ref<engine::BoxCollider2D> m_collider;

  void Setup(const SpriteArray& sprites, std::uint16_t nExpressionMask, engine::AnimationCurve apparitionCurve,
             EX_MoveConfig& moveConfig, const ItemSpawnInfo& spawn, DeleteActionDlg deleteItemAction,
             OnPressActionDlg onItemPressAction);
  void SetPosition(float fCoeff);
  void Found();
  void BadMove();
  void KillMeSoftly();
  // The end of "Found" and "Wrong": the character leaves the scene's view and touches, without
  // going back to its pool.
  void OnEndTappedAnim();

  // A touch on the character's collider.
  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void Touch();

  bool bFound() const { return m_bFound; }
  std::uint16_t nExpressionMask() const { return m_nExpressionMask; }
  CharacterState state() const { return m_state; }
  double fSetupTimer() const { return m_fSetupTimer; }
  const ItemSpawnInfo& spawnInfo() const { return m_spawnInfo; }
  EX_MoveConfig* moveConfig() const { return m_moveConfig.Get(); }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Tapped(const char* sTrigger);
  void SetOrderLayer(int nOrder);
  void SetShown(bool bShown);
  double Now() const;

  DeleteActionDlg m_deleteAction;
  OnPressActionDlg m_onPressAction;
  engine::AnimationCurve m_apparitionCurve;
  engine::Ref<EX_MoveConfig> m_moveConfig;
  ItemSpawnInfo m_spawnInfo;
  CharacterState m_state = CharacterState::appear;
  double m_stateTimer = 0;
  bool m_bFound = false;
  std::uint16_t m_nExpressionMask = 0;
  double m_fSetupTimer = 0;
};
