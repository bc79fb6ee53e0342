/*
 * Builds the item and basket templates in code and runs each instance from one stay in its pool to
 * the next. Setup arms an item, Update lets it fall and reports it once it is below its end
 * height, and PlayEndAnim marks it as ending and starts an animation whose closing event calls
 * DeleteItem. That event hands the item back through the callback given to Setup; a basket goes
 * the same way from PlayAnim to OnEndAnim. State, trigger and event names are plain strings shared
 * by controllers and methods, so they must change together.
 */
#include "minigames/picking/PK_Item.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "minigames/framework/MiniGameSprite.h"

namespace {

float Value(std::string_view sId, float fDefault) { return SceneData::Of(PK_Item::SCENE_DATA).Float(sId, fDefault); }
float Duration(std::string_view sId, float fDefault) {
  return SceneData::Of(PK_Item::SCENE_DATA).Duration(sId, fDefault);
}

// Catch and Miss can start from whichever state is current, so an item in flight can end too.
// Neither has a transition of its own leading out: a reused item leaves them through the Play call
// in Setup.
std::shared_ptr<engine::AnimatorController> BuildItemController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Catch");
  controller->AddTrigger("Miss");
  controller->AddBool("Flying");
  controller->AddState("Item_fall", 1, true);
  controller->AddState("Flying", Duration("Item.Flying", 0.5f), true);
  // The state length and the event time read the same id with the same default. If they differed,
  // the event could lie outside the state and the item would not get back to its pool.
  controller->AddState("Catch", Duration("Item.Catch", 0.3f)).AddEvent(Duration("Item.Catch", 0.3f), "DeleteItem");
  controller->AddState("Miss", Duration("Item.Miss", 0.4f)).AddEvent(Duration("Item.Miss", 0.4f), "DeleteItem");
  controller->AddTransition("Item_fall", "Flying").When("Flying");
  controller->AddTransition("Flying", "Item_fall").When("Flying", engine::AnimatorConditionMode::IfNot);
  controller->AddAnyStateTransition("Catch").When("Catch");
  controller->AddAnyStateTransition("Miss").When("Miss");
  return controller;
}

// No parameter leads into Basket_on; PlayAnim starts it by name.
std::shared_ptr<engine::AnimatorController> BuildBasketController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddState("Basket_idle", 1, true);
  controller->AddState("Basket_on", Duration("Basket.On", 0.5f)).AddEvent(Duration("Basket.On", 0.5f), "OnEndAnim");
  controller->AddTransition("Basket_on", "Basket_idle").AtEnd();
  return controller;
}

void BuildItem(engine::GameObject& root) {
  auto& item = root.AddComponent<PK_Item>();
  auto& first = root.AddComponent<engine::SpriteRenderer>();
  // A child object, so the second half follows the item's fall without code of its own.
  engine::GameObject& half = root.scene().CreateObject("SecondHalf", &root.transform());
  half.transform().SetLocalPosition({0, Value("Item.SecondHalfOffsetY", 70), 0});
  auto& second = half.AddComponent<engine::SpriteRenderer>();
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(BuildItemController());
  item.m_sprite = {engine::Ref<engine::SpriteRenderer>(&first), engine::Ref<engine::SpriteRenderer>(&second)};
  item.m_animator = &animator;
  const int nSize = static_cast<int>(PK_PickingTypes::fITEM_SIZE_X);
  // Art-less items by kind (basic, fast, double touch, bad, double touch's other half): green,
  // cyan, blue, red, purple; the bad one apart from every good one.
  static constexpr std::array<int, 5> kItemKinds = {2, 6, 1, 0, 4};
  // The entry's name forms the sprite path and its value indexes kItemKinds, so renaming or
  // reordering the kinds affects what is loaded here.
  for (PK_ItemType type : qvEnumValueList<PK_ItemType>)
    item.m_sprites[type] = MiniGameSprite::LoadKind("Sprites/Picking/Item_" + std::string(qvEnumName(type)), nSize,
                                                    nSize, kItemKinds[static_cast<std::size_t>(type)]);
  // Out to the side and back over the flight.
  item.m_flyingNormalCurve = engine::AnimationCurve({{0, 0, 4, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, -4}});
  // The curve peaks at 1 halfway through, so by default the item is then 120 units off the
  // straight line.
  item.m_flyingNormalMultiplier = Value("Item.FlyingBulge", 120);
}

void BuildBasket(engine::GameObject& root) {
  auto& basket = root.AddComponent<PK_Basket>();
  auto& renderer = root.AddComponent<engine::SpriteRenderer>();
  renderer.SetSprite(MiniGameSprite::Load("Sprites/Picking/Basket", 220, 120));
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(BuildBasketController());
  basket.m_animator = &animator;
}

}  // namespace

// --- Item ---------------------------------------------------------------------------------------

void PK_Item::RegisterTemplates(engine::Catalogue& catalogue) { catalogue.RegisterPrefab(TEMPLATE, &BuildItem); }

void PK_Item::Awake() {
  if (m_animator) m_animator->AddEventHandler("DeleteItem", *this, [this] { DeleteItem(); });
}

