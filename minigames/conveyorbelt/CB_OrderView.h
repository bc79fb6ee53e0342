#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class Catalogue;
class GameObject;
class SpriteRenderer;
namespace ui {
class Sprite;
}
}  // namespace engine

class CB_Meal;

// The order a plate shows: an element (or any element but it, when isElt is false), with the
// dish picture that element has this round, in a colour or in any colour (-1).
class CB_Order {
 public:
  CB_Order() = default;
  CB_Order(int nEltId, int nColorId, bool bIsElement, int nShownEltId)
      : m_nEltId(nEltId), m_nShownEltId(nShownEltId), m_nColorId(nColorId), m_bIsElement(bIsElement) {}

  int eltId() const { return m_nEltId; }
  int shownEltId() const { return m_nShownEltId; }
  int colorId() const { return m_nColorId; }
  bool isElt() const { return m_bIsElement; }
  bool IsMealValid(int nItemId, int nColorId) const;

 private:
  int m_nEltId = 0;
  int m_nShownEltId = 0;
  int m_nColorId = -1;
  bool m_bIsElement = true;
};

// The scene marker of an order spot, with its layout flags.
class CB_OrderSpot : public engine::Component {
 public:
  bool m_bIsBubbleUp = true;
  bool m_bIsBubbleLeft = false;
  bool m_bIsLeftSpot = false;
};

// A plate's speech bubble: the wanted dish, a cross over it for "anything but", the tip pointing
// at the plate and the good or wrong reaction.
class CB_OrderBubble : public engine::Component {
 public:
  static constexpr const char* TEMPLATE = "CB_OrderBubble";
  static constexpr int TIP_COUNT = 4;

  std::vector<engine::Ref<engine::SpriteRenderer>> m_bubbleTips;
  std::vector<std::shared_ptr<const engine::ui::Sprite>> m_ItemsSprite;
  engine::Ref<engine::SpriteRenderer> m_itemRenderer;
  engine::Ref<engine::SpriteRenderer> m_itemCross;
  engine::Ref<engine::Animator> m_animator;

  void SetTips(bool bUp, bool bLeft);
  void SetElement(int nEltId, bool bIsElt);
  void SetResult(bool bGood);

 protected:
  void Awake() override;
};

// A plate at one order spot: it slides in with an order, shows it in its bubble once in place,
// takes one dropped meal, reports whether the meal satisfies the order and slides out.
class CB_OrderView : public engine::Component {
 public:
  using OnEndMealGivenDlg = std::function<void(int nSlotId)>;
  using OnMealResultDlg = std::function<void(bool bValid, int nSlotId)>;

  static constexpr const char* TEMPLATE = "CB_OrderView";
  static constexpr float fHORIZONTAL_OFFSET = 350;
  static constexpr double SLIDE_TIME = 0.5;
  static constexpr double OUTRO_WAIT = 0.5;

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // --- Scene values -----------------------------------------------------------------------------
  // By colour id; the last one is an any-colour order's.
  std::vector<std::shared_ptr<const engine::ui::Sprite>> m_plateSprites;
  engine::Ref<engine::SpriteRenderer> m_plateRenderer;
  engine::Ref<engine::Animator> m_animator;

  void SetSlotId(int nSlotId, bool bLeftSlot);
  // Shows or hides the plate and its bubble; the object stays active, so its animations run on.
  void SetActive(bool bActive);
  void SetOrder(const CB_Order& order);
  const CB_Order& GetOrder() const { return m_order; }
  void SetColor(int nColorId);
  void SetHoover(bool bOn);
  void PlaceMeal(CB_Meal& meal);
  engine::Routine PlayIntroAnimation();
  engine::Routine PlayOutroAnimation();

  void bubble(CB_OrderBubble* bubble) { m_bubble = bubble; }
  CB_OrderBubble* bubble() const { return m_bubble.Get(); }
  void onEndMealGiven(OnEndMealGivenDlg dlg) { m_onEndMealGiven = std::move(dlg); }
  void onMealResult(OnMealResultDlg dlg) { m_onMealResult = std::move(dlg); }
  bool bIsEmpty() const { return !m_placedMeal; }
  bool bIsShown() const { return m_bShown; }
  int nSlotId() const { return m_nSlotId; }
  CB_Meal* placedMeal() const { return m_placedMeal.Get(); }
  engine::Vector3 vSlotPosition() const { return m_vSlotPosition; }
  engine::Vector3 vStartPosition() const { return m_vStartPosition; }

 protected:
  void Awake() override;

 private:
  // From a to b over the slide time, once a frame.
  engine::Routine Slide(engine::Vector3 vFrom, engine::Vector3 vTo);
  bool IsPlacedMealValid() const;
  void ShowBubble(bool bShown);

  CB_Order m_order;
  int m_nSlotId = 0;
  engine::Ref<CB_Meal> m_placedMeal;
  engine::Ref<CB_OrderBubble> m_bubble;
  engine::Vector3 m_vSlotPosition;
  engine::Vector3 m_vStartPosition;
  OnEndMealGivenDlg m_onEndMealGiven;
  OnMealResultDlg m_onMealResult;
  bool m_bShown = true;
};
