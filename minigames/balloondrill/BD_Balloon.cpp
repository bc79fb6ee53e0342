/*
 * Builds the balloon template and carries a balloon through one flight. Setup arms it with a
 * colour, a course and the game's callbacks; Update then moves it each frame with whatever those
 * callbacks return at that moment. A flight ends either above DELETE_HEIGHT or through Touch,
 * whose burst animation raises an event at its end, and both ways lead to DeleteBalloon. Balloons
 * are reused, so Setup has to undo what the previous burst changed before the next launch.
 */
#include "minigames/balloondrill/BD_Balloon.h"

#include <array>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "minigames/framework/MiniGameSprite.h"

namespace {

constexpr int EXPLOSION_SPRITE_COUNT = 3;

// Red, blue, green, yellow, purple, orange: colour numbers 0 to 5, as the kinds' colours run.
constexpr int BALLOON_COLOR_COUNT = 6;

float Value(std::string_view sId, float fDefault) { return SceneData::Of(BD_Balloon::SCENE_DATA).Float(sId, fDefault); }
float Duration(std::string_view sId, float fDefault) {
  return SceneData::Of(BD_Balloon::SCENE_DATA).Duration(sId, fDefault);
}

// Both bursts can be entered from any state by their own trigger, and both raise the same event. A
// right and a wrong touch therefore look different but end in the same removal.
std::shared_ptr<engine::AnimatorController> BuildController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Explosion");
  controller->AddTrigger("Explosion_wrong");
  controller->AddState("Balloon_on", Duration("Balloon.On", 1.0f), true);
  // The event sits at the state's own length, read from the same key. If the two differed, the
  // balloon would no longer be removed exactly when its burst ends.
  controller->AddState("Explosion", Duration("Balloon.Explosion", 0.35f))
      .AddEvent(Duration("Balloon.Explosion", 0.35f), "OnEndExplodeAnim");
  controller->AddState("Explosion_wrong", Duration("Balloon.ExplosionWrong", 0.45f))
      .AddEvent(Duration("Balloon.ExplosionWrong", 0.45f), "OnEndExplodeAnim");
  controller->AddAnyStateTransition("Explosion").When("Explosion");
  controller->AddAnyStateTransition("Explosion_wrong").When("Explosion_wrong");
  return controller;
}

void BuildBalloon(engine::GameObject& root) {
  auto& renderer = root.AddComponent<engine::SpriteRenderer>();
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(BuildController());
  auto& collider = root.AddComponent<engine::CircleCollider2D>();
  // By default the circle is 160 across, the same as the first size given for the balloon sprites
  // below.
  collider.SetRadius(Value("Balloon.Radius", 80));
  collider.SetOffset({0, Value("Balloon.ColliderOffsetY", 20)});

  engine::GameObject& fxObject = root.scene().CreateObject("ExplosionFlatFx", &root.transform());
  auto& fx = fxObject.AddComponent<engine::ParticleSystem>();
  fx.SetPlayOnAwake(false);
  fx.SetLoop(false);
  fx.SetDuration(Duration("Balloon.Explosion", 0.35f));
  fx.SetColorOverLifetimeEnabled(true);
  engine::Gradient gradient;
  // Fully opaque for the first 60% of the life, then fading to nothing at the end. Touch swaps the
  // colour keys but keeps these alpha keys.
  gradient.SetKeys({{engine::Color::White(), 0}, {engine::Color::White(), 1}}, {{1, 0}, {1, 0.6f}, {0, 1}});
  fx.SetColorOverLifetime(gradient);

  auto& balloon = root.AddComponent<BD_Balloon>();
  balloon.m_balloonSprite = &renderer;
  balloon.m_animator = &animator;
  balloon.m_collider = &collider;
  balloon.m_explosionFlatFx = &fx;
  for (int i = 0; i < EXPLOSION_SPRITE_COUNT; ++i) {
    engine::GameObject& piece = root.scene().CreateObject("ExplosionSprite" + std::to_string(i), &root.transform());
    auto& pieceRenderer = piece.AddComponent<engine::SpriteRenderer>();
    pieceRenderer.SetSprite(MiniGameSprite::Load("Sprites/BalloonDrill/Explosion_" + std::to_string(i), 64, 64));
    pieceRenderer.SetEnabled(false);
    balloon.m_explosionSprites.emplace_back(&pieceRenderer);
  }
  // An art-less balloon is drawn in its colour, which the objective in the HUD shows too.
  for (int i = 0; i < BALLOON_COLOR_COUNT; ++i) {
    // The position in both arrays is the colour number, so the two must be filled in the same
    // order.
    balloon.m_spritesArray.push_back(
        MiniGameSprite::LoadKind("Sprites/BalloonDrill/Balloon_" + std::to_string(i), 160, 200, i));
    balloon.m_colorArray.push_back(MiniGameSprite::KindColor(i));
  }
  renderer.SetSprite(balloon.m_spritesArray.front());
}

}  // namespace

