/*
 * Builds the three enemy templates and moves the enemies. Setup gives an enemy either a direction
 * or a Toasty to follow, and Update moves it only while CanMove allows. Pumpkins go through
 * MoveBouncing, which turns them at the area's edges with IsPointOutGameArea, and the reaper heads
 * for its target. The ghost crosses the area instead, in step with its animations: the wrapper on
 * its animated child passes on the end of the entry, which starts the movement, and the end of the
 * leaving, which calls onEndAction. Contacts go to onToastyHit.
 */
#include "minigames/trickortreat/TT_Enemy.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "minigames/framework/MiniGameSprite.h"
#include "minigames/trickortreat/TT_Toasty.h"
#include "toolkit/TWGeometry.h"

namespace {

constexpr const char* kSceneData = "SceneData/TrickOrTreat";
float Value(std::string_view sId, float fDefault) { return SceneData::Of(kSceneData).Float(sId, fDefault); }
float Duration(std::string_view sId, float fDefault) { return SceneData::Of(kSceneData).Duration(sId, fDefault); }

// Art-less enemies in colours of their own (the ghost purple, the pumpkin orange, the reaper
// blue), apart from the candies'.
void AddSprite(engine::GameObject& object, const std::string& sPath, float fSize, int nKind) {
  const auto nSize = static_cast<int>(fSize);
  object.AddComponent<engine::SpriteRenderer>().SetSprite(MiniGameSprite::LoadKind(sPath, nSize, nSize, nKind));
}

std::shared_ptr<engine::AnimatorController> BuildGhostController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("out");
  controller->AddTrigger("outCandy");
  controller->AddTrigger("gotcha");
  const float fIn = Duration("Ghost.In", 0.4f), fOut = Duration("Ghost.Out", 0.4f);
  const float fOutCandy = Duration("Ghost.OutCandy", 0.5f), fGotcha = Duration("Ghost.Gotcha", 0.4f);
  controller->AddState("Ghost_in", fIn).AddEvent(fIn, "OnInAnimEnd");
  controller->AddState("Ghost_move", 1, true);
  controller->AddState("Ghost_gotcha", fGotcha);
  // Both ways out raise the same event, so OnOutAnimEnd serves a ghost that left by itself as well
  // as a killed one.
  controller->AddState("Ghost_out", fOut).AddEvent(fOut, "OnOutAnimEnd");
  controller->AddState("Ghost_outCandy", fOutCandy).AddEvent(fOutCandy, "OnOutAnimEnd");
  controller->AddTransition("Ghost_in", "Ghost_move").AtEnd();
  controller->AddTransition("Ghost_gotcha", "Ghost_move").AtEnd();
  // The catch animation starts only from Ghost_move. It cannot cut the entry short and lose its
  // end event, without which the ghost would stay in the appearing state.
  controller->AddTransition("Ghost_move", "Ghost_gotcha").When("gotcha");
  controller->AddAnyStateTransition("Ghost_out").When("out");
  controller->AddAnyStateTransition("Ghost_outCandy").When("outCandy");
  return controller;
}

// sName is the prefix of the state names and of the scene data's keys: "Pumpky" gives the state
// Pumpky_move and the duration key Pumpky.Gotcha.
std::shared_ptr<engine::AnimatorController> BuildMoverController(const std::string& sName, bool bBounces) {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("gotcha");
  controller->AddState(sName + "_move", 1, true);
  controller->AddState(sName + "_gotcha", Duration(sName + ".Gotcha", 0.4f));
  controller->AddTransition(sName + "_gotcha", sName + "_move").AtEnd();
  // A catch interrupts any state, while a bounce starts only from moving and so cannot cut a catch
  // short.
  controller->AddAnyStateTransition(sName + "_gotcha").When("gotcha");
  if (bBounces) {
    controller->AddTrigger("bouncing");
    controller->AddState(sName + "_bounce", Duration(sName + ".Bounce", 0.2f));
    controller->AddTransition(sName + "_bounce", sName + "_move").AtEnd();
    controller->AddTransition(sName + "_move", sName + "_bounce").When("bouncing");
  }
  return controller;
}

void BuildGhost(engine::GameObject& root) {
  const float fSize = Value("Ghost.Size", 150);
  auto& box = root.AddComponent<engine::BoxCollider2D>();
  box.SetIsTrigger(true);
  box.SetSize({Value("Ghost.ColliderWidth", 120), Value("Ghost.ColliderHeight", 110)});
  auto& ghost = root.AddComponent<TT_EnemyGhost>();
  ghost.m_boxCollider = &box;
  // The animated body carries the wrapper that forwards its end events.
  engine::GameObject& body = root.scene().CreateObject("Body", &root.transform());
  AddSprite(body, "Sprites/TrickOrTreat/Ghost", fSize, 4);
  auto& animator = body.AddComponent<engine::Animator>();
  animator.SetController(BuildGhostController());
  body.AddComponent<TT_GhostWrapper>().m_ghost = &ghost;
  ghost.m_animator = &animator;
}

