/*
 * Makes one dish on the belt ride, be dragged and be thrown. The dish element carries the
 * collider, so pointer events arrive there and are forwarded through callbacks to the meal, which
 * moves itself. Setup prepares a meal for each use, fresh or taken from the pool, and must run
 * before the meal can ride or be grabbed. After that Update moves it while it is not held and the
 * drag methods while it is; a release ends on a plate, as a sideways throw, or in removal when
 * play is over. DeleteMeal is the common way out.
 */
#include "minigames/conveyorbelt/CB_Meal.h"

#include <cmath>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/input/Camera.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "minigames/conveyorbelt/CB_ConveyorBeltTypes.h"
#include "minigames/conveyorbelt/CB_OrderView.h"
#include "minigames/framework/MiniGameSprite.h"

namespace {

constexpr const char* kSceneData = "SceneData/ConveyorBelt";
// A thrown meal loses this share of its speed each frame and stops below the threshold.
constexpr float kThrowDamping = 1.08f;
constexpr float kThrowStopSpeed = 30;
// The throw's speed is the last drag positions' span times this.
constexpr float kThrowGain = 5;
// A dragged meal sits this much nearer the camera than where it lay.
constexpr float kDragLift = 100;

float Value(std::string_view sId, float fDefault) { return SceneData::Of(kSceneData).Float(sId, fDefault); }

std::shared_ptr<engine::AnimatorController> BuildController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("Hold");
  controller->AddTrigger("GetOut");
  controller->AddState("Meal_ride", 1, true);
  controller->AddState("Meal_hold", 1, true);
  controller->AddState("Meal_getOut", SceneData::Of(kSceneData).Duration("Meal.GetOut", 0.5f));
  controller->AddTransition("Meal_ride", "Meal_hold").When("Hold");
  controller->AddTransition("Meal_hold", "Meal_ride").When("Hold", engine::AnimatorConditionMode::IfNot);
  // GetOut can cut in from riding or holding; no transition set here leads back out of it.
  controller->AddAnyStateTransition("Meal_getOut").When("GetOut");
  controller->SetDefaultState("Meal_ride");
  return controller;
}

void BuildMealElt(engine::GameObject& root, int nDish) {
  auto& renderer = root.AddComponent<engine::SpriteRenderer>();
  renderer.SetSprite(MiniGameSprite::LoadKind("Sprites/ConveyorBelt/Dish_" + std::to_string(nDish), 160, 160, nDish));
  renderer.SetSortingOrder(2);
  auto& collider = root.AddComponent<engine::CircleCollider2D>();
  collider.SetRadius(Value("Meal.Radius", 75));
  root.AddComponent<CB_MealElt>();
}

void BuildMeal(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(BuildController());
  engine::GameObject& eltNode = scene.CreateObject("MealElt", &root.transform());
  engine::GameObject& colorNode = scene.CreateObject("Color", &root.transform());
  colorNode.transform().SetLocalPosition({Value("Meal.ColorX", 55), Value("Meal.ColorY", -55), -1});
  auto& colorRenderer = colorNode.AddComponent<engine::SpriteRenderer>();
  colorRenderer.SetSortingOrder(3);
  auto& meal = root.AddComponent<CB_Meal>();
  meal.m_animator = &animator;
  meal.m_mealEltTransform = &eltNode;
  meal.m_ColorSpriteRenderer = &colorRenderer;
  // The position in each list is the id Setup looks up, so the entries must go in by ascending
  // number. Only names are stored for the dishes, as a reused meal gets a new dish each time.
  for (int i = 0; i < CB_ConveyorBeltTypes::DISH_COUNT; ++i)
    meal.m_mealEltPrefabs.push_back(CB_Meal::MealEltTemplateName(i));
  for (int i = 0; i < CB_ConveyorBeltTypes::COLOR_COUNT_MAX; ++i)
    meal.m_ColorSprites.push_back(
        MiniGameSprite::LoadKind("Sprites/ConveyorBelt/Color_" + std::to_string(i), 48, 48, i));
}

// The world point under a screen position at that distance from the main camera; without a
// camera the screen position itself.
engine::Vector3 PointerWorld(const engine::ui::PointerEventData& eventData, float fDepth) {
  const engine::Vector3 vScreen{eventData.position.x, eventData.position.y, fDepth};
  if (const engine::Camera* camera = engine::Camera::main()) return camera->ScreenToWorldPoint(vScreen);
  return vScreen;
}

}  // namespace

// --- Dish element -------------------------------------------------------------------------------

CB_MealElt* CB_MealElt::sDraggedElt() { return engine::Context::Require().registry().Get<DraggedElt>().m_elt.Get(); }

void CB_MealElt::Awake() {
  m_collider = GetComponent<engine::Collider2D>();
  // Each dish lies at its own angle; the devices need not agree.
  const float fAngle = context().random().Range(-45.0f, 45.0f);
  transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, fAngle));
}

