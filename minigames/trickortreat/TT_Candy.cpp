/*
 * Builds the candy templates and runs a candy from Setup to its return. A template has the trigger
 * circle and TT_Candy on the root, and the sprite, animator and TT_CandyWrapper on a child. Update
 * starts the blinking and then reports the timeout, a contact reports the pick, and SetOut starts
 * the leaving animation. The end event of that animation passes through the wrapper to
 * OnEndOutAnim, which calls onDelete. Where a callback is not set, the candy destroys itself.
 */
#include "minigames/trickortreat/TT_Candy.h"

#include <array>
#include <memory>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "minigames/framework/MiniGameSprite.h"

namespace {

// Art-less candies by kind (normal, flash, gold): pink, cyan and yellow, apart from the enemies'.
constexpr std::array<int, 3> kCandyKinds = {7, 6, 3};

constexpr const char* kSceneData = "SceneData/TrickOrTreat";
float Value(std::string_view sId, float fDefault) { return SceneData::Of(kSceneData).Float(sId, fDefault); }
float Duration(std::string_view sId, float fDefault) { return SceneData::Of(kSceneData).Duration(sId, fDefault); }

std::shared_ptr<engine::AnimatorController> BuildCandyController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("blink");
  controller->AddTrigger("out");
  // One value is both the state's length and the event's time, so the event stays on the
  // animation's end whatever the scene data say.
  const float fOut = Duration("Candy.Out", 0.3f);
  controller->AddState("Candy_idle", 1, true);
  controller->AddState("Candy_blink", Duration("Candy.Blink", 0.25f), true);
  controller->AddState("Candy_out", fOut).AddEvent(fOut, "OnEndOutAnim");
  // Blinking starts from idle alone, while leaving can start from any state; no transition leads
  // out of Candy_out.
  controller->AddTransition("Candy_idle", "Candy_blink").When("blink");
  controller->AddAnyStateTransition("Candy_out").When("out");
  return controller;
}

void BuildCandy(engine::GameObject& root, TT_CandyType type) {
  auto& circle = root.AddComponent<engine::CircleCollider2D>();
  circle.SetIsTrigger(true);
  circle.SetRadius(Value("Candy.Radius", 45));
  auto& candy = root.AddComponent<TT_Candy>();
  engine::GameObject& body = root.scene().CreateObject("Body", &root.transform());
  const std::string sSprite = "Sprites/TrickOrTreat/Candy_" + std::string(qvEnumName(type));
  const auto nSize = static_cast<int>(Value("Candy.Size", 100));
  // The kind's number indexes kCandyKinds, so a new kind needs an entry there.
  body.AddComponent<engine::SpriteRenderer>().SetSprite(
      MiniGameSprite::LoadKind(sSprite, nSize, nSize, kCandyKinds[static_cast<std::size_t>(type)]));
  auto& animator = body.AddComponent<engine::Animator>();
  animator.SetController(BuildCandyController());
  body.AddComponent<TT_CandyWrapper>().m_candy = &candy;
  candy.m_animator = &animator;
}

}  // namespace

std::string TrickOrTreatCandyTemplate(TT_CandyType type) { return "TT_Candy_" + std::string(qvEnumName(type)); }

void RegisterTrickOrTreatCandyTemplates(engine::Catalogue& catalogue) {
  for (TT_CandyType type : qvEnumValueList<TT_CandyType>)
    catalogue.RegisterPrefab(TrickOrTreatCandyTemplate(type),
                             [type](engine::GameObject& root) { BuildCandy(root, type); });
}

void TT_Candy::Setup(TT_CandyType type, float fShowTime, CandyDlg onEndTimeAction, CandyDlg onPickAction,
                     CandyDlg onDelete) {
  m_onEndTimeAction = std::move(onEndTimeAction);
  m_onPickAction = std::move(onPickAction);
  m_onDelete = std::move(onDelete);
  m_candyType = type;
  m_fDisappearTimer = fShowTime == -1 ? -1.0 : context().time().realtimeSinceStartup() + fShowTime;
  m_state = CandyState::idle;
  m_bAlreadyTake = false;
  // A reused instance may still be in Candy_out, which has no transition back, so the idle state
  // is played directly instead of being triggered.
  if (engine::Animator* animator = m_animator.Get()) animator->Play("Candy_idle");
}

void TT_Candy::Update() {
  if (!(m_fDisappearTimer > 0) || m_state == CandyState::getout) return;
  const double fLeft = m_fDisappearTimer - context().time().realtimeSinceStartup();
  if (fLeft < 0) {
    // The state is not changed here: until SetOut or a new Setup changes it or the deadline, the
    // report repeats on each Update.
    if (m_onEndTimeAction)
      m_onEndTimeAction(*this);
    else
      DestroySelf();
    return;
  }
  // With a deadline of 105, blinking begins just after 104 and the timeout comes just after 105.
  if (fLeft < 1 && m_state != CandyState::blink) {
    m_state = CandyState::blink;
    if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("blink");
  }
}

void TT_Candy::SetOut() {
  // A second call must not trigger the animation again, since its end event calls onDelete.
  if (m_state == CandyState::getout) return;
  m_state = CandyState::getout;
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("out");
}

void TT_Candy::OnTriggerEnter2D(engine::Collider2D&) {
  if (m_bAlreadyTake) return;
  m_bAlreadyTake = true;
  if (m_onPickAction)
    m_onPickAction(*this);
  else
    DestroySelf();
}

void TT_Candy::OnEndOutAnim() {
  if (m_onDelete)
    m_onDelete(*this);
  else
    DestroySelf();
}

void TT_Candy::DestroySelf() { context().scene().Destroy(gameObject()); }

void TT_CandyWrapper::Awake() {
  if (auto* animator = gameObject().GetComponent<engine::Animator>())
    animator->AddEventHandler("OnEndOutAnim", *this, [this] { OnEndOutAnim(); });
}

void TT_CandyWrapper::OnEndOutAnim() {
  if (TT_Candy* candy = m_candy.Get()) candy->OnEndOutAnim();
}
