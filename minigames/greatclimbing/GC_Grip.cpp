/*
 * Builds the prefab of a climbing grip and handles presses on it, including the obstacle that can
 * cover it. A press lands on the image, which either passes it to the callback given in Setup or,
 * while obstacle life is left, counts it as a hit. A hit starts the obstacle's Touch animation,
 * whose end event comes back through the obstacle script to the grip and hides one piece. Hits are
 * kept in the GripData handed to Setup, while the piece mask belongs to the grip object, so Setup
 * rebuilds the visuals from the data.
 */
#include "minigames/greatclimbing/GC_Grip.h"

#include <algorithm>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"

namespace {

float Value(std::string_view sId, float fDefault) { return SceneData::Of(GC_Grip::SCENE_DATA).Float(sId, fDefault); }
float Duration(std::string_view sId, float fDefault) {
  return SceneData::Of(GC_Grip::SCENE_DATA).Duration(sId, fDefault);
}

// The width and height serve only the fallback; a sprite that loads keeps its own size.
std::shared_ptr<const engine::ui::Sprite> LoadSprite(const std::string& sPath, int nWidth, int nHeight) {
  if (auto loaded = engine::ui::Sprite::Load(sPath)) return loaded;
  return engine::ui::Sprite::Create(sPath, nWidth, nHeight);
}

std::shared_ptr<engine::AnimatorController> BuildGripController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("Hold");
  controller->AddState("Grip_idle", 1, true);
  controller->AddState("Grip_hold", Duration("Grip.Hold", 0.15f));
  controller->AddTransition("Grip_idle", "Grip_hold").When("Hold");
  controller->AddTransition("Grip_hold", "Grip_idle").When("Hold", engine::AnimatorConditionMode::IfNot);
  return controller;
}

// A hit enters Touch from whatever state is current, and IsDead decides at its end between
// Obstacle_dead and Obstacle_idle. The event sits at the state's full length, so the piece
// disappears when the animation finishes and not when the press arrives.
std::shared_ptr<engine::AnimatorController> BuildObstacleController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("IsDead");
  controller->AddTrigger("Touch");
  const float fTouch = Duration("Obstacle.Touch", 0.3f);
  controller->AddState("Obstacle_idle", 1, true);
  controller->AddState("Touch", fTouch).AddEvent(fTouch, "OnEndTouchAnimation");
  controller->AddState("Obstacle_dead", 1, true);
  controller->AddAnyStateTransition("Touch").When("Touch");
  controller->AddTransition("Touch", "Obstacle_dead").AtEnd().When("IsDead");
  controller->AddTransition("Touch", "Obstacle_idle").AtEnd().When("IsDead", engine::AnimatorConditionMode::IfNot);
  return controller;
}

void BuildGrip(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto& gripAnimator = root.AddComponent<engine::Animator>();
  gripAnimator.SetController(BuildGripController());

  engine::GameObject& imageObject = scene.CreateObject("GripImg", &root.transform());
  auto& renderer = imageObject.AddComponent<engine::SpriteRenderer>();
  imageObject.AddComponent<engine::CircleCollider2D>();
  auto& image = imageObject.AddComponent<GC_GripImg>();
  image.m_spriteRenderer = &renderer;
  for (int i = 0; i < GC_GreatClimbingTypes::GRIP_SIZE_COUNT; ++i) {
    // Without scene values the sides are 110, 140 and 170 for size ids 0, 1 and 2. The array index
    // must stay equal to the size id, because Init selects the sprite by it.
    const int nSide = static_cast<int>(Value("Grip.Size" + std::to_string(i), 110.0f + 30.0f * static_cast<float>(i)));
    image.m_GripSpriteArray.push_back(LoadSprite("Sprites/GreatClimbing/Grip_" + std::to_string(i), nSide, nSide));
  }

  // The obstacle has no collider of its own: a press on it reaches the grip behind.
  engine::GameObject& obstacleRoot = scene.CreateObject("Obstacle", &root.transform());
  obstacleRoot.transform().SetLocalPosition({0, 0, -1});
  auto& obstacleAnimator = obstacleRoot.AddComponent<engine::Animator>();
  obstacleAnimator.SetController(BuildObstacleController());
  auto& obstacle = obstacleRoot.AddComponent<GC_GripObstacle>();

  auto& grip = root.AddComponent<GC_Grip>();
  grip.m_gripImg = &image;
  grip.m_obstacleRoot = &obstacleRoot;
  grip.m_gripAnimator = &gripAnimator;
  grip.m_obstacleAnimator = &obstacleAnimator;
  grip.m_obstacle = &obstacle;
  for (int i = 0; i < GC_Grip::OBSTACLE_PIECES; ++i) {
    engine::GameObject& piece = scene.CreateObject("ObstacleLife" + std::to_string(i), &obstacleRoot.transform());
    piece.AddComponent<engine::SpriteRenderer>().SetSprite(
        LoadSprite("Sprites/GreatClimbing/Flower_" + std::to_string(i), 90, 90));
    // Pushed in index order: bit i of the obstacle mask stands for entry i of this list.
    grip.m_obstacleLife.emplace_back(&piece);
  }
  obstacleRoot.SetActive(false);
}

}  // namespace

