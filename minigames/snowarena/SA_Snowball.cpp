/*
 * Carries a ball from waiting through drag and flight to its removal. Setup arms it as idle, a
 * drag records positions while it is held, and ThrownBall turns those into a direction, either on
 * release or when the ball leaves the launch area. Update then moves it, bouncing off the side
 * walls, until it passes the top edge, flies too flat or Hit stops it. The drag state is shared
 * between balls, so one is held at a time.
 */
#include "minigames/snowarena/SA_Snowball.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/input/Camera.h"
#include "engine/physics/Collider2D.h"
#include "minigames/snowarena/SA_SnowArenaTypes.h"

using engine::Vector3;

SA_Snowball::DragState& SA_Snowball::CurrentDragState() {
  return engine::Context::Require().registry().Get<DragState>();
}

void SA_Snowball::Awake() {
  if (engine::CircleCollider2D* collider = m_collider.Get()) m_colliderDefaultSize = collider->radius();
}

void SA_Snowball::SetRadius(float fRadius) {
  if (engine::CircleCollider2D* collider = m_collider.Get()) collider->SetRadius(fRadius);
}

// Rearms a ball for a new throw. It must run after Awake, which stores the default radius used
// here; old samples are dropped so they cannot bend the next throw.
void SA_Snowball::Setup(CanMoveDlg canMove, InLaunchAreaDlg checkInLaunchArea, BallDlg onLaunchAction,
                        BallDlg onDelete) {
  m_canMove = std::move(canMove);
  m_checkInLaunchArea = std::move(checkInLaunchArea);
  m_onLaunchAction = std::move(onLaunchAction);
  m_onDelete = std::move(onDelete);
  m_ballState = BallState::idle;
  m_vPosArray.clear();
  // A waiting ball is easier to grab than it is to hit with.
  SetRadius(3 * m_colliderDefaultSize);
  m_nTargetTouch = 0;
}

Vector3 SA_Snowball::PointerWorld(engine::Vector2 vScreen, float fDepth) {
  // Without a main camera, screen coordinates are used as world coordinates unchanged.
  if (const engine::Camera* camera = engine::Camera::main())
    return camera->ScreenToWorldPoint({vScreen.x, vScreen.y, fDepth});
  return {vScreen.x, vScreen.y, fDepth};
}

// --- Drag ---------------------------------------------------------------------------------------

void SA_Snowball::SetupBeginDrag(engine::Vector2 vScreen) {
  DragState& drag = CurrentDragState();
  // A missing m_canMove counts as a refusal, so a ball cannot be picked up before Setup has
  // supplied one.
  if (drag.sDraggedElt || m_ballState != BallState::idle || !m_canMove || !m_canMove()) return;
  m_ballState = BallState::hold;
  const Vector3 vPos = transform().position();
  m_vPosArray.push_back({vPos.x, vPos.y, HOLD_Z});
  _offsetToMouse = vPos - PointerWorld(vScreen, 0);
  if (engine::Animator* animator = m_animator.Get()) animator->SetBool("Holding", true);
  drag.sDraggedElt = this;
}

void SA_Snowball::OnBeginDrag(engine::ui::PointerEventData& eventData) { SetupBeginDrag(eventData.position); }

void SA_Snowball::OnDrag(engine::ui::PointerEventData& eventData) {
  DragState& drag = CurrentDragState();
  // A pickup refused earlier is tried again on each drag event, so the ball can be grabbed
  // mid-gesture once moving is allowed.
  if (drag.sDraggedElt.Get() != this) {
    SetupBeginDrag(eventData.position);
    return;
  }
  if (!m_canMove || !m_canMove()) return;
  const Vector3 p = PointerWorld(eventData.position, DRAG_DEPTH) + _offsetToMouse;
  const Vector3 vSample{p.x, p.y, HOLD_Z};
  transform().SetPosition(vSample);
  m_vPosArray.push_back(vSample);
  if (m_checkInLaunchArea && !m_checkInLaunchArea(vSample)) {
    // Leaving the launch area throws the ball.
    drag.sDraggedElt.Reset();
    // The drag is released first, so the launch callback run from here already finds no ball held.
    ThrownBall();
    return;
  }
  while (m_vPosArray.size() > MAX_SAMPLES) m_vPosArray.erase(m_vPosArray.begin());
}

void SA_Snowball::OnEndDrag(engine::ui::PointerEventData&) {
  DragState& drag = CurrentDragState();
  // A ball thrown by leaving the launch area has already given up the drag, so the end of that
  // gesture does not throw it twice.
  if (drag.sDraggedElt.Get() != this) return;
  drag.sDraggedElt.Reset();
  _offsetToMouse = {};
  ThrownBall();
}

