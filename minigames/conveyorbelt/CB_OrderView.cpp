/*
 * Builds the plates and order bubbles and runs one order on a plate from arrival to exit. SetOrder
 * stores the order, sets plate colour and dish picture and starts the slide in. PlaceMeal judges
 * the dropped meal, attaches it to the plate and starts the outro, which reports the result,
 * slides out, deletes the meal and reports the end. SetSlotId has to run before SetOrder, because
 * the slide starts from the position it computes. Meals are judged by the element id, while the
 * shown id only picks the picture.
 */
#include "minigames/conveyorbelt/CB_OrderView.h"

#include <algorithm>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "minigames/conveyorbelt/CB_ConveyorBeltTypes.h"
#include "minigames/conveyorbelt/CB_Meal.h"
#include "minigames/framework/MiniGameSprite.h"

namespace {

constexpr const char* kSceneData = "SceneData/ConveyorBelt";

float Value(std::string_view sId, float fDefault) { return SceneData::Of(kSceneData).Float(sId, fDefault); }
float Duration(std::string_view sId, float fDefault) { return SceneData::Of(kSceneData).Duration(sId, fDefault); }

engine::Vector3 Lerp(engine::Vector3 a, engine::Vector3 b, float f) { return a + (b - a) * f; }

// "Over" is a bool, so idle and over swap with it in both directions. "Outro" is a trigger that
// cuts in from whichever state is playing, and its state returns to idle at its end, ready for the
// next order.
std::shared_ptr<engine::AnimatorController> BuildPlateController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("Over");
  controller->AddTrigger("Outro");
  controller->AddState("Plate_idle", 1, true);
  controller->AddState("Plate_over", 1, true);
  controller->AddState("Plate_outro", Duration("Plate.Outro", 0.5f));
  controller->AddTransition("Plate_idle", "Plate_over").When("Over");
  controller->AddTransition("Plate_over", "Plate_idle").When("Over", engine::AnimatorConditionMode::IfNot);
  controller->AddAnyStateTransition("Plate_outro").When("Outro");
  controller->AddTransition("Plate_outro", "Plate_idle").AtEnd();
  controller->SetDefaultState("Plate_idle");
  return controller;
}

std::shared_ptr<engine::AnimatorController> BuildBubbleController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Good");
  controller->AddTrigger("Wrong");
  controller->AddState("Bubble_idle", 1, true);
  controller->AddState("Bubble_good", Duration("Bubble.Good", 0.5f));
  controller->AddState("Bubble_wrong", Duration("Bubble.Wrong", 0.5f));
  controller->AddAnyStateTransition("Bubble_good").When("Good");
  controller->AddAnyStateTransition("Bubble_wrong").When("Wrong");
  controller->AddTransition("Bubble_good", "Bubble_idle").AtEnd();
  controller->AddTransition("Bubble_wrong", "Bubble_idle").AtEnd();
  controller->SetDefaultState("Bubble_idle");
  return controller;
}

void BuildPlate(engine::GameObject& root) {
  auto& renderer = root.AddComponent<engine::SpriteRenderer>();
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(BuildPlateController());
  // The plate is the drop target the dragged meal's pointer finds.
  auto& collider = root.AddComponent<engine::BoxCollider2D>();
  collider.SetSize({Value("Plate.Width", 240), Value("Plate.Height", 160)});
  auto& view = root.AddComponent<CB_OrderView>();
  view.m_plateRenderer = &renderer;
  view.m_animator = &animator;
  // The push order is the index: SetColor reads entry i for colour i and takes the last entry as
  // its fallback, so nothing may be added after the pale plate.
  for (int i = 0; i < CB_ConveyorBeltTypes::COLOR_COUNT_MAX; ++i)
    view.m_plateSprites.push_back(
        MiniGameSprite::LoadKind("Sprites/ConveyorBelt/Plate_" + std::to_string(i), 240, 160, i));
  // A plate that takes any colour: pale grey, apart from every colour's.
  view.m_plateSprites.push_back(
      MiniGameSprite::LoadTinted("Sprites/ConveyorBelt/Plate_Any", 240, 160, engine::Color::FromBytes(214, 214, 214)));
}