// Everything sits on the root here: the mover's animations raise no events, so no wrapper is
// needed.
void BuildPumpky(engine::GameObject& root) {
  const float fSize = Value("Pumpky.Size", 130);
  auto& circle = root.AddComponent<engine::CircleCollider2D>();
  circle.SetIsTrigger(true);
  circle.SetRadius(Value("Pumpky.Radius", 55));
  AddSprite(root, "Sprites/TrickOrTreat/Pumpky", fSize, 5);
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(BuildMoverController("Pumpky", true));
  root.AddComponent<TT_EnemyPumpky>().m_animator = &animator;
}

void BuildReaper(engine::GameObject& root) {
  const float fSize = Value("Reaper.Size", 150);
  auto& circle = root.AddComponent<engine::CircleCollider2D>();
  circle.SetIsTrigger(true);
  circle.SetRadius(Value("Reaper.Radius", 60));
  AddSprite(root, "Sprites/TrickOrTreat/Reaper", fSize, 1);
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(BuildMoverController("Reaper", false));
  root.AddComponent<TT_EnemyReaper>().m_animator = &animator;
}

engine::Vector2 Flat(engine::Vector3 v) { return {v.x, v.y}; }

}  // namespace

void RegisterTrickOrTreatEnemyTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab("TT_EnemyGhost", &BuildGhost);
  catalogue.RegisterPrefab("TT_EnemyPumpky", &BuildPumpky);
  catalogue.RegisterPrefab("TT_EnemyReaper", &BuildReaper);
}

// --- The area's edges ---------------------------------------------------------------------------

bool TT_TrickOrTreatTypes::IsPointOutGameArea(const TT_GameArea& area, engine::Vector3 vPoint, engine::Vector3& vDir,
                                              engine::Vector3& vColisionPoint) {
  // vDir is the whole step, not a unit direction: the test is whether the segment from vPoint to
  // vPoint + vDir meets an edge. In an area from 0 to 100, the point (95, 50) with the step (10,
  // 0) meets x = 100, which gives the crossing (100, 50, 0) and the step (-10, 0).
  const engine::Vector2 a = Flat(vPoint), b = a + Flat(vDir);
  const float x0 = area.x, y0 = area.y, x1 = area.x + area.width, y1 = area.y + area.height;
  struct Edge {
    engine::Vector2 from, to;
    bool bVertical;
  };
  const Edge edges[] = {
      {{x0, y0}, {x0, y1}, true}, {{x1, y0}, {x1, y1}, true}, {{x0, y1}, {x1, y1}, false}, {{x0, y0}, {x1, y0}, false}};
  // The first edge met in the array's order ends the search, so one call reverses one component at
  // most. When none is met, vDir and vColisionPoint stay as they were.
  for (const Edge& edge : edges) {
    engine::Vector2 vInter;
    if (!TWGeometry::ComputeSegmentIntersection(a, b, edge.from, edge.to, vInter)) continue;
    vColisionPoint = {vInter.x, vInter.y, 0};
    if (edge.bVertical)
      vDir.x = -vDir.x;
    else
      vDir.y = -vDir.y;
    return true;
  }
  return false;
}

// --- Enemy --------------------------------------------------------------------------------------

void TT_Enemy::Setup(TT_EnemyType type, engine::Vector3 vDir, CanMoveDlg canMove, EnemyDlg onEndAction,
                     EnemyDlg onToastyHit, float fSpeed) {
  m_enemyType = type;
  m_canMove = std::move(canMove);
  m_onEndAction = std::move(onEndAction);
  m_onToastyHit = std::move(onToastyHit);
  m_vDirection = vDir;
  m_fSpeed = fSpeed;
  // A reused instance may still hold the target of an earlier use, and Update would go on
  // following it.
  m_target.Reset();
}

void TT_Enemy::Setup(TT_EnemyType type, TT_Toasty& target, CanMoveDlg canMove, EnemyDlg onEndAction,
                     EnemyDlg onToastyHit, float fSpeed) {
  m_enemyType = type;
  m_canMove = std::move(canMove);
  m_onEndAction = std::move(onEndAction);
  m_onToastyHit = std::move(onToastyHit);
  // A zero direction makes Update stop after the step towards the target, so the two ways of
  // moving do not add up.
  m_vDirection = {};
  m_fSpeed = fSpeed;
  m_target = &target;
}

void TT_Enemy::CatchPlayer() {
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("gotcha");
}

void TT_Enemy::OnTriggerEnter2D(engine::Collider2D&) {
  if (m_onToastyHit) m_onToastyHit(*this);
}

