/*
 * Runs one pooled target from Setup to its return. Setup stores the callbacks and a deadline,
 * Update blinks the target and then times it out, and the first contact goes to the pick callback.
 * Hit and GetOut start the closing animations, whose end event the wrapper on the animated part
 * passes to OnEndAnim. Where a callback is not set, the target destroys itself.
 */
#include "minigames/snowarena/SA_Target.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "minigames/snowarena/SA_Snowball.h"

void SA_Target::Setup(TargetDlg onEndTimeAction, int nCellId, bool bGold, float fShowTime, PickDlg onPickAction,
                      TargetDlg onDelete) {
  m_onEndTimeAction = std::move(onEndTimeAction);
  m_onPickAction = std::move(onPickAction);
  m_onDelete = std::move(onDelete);
  m_nCellId = nCellId;
  m_bGold = bGold;
  m_state = TargetState::idle;
  m_bTouched = false;
  // A show time of 5 set when the clock reads 100 gives a deadline of 105; -1 is stored as -1,
  // which Update takes as no limit.
  m_fDisappearTimer = fShowTime != -1 ? context().time().realtimeSinceStartup() + fShowTime : -1;
  if (engine::SpriteRenderer* image = m_image.Get()) image->SetSprite(m_normalGoldSprite[bGold ? 1 : 0]);
}

void SA_Target::Update() {
  if (!(m_fDisappearTimer > 0) || m_state == TargetState::getout) return;
  // Real time: a gold target's stay does not stretch with the game's time scale.
  const double fLeft = m_fDisappearTimer - context().time().realtimeSinceStartup();
  if (fLeft < 0) {
    // The state changes before the callback runs, so the timeout is reported once.
    m_state = TargetState::getout;
    if (m_onEndTimeAction)
      m_onEndTimeAction(*this);
    else
      DestroySelf();
    return;
  }
  if (fLeft < 1 && m_state != TargetState::blink) {
    m_state = TargetState::blink;
    if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("Target_blink");
  }
}

void SA_Target::OnTriggerEnter2D(engine::Collider2D& other) {
  if (m_bTouched) return;
  m_bTouched = true;
  // The ball is null when the other collider's object carries no SA_Snowball.
  if (m_onPickAction)
    m_onPickAction(*this, other.gameObject().GetComponent<SA_Snowball>());
  else
    DestroySelf();
}

void SA_Target::Hit() {
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("Touched");
}

void SA_Target::GetOut() {
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("Target_out");
}

void SA_Target::OnEndAnim() {
  if (m_onDelete)
    m_onDelete(*this);
  else
    DestroySelf();
}

void SA_Target::DestroySelf() { gameObject().scene().Destroy(gameObject()); }

void SA_TargetWrapper::Awake() {
  if (engine::Animator* animator = gameObject().GetComponent<engine::Animator>())
    animator->AddEventHandler("OnEndTouchAnim", *this, [this] { OnEndTouchAnim(); });
}
