#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/anim/AnimationCurve.h"
#include "minigames/picking/PK_PickingTypes.h"

namespace engine {
class Animator;
class Catalogue;
class SpriteRenderer;
namespace ui {
class Sprite;
}
}  // namespace engine

// One falling item: it falls down its lane, is caught by its lane's button inside the pick window
// or falls past the end of the window, plays its end animation and goes back to its pool at the
// end of it. The second half of a caught double-touch item first flies up into its new lane.
class PK_Item : public engine::Component {
 public:
  class itemTypeSprite : public qvEnumArray<PK_ItemType, std::shared_ptr<const engine::ui::Sprite>> {};
  using ItemDlg = std::function<void(PK_Item&)>;
  using SpeedMultiplierDlg = std::function<float()>;

  static constexpr const char* TEMPLATE = "PK_Item";
  static constexpr const char* SCENE_DATA = "SceneData/Picking";

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // --- Scene values -----------------------------------------------------------------------------
  // [0] the item, [1] its second half, shown on a double-touch item.
  std::array<engine::Ref<engine::SpriteRenderer>, 2> m_sprite;
  itemTypeSprite m_sprites;
  engine::Ref<engine::Animator> m_animator;
  // The flight's sideways bulge over its progress 0..1, and its size in world units.
  engine::AnimationCurve m_flyingNormalCurve;
  float m_flyingNormalMultiplier = 0;

  void Setup(PK_ItemType type, float fSpeed, float fEndTouchZoneY, ItemDlg deleteAction, ItemDlg onItemFallout,
             int nLaneId, int nReboundLineId, SpeedMultiplierDlg getSpeedMultiplier);
  void PlayEndAnim(bool bGood);
  // The end of the end animations: back to the pool.
  void DeleteItem();
  void RemoveSecondSprite();
  // Flies from where the item stands to fNewX, fSECONDTOUCH_JUMP higher, then falls on.
  engine::Routine PlayReboundRoutine(float fNewX, float fFlyingSpeed);

  // Properties.
  PK_ItemType itemType() const { return m_itemType; }
  void bMoving(bool bMoving) { m_bMoving = bMoving; }
  bool bEnding() const { return m_bEnding; }
  float fSpeed() const { return m_fSpeed; }
  void fSpeed(float fSpeed) { m_fSpeed = fSpeed; }
  int nLaneId() const { return m_nLaneId; }
  int nReboundLineId() const { return m_nReboundLineId; }
  bool bFlying() const { return m_bFlying; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  ItemDlg m_deleteAction;
  ItemDlg m_onItemFallout;
  PK_ItemType m_itemType = PK_ItemType::basic;
  bool m_bMoving = false;
  bool m_bEnding = false;
  float m_fSpeed = 0;
  float m_fEndTouchZoneY = 0;
  int m_nLaneId = 0;
  int m_nReboundLineId = -1;
  SpeedMultiplierDlg m_getSpeedMultiplier;
  // While the flight runs it places the item instead of its fall.
  bool m_bFlying = false;
};

// The catch effect under the pick line: it plays once and goes back to its pool at its end.
class PK_Basket : public engine::Component {
 public:
  using BasketDlg = std::function<void(PK_Basket&)>;
  static constexpr const char* TEMPLATE = "PK_Basket";
  // Height of the effect, under the pick line.
  static constexpr float BASKET_Y = 130;

  static void RegisterTemplates(engine::Catalogue& catalogue);

  engine::Ref<engine::Animator> m_animator;

  void onDeleteAction(BasketDlg dlg) { m_onDeleteAction = std::move(dlg); }
  void PlayAnim(engine::Vector3 vPos);
  void OnEndAnim();

 protected:
  void Awake() override;

 private:
  BasketDlg m_onDeleteAction;
};
