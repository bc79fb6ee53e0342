/*
 * Builds the character prefab and runs one character through appearing, staying and disappearing
 * at a hiding spot. Setup starts a run with the spot, the timings and two callbacks; from then on
 * Update moves it between the spot's two points by the clock. A touch is passed to the press
 * callback, and the game answers with Found or BadMove, which halt that timeline and play an
 * animation. An untapped character ends its run by calling the delete callback, a tapped one by
 * hiding itself.
 */
#include "minigames/expressions/EX_Character.h"

#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "minigames/expressions/EX_Expressions.h"
#include "minigames/expressions/EX_MoveConfig.h"

namespace {

using Part = EX_ExpressionsTypes::CharacterPart;

// Names, offsets and the renderers built from them share one index, the CharacterPart value, so a
// change of order has to be made in the enum and in both tables.
constexpr const char* kPartNames[] = {"Body", "LeftEye", "RightEye", "Mouth"};
// Where the face's parts sit on the body.
constexpr engine::Vector3 kPartOffsets[] = {{0, 0, 0}, {-38, 40, 0}, {38, 40, 0}, {0, -30, 0}};

float Value(std::string_view sId, float fDefault) {
  return SceneData::Of(EX_Expressions::SCENE_DATA).Float(sId, fDefault);
}
float Duration(std::string_view sId, float fDefault) {
  return SceneData::Of(EX_Expressions::SCENE_DATA).Duration(sId, fDefault);
}

std::shared_ptr<engine::AnimatorController> BuildController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Found");
  controller->AddTrigger("Wrong");
  // The only state that repeats; it goes on until a trigger replaces it.
  controller->AddState("Emote_idle", Duration("Character.Idle", 1.2f), true);
  // A tapped character never goes back to its pool during the round; its animation ends with it
  // out of sight, so that it hides nothing behind it.
  controller->AddState("Found", Duration("Character.Found", 0.5f))
      .AddEvent(Duration("Character.Found", 0.5f), "OnEndTappedAnim");
  controller->AddState("Wrong", Duration("Character.Wrong", 0.5f))
      .AddEvent(Duration("Character.Wrong", 0.5f), "OnEndTappedAnim");
  // The triggers work from any state, so a tap shows its result at once, wherever the idle
  // animation stands.
  controller->AddAnyStateTransition("Found").When("Found");
  controller->AddAnyStateTransition("Wrong").When("Wrong");
  return controller;
}

void BuildCharacter(engine::GameObject& root) {
  engine::Scene& scene = root.scene();
  auto& character = root.AddComponent<EX_Character>();
  for (int i = 0; i < EX_ExpressionsTypes::CHARACTER_PART_COUNT; ++i) {
    engine::GameObject& part = scene.CreateObject(kPartNames[i], &root.transform());
    part.transform().SetLocalPosition(kPartOffsets[i]);
    // Renderers are added in part order, which lets Setup match them to a sprite array by index
    // alone.
    character.m_spriteRenderers.emplace_back(&part.AddComponent<engine::SpriteRenderer>());
  }
  character.m_spriteRenderers[static_cast<std::size_t>(Part::body)]->SetSprite(
      EX_Expressions::LoadSprite("Sprites/Expressions/Body", 220, 260));
  // The glow is a halo behind the character: farther from the camera than its face.
  engine::GameObject& glow = scene.CreateObject("Glow", &root.transform());
  glow.transform().SetLocalPosition({0, 0, 1});
  auto& glowRenderer = glow.AddComponent<engine::SpriteRenderer>();
  glowRenderer.SetSprite(EX_Expressions::LoadSprite("Sprites/Expressions/Glow", 280, 320));
  character.m_glowSpriteRenderers.emplace_back(&glowRenderer);
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(BuildController());
  character.m_animator = &animator;
  auto& collider = root.AddComponent<engine::BoxCollider2D>();
  // The touch area has a size of its own, set apart from the size of the body picture.
  collider.SetSize({Value("Character.Width", 200), Value("Character.Height", 240)});
  character.m_collider = &collider;
}

}  // namespace

void EX_Character::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildCharacter);
}

double EX_Character::Now() const { return context().time().time(); }

void EX_Character::Awake() {
  if (m_animator) m_animator->AddEventHandler("OnEndTappedAnim", *this, [this] { OnEndTappedAnim(); });
}

void EX_Character::SetShown(bool bShown) {
  for (auto& renderer : m_spriteRenderers)
    if (renderer) renderer->SetEnabled(bShown);
  for (auto& renderer : m_glowSpriteRenderers)
    if (renderer) renderer->SetEnabled(bShown);
  // The collider goes with the pictures; otherwise an invisible character would still catch
  // touches meant for what is behind it.
  if (m_collider) m_collider->SetEnabled(bShown);
}

void EX_Character::OnEndTappedAnim() { SetShown(false); }