void GC_Grip::RegisterTemplates(engine::Catalogue& catalogue) { catalogue.RegisterPrefab(TEMPLATE, &BuildGrip); }

// --- Obstacle -----------------------------------------------------------------------------------

void GC_GripObstacle::Awake() {
  if (auto* animator = gameObject().GetComponent<engine::Animator>())
    animator->AddEventHandler("OnEndTouchAnimation", *this, [this] { OnEndTouchAnimation(); });
}

void GC_GripObstacle::OnEndTouchAnimation() {
  if (m_onEndTouch) m_onEndTouch();
}

// --- Image --------------------------------------------------------------------------------------

void GC_GripImg::Init(int nSpriteId, GC_Grip& grip) {
  // Stored before the early return, so the link is refreshed even when the sprite id has not
  // changed.
  m_grip = &grip;
  if (nSpriteId == m_nSpriteId) return;
  m_nSpriteId = nSpriteId;
  std::shared_ptr<const engine::ui::Sprite> sprite;
  // An id outside the array leaves the sprite null: the renderer is given no sprite and the
  // collider keeps its previous radius.
  if (nSpriteId >= 0 && static_cast<std::size_t>(nSpriteId) < m_GripSpriteArray.size())
    sprite = m_GripSpriteArray[static_cast<std::size_t>(nSpriteId)];
  if (m_spriteRenderer) m_spriteRenderer->SetSprite(sprite);
  if (!m_bColliderLookedUp) {
    m_circleCollider = gameObject().GetComponent<engine::CircleCollider2D>();
    m_bColliderLookedUp = true;
  }
  // The circle takes half the longer side, so a sprite of 110 by 140 gets a radius of 70.
  if (engine::CircleCollider2D* collider = m_circleCollider.Get(); collider != nullptr && sprite)
    collider->SetRadius(static_cast<float>(std::max(sprite->width(), sprite->height())) / 2);
}

void GC_GripImg::OnPointerDown(engine::ui::PointerEventData& eventData) {
  GC_Grip* grip = m_grip.Get();
  if (grip == nullptr) return;
  // A press on a covered grip is spent on the obstacle and never reaches the down callback, even
  // when it removes the last life; holding the grip takes another press.
  if (!grip->isAvailable()) {
    grip->HitObstacleLife();
    return;
  }
  if (m_onPointerDownDlg) m_onPointerDownDlg(eventData, *grip);
}

void GC_GripImg::OnPointerClick(engine::ui::PointerEventData& eventData) {
  GC_Grip* grip = m_grip.Get();
  if (grip != nullptr && grip->isAvailable() && m_onPointerClickDlg) m_onPointerClickDlg(eventData, *grip);
}

// --- Grip ---------------------------------------------------------------------------------------

