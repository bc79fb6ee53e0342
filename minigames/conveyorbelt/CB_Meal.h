#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventData.h"

namespace engine {
class Animator;
class Catalogue;
class Collider2D;
class GameObject;
class SpriteRenderer;
namespace ui {
class Sprite;
}
}  // namespace engine

class CB_OrderView;

// The dish element of a meal: it takes the touch and holds the collider, and lets one meal at a
// time be dragged on its device.
class CB_MealElt : public engine::Component,
                   public engine::ui::IBeginDragHandler,
                   public engine::ui::IDragHandler,
                   public engine::ui::IEndDragHandler {
 public:
  using DragDlg = std::function<void(engine::ui::PointerEventData&)>;

  // The element being dragged on this device; an element destroyed since counts as none.
  struct DraggedElt {
    engine::Ref<CB_MealElt> m_elt;
  };
  static CB_MealElt* sDraggedElt();

  void onBeginDragDlg(DragDlg dlg) { m_onBeginDragDlg = std::move(dlg); }
  void onDragDlg(DragDlg dlg) { m_onDragDlg = std::move(dlg); }
  void onEndDragDlg(DragDlg dlg) { m_onEndDragDlg = std::move(dlg); }

  void EnableCollider();
  void DisableCollider();
  engine::Collider2D* collider() const { return m_collider.Get(); }

  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;

 protected:
  void Awake() override;

 private:
  DragDlg m_onBeginDragDlg;
  DragDlg m_onDragDlg;
  DragDlg m_onEndDragDlg;
  engine::Ref<engine::Collider2D> m_collider;
};

// A meal riding down the belt: a dish element and, when colours are in play, a colour marker. The
// player drags it; dropped on an empty plate it is served, let go elsewhere it slides sideways
// with the finger's speed and then rides on, or rests off the belt.
class CB_Meal : public engine::Component {
 public:
  using GetSpeedMulDlg = std::function<float()>;
  using DeleteActionDlg = std::function<void(CB_Meal&)>;
  using CanMoveMealDlg = std::function<bool()>;
  using IsMealOnTheBeltDlg = std::function<bool(engine::Vector3 vPos)>;

  static constexpr const char* TEMPLATE = "CB_Meal";
  static constexpr int nDRAGMOVEPOSITION_COUNT = 5;
  // Below this world height a meal has left the screen.
  static constexpr float fEND_Y = -150;
  // The dish element templates, by dish picture.
  static std::string MealEltTemplateName(int nDish);

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // --- Scene values -----------------------------------------------------------------------------
  engine::Ref<engine::Animator> m_animator;
  std::vector<std::string> m_mealEltPrefabs;
  engine::Ref<engine::GameObject> m_mealEltTransform;
  std::vector<std::shared_ptr<const engine::ui::Sprite>> m_ColorSprites;
  engine::Ref<engine::SpriteRenderer> m_ColorSpriteRenderer;

  void Setup(int nItemId, int nColorId, GetSpeedMulDlg getSpeedMul, DeleteActionDlg deleteAction,
             CanMoveMealDlg canMoveMeal, IsMealOnTheBeltDlg isMealOnTheBelt, bool bUseColor, int nItemShownId);
  void DeleteMeal();
  void OnBeginDrag(engine::ui::PointerEventData& eventData);
  void OnDrag(engine::ui::PointerEventData& eventData);
  void OnEndDrag(engine::ui::PointerEventData& eventData);

  int itemId() const { return m_nItemId; }
  int colorId() const { return m_nColorId; }
  bool bIsDragged() const { return m_bIsDragged; }
  engine::Vector3 vLaunchedSpeed() const { return m_vLaunchedSpeed; }
  CB_OrderView* overOrderView() const { return m_overOrderView.Get(); }
  CB_MealElt* mealElt() const { return m_mealElt.Get(); }
  engine::Vector3 offsetToMouse() const { return _offsetToMouse; }
  const std::vector<engine::Vector3>& vDragPosition() const { return m_vDragPosition; }

 protected:
  void Update() override;

 private:
  GetSpeedMulDlg m_getSpeedMul;
  DeleteActionDlg m_deleteAction;
  CanMoveMealDlg m_canMoveMeal;
  IsMealOnTheBeltDlg m_isMealOnTheBelt;
  int m_nItemId = 0;
  int m_nColorId = 0;
  engine::Vector3 _startPosition;
  engine::Vector3 _offsetToMouse;
  engine::Vector3 m_vLaunchedSpeed;
  engine::Ref<CB_OrderView> m_overOrderView;
  std::vector<engine::Vector3> m_vDragPosition;
  bool m_bIsDragged = false;
  engine::Ref<CB_MealElt> m_mealElt;
};
