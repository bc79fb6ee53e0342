/*
 * Shows and sounds the wind. Awake creates the streaks once, and SetWind starts the sound and one
 * endless routine per streak, all sharing the same speed. StopWind ends both and hides the
 * streaks, which stay in place for the next wind. It belongs between two winds, because SetWind
 * replaces the sound instance and adds routines without ending earlier ones.
 */
#include "minigames/balloondrill/WindFx.h"

#include <cmath>
#include <numbers>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Sprite.h"
#include "toolkit/qvTools.h"

namespace {

constexpr float STREAK_MAX_TIME = 2;

void BuildStreak(engine::GameObject& root) {
  auto& renderer = root.AddComponent<engine::SpriteRenderer>();
  auto sprite = engine::ui::Sprite::Load("Sprites/BalloonDrill/WindStreak");
  // When the sprite cannot be loaded, one of 400 by 12 is created under the same name, so the
  // streak still has something to draw.
  renderer.SetSprite(sprite ? sprite : engine::ui::Sprite::Create("Sprites/BalloonDrill/WindStreak", 400, 12));
  renderer.SetSortingOrder(10);
}

void BuildWindFx(engine::GameObject& root) { root.AddComponent<WindFx>(); }

void ShowStreak(engine::SpriteRenderer& streak, bool bShow) { streak.gameObject().SetActive(bShow); }

}  // namespace

void WindFx::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildWindFx);
  catalogue.RegisterPrefab(STREAK_TEMPLATE, &BuildStreak);
}

void WindFx::Awake() {
  for (int i = 0; i < WIND_FX_COUNT; ++i) {
    engine::GameObject* streak = gameObject().scene().Instantiate(m_WindFxPrefab, &transform(), false);
    // A streak that cannot be created is left out, so m_windFx may hold fewer than WIND_FX_COUNT
    // entries.
    if (streak == nullptr) continue;
    m_windFx.emplace_back(streak->GetComponent<engine::SpriteRenderer>());
  }
}

void WindFx::OnDestroy() {
  // StopWind releases the sound but keeps the pointer, so isValid has to be asked as well as null.
  if (m_windAmb && m_windAmb->isValid()) {
    m_windAmb->Stop(true);
    m_windAmb->Release();
  }
}

void WindFx::SetWind(engine::Vector2 vSpeed) {
  m_windAmb = engine::CurrentSoundSystem().CreateInstance(WIND_SOUND);
  m_windAmb->Start();
  for (const auto& streak : m_windFx)
    if (streak) StartRoutine(StreakRoutine(streak, vSpeed));
}

void WindFx::StopWind() {
  if (m_windAmb && m_windAmb->isValid()) {
    m_windAmb->Stop(true);
    m_windAmb->Release();
  }
  // Routines end before the streaks are hidden, since a running one would show its streak again.
  StopAllRoutines();
  for (const auto& streak : m_windFx)
    if (streak) ShowStreak(*streak, false);
}

// The reference is taken by value because the routine outlives the loop in SetWind that starts it.
engine::Routine WindFx::StreakRoutine(engine::Ref<engine::SpriteRenderer> streak, engine::Vector2 vSpeed) {
  engine::Random& random = context().random();
  const float fLength = vSpeed.Magnitude();
  // No direction in a still wind: the streaks lie flat.
  const engine::Vector2 vNormalized = fLength > 1e-5f ? vSpeed / fLength : engine::Vector2(1, 0);
  streak->transform().SetLocalRotation(
      engine::Quaternion::AngleAxis(qvTools::ComputeAngleFromVector(vNormalized), engine::Vector3::Forward()));
  // A random first delay for each streak keeps them from flashing in unison.
  co_await engine::WaitSeconds(random.Range(0.0f, STREAK_MAX_TIME));
  while (streak) {
    const engine::Vector3 vStart(random.Range(-1000.0f, 1000.0f), random.Range(-800.0f, 800.0f), 100);
    streak->transform().SetPosition(vStart);
    ShowStreak(*streak, true);
    const float fDuration = random.Range(0.0f, STREAK_MAX_TIME);
    const double fShownAt = context().time().time();
    // A duration of 0 skips the loop, so the division below never sees it. The streak is tested
    // again after each frame because it may be destroyed while the routine waits.
    for (float fElapsed = 0; fElapsed < fDuration && streak;
         fElapsed = static_cast<float>(context().time().time() - fShownAt)) {
      engine::Color color = streak->color();
      // Half a sine wave fades the streak in and out: with a duration of 2, alpha is 0 at the
      // start, about 0.71 after 0.5 s and 1 after 1 s.
      color.a = std::sin(std::numbers::pi_v<float> * fElapsed / fDuration);
      streak->SetColor(color);
      // Streaks travel at four times the wind speed, measured from the start point so that frame
      // errors do not add up: a wind of (10, 0) has moved one by 20 units after 0.5 s.
      const engine::Vector2 vMove = vSpeed * (4 * fElapsed);
      streak->transform().SetPosition(vStart + engine::Vector3(vMove.x, vMove.y, 0));
      co_await engine::NextFrame();
    }
    if (!streak) break;
    ShowStreak(*streak, false);
    co_await engine::WaitSeconds(random.Range(0.0f, STREAK_MAX_TIME));
  }
}