void CB_MealElt::OnBeginDrag(engine::ui::PointerEventData& eventData) {
  DraggedElt& dragged = context().registry().Get<DraggedElt>();
  // One dish at a time is held for the whole context, so a second finger is ignored; OnDrag and
  // OnEndDrag answer only for the dish that holds the slot.
  if (dragged.m_elt) return;
  dragged.m_elt = this;
  if (m_onBeginDragDlg) m_onBeginDragDlg(eventData);
}

void CB_MealElt::OnDrag(engine::ui::PointerEventData& eventData) {
  if (sDraggedElt() != this) return;
  if (m_onDragDlg) m_onDragDlg(eventData);
}

void CB_MealElt::OnEndDrag(engine::ui::PointerEventData& eventData) {
  if (sDraggedElt() != this) return;
  // The slot is freed before the callback, because the callback may delete the meal and with it
  // this dish.
  context().registry().Get<DraggedElt>().m_elt.Reset();
  if (m_onEndDragDlg) m_onEndDragDlg(eventData);
}

void CB_MealElt::EnableCollider() {
  if (engine::Collider2D* collider = m_collider.Get()) collider->SetEnabled(true);
}

void CB_MealElt::DisableCollider() {
  if (engine::Collider2D* collider = m_collider.Get()) collider->SetEnabled(false);
}

// --- Meal ---------------------------------------------------------------------------------------

std::string CB_Meal::MealEltTemplateName(int nDish) { return "CB_MealElt" + std::to_string(nDish); }

void CB_Meal::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildMeal);
  for (int i = 0; i < CB_ConveyorBeltTypes::DISH_COUNT; ++i)
    catalogue.RegisterPrefab(MealEltTemplateName(i), [i](engine::GameObject& root) { BuildMealElt(root, i); });
}

void CB_Meal::Setup(int nItemId, int nColorId, GetSpeedMulDlg getSpeedMul, DeleteActionDlg deleteAction,
                    CanMoveMealDlg canMoveMeal, IsMealOnTheBeltDlg isMealOnTheBelt, bool bUseColor, int nItemShownId) {
  m_nItemId = nItemId;
  m_nColorId = nColorId;
  m_getSpeedMul = std::move(getSpeedMul);
  m_deleteAction = std::move(deleteAction);
  m_canMoveMeal = std::move(canMoveMeal);
  m_isMealOnTheBelt = std::move(isMealOnTheBelt);
  // A meal taken back while held (dragged off the bottom) must ride again when reused.
  m_bIsDragged = false;
  m_overOrderView.Reset();
  _offsetToMouse = {};

  engine::GameObject* eltNode = m_mealEltTransform.Get();
  if (nItemShownId >= 0 && static_cast<std::size_t>(nItemShownId) < m_mealEltPrefabs.size() && eltNode != nullptr) {
    engine::GameObject* object =
        context().scene().Instantiate(m_mealEltPrefabs[static_cast<std::size_t>(nItemShownId)], &eltNode->transform());
    m_mealElt = object != nullptr ? object->GetComponent<CB_MealElt>() : nullptr;
  }
  if (CB_MealElt* elt = m_mealElt.Get()) {
    // A Ref and not a plain pointer, so that an event reaching the dish after its meal is gone
    // does nothing.
    const engine::Ref<CB_Meal> self(this);
    elt->onBeginDragDlg([self](engine::ui::PointerEventData& e) {
      if (CB_Meal* meal = self.Get()) meal->OnBeginDrag(e);
    });
    elt->onDragDlg([self](engine::ui::PointerEventData& e) {
      if (CB_Meal* meal = self.Get()) meal->OnDrag(e);
    });
    elt->onEndDragDlg([self](engine::ui::PointerEventData& e) {
      if (CB_Meal* meal = self.Get()) meal->OnEndDrag(e);
    });
  }
  if (engine::SpriteRenderer* marker = m_ColorSpriteRenderer.Get()) {
    // The marker is hidden when the round has no colours or the id has no picture, which also
    // clears what a reused meal showed before.
    const bool bShown = bUseColor && nColorId >= 0 && static_cast<std::size_t>(nColorId) < m_ColorSprites.size();
    marker->SetEnabled(bShown);
    if (bShown) marker->SetSprite(m_ColorSprites[static_cast<std::size_t>(nColorId)]);
  }
}

