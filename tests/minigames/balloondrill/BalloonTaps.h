#pragma once

#include <functional>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "minigames/balloondrill/BD_BalloonDrill.h"

// Fingers on the balloons of the current device, through its camera's ray cast.
namespace balloon_taps {

// Where a finger lands on the balloon: the centre of its collider.
inline engine::Vector2 TapPoint(const BD_Balloon& balloon) { return balloon.m_collider->WorldShape().center; }

// The balloons in flight whose colour passes the test, below the HUD's widgets and alone under
// their tap point, on the current device.
inline std::vector<BD_Balloon*> Balloons(const BD_BalloonDrill& game, const std::function<bool(int)>& colour) {
  std::vector<BD_Balloon*> found;
  for (const auto& ref : game.balloonPool().UsedInstanceArray()) {
    BD_Balloon* balloon = ref.Get();
    if (balloon == nullptr || !balloon->m_collider->enabled() || !colour(balloon->colorId())) continue;
    const engine::Vector2 v = TapPoint(*balloon);
    if (v.y < -860 || v.y > 450 || v.x < -480 || v.x > 480) continue;
    if (engine::Physics2D::Current().OverlapPointAll(v).size() == 1) found.push_back(balloon);
  }
  return found;
}

// The finger goes down on the current device; it lands at the next frame.
inline void Press(const BD_Balloon& balloon) {
  const engine::Vector2 v = TapPoint(balloon);
  engine::Input::Current().TouchDown(0, {v.x + 540, v.y + 960});
}
inline void Release() { engine::Input::Current().TouchUp(0, {0, 0}); }

}  // namespace balloon_taps
