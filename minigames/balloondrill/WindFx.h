#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Catalogue;
class GameObject;
class SoundInstance;
class SpriteRenderer;
}  // namespace engine

// The wind's look and sound: ten streaks that flash across the screen along the wind while it
// blows, and the wind's sound event. Each device draws its streaks with its own ordinary
// generator: they are decoration, never shared.
class WindFx : public engine::Component {
 public:
  static constexpr int WIND_FX_COUNT = 10;
  static constexpr const char* TEMPLATE = "WindFx";
  static constexpr const char* STREAK_TEMPLATE = "WindFxStreak";
  static constexpr const char* WIND_SOUND = "event:/Balloon/Wind";

  static void RegisterTemplates(engine::Catalogue& catalogue);

  void SetWind(engine::Vector2 vSpeed);
  void StopWind();

  const std::vector<engine::Ref<engine::SpriteRenderer>>& windFx() const { return m_windFx; }
  const std::shared_ptr<engine::SoundInstance>& windAmb() const { return m_windAmb; }

 protected:
  void Awake() override;
  // A wind still blowing when the game goes stops with it.
  void OnDestroy() override;

 private:
  engine::Routine StreakRoutine(engine::Ref<engine::SpriteRenderer> streak, engine::Vector2 vSpeed);

  std::string m_WindFxPrefab = STREAK_TEMPLATE;
  std::vector<engine::Ref<engine::SpriteRenderer>> m_windFx;
  std::shared_ptr<engine::SoundInstance> m_windAmb;
};