void CB_Meal::Update() {
  const auto dt = static_cast<float>(context().time().deltaTime());
  // A held meal is moved by OnDrag alone. One let go first finishes its throw and only then rides;
  // off the belt and without speed it stays where it is.
  if (!m_bIsDragged) {
    const engine::Vector3 vPos = transform().position();
    if (m_vLaunchedSpeed != engine::Vector3{}) {
      transform().SetPosition(vPos + m_vLaunchedSpeed * dt);
      // Only x is damped, as a throw has no other part. A throw of 300 falls below 30 after 30
      // frames, since 1.08 to the 30th is about 10.06.
      m_vLaunchedSpeed.x /= kThrowDamping;
      if (std::fabs(m_vLaunchedSpeed.x) < kThrowStopSpeed) {
        m_vLaunchedSpeed = {};
        // Where the throw ends decides: back on the belt the meal leaves the hold pose and rides
        // on, beside it the GetOut animation starts.
        if (m_isMealOnTheBelt && m_isMealOnTheBelt(transform().position())) {
          if (m_animator) m_animator->SetBool("Hold", false);
        } else if (m_animator) {
          m_animator->SetTrigger("GetOut");
        }
      }
    } else if (m_isMealOnTheBelt && m_isMealOnTheBelt(vPos)) {
      const float fSpeed = m_getSpeedMul ? m_getSpeedMul() : 0.0f;
      transform().SetPosition(vPos + engine::Vector3{0, -1, 0} * (dt * fSpeed));
    }
  }
  // Checked for held meals too, so one dragged below the end is removed as well.
  if (transform().position().y < fEND_Y) DeleteMeal();
}

void CB_Meal::DeleteMeal() {
  // The dish goes for good, because Setup creates a new one for the next use, while the meal
  // itself may return to the pool.
  if (CB_MealElt* elt = m_mealElt.Get()) context().scene().Destroy(elt->gameObject());
  m_mealElt.Reset();
  if (m_deleteAction) {
    // The action may park this meal; keep it alive for the call.
    DeleteActionDlg action = m_deleteAction;
    action(*this);
  } else {
    context().scene().Destroy(gameObject());
  }
}

void CB_Meal::OnBeginDrag(engine::ui::PointerEventData& eventData) {
  if (!m_canMoveMeal || !m_canMoveMeal()) return;
  engine::CurrentSoundSystem().PlayOneShot("event:/Banquet/GrabPlate");
  _startPosition = transform().position();
  // The offset is taken at depth 100 while OnDrag uses depth 0, and the difference is the lift: a
  // meal lying at z -100 is carried at -200 and keeps its place under the finger.
  _offsetToMouse = _startPosition - PointerWorld(eventData, kDragLift);
  m_bIsDragged = true;
  m_vDragPosition.clear();
  if (m_animator) m_animator->SetBool("Hold", true);
  if (CB_MealElt* elt = m_mealElt.Get()) elt->DisableCollider();
}

void CB_Meal::OnDrag(engine::ui::PointerEventData& eventData) {
  // A drag that began outside play was refused; trying again here picks the meal up as soon as
  // play allows it.
  if (!m_bIsDragged) {
    OnBeginDrag(eventData);
    return;
  }
  if (!m_canMoveMeal || !m_canMoveMeal()) {
    OnEndDrag(eventData);
    return;
  }
  CB_OrderView* target = nullptr;
  // The first empty plate among the hits is the target. Hover is switched only when the target
  // changes, off on the old plate before on at the new.
  for (const engine::ui::RaycastResult& hit : eventData.raycastResults) {
    engine::GameObject* object = hit.gameObject.Get();
    CB_OrderView* view = object != nullptr ? object->GetComponent<CB_OrderView>() : nullptr;
    if (view != nullptr && view->bIsEmpty()) {
      target = view;
      break;
    }
  }
  if (target != m_overOrderView.Get()) {
    if (CB_OrderView* old = m_overOrderView.Get()) old->SetHoover(false);
    m_overOrderView = target;
    if (target != nullptr) target->SetHoover(true);
  }
  const engine::Vector3 vPos = PointerWorld(eventData, 0) + _offsetToMouse;
  transform().SetPosition(vPos);
  m_vDragPosition.push_back(vPos);
  // Only the latest positions are kept, so the throw follows the last movement and not the whole
  // drag.
  if (static_cast<int>(m_vDragPosition.size()) > nDRAGMOVEPOSITION_COUNT)
    m_vDragPosition.erase(m_vDragPosition.begin());
}

void CB_Meal::OnEndDrag(engine::ui::PointerEventData&) {
  if (!m_canMoveMeal || !m_canMoveMeal()) {
    DeleteMeal();
    return;
  }
  if (!m_bIsDragged) return;
  m_bIsDragged = false;
  _offsetToMouse = {};
  // The plate takes over from here: the meal gets no throw, and its dish's collider is not
  // switched back on before the hand-over.
  if (CB_OrderView* plate = m_overOrderView.Get()) {
    if (m_animator) m_animator->SetBool("Hold", false);
    plate->PlaceMeal(*this);
    return;
  }
  transform().SetPosition(transform().position() + engine::Vector3{0, 0, kDragLift});
  // Last x minus first x of the kept positions: from 100 to 160 the span is 60 and the throw 300
  // units a second to the right; leftwards it is negative.
  const float fSpan = m_vDragPosition.empty() ? 0.0f : m_vDragPosition.back().x - m_vDragPosition.front().x;
  m_vLaunchedSpeed = {fSpan * kThrowGain, 0, 0};
  if (CB_MealElt* elt = m_mealElt.Get()) elt->EnableCollider();
  engine::CurrentSoundSystem().PlayOneShot("event:/Banquet/ReleaseTable");
}