void SA_Snowball::ThrownBall() {
  if (engine::Animator* animator = m_animator.Get()) animator->SetBool("Holding", false);
  if (m_vPosArray.size() < 2) {
    // A tap without a drag: the ball waits where it is.
    m_ballState = BallState::idle;
    return;
  }
  // The direction runs from the oldest kept sample to the newest. All samples share HOLD_Z, so it
  // has no z part. The length of the drag does not affect the speed.
  m_vDir = (m_vPosArray.back() - m_vPosArray.front()).Normalized();
  m_fSpeed = SA_SnowArenaTypes::CurrentAreas().s_snowBallMinSpeed;
  m_ballState = BallState::thrown;
  SetRadius(m_colliderDefaultSize);
  if (m_onLaunchAction) m_onLaunchAction(*this);
}

// --- Flight -------------------------------------------------------------------------------------

void SA_Snowball::Update() {
  if (m_ballState != BallState::thrown && m_ballState != BallState::disappear) return;
  UpdateThrown();
  // A disappearing ball keeps moving during its animation but must not fire the trigger again.
  if (m_ballState != BallState::thrown) return;
  // m_vDir is the bounce's remaining displacement after a bounce, not a unit vector: the test
  // then reads that displacement's height.
  if (transform().position().y > SA_SnowArenaTypes::CurrentAreas().s_gameArea.y || m_vDir.y < MIN_DIR_Y) {
    m_ballState = BallState::disappear;
    if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("Touch");
  }
}

void SA_Snowball::UpdateThrown() {
  float fDistance = m_fSpeed * static_cast<float>(context().time().deltaTime());
  const float fRadius = m_colliderDefaultSize * transform().localScale().x;
  Vector3 p = transform().position();
  // Each bounce turns the ball away from the wall it met; the cap only matters for a ball wider
  // than the arena.
  for (int nBounces = 0; fDistance > 0 && nBounces < 16; ++nBounces) {
    Vector3 vStep = m_vDir.Normalized() * fDistance;
    Vector3 vContact;
    if (!IsPointOutGameArea(p, fRadius, vStep, vContact)) {
      p = p + vStep;
      break;
    }
    // IsPointOutGameArea has already mirrored vStep. Only the distance left after reaching the
    // contact point is travelled in the new direction, so a bounce adds no speed.
    m_vDir = vStep;
    const float dx = vContact.x - p.x, dy = vContact.y - p.y;
    fDistance -= std::sqrt(dx * dx + dy * dy);
    p = vContact;
  }
  transform().SetPosition(p);
}

// Tests the ball's leading point, one radius ahead along its path, against the side walls. On a
// hit it returns the centre's position at contact and mirrors vDir.x. With walls at 0 and 100,
// radius 5, x = 90 and a step of 10 to the right, the leading point reaches 105, so the contact
// centre is x = 95.
bool SA_Snowball::IsPointOutGameArea(Vector3 vPoint, float fColRadius, Vector3& vDir, Vector3& vColisionPoint) {
  const SA_SnowArenaTypes::Rect& area = SA_SnowArenaTypes::CurrentAreas().s_gameArea;
  const Vector3 n = Vector3{vDir.x, vDir.y, 0}.Normalized();
  const float ex = vPoint.x + vDir.x + fColRadius * n.x;
  const float ey = vPoint.y + vDir.y + fColRadius * n.y;
  float fWall = 0;
  // The sign test lets a ball already past a wall fly back in without being turned round again.
  if (ex < area.x && vDir.x < 0)
    fWall = area.x;
  else if (ex > area.x + area.width && vDir.x > 0)
    fWall = area.x + area.width;
  else
    return false;
  const float t = (fWall - vPoint.x) / (ex - vPoint.x);
  const float qy = vPoint.y + t * (ey - vPoint.y);
  vColisionPoint = {fWall - fColRadius * n.x, qy - fColRadius * n.y, 0};
  vDir.x = -vDir.x;
  return true;
}

void SA_Snowball::Hit() {
  // Only the first stopping contact counts, and a ball already disappearing keeps its own
  // animation.
  if (m_ballState != BallState::thrown) return;
  m_ballState = BallState::hit;
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("TouchWrong");
}

void SA_Snowball::OnEndAnim() {
  // With a delete callback, the ball's fate is left to its receiver; otherwise the ball destroys
  // its own object.
  if (m_onDelete)
    m_onDelete(*this);
  else
    gameObject().scene().Destroy(gameObject());
}

void SA_SnowBallWrapper::Awake() {
  if (engine::Animator* animator = gameObject().GetComponent<engine::Animator>())
    animator->AddEventHandler("OnEndTouchAnim", *this, [this] { OnEndTouchAnim(); });
}
