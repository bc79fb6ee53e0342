#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventData.h"

namespace engine {
class Animator;
class CircleCollider2D;
}  // namespace engine

// A snowball: dragged in the launch area and flung up into the arena at a fixed speed, whatever
// the speed of the fling. It bounces off the arena's side walls, flies through targets, stops on
// obstacles ("TouchWrong") and vanishes past the top or when thrown too flat ("Touch"); it goes
// back to its pool at the end of either animation.
class SA_Snowball : public engine::Component,
                    public engine::ui::IBeginDragHandler,
                    public engine::ui::IDragHandler,
                    public engine::ui::IEndDragHandler {
 public:
  enum class BallState : int { idle = 0, hold = 1, thrown = 2, hit = 3, disappear = 4 };
  using CanMoveDlg = std::function<bool()>;
  using InLaunchAreaDlg = std::function<bool(engine::Vector3)>;
  using BallDlg = std::function<void(SA_Snowball&)>;

  // The ball being dragged on this device: one at a time.
  struct DragState {
    engine::Ref<SA_Snowball> sDraggedElt;
  };
  static DragState& CurrentDragState();

  // Depth of a held ball and of its drag samples.
  static constexpr float HOLD_Z = -25;
  // Depth in front of the camera at which the pointer is read while dragging.
  static constexpr float DRAG_DEPTH = 30;
  // Drag samples kept for the throw's direction.
  static constexpr std::size_t MAX_SAMPLES = 5;
  // A throw whose direction rises less than this (about 14.5 degrees) vanishes at once.
  static constexpr float MIN_DIR_Y = 0.25f;

  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::CircleCollider2D> m_collider;

  void Setup(CanMoveDlg canMove, InLaunchAreaDlg checkInLaunchArea, BallDlg onLaunchAction, BallDlg onDelete);
  void SetupBeginDrag(engine::Vector2 vScreen);
  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;
  void ThrownBall();
  void UpdateThrown();
  void Hit();
  void OnEndAnim();

  // The side walls of the arena: whether the ball's leading edge after the step passes one; then
  // vColisionPoint is where the ball touches it (at depth 0) and vDir's x is reversed.
  static bool IsPointOutGameArea(engine::Vector3 vPoint, float fColRadius, engine::Vector3& vDir,
                                 engine::Vector3& vColisionPoint);

  BallState ballState() const { return m_ballState; }
  engine::Vector3 vDir() const { return m_vDir; }
  float fSpeed() const { return m_fSpeed; }
  int nTargetTouch() const { return m_nTargetTouch; }
  void nTargetTouch(int n) { m_nTargetTouch = n; }
  float colliderDefaultSize() const { return m_colliderDefaultSize; }
  const std::vector<engine::Vector3>& vPosArray() const { return m_vPosArray; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  // The pointer's world point at that distance in front of the camera.
  static engine::Vector3 PointerWorld(engine::Vector2 vScreen, float fDepth);
  void SetRadius(float fRadius);

  CanMoveDlg m_canMove;
  InLaunchAreaDlg m_checkInLaunchArea;
  BallDlg m_onLaunchAction;
  BallDlg m_onDelete;
  engine::Vector3 _offsetToMouse;
  std::vector<engine::Vector3> m_vPosArray;
  BallState m_ballState = BallState::idle;
  engine::Vector3 m_vDir;
  float m_fSpeed = 0;
  float m_colliderDefaultSize = 0;
  int m_nTargetTouch = 0;
};

// On the ball's animated part: the end of its "Touch" and "TouchWrong" animations.
class SA_SnowBallWrapper : public engine::Component {
 public:
  engine::Ref<SA_Snowball> m_ball;
  void OnEndTouchAnim() {
    if (SA_Snowball* ball = m_ball.Get()) ball->OnEndAnim();
  }

 protected:
  void Awake() override;
};
