#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/physics/Collider2D.h"
#include "minigames/trickortreat/TT_TrickOrTreatTypes.h"

namespace engine {
class Animator;
class Catalogue;
}  // namespace engine

// A candy on a pooled instance: it waits to be picked, blinks in its last second, and leaves by
// itself when its show time is over (real time since start-up); its leaving animation's end sends
// it back to its pool.
class TT_Candy : public engine::Component, public engine::ITriggerEnter2DHandler {
 public:
  enum class CandyState : int { idle = 0, blink = 1, getout = 2 };
  using CandyDlg = std::function<void(TT_Candy&)>;

  engine::Ref<engine::Animator> m_animator;

  void Setup(TT_CandyType type, float fShowTime, CandyDlg onEndTimeAction, CandyDlg onPickAction, CandyDlg onDelete);
  void SetOut();
  void OnEndOutAnim();
  // Only the first contact after the set-up counts, whatever the candy's state: a leaving candy
  // that was never touched can still be picked.
  void OnTriggerEnter2D(engine::Collider2D& other) override;

  TT_CandyType candyType() const { return m_candyType; }
  CandyState state() const { return m_state; }
  bool bAlreadyTake() const { return m_bAlreadyTake; }
  double fDisappearTimer() const { return m_fDisappearTimer; }

 protected:
  void Update() override;

 private:
  void DestroySelf();

  CandyDlg m_onEndTimeAction;
  CandyDlg m_onPickAction;
  CandyDlg m_onDelete;
  TT_CandyType m_candyType = TT_CandyType::normal;
  CandyState m_state = CandyState::idle;
  bool m_bAlreadyTake = false;
  double m_fDisappearTimer = -1;
};

// On the candy's animated child: forwards the end event of its leaving animation.
class TT_CandyWrapper : public engine::Component {
 public:
  engine::Ref<TT_Candy> m_candy;
  void OnEndOutAnim();

 protected:
  void Awake() override;
};

// The template of each kind of candy, "TT_Candy_<kind>".
void RegisterTrickOrTreatCandyTemplates(engine::Catalogue& catalogue);
std::string TrickOrTreatCandyTemplate(TT_CandyType type);