// Characters are reused from a pool, so everything the last run left behind has to be set again
// here: state, timers, found flag, callbacks, visibility and drawing order.
void EX_Character::Setup(const SpriteArray& sprites, std::uint16_t nExpressionMask,
                         engine::AnimationCurve apparitionCurve, EX_MoveConfig& moveConfig, const ItemSpawnInfo& spawn,
                         DeleteActionDlg deleteItemAction, OnPressActionDlg onItemPressAction) {
  m_nExpressionMask = nExpressionMask;
  m_apparitionCurve = std::move(apparitionCurve);
  m_moveConfig = &moveConfig;
  m_spawnInfo = spawn;
  m_deleteAction = std::move(deleteItemAction);
  m_onPressAction = std::move(onItemPressAction);
  m_state = CharacterState::appear;
  // Both clocks start together but part later: m_stateTimer restarts with each phase, while
  // m_fSetupTimer keeps the start of the run, from which the game works out the character's age
  // for the score.
  m_stateTimer = m_fSetupTimer = Now();
  m_bFound = false;
  SetShown(true);
  SetOrderLayer(moveConfig.m_nOrderLayer);
  // An empty entry leaves the renderer's picture alone. The face arrays carry no body, so the body
  // keeps the sprite given to it when the prefab was built.
  for (std::size_t i = 0; i < m_spriteRenderers.size() && i < sprites.size(); ++i)
    if (engine::SpriteRenderer* renderer = m_spriteRenderers[i].Get(); renderer != nullptr && sprites[i])
      renderer->SetSprite(sprites[i]);
  if (m_animator) m_animator->Play("Emote_idle");
}

void EX_Character::SetOrderLayer(int nOrder) {
  for (auto& renderer : m_spriteRenderers)
    if (renderer) renderer->SetSortingOrder(nOrder);
  for (auto& renderer : m_glowSpriteRenderers)
    if (renderer) renderer->SetSortingOrder(nOrder);
}

void EX_Character::Update() {
  const double fNow = Now();
  const double d = fNow - m_stateTimer;
  switch (m_state) {
    case CharacterState::appear: {
      float fFactor = 1;
      // With an appear time of 0.5 s and a frame at d = 0.52, the character snaps to its end point
      // (factor 1) and the stay begins with 0.02 s already used. This keeps long frames from
      // stretching the run.
      if (d > m_spawnInfo.fAppearTime) {
        m_state = CharacterState::idle;
        // The overshoot of this frame counts toward the stay.
        m_stateTimer = fNow - (d - m_spawnInfo.fAppearTime);
      } else if (m_spawnInfo.fAppearTime > 0) {
        // Reached only with a time above 0, which keeps the division valid; a character with no
        // appear time simply stands at its end point.
        fFactor = m_apparitionCurve.Evaluate(static_cast<float>(d / m_spawnInfo.fAppearTime));
      }
      SetPosition(fFactor);
      break;
    }
    case CharacterState::idle:
      if (d > m_spawnInfo.fIdleTime) {
        m_state = CharacterState::disappear;
        m_stateTimer = fNow - (d - m_spawnInfo.fIdleTime);
      }
      break;
    case CharacterState::disappear:
      // The second test catches a hiding time of 0, which would otherwise be divided by below.
      if (d > m_spawnInfo.fDisAppearTime || !(m_spawnInfo.fDisAppearTime > 0)) {
        KillMeSoftly();
        // Leaves at once, because the delete callback may have put the character back into its
        // pool, and it must not be moved after that.
        return;
      }
      // Hiding is a straight line back and does not use the arrival curve: 0.1 s into a 0.4 s exit
      // the factor is 0.75.
      SetPosition(static_cast<float>(1 - d / m_spawnInfo.fDisAppearTime));
      break;
    case CharacterState::found:
      break;
  }
}

// 0 is the hidden point and 1 the point when out. The factor is not clamped, so an arrival curve
// that rises above 1 carries the character past its end point for a moment. If the spot no longer
// exists, the character stays where it is.
void EX_Character::SetPosition(float fCoeff) {
  const EX_MoveConfig* spot = m_moveConfig.Get();
  if (spot == nullptr) return;
  transform().SetPosition(spot->m_vStartPoint + (spot->m_vEndPoint - spot->m_vStartPoint) * fCoeff);
}

void EX_Character::OnPointerDown(engine::ui::PointerEventData& /*eventData*/) { Touch(); }

void EX_Character::Touch() {
  if (m_bFound || !m_onPressAction) return;
  // A refused touch leaves the flag down, so a character touched before play has begun can still
  // be tapped later.
  if (m_onPressAction(*this)) m_bFound = true;
}

void EX_Character::Tapped(const char* sTrigger) {
  m_bFound = true;
  if (m_animator) m_animator->SetTrigger(sTrigger);
  // Update does nothing in this state, so the character stops where it was touched and the delete
  // callback is no longer reached.
  m_state = CharacterState::found;
  SetOrderLayer(FOUND_ORDER_LAYER);
}

void EX_Character::Found() { Tapped("Found"); }

void EX_Character::BadMove() { Tapped("Wrong"); }

void EX_Character::KillMeSoftly() {
  if (m_deleteAction) {
    // The action parks this character; keep the action alive for the call.
    DeleteActionDlg action = m_deleteAction;
    action(*this);
  }
}