float TT_Enemy::DeltaTime() const { return static_cast<float>(context().time().deltaTime()); }

void TT_Enemy::Update() {
  if (!CanMove()) return;
  const float fDistance = m_fSpeed * DeltaTime();
  if (TT_Toasty* target = m_target.Get()) {
    engine::Vector3 d = target->transform().position() - transform().position();
    // The depth difference must not count, or it would use up part of the step and shift the
    // enemy's depth.
    d.z = 0;
    transform().SetPosition(transform().position() + d.Normalized() * fDistance);
  }
  if (m_vDirection.x == 0 && m_vDirection.y == 0) return;
  int nBounces = 0;
  MoveBouncing(fDistance, nBounces);
}

// Moves the enemy along m_vDirection and adds the turns it makes to nBounces. The position is
// worked out in p and written once at the end. False means that a ghosty enemy met an edge:
// onEndAction has been called where set, and the new position is not written.
bool TT_Enemy::MoveBouncing(float fDistance, int& nBounces) {
  // A zero direction normalises to zero: the enemy stays where it is.
  engine::Vector3 p = transform().position();
  float fRemaining = fDistance;
  // Each bounce moves from the last crossing point, so a move near a corner meets the second
  // edge too; a few bounces cover any frame, and the end holds the enemy inside the area.
  for (int nStep = 0; fRemaining > 0 && nStep < 4; ++nStep) {
    engine::Vector3 vStep = m_vDirection.Normalized() * fRemaining;
    const engine::Vector3 vCandidate = p + vStep;
    // IsPointOutGameArea changes vStep in place, so a copy is kept: the component that differs
    // afterwards tells which axis was reversed.
    const engine::Vector3 vBefore = vStep;
    engine::Vector3 vHit;
    if (!TT_TrickOrTreatTypes::IsPointOutGameArea(m_gameArea, p, vStep, vHit)) {
      p = vCandidate;
      break;
    }
    if (m_enemyType == TT_EnemyType::ghosty) {
      if (m_onEndAction) m_onEndAction(*this);
      return false;
    }
    // The crossing lies on the edge exactly, so the next step from it does not meet it again.
    const float x0 = m_gameArea.x, y0 = m_gameArea.y;
    const float x1 = m_gameArea.x + m_gameArea.width, y1 = m_gameArea.y + m_gameArea.height;
    // The computed crossing can be off by rounding, so the reversed axis is put on the nearer of
    // its two edges: between 0 and 100, 99.9999 becomes 100.
    if (vStep.x != vBefore.x) vHit.x = std::fabs(vHit.x - x0) < std::fabs(vHit.x - x1) ? x0 : x1;
    if (vStep.y != vBefore.y) vHit.y = std::fabs(vHit.y - y0) < std::fabs(vHit.y - y1) ? y0 : y1;
    // The direction takes on the length of the step here, so code that moves by m_vDirection has
    // to normalise it first.
    m_vDirection = vStep;
    // What is left after a bounce is the distance from the edge to where the step would have
    // ended.
    vHit.z = p.z;
    fRemaining -= (vCandidate - vHit).Magnitude();
    p = vHit;
    ++nBounces;
  }
  // Float rounding at a corner must not let it slip out: back on the edge, heading inwards.
  if (m_enemyType != TT_EnemyType::ghosty) {
    const float x0 = m_gameArea.x, y0 = m_gameArea.y;
    const float x1 = m_gameArea.x + m_gameArea.width, y1 = m_gameArea.y + m_gameArea.height;
    if (p.x < x0 || p.x > x1) {
      p.x = p.x < x0 ? x0 : x1;
      // The sign is set outright, not flipped, since a bounce may have turned it already: between
      // 0 and 100, p.x = 100.001 becomes 100, and a direction x of 3 or -3 becomes -3.
      m_vDirection.x = p.x == x0 ? std::fabs(m_vDirection.x) : -std::fabs(m_vDirection.x);
    }
    if (p.y < y0 || p.y > y1) {
      p.y = p.y < y0 ? y0 : y1;
      m_vDirection.y = p.y == y0 ? std::fabs(m_vDirection.y) : -std::fabs(m_vDirection.y);
    }
  }
  transform().SetPosition(p);
  return true;
}

// --- Pumpkin and chaser -------------------------------------------------------------------------

void TT_EnemyPumpky::Update() {
  if (!CanMove()) return;
  int nBounces = 0;
  MoveBouncing(m_fSpeed * DeltaTime(), nBounces);
  if (nBounces > 0)
    if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("bouncing");
}

