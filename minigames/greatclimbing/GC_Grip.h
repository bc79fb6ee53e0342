#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/EventData.h"
#include "minigames/greatclimbing/GC_GreatClimbingTypes.h"

namespace engine {
class Animator;
class Catalogue;
class CircleCollider2D;
class GameObject;
class SpriteRenderer;
namespace ui {
class Sprite;
}
}  // namespace engine

class GC_Grip;

// The obstacle on a grip: the end of its "Touch" animation takes one life piece away.
class GC_GripObstacle : public engine::Component {
 public:
  std::function<void()> m_onEndTouch;
  // The animation event at the end of "Touch".
  void OnEndTouchAnimation();

 protected:
  void Awake() override;
};

// The touchable picture of a grip: a sprite by size id over a circle collider of its size.
class GC_GripImg : public engine::Component,
                   public engine::ui::IPointerDownHandler,
                   public engine::ui::IPointerClickHandler {
 public:
  using PointerDlg = std::function<void(engine::ui::PointerEventData& eventData, GC_Grip& grip)>;

  engine::Ref<engine::SpriteRenderer> m_spriteRenderer;
  // By size id.
  std::vector<std::shared_ptr<const engine::ui::Sprite>> m_GripSpriteArray;

  void onPointerClickDlg(PointerDlg dlg) { m_onPointerClickDlg = std::move(dlg); }
  void onPointerDownDlg(PointerDlg dlg) { m_onPointerDownDlg = std::move(dlg); }

  // Shows that size; the same size as before changes nothing but the grip.
  void Init(int nSpriteId, GC_Grip& grip);
  int nSpriteId() const { return m_nSpriteId; }
  engine::CircleCollider2D* circleCollider() const { return m_circleCollider.Get(); }

  // An obstacle takes the press as a hit; an available grip goes to the controller.
  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;

 private:
  PointerDlg m_onPointerClickDlg;
  PointerDlg m_onPointerDownDlg;
  engine::Ref<GC_Grip> m_grip;
  engine::Ref<engine::CircleCollider2D> m_circleCollider;
  bool m_bColliderLookedUp = false;
  int m_nSpriteId = -1;
};

// One grip of a wall element, from the grip pool: its picture, the obstacle that must be hit
// away before it can be held, and its animators.
class GC_Grip : public engine::Component, public GC_GreatClimbingTypes {
 public:
  using PointerDlg = GC_GripImg::PointerDlg;
  static constexpr const char* TEMPLATE = "GC_Grip";
  static constexpr const char* SCENE_DATA = "SceneData/GreatClimbing";
  static constexpr int OBSTACLE_PIECES = 3;

  static void RegisterTemplates(engine::Catalogue& catalogue);

  engine::Ref<GC_GripImg> m_gripImg;
  engine::Ref<engine::GameObject> m_obstacleRoot;
  std::vector<engine::Ref<engine::GameObject>> m_obstacleLife;
  engine::Ref<engine::Animator> m_gripAnimator;
  engine::Ref<engine::Animator> m_obstacleAnimator;
  engine::Ref<GC_GripObstacle> m_obstacle;

  // No obstacle left.
  bool isAvailable() const;
  // The grip's data is its cell's: the hits it takes stay with the cell.
  void Setup(std::shared_ptr<GripData> gripData, PointerDlg onGripClickDlg, PointerDlg onGripDownDlg,
             std::function<void()> onObstacleTouch);
  void SetHold(bool bHold);
  void HitObstacleLife();
  // The end of the obstacle's "Touch": one life piece goes.
  void OnEndTouch();

  int xObstacleMask() const { return m_xObstacleMask; }
  const std::shared_ptr<GripData>& gripData() const { return m_gripData; }

 protected:
  void Awake() override;

 private:
  void ShowLifePieces();

  int m_xObstacleMask = 0;
  std::function<void()> m_onObstacleTouch;
  std::shared_ptr<GripData> m_gripData;
};
