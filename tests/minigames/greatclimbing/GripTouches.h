#pragma once

#include <vector>

#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "minigames/greatclimbing/GC_GreatClimbing.h"

// Fingers on the grips of the current device, through its camera's ray cast.
namespace grip_touches {

inline engine::Vector2 GripPoint(const GC_Grip& grip) { return grip.m_gripImg->circleCollider()->WorldShape().center; }

// The screen pixel over a world point.
inline engine::Vector2 ScreenOf(const GC_GreatClimbing& game, engine::Vector2 vWorld) {
  const engine::Vector3 v = game.m_mainCamera->WorldToScreenPoint({vWorld.x, vWorld.y, 0});
  return {v.x, v.y};
}

// Shown grips that pass the test, well inside the screen, below the HUD and alone under their
// centre.
template <class Test>
std::vector<GC_Grip*> Grips(const GC_GreatClimbing& game, Test test) {
  std::vector<GC_Grip*> found;
  for (const auto& ref : game.gripPool().UsedInstanceArray()) {
    GC_Grip* grip = ref.Get();
    if (grip == nullptr || !grip->gameObject().activeInHierarchy() || !test(*grip)) continue;
    const engine::Vector2 v = ScreenOf(game, GripPoint(*grip));
    if (v.x < 60 || v.x > 1020 || v.y < 60 || v.y > 1400) continue;
    if (engine::Physics2D::Current().OverlapPointAll(GripPoint(*grip)).size() == 1) found.push_back(grip);
  }
  return found;
}

inline void Down(int nFinger, engine::Vector2 vScreen) { engine::Input::Current().TouchDown(nFinger, vScreen); }
inline void Move(int nFinger, engine::Vector2 vScreen) { engine::Input::Current().TouchMove(nFinger, vScreen); }
inline void Up(int nFinger, engine::Vector2 vScreen) { engine::Input::Current().TouchUp(nFinger, vScreen); }

}  // namespace grip_touches