void GC_Grip::Awake() {
  if (GC_GripObstacle* obstacle = m_obstacle.Get())
    obstacle->m_onEndTouch = [self = engine::Ref<GC_Grip>(this)] {
      if (GC_Grip* grip = self.Get()) grip->OnEndTouch();
    };
}

// A grip is free when its hits have used up its life, or when it has no data. With life 2 it is
// blocked after one hit and free after two, as soon as the second is counted, while the Touch
// animation may still be playing.
bool GC_Grip::isAvailable() const { return !m_gripData || m_gripData->nObstacleLife - m_gripData->nHit <= 0; }

void GC_Grip::Setup(std::shared_ptr<GripData> gripData, PointerDlg onGripClickDlg, PointerDlg onGripDownDlg,
                    std::function<void()> onObstacleTouch) {
  m_gripData = std::move(gripData);
  if (GC_GripImg* image = m_gripImg.Get()) {
    image->Init(m_gripData ? m_gripData->nGripId : 0, *this);
    image->onPointerClickDlg(std::move(onGripClickDlg));
    image->onPointerDownDlg(std::move(onGripDownDlg));
  }
  m_onObstacleTouch = std::move(onObstacleTouch);
  // Clears a Hold left over from the object's previous use.
  SetHold(false);
  // What is left of the obstacle shows: one whose hits cleared it before its cell scrolled out
  // stays cleared when the cell comes back.
  const int nLife = m_gripData ? m_gripData->nObstacleLife - m_gripData->nHit : 0;
  if (engine::GameObject* root = m_obstacleRoot.Get()) root->SetActive(nLife > 0);
  if (nLife > 0) {
    // The mask gets as many bits as there is life left, with k varying which pieces show. For k =
    // 1, life 2 gives 7 - 2 = 5, pieces 0 and 2, and life 1 gives 2, piece 1 alone.
    const int k = context().random().Range(0, OBSTACLE_PIECES);
    if (nLife == 3) m_xObstacleMask = 7;
    if (nLife == 2) m_xObstacleMask = 7 - (1 << k);
    if (nLife == 1) m_xObstacleMask = 1 << k;
  }
  if (engine::Animator* animator = m_obstacleAnimator.Get()) animator->SetBool("IsDead", nLife <= 0);
  ShowLifePieces();
}

void GC_Grip::ShowLifePieces() {
  for (std::size_t i = 0; i < m_obstacleLife.size(); ++i)
    if (engine::GameObject* piece = m_obstacleLife[i].Get()) piece->SetActive((m_xObstacleMask & (1 << i)) != 0);
}

void GC_Grip::SetHold(bool bHold) {
  if (engine::Animator* animator = m_gripAnimator.Get()) animator->SetBool("Hold", bHold);
}

void GC_Grip::HitObstacleLife() {
  if (!m_gripData) return;
  // Written to the data given to Setup, which is how the count outlasts this object's use for the
  // cell.
  m_gripData->nHit += 1;
  if (engine::Animator* animator = m_obstacleAnimator.Get()) {
    // IsDead has to be current before Touch ends, since the exit transition reads it there.
    animator->SetBool("IsDead", m_gripData->nObstacleLife - m_gripData->nHit <= 0);
    animator->SetTrigger("Touch");
  }
  if (m_onObstacleTouch) m_onObstacleTouch();
}

// Hides one remaining piece, searching from a random start and wrapping round. With mask 5 and k =
// 1, piece 1 is already gone, so piece 2 goes and the mask becomes 1. An empty mask changes
// nothing.
void GC_Grip::OnEndTouch() {
  const int k = context().random().Range(0, OBSTACLE_PIECES);
  for (int i = 0; i < OBSTACLE_PIECES; ++i) {
    const int nPiece = (k + i) % OBSTACLE_PIECES;
    if ((m_xObstacleMask & (1 << nPiece)) == 0) continue;
    m_xObstacleMask &= ~(1 << nPiece);
    if (static_cast<std::size_t>(nPiece) < m_obstacleLife.size())
      if (engine::GameObject* piece = m_obstacleLife[static_cast<std::size_t>(nPiece)].Get()) piece->SetActive(false);
    return;
  }
}