// A pooled item still carries the values of its last use, so speed, lanes, callbacks and flags are
// all set again here. fEndTouchZoneY is the height below which the item counts as missed.
void PK_Item::Setup(PK_ItemType type, float fSpeed, float fEndTouchZoneY, ItemDlg deleteAction, ItemDlg onItemFallout,
                    int nLaneId, int nReboundLineId, SpeedMultiplierDlg getSpeedMultiplier) {
  m_itemType = type;
  m_fSpeed = fSpeed;
  m_fEndTouchZoneY = fEndTouchZoneY;
  m_deleteAction = std::move(deleteAction);
  m_onItemFallout = std::move(onItemFallout);
  m_nLaneId = nLaneId;
  m_nReboundLineId = nReboundLineId;
  m_getSpeedMultiplier = std::move(getSpeedMultiplier);
  if (engine::SpriteRenderer* first = m_sprite[0].Get()) first->SetSprite(m_sprites[type]);
  // Switched both ways, because RemoveSecondSprite may have hidden the half during an earlier use.
  if (engine::SpriteRenderer* second = m_sprite[1].Get()) {
    second->SetSprite(m_sprites[PK_ItemType::doubleTouchOther]);
    second->SetEnabled(type == PK_ItemType::doubleTouch);
  }
  // A pooled item starts over: falling, not ending, not flying.
  m_bMoving = true;
  m_bEnding = false;
  m_bFlying = false;
  if (m_animator) {
    m_animator->SetBool("Flying", false);
    m_animator->Play("Item_fall");
  }
}

// The fall comes before the end test, so an item is reported in the same frame in which it crosses
// the line. An ending item keeps falling while its animation plays; m_bEnding only stops it from
// being reported again.
void PK_Item::Update() {
  if (!m_bMoving) return;
  if (!m_bFlying) {
    const auto dt = static_cast<float>(context().time().deltaTime());
    const float fMul = m_getSpeedMultiplier ? m_getSpeedMultiplier() : 1.0f;
    engine::Vector3 v = transform().localPosition();
    // At speed 400, a frame of 0.02 s and a multiplier of 0.5, the item drops 4 units.
    v.y -= m_fSpeed * dt * fMul;
    transform().SetLocalPosition(v);
  }
  if (transform().localPosition().y < m_fEndTouchZoneY && !m_bEnding) {
    if (m_onItemFallout) {
      // The callback may give this item back to its pool; keep it for the call.
      ItemDlg fallout = m_onItemFallout;
      fallout(*this);
    } else {
      PlayEndAnim(false);
    }
  }
}

// bGood is the outcome, not the kind of item: a bad item that was let fall also ends with Catch.
// The flag is set even without an animator, so the item cannot score twice.
void PK_Item::PlayEndAnim(bool bGood) {
  m_bEnding = true;
  if (m_animator) m_animator->SetTrigger(bGood ? "Catch" : "Miss");
}

// The callback is copied first because it may pool this item, and a new Setup would replace the
// member while it runs.
void PK_Item::DeleteItem() {
  if (m_deleteAction) {
    ItemDlg action = m_deleteAction;
    action(*this);
  } else {
    gameObject().scene().Destroy(gameObject());
  }
}

void PK_Item::RemoveSecondSprite() {
  if (engine::SpriteRenderer* second = m_sprite[1].Get()) second->SetEnabled(false);
}

// The flight time depends on the height alone, not on the distance between lanes: a jump of 600 at
// speed 1200 takes 0.5 s to whichever lane. PK_NetworkConfig::ComputeSecondEndItemDate counts on
// this. A speed of zero or less skips the loop and puts the item on its target at once.
engine::Routine PK_Item::PlayReboundRoutine(float fNewX, float fFlyingSpeed) {
  const engine::Vector3 vStart = transform().localPosition();
  const engine::Vector3 vTarget{fNewX, vStart.y + PK_PickingTypes::fSECONDTOUCH_JUMP, vStart.z};
  const float fDuration = fFlyingSpeed > 0 ? PK_PickingTypes::fSECONDTOUCH_JUMP / fFlyingSpeed : 0;
  const float dx = vTarget.x - vStart.x;
  const float dy = vTarget.y - vStart.y;
  // Perpendicular to the flight, on the side of positive y (to the right when the lane stays).
  engine::Vector2 n = dx > 0 ? engine::Vector2{-dy, dx} : engine::Vector2{dy, -dx};
  // For dx 300 and dy 400 the normal becomes (-0.8, 0.6), so a bulge of 120 moves the item 96 to
  // the left and 72 up.
  const float fLength = n.Magnitude();
  if (fLength > 0) n = engine::Vector2{n.x / fLength, n.y / fLength};
  // From here Update stops lowering the item; otherwise fall and flight would both write its
  // position.
  m_bFlying = true;
  if (m_animator) m_animator->SetBool("Flying", true);
  const double fStart = context().time().time();
  for (float e = 0; e < fDuration; e = static_cast<float>(context().time().time() - fStart)) {
    const float u = e / fDuration;
    const float fBulge = m_flyingNormalCurve.Evaluate(u) * m_flyingNormalMultiplier;
    transform().SetLocalPosition({vStart.x + u * dx + fBulge * n.x, vStart.y + u * dy + fBulge * n.y, vStart.z});
    co_await engine::NextFrame{};
  }
  // The loop ends without drawing progress 1, so the exact target is set here before the fall
  // resumes.
  transform().SetLocalPosition(vTarget);
  m_bFlying = false;
  if (m_animator) m_animator->SetBool("Flying", false);
}

// --- Basket -------------------------------------------------------------------------------------

void PK_Basket::RegisterTemplates(engine::Catalogue& catalogue) { catalogue.RegisterPrefab(TEMPLATE, &BuildBasket); }

void PK_Basket::Awake() {
  if (m_animator) m_animator->AddEventHandler("OnEndAnim", *this, [this] { OnEndAnim(); });
}

// Only x and z come from the catch; the height is fixed, wherever in the window the item was
// caught.
void PK_Basket::PlayAnim(engine::Vector3 vPos) {
  transform().SetLocalPosition({vPos.x, BASKET_Y, vPos.z});
  if (m_animator) m_animator->Play("Basket_on");
}

void PK_Basket::OnEndAnim() {
  if (m_onDeleteAction) {
    BasketDlg action = m_onDeleteAction;
    action(*this);
  }
}
