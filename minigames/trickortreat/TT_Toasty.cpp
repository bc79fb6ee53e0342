/*
 * Builds the player character's template and runs its dragging and hit reactions. Pointer events
 * pass through SetupBeginDrag, which fixes the offset that OnDrag then adds to each pointer
 * position. GetHit stores the time at which invincibility ends, and Update clears it once game
 * time has passed. The animator only displays these states: each use is guarded, so the logic also
 * works without one.
 */
#include "minigames/trickortreat/TT_Toasty.h"

#include <memory>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/input/Camera.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "minigames/framework/MiniGameSprite.h"
#include "minigames/trickortreat/TT_TrickOrTreatTypes.h"

namespace {

constexpr const char* kSceneData = "SceneData/TrickOrTreat";
float Value(std::string_view sId, float fDefault) { return SceneData::Of(kSceneData).Float(sId, fDefault); }
float Duration(std::string_view sId, float fDefault) { return SceneData::Of(kSceneData).Duration(sId, fDefault); }

// Hold is a lasting state, while the two triggers interrupt any state. Both reactions end in idle,
// and a character still held goes on to hold from there, so a pickup during a drag runs hold,
// getCandy, idle, hold.
std::shared_ptr<engine::AnimatorController> BuildToastyController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("Hold");
  controller->AddBool("Invincibility");
  controller->AddTrigger("GetCandy");
  controller->AddTrigger("Wrong");
  controller->AddState("Toasty_idle", 1, true);
  controller->AddState("Toasty_hold", 1, true);
  controller->AddState("Toasty_getCandy", Duration("Toasty.GetCandy", 0.3f));
  controller->AddState("Toasty_wrong", Duration("Toasty.Wrong", 0.4f));
  controller->AddTransition("Toasty_idle", "Toasty_hold").When("Hold");
  controller->AddTransition("Toasty_hold", "Toasty_idle").When("Hold", engine::AnimatorConditionMode::IfNot);
  controller->AddAnyStateTransition("Toasty_getCandy").When("GetCandy");
  controller->AddAnyStateTransition("Toasty_wrong").When("Wrong");
  controller->AddTransition("Toasty_getCandy", "Toasty_idle").AtEnd();
  controller->AddTransition("Toasty_wrong", "Toasty_idle").AtEnd();
  return controller;
}

void BuildToasty(engine::GameObject& root) {
  auto& circle = root.AddComponent<engine::CircleCollider2D>();
  circle.SetIsTrigger(true);
  circle.SetRadius(Value("Toasty.Radius", 60));
  const auto nSize = static_cast<int>(Value("Toasty.Size", 160));
  // The player's character, green: apart from the candies and the enemies.
  root.AddComponent<engine::SpriteRenderer>().SetSprite(
      MiniGameSprite::LoadKind("Sprites/TrickOrTreat/Toasty", nSize, nSize, 2));
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(BuildToastyController());
  root.AddComponent<TT_Toasty>().m_animator = &animator;
}

}  // namespace

void TT_Toasty::RegisterTemplates(engine::Catalogue& catalogue) { catalogue.RegisterPrefab(TEMPLATE, &BuildToasty); }

// Without a main camera the depth is dropped and z is 0.
engine::Vector3 TT_Toasty::ScreenToWorld(engine::Vector2 vScreen, float fDepth) {
  if (engine::Camera* camera = engine::Camera::main())
    return camera->ScreenToWorldPoint({vScreen.x, vScreen.y, fDepth});
  return {vScreen.x, vScreen.y, 0};
}

void TT_Toasty::Start() {
  if (engine::Animator* animator = m_animator.Get()) animator->SetBool("Invincibility", false);
}

// The timer holds an end time, not a countdown, and -1 means no hit is pending. A hit at 12 with 2
// seconds of invincibility stores 14, and the first frame later than 14 ends it.
void TT_Toasty::Update() {
  if (m_fHitTimer > 0 && context().time().time() > m_fHitTimer) {
    m_fHitTimer = -1;
    if (engine::Animator* animator = m_animator.Get()) animator->SetBool("Invincibility", false);
  }
}

void TT_Toasty::GetCandy() {
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("GetCandy");
}

// Does not test IsInvincible itself: another call during invincibility moves the end later and
// plays the reaction again.
void TT_Toasty::GetHit() {
  m_fHitTimer = static_cast<float>(context().time().time()) + m_fInvincibleTime;
  if (engine::Animator* animator = m_animator.Get()) {
    animator->SetBool("Invincibility", true);
    animator->SetTrigger("Wrong");
  }
}

// Repeated calls during a drag change nothing, so the offset stays fixed. With the character at x
// 100 and the pointer at 90 the offset is 10, and moving the pointer to 150 puts the character at
// 160.
void TT_Toasty::SetupBeginDrag(engine::Vector2 vScreen) {
  if (m_bDragged) return;
  if (CanMove()) {
    _startPosition = transform().position();
    _offsetToMouse = _startPosition - ScreenToWorld(vScreen, 0);
    _offsetToMouse.z = 0;
  }
  // Set even when movement is not allowed, so the same drag can start moving the character once it
  // is.
  if (engine::Animator* animator = m_animator.Get()) animator->SetBool("Hold", true);
  m_bDragged = true;
}

void TT_Toasty::OnBeginDrag(engine::ui::PointerEventData& eventData) { SetupBeginDrag(eventData.position); }

void TT_Toasty::OnDrag(engine::ui::PointerEventData& eventData) {
  // A drag event can arrive without a begin; it then only starts the drag, and the next event
  // moves the character.
  if (!m_bDragged) {
    SetupBeginDrag(eventData.position);
    return;
  }
  // Asked at every event, so a drag survives a spell without movement and keeps its offset.
  if (!CanMove()) return;
  engine::Vector3 v = ScreenToWorld(eventData.position, DRAG_DEPTH) + _offsetToMouse;
  // Overwrites the depth from the conversion, keeping the character on its own plane.
  v.z = TT_TrickOrTreatTypes::TOASTY_Z;
  transform().SetPosition(v);
}

void TT_Toasty::OnEndDrag(engine::ui::PointerEventData&) {
  if (!m_bDragged) return;
  if (engine::Animator* animator = m_animator.Get()) animator->SetBool("Hold", false);
  m_bDragged = false;
  // Cleared because a next drag that begins while movement is not allowed sets no offset and would
  // reuse this one.
  _offsetToMouse = {};
}