void TT_EnemyReaper::Update() {
  TT_Toasty* target = m_target.Get();
  if (!CanMove() || target == nullptr) return;
  engine::Vector3 d = target->transform().position() - transform().position();
  d.z = 0;
  d = d.Normalized() * (m_fSpeed * DeltaTime());
  engine::Vector3 vScale = transform().localScale();
  // Taking the absolute value first lets the target's side alone decide the sign: -1.5 becomes 1.5
  // for a target to the right or straight above, and stays -1.5 for one to the left.
  vScale.x = std::fabs(vScale.x) * (d.x >= 0 ? 1.0f : -1.0f);
  transform().SetLocalScale(vScale);
  transform().SetPosition(transform().position() + d);
}

// --- Ghost --------------------------------------------------------------------------------------

void TT_EnemyGhost::Awake() {
  if (!m_boxCollider) m_boxCollider = gameObject().GetComponent<engine::BoxCollider2D>();
  // The width is read once, here, so a later change to the collider's size does not reach the gap
  // that Setup works out.
  if (engine::BoxCollider2D* box = m_boxCollider.Get()) m_width = box->width();
}

void TT_EnemyGhost::SetColliderEnabled(bool bEnabled) {
  if (engine::BoxCollider2D* box = m_boxCollider.Get()) box->SetEnabled(bEnabled);
}

void TT_EnemyGhost::Setup(TT_EnemyType type, engine::Vector3 vDir, CanMoveDlg canMove, EnemyDlg onEndAction,
                          EnemyDlg onToastyHit, float fSpeed) {
  TT_Enemy::Setup(type, vDir, std::move(canMove), std::move(onEndAction), std::move(onToastyHit), fSpeed);
  // A mirrored scale is negative, and the gap must not be. A width of 120 at scale 1 gives a gap
  // of 60.
  m_xGap = m_width * 0.5f * std::fabs(transform().localScale().x);
  // It starts just outside its entry edge.
  engine::Vector3 v = transform().position();
  // The gap is added to the current position, so the ghost must be placed on its entry edge before
  // Setup is called: x = 0 heading right becomes -60.
  v.x += vDir.x > 0 ? -m_xGap : m_xGap;
  transform().SetPosition(v);
  SetColliderEnabled(false);
  m_ghostState = ghostState::appearing;
  if (engine::Animator* animator = m_animator.Get()) animator->Play("Ghost_in");
}

void TT_EnemyGhost::Update() {
  if (!CanMove() || m_ghostState != ghostState::moving) return;
  const engine::Vector3 vStep = m_vDirection.Normalized() * (m_fSpeed * DeltaTime());
  const engine::Vector3 vNew = transform().position() + vStep;
  // The gap counts on the far side too, so the ghost is well past the edge before it leaves: with
  // an area from 0 to 1000 and a gap of 60, one heading right goes on until x would pass 1060.
  // Only the edge it is heading for is tested.
  const bool bOutRight = vStep.x > 0 && vNew.x > m_gameArea.x + m_gameArea.width + m_xGap;
  const bool bOutLeft = vStep.x < 0 && vNew.x < m_gameArea.x - m_xGap;
  if (bOutRight || bOutLeft) {
    Disappear();
    return;
  }
  transform().SetPosition(vNew);
}

void TT_EnemyGhost::Disappear() {
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("out");
  SetColliderEnabled(false);
  // From here Update no longer moves the ghost and Kill ignores it; onEndAction waits for the end
  // of the animation.
  m_ghostState = ghostState::leaving;
}

void TT_EnemyGhost::OnInAnimEnd() {
  // A ghost killed during its entry must not start moving or get its collider back.
  if (m_ghostState == ghostState::leaving) return;
  m_ghostState = ghostState::moving;
  // It cannot hurt before its entry animation has ended.
  SetColliderEnabled(true);
}

void TT_EnemyGhost::OnOutAnimEnd() {
  if (m_onEndAction) m_onEndAction(*this);
}

void TT_EnemyGhost::Kill() {
  // A ghost already on its way out keeps the leaving animation it has, whether it was killed or
  // crossed the area.
  if (m_ghostState == ghostState::leaving) return;
  SetColliderEnabled(false);
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("outCandy");
  m_ghostState = ghostState::leaving;
}

void TT_GhostWrapper::Awake() {
  // The handlers go on the animator of the wrapper's own object, so the wrapper has to sit on the
  // animated child.
  if (auto* animator = gameObject().GetComponent<engine::Animator>()) {
    animator->AddEventHandler("OnInAnimEnd", *this, [this] { OnInAnimEnd(); });
    animator->AddEventHandler("OnOutAnimEnd", *this, [this] { OnOutAnimEnd(); });
  }
}

void TT_GhostWrapper::OnInAnimEnd() {
  if (TT_EnemyGhost* ghost = m_ghost.Get()) ghost->OnInAnimEnd();
}

void TT_GhostWrapper::OnOutAnimEnd() {
  if (TT_EnemyGhost* ghost = m_ghost.Get()) ghost->OnOutAnimEnd();
}