void BuildBubble(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto& bubble = root.AddComponent<CB_OrderBubble>();
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(BuildBubbleController());
  bubble.m_animator = &animator;
  // Tip variants: left-up, right-up, left-down, right-down (see SetTips).
  for (int i = 0; i < CB_OrderBubble::TIP_COUNT; ++i) {
    // The loop number is both the picture's suffix and the index in m_bubbleTips that SetTips
    // computes from its two flags.
    engine::GameObject& tip = scene.CreateObject("Tip" + std::to_string(i), &root.transform());
    auto& tipRenderer = tip.AddComponent<engine::SpriteRenderer>();
    tipRenderer.SetSprite(MiniGameSprite::Load("Sprites/ConveyorBelt/BubbleTip_" + std::to_string(i), 200, 160));
    bubble.m_bubbleTips.emplace_back(&tipRenderer);
  }
  engine::GameObject& item = scene.CreateObject("Item", &root.transform());
  // Depth and sorting order step together, -1 and 1 for the dish, -2 and 2 for the cross, which
  // keeps the cross drawn over the dish.
  item.transform().SetLocalPosition({0, 0, -1});
  auto& itemRenderer = item.AddComponent<engine::SpriteRenderer>();
  itemRenderer.SetSortingOrder(1);
  bubble.m_itemRenderer = &itemRenderer;
  engine::GameObject& cross = scene.CreateObject("Cross", &root.transform());
  cross.transform().SetLocalPosition({0, 0, -2});
  auto& crossRenderer = cross.AddComponent<engine::SpriteRenderer>();
  crossRenderer.SetSprite(MiniGameSprite::Load("Sprites/ConveyorBelt/Cross", 120, 120));
  crossRenderer.SetSortingOrder(2);
  bubble.m_itemCross = &crossRenderer;
  for (int i = 0; i < CB_ConveyorBeltTypes::DISH_COUNT; ++i)
    bubble.m_ItemsSprite.push_back(
        MiniGameSprite::LoadKind("Sprites/ConveyorBelt/Dish_" + std::to_string(i), 120, 120, i));
}

}  // namespace

// --- Order --------------------------------------------------------------------------------------

bool CB_Order::IsMealValid(int nItemId, int nColorId) const {
  // The exclusion covers the element only; the colour still has to match. For "anything but 3" in
  // colour 2, meal 5 in colour 2 passes, meal 5 in colour 1 fails on colour and meal 3 fails in
  // every colour.
  const bool bElement = m_bIsElement ? nItemId == m_nEltId : nItemId != m_nEltId;
  return bElement && (m_nColorId == -1 || m_nColorId == nColorId);
}

// --- Bubble -------------------------------------------------------------------------------------

void CB_OrderBubble::Awake() {
  if (!m_animator) m_animator = GetComponent<engine::Animator>();
}

void CB_OrderBubble::SetTips(bool bUp, bool bLeft) {
  // Right adds 1 and down adds 2, so up-left gives 0, up-right 1, down-left 2 and down-right 3.
  const std::size_t nShown = static_cast<std::size_t>((bLeft ? 0 : 1) + (bUp ? 0 : 2));
  for (std::size_t i = 0; i < m_bubbleTips.size(); ++i)
    if (engine::SpriteRenderer* tip = m_bubbleTips[i].Get()) tip->SetEnabled(i == nShown);
}

void CB_OrderBubble::SetElement(int nEltId, bool bIsElt) {
  if (engine::SpriteRenderer* item = m_itemRenderer.Get()) {
    // An id outside the list keeps the previous picture, but the dish still gets a new random tilt
    // below.
    if (nEltId >= 0 && static_cast<std::size_t>(nEltId) < m_ItemsSprite.size())
      item->SetSprite(m_ItemsSprite[static_cast<std::size_t>(nEltId)]);
    const float fAngle = context().random().Range(-45.0f, 45.0f);
    item->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, fAngle));
  }
  if (engine::SpriteRenderer* cross = m_itemCross.Get()) cross->SetEnabled(!bIsElt);
}

void CB_OrderBubble::SetResult(bool bGood) {
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger(bGood ? "Good" : "Wrong");
}

// --- Plate --------------------------------------------------------------------------------------

void CB_OrderView::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildPlate);
  catalogue.RegisterPrefab(CB_OrderBubble::TEMPLATE, &BuildBubble);
}

// The slot is wherever the object stands at this moment, so it has to be placed on its spot
// before; the slides later move the transform but not this value.
void CB_OrderView::Awake() { m_vSlotPosition = transform().position(); }

void CB_OrderView::SetSlotId(int nSlotId, bool bLeftSlot) {
  m_nSlotId = nSlotId;
  // The two signs multiply: with a slot at x 100, a left slot starts at 450 and the other kind at
  // -250.
  m_vStartPosition = m_vSlotPosition + engine::Vector3{-1, 0, 0} * (fHORIZONTAL_OFFSET * (bLeftSlot ? -1.0f : 1.0f));
}