void BD_Balloon::RegisterTemplates(engine::Catalogue& catalogue) { catalogue.RegisterPrefab(TEMPLATE, &BuildBalloon); }

void BD_Balloon::Awake() {
  // The name must match the event set in BuildController; otherwise a burst balloon would not be
  // removed when its animation ends.
  if (m_animator) m_animator->AddEventHandler("OnEndExplodeAnim", *this, [this] { OnEndExplodeAnim(); });
}

void BD_Balloon::Setup(int nColorId, engine::Vector2 vDir, float fSpeed, GetSpeedMulDlg getSpeedMul,
                       GetMoveModificatorDlg getMoveModificator, DeleteActionDlg deleteAction,
                       CanDestroyBalloonDlg canDestroyBalloon, IsGoodTouchDlg isGoodTouch) {
  SetColorId(nColorId);
  m_fSpeed = fSpeed;
  m_vDir = vDir;
  m_getSpeedMul = std::move(getSpeedMul);
  m_getMoveModificator = std::move(getMoveModificator);
  m_deleteAction = std::move(deleteAction);
  m_canDestroyBalloon = std::move(canDestroyBalloon);
  m_isGoodTouch = std::move(isGoodTouch);
  // A reused balloon may still be in its burst state, so the flight animation is started afresh.
  if (m_animator) m_animator->Play("Balloon_on");
  // Touch switched the collider off; without this a reused balloon could not be touched.
  if (m_collider) m_collider->SetEnabled(true);
}

void BD_Balloon::SetColorId(int nColorId) {
  m_nColorId = nColorId;
  // A number without a sprite is still stored, but the balloon keeps the picture it had.
  if (nColorId < 0 || static_cast<std::size_t>(nColorId) >= m_spritesArray.size()) return;
  const auto& sprite = m_spritesArray[static_cast<std::size_t>(nColorId)];
  if (sprite && m_balloonSprite) m_balloonSprite->SetSprite(sprite);
}

void BD_Balloon::Update() {
  const auto dt = static_cast<float>(context().time().deltaTime());
  const float fMul = m_getSpeedMul ? m_getSpeedMul() : 1.0f;
  engine::Vector3 v = transform().position();
  // At speed 300, straight up, with multiplier 1 and a frame of 0.02 s, the balloon rises 6 units.
  // The wind below is added on its own and is not scaled by the multiplier.
  const engine::Vector2 vRise = m_vDir * (dt * (fMul * m_fSpeed));
  v = v + engine::Vector3(vRise.x, vRise.y, 0);
  if (m_getMoveModificator) {
    const engine::Vector2 vDrift = m_getMoveModificator() * dt;
    v = v + engine::Vector3(vDrift.x, vDrift.y, 0);
  }
  transform().SetPosition(v);
  // Height is the only limit tested, so sideways drift alone does not remove a balloon.
  if (v.y > DELETE_HEIGHT) DeleteBalloon();
}

void BD_Balloon::OnPointerDown(engine::ui::PointerEventData& /*eventData*/) { Touch(); }

void BD_Balloon::Touch() {
  // A refused touch leaves the collider on, so the same balloon can still be burst later.
  if (!m_canDestroyBalloon || !m_canDestroyBalloon()) return;
  // A balloon bursts once.
  if (m_collider) m_collider->SetEnabled(false);
  // The callback also books the points, so it must run just once per burst. Without a callback the
  // touch counts as wrong.
  const bool bGood = m_isGoodTouch && m_isGoodTouch(m_nColorId, transform().position());
  if (m_explosionFlatFx) {
    if (!bGood) {
      // The wrong burst takes the balloon's own colour, or white when the number has no entry.
      const engine::Color color = m_nColorId >= 0 && static_cast<std::size_t>(m_nColorId) < m_colorArray.size()
                                      ? m_colorArray[static_cast<std::size_t>(m_nColorId)]
                                      : engine::Color::White();
      engine::Gradient gradient = m_explosionFlatFx->colorOverLifetime();
      std::vector<engine::GradientColorKey> colorKeys = gradient.colorKeys();
      for (auto& key : colorKeys) key.color = color;
      gradient.SetKeys(std::move(colorKeys), gradient.alphaKeys());
      m_explosionFlatFx->SetColorOverLifetime(std::move(gradient));
      for (auto& piece : m_explosionSprites)
        if (piece) piece->SetColor(color);
    }
    m_explosionFlatFx->Play();
  }
  // The trigger comes after the verdict because it chooses which burst is shown.
  if (m_animator) m_animator->SetTrigger(bGood ? "Explosion" : "Explosion_wrong");
}

void BD_Balloon::OnEndExplodeAnim() { DeleteBalloon(); }

void BD_Balloon::DeleteBalloon() {
  // A balloon that was given no delete action has no pool to return to, so its object is
  // destroyed.
  if (m_deleteAction) {
    // The action may park this balloon; keep it alive for the call.
    DeleteActionDlg action = m_deleteAction;
    action(*this);
  } else {
    gameObject().scene().Destroy(gameObject());
  }
}
