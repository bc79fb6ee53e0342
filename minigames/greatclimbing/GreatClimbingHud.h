#pragma once

#include <string>

#include "engine/Object.h"
#include "minigames/framework/MiniGameHud.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// The great climbing's HUD: the player panels, the time left and the altitude reached.
class GreatClimbingHud : public MiniGameHud {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/GreatClimbingHud";
  static constexpr const char* METERS_KEY = "str_greatClimbing_meters";
  static void Build(engine::GameObject& root);

  engine::Ref<engine::ui::Text> m_timer;
  engine::Ref<engine::ui::Text> m_altitude;

  // The time left in whole seconds; -1 empties the timer.
  void UpdateTime(int nTime);
  // Metres with two decimals, then the metres text.
  void UpdateAltitude(float nMeter);

  // "2.50" for 2.5 m: the number the altitude text starts with.
  static std::string AltitudeNumber(float nMeter);
};
