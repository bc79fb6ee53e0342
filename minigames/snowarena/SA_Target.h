#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/physics/Collider2D.h"

namespace engine {
class Animator;
class SpriteRenderer;
namespace ui {
class Sprite;
}
}  // namespace engine
class SA_Snowball;

// A target in a cell of the arena: the first snowball that touches it scores. A gold one leaves
// by itself after its show time, blinking during its last second; a normal one stays until hit.
// It goes back to its pool at the end of its "Touched" or "Target_out" animation.
class SA_Target : public engine::Component, public engine::ITriggerEnter2DHandler {
 public:
  enum class TargetState : int { idle = 0, blink = 1, getout = 2 };
  using TargetDlg = std::function<void(SA_Target&)>;
  using PickDlg = std::function<void(SA_Target&, SA_Snowball*)>;

  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::SpriteRenderer> m_image;
  // [0] normal, [1] gold.
  std::array<std::shared_ptr<const engine::ui::Sprite>, 2> m_normalGoldSprite;

  // fShowTime -1: no time limit.
  void Setup(TargetDlg onEndTimeAction, int nCellId, bool bGold, float fShowTime, PickDlg onPickAction,
             TargetDlg onDelete);
  void Hit();
  void GetOut();
  void OnEndAnim();
  void OnTriggerEnter2D(engine::Collider2D& other) override;

  bool bTouched() const { return m_bTouched; }
  int nCellId() const { return m_nCellId; }
  bool bGold() const { return m_bGold; }
  TargetState state() const { return m_state; }
  double fDisappearTimer() const { return m_fDisappearTimer; }

 protected:
  void Update() override;

 private:
  void DestroySelf();

  TargetDlg m_onEndTimeAction;
  PickDlg m_onPickAction;
  TargetDlg m_onDelete;
  bool m_bTouched = false;
  int m_nCellId = 0;
  bool m_bGold = false;
  TargetState m_state = TargetState::idle;
  double m_fDisappearTimer = -1;
};

// On the target's animated part: the end of its "Touched" and "Target_out" animations.
class SA_TargetWrapper : public engine::Component {
 public:
  engine::Ref<SA_Target> m_target;
  void OnEndTouchAnim() {
    if (SA_Target* target = m_target.Get()) target->OnEndAnim();
  }

 protected:
  void Awake() override;
};