void CB_OrderView::SetActive(bool bActive) {
  m_bShown = bActive;
  if (engine::SpriteRenderer* plate = m_plateRenderer.Get()) plate->SetEnabled(bActive);
  // The collider is switched with the sprite, so that a hidden plate takes no drop between two
  // orders.
  if (auto* collider = GetComponent<engine::Collider2D>()) collider->SetEnabled(bActive);
  ShowBubble(bActive);
}

void CB_OrderView::ShowBubble(bool bShown) {
  if (CB_OrderBubble* bubble = m_bubble.Get()) bubble->gameObject().SetActive(bShown);
}

// With four colours the list holds five plates and nAny is 4: ids 0 to 3 pick their own plate,
// while -1 or 4 falls back to the last one.
void CB_OrderView::SetColor(int nColorId) {
  engine::SpriteRenderer* plate = m_plateRenderer.Get();
  if (plate == nullptr || m_plateSprites.empty()) return;
  const std::size_t nAny = m_plateSprites.size() - 1;
  const std::size_t nSprite =
      nColorId >= 0 && static_cast<std::size_t>(nColorId) < nAny ? static_cast<std::size_t>(nColorId) : nAny;
  plate->SetSprite(m_plateSprites[nSprite]);
}

void CB_OrderView::SetOrder(const CB_Order& order) {
  m_order = order;
  SetColor(order.colorId());
  if (CB_OrderBubble* bubble = m_bubble.Get()) bubble->SetElement(order.shownEltId(), order.isElt());
  transform().SetPosition(m_vStartPosition);
  SetActive(true);
  // SetActive has just shown the bubble along with the plate; it is hidden again until
  // PlayIntroAnimation has reached the slot.
  ShowBubble(false);
  StartRoutine(PlayIntroAnimation());
}

void CB_OrderView::SetHoover(bool bOn) {
  if (engine::Animator* animator = m_animator.Get()) animator->SetBool("Over", bOn);
}

bool CB_OrderView::IsPlacedMealValid() const {
  const CB_Meal* meal = m_placedMeal.Get();
  return meal != nullptr && m_order.IsMealValid(meal->itemId(), meal->colorId());
}

void CB_OrderView::PlaceMeal(CB_Meal& meal) {
  const bool bValid = m_order.IsMealValid(meal.itemId(), meal.colorId());
  if (CB_OrderBubble* bubble = m_bubble.Get()) bubble->SetResult(bValid);
  // Stored before the outro starts, because the outro's first step judges the meal through this
  // reference and an empty plate counts as wrong.
  m_placedMeal = &meal;
  meal.transform().SetParent(&transform(), true);
  // The meal goes to the plate's centre in x and y but keeps its local depth; as a child it rides
  // along with the outro slide.
  meal.transform().SetLocalPosition({0, 0, meal.transform().localPosition().z});
  StartRoutine(PlayOutroAnimation());
}

engine::Routine CB_OrderView::Slide(engine::Vector3 vFrom, engine::Vector3 vTo) {
  const double fStart = context().time().time();
  for (;;) {
    // Progress is the elapsed share of SLIDE_TIME, so 0.2 s of 0.5 gives 0.4. The clamp keeps a
    // late frame from overshooting and makes the last pass land on vTo.
    const auto f = static_cast<float>(std::min((context().time().time() - fStart) / SLIDE_TIME, 1.0));
    transform().SetPosition(Lerp(vFrom, vTo, f));
    if (f >= 1) break;
    co_await engine::NextFrame{};
  }
}

engine::Routine CB_OrderView::PlayIntroAnimation() {
  co_await Slide(m_vStartPosition, m_vSlotPosition);
  ShowBubble(true);
}

engine::Routine CB_OrderView::PlayOutroAnimation() {
  // The result is told in the frame of the drop: the controller scores here.
  if (m_onMealResult) m_onMealResult(IsPlacedMealValid(), m_nSlotId);
  // Two waits and the slide, 0.5 s each, keep the plate occupied for about 1.5 s after the drop.
  co_await engine::WaitSeconds(OUTRO_WAIT);
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("Outro");
  co_await Slide(m_vSlotPosition, m_vStartPosition);
  co_await engine::WaitSeconds(OUTRO_WAIT);
  SetActive(false);
  if (CB_Meal* meal = m_placedMeal.Get()) meal->DeleteMeal();
  m_placedMeal.Reset();
  // Told last, once the plate is hidden and its meal reference cleared, so that a handler asking
  // bIsEmpty or calling SetOrder finds it free.
  if (m_onEndMealGiven) m_onEndMealGiven(m_nSlotId);
}
