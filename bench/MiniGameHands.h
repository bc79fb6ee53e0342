#pragma once

// A player's hand for each mini-game, acting every frame through the device's input as a finger
// would (tracing, climbing, tapping, dragging), for the frame and whole-battle benchmarks. Each
// hand has Before(Game&) (called before each frame on the current device) and Reset() (at each
// new round); it keeps its work small, so that the figures are the game's, not the hand's.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "minigames/balloondrill/BD_BalloonDrill.h"
#include "minigames/conveyorbelt/CB_ConveyorBelt.h"
#include "minigames/conveyorbelt/CB_OrderView.h"
#include "minigames/drawshape/DS_DrawShape.h"
#include "minigames/expressions/EX_Expressions.h"
#include "minigames/greatclimbing/GC_GreatClimbing.h"
#include "minigames/picking/PK_Picking.h"
#include "minigames/picking/PickingHud.h"
#include "minigames/snowarena/SA_SnowArena.h"
#include "minigames/snowarena/SA_Snowball.h"
#include "minigames/trickortreat/TT_Toasty.h"
#include "minigames/trickortreat/TT_TrickOrTreat.h"
#include "tests/minigames/balloondrill/BalloonTaps.h"
#include "tests/minigames/greatclimbing/GripTouches.h"

namespace mini_game_hands {

inline engine::Input& Fingers() { return engine::Input::Current(); }

// The screen pixel over a world point, through the device's main camera.
inline std::optional<engine::Vector2> ScreenOfWorld(engine::Vector3 world) {
  const engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) return std::nullopt;
  const engine::Vector3 v = camera->WorldToScreenPoint(world);
  return engine::Vector2{v.x, v.y};
}

// A finger going round the model, one sample a frame; after a whole loop it lifts and asks for
// the next shape.
class Tracer {
 public:
  void Before(DS_DrawShape& game) {
    const qvLinesMesh* model = game.modelShape();
    if (model == nullptr || model->GetLineCount() == 0 || !game.m_camera) return;
    const engine::Vector3 p = model->GetLineStartPos(m_nSample % model->GetLineCount());
    const engine::Vector3 v = game.m_camera->WorldToScreenPoint(p);
    if (m_nSample == 0)
      Fingers().TouchDown(0, {v.x, v.y});
    else
      Fingers().TouchMove(0, {v.x, v.y});
    if (++m_nSample > model->GetLineCount()) {
      Fingers().TouchUp(0, {v.x, v.y});
      game.OnNextShape();
      m_nSample = 0;
    }
  }
  void Reset() { m_nSample = 0; }

 private:
  int m_nSample = 0;
};

// A finger that takes the highest free grip on screen, pulls it down and to the middle a little
// every frame, and lets go near the bottom.
class Climber {
 public:
  void Before(GC_GreatClimbing& game) {
    namespace gt = grip_touches;
    if (!game.m_mainCamera) return;
    if (!m_bHolding) {
      std::vector<GC_Grip*> grips = gt::Grips(game, [](const GC_Grip& g) { return g.isAvailable(); });
      if (grips.empty()) return;
      m_vFinger = gt::ScreenOf(game, gt::GripPoint(*grips.front()));
      for (GC_Grip* grip : grips) {
        const engine::Vector2 v = gt::ScreenOf(game, gt::GripPoint(*grip));
        if (v.y > m_vFinger.y) m_vFinger = v;
      }
      gt::Down(0, m_vFinger);
      m_bHolding = true;
      return;
    }
    if (m_vFinger.y < 120) {
      gt::Up(0, m_vFinger);
      m_bHolding = false;
      return;
    }
    m_vFinger.y -= 45;
    m_vFinger.x += (540 - m_vFinger.x) * 0.1f;
    gt::Move(0, m_vFinger);
  }
  void Reset() { m_bHolding = false; }

 private:
  bool m_bHolding = false;
  engine::Vector2 m_vFinger;
};

// A finger tapping: down on a frame, up on the next, at the point Aim gives (none: no tap).
template <class Game, class Aim>
class Tapper {
 public:
  void Before(Game& game) {
    if (m_bDown) {
      Fingers().TouchUp(0, m_vAt);
      m_bDown = false;
      return;
    }
    if (const std::optional<engine::Vector2> at = Aim{}(game, m_nTap++)) {
      m_vAt = *at;
      Fingers().TouchDown(0, m_vAt);
      m_bDown = true;
    }
  }
  void Reset() {
    m_bDown = false;
    m_nTap = 0;
  }

 private:
  bool m_bDown = false;
  int m_nTap = 0;
  engine::Vector2 m_vAt;
};

// The balloons in flight in turn.
struct AimAtBalloon {
  std::optional<engine::Vector2> operator()(const BD_BalloonDrill& game, int nTap) const {
    const auto& balloons = game.balloonPool().UsedInstanceArray();
    if (balloons.empty()) return std::nullopt;
    const BD_Balloon* balloon = balloons[static_cast<std::size_t>(nTap) % balloons.size()].Get();
    if (balloon == nullptr || !balloon->m_collider->enabled()) return std::nullopt;
    const engine::Vector2 v = balloon_taps::TapPoint(*balloon);
    return ScreenOfWorld({v.x, v.y, 0});
  }
};

// The HUD's slots in turn.
inline std::optional<engine::Vector2> SlotPoint(const engine::GameObject& slot) {
  return engine::ui::EventSystem::ScreenPointOf(slot);
}
struct AimAtExpressionSlot {
  std::optional<engine::Vector2> operator()(const EX_Expressions& game, int nTap) const {
    if (game.hud() == nullptr) return std::nullopt;
    const std::vector<ExpressionSlot*> slots = game.hud()->slots();
    if (slots.empty()) return std::nullopt;
    return SlotPoint(slots[static_cast<std::size_t>(nTap) % slots.size()]->gameObject());
  }
};
struct AimAtLane {
  std::optional<engine::Vector2> operator()(const PK_Picking& game, int nTap) const {
    if (game.hud() == nullptr || game.hud()->slots().empty()) return std::nullopt;
    const auto& slots = game.hud()->slots();
    const PickingSlotHud* slot = slots[static_cast<std::size_t>(nTap) % slots.size()].Get();
    return slot != nullptr ? SlotPoint(slot->gameObject()) : std::nullopt;
  }
};

// A finger dragging: down where Grab says, then moved each frame along the path Drag gives
// (frame by frame from the grab point), up after nFrames moves.
template <class Game, class Grab, class Drag, int nFrames>
class Dragger {
 public:
  void Before(Game& game) {
    if (!m_bDown) {
      if (const std::optional<engine::Vector2> at = Grab{}(game, m_nDrag++)) {
        m_vFrom = m_vAt = *at;
        Fingers().TouchDown(0, m_vAt);
        m_bDown = true;
        m_nMove = 0;
      }
      return;
    }
    if (m_nMove == nFrames) {
      Fingers().TouchUp(0, m_vAt);
      m_bDown = false;
      return;
    }
    m_vAt = Drag{}(game, m_vFrom, ++m_nMove);
    Fingers().TouchMove(0, m_vAt);
  }
  void Reset() {
    m_bDown = false;
    m_nDrag = 0;
  }

 private:
  bool m_bDown = false;
  int m_nDrag = 0;
  int m_nMove = 0;
  engine::Vector2 m_vFrom, m_vAt;
};

// A meal on the belt, carried towards the first plate shown.
struct GrabMeal {
  std::optional<engine::Vector2> operator()(const CB_ConveyorBelt& game, int nDrag) const {
    const auto& meals = game.mealPool().UsedInstanceArray();
    if (meals.empty()) return std::nullopt;
    const CB_Meal* meal = meals[static_cast<std::size_t>(nDrag) % meals.size()].Get();
    if (meal == nullptr || meal->mealElt() == nullptr || meal->bIsDragged()) return std::nullopt;
    return ScreenOfWorld(meal->transform().position());
  }
};
struct DragToPlate {
  engine::Vector2 operator()(const CB_ConveyorBelt& game, engine::Vector2 from, int nMove) const {
    engine::Vector2 to{540, 400};
    for (const auto& view : game.orderViews())
      if (view && view->bIsShown())
        if (const auto v = ScreenOfWorld(view->transform().position())) {
          to = *v;
          break;
        }
    const float t = static_cast<float>(nMove) / 6;
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
  }
};

// A snowball pulled up and thrown.
struct GrabSnowball {
  std::optional<engine::Vector2> operator()(const SA_SnowArena& game, int nDrag) const {
    const auto& balls = game.snowballPool().UsedInstanceArray();
    if (balls.empty()) return std::nullopt;
    const SA_Snowball* ball = balls[static_cast<std::size_t>(nDrag) % balls.size()].Get();
    return ball != nullptr ? ScreenOfWorld(ball->transform().position()) : std::nullopt;
  }
};
struct FlickUp {
  engine::Vector2 operator()(const SA_SnowArena&, engine::Vector2 from, int nMove) const {
    return {from.x + 4.0f * static_cast<float>(nMove), from.y + 60.0f * static_cast<float>(nMove)};
  }
};

// The character held and walked from side to side.
struct GrabToasty {
  std::optional<engine::Vector2> operator()(const TT_TrickOrTreat& game, int) const {
    return game.toasty() != nullptr ? ScreenOfWorld(game.toasty()->transform().position()) : std::nullopt;
  }
};
struct SideToSide {
  engine::Vector2 operator()(const TT_TrickOrTreat&, engine::Vector2 from, int nMove) const {
    const int nPhase = nMove % 40;
    const float fOffset = static_cast<float>(nPhase < 20 ? nPhase : 40 - nPhase) * 15.0f;
    return {from.x + fOffset - 150.0f, from.y};
  }
};

using BalloonTapper = Tapper<BD_BalloonDrill, AimAtBalloon>;
using ExpressionTapper = Tapper<EX_Expressions, AimAtExpressionSlot>;
using LaneTapper = Tapper<PK_Picking, AimAtLane>;
using MealDragger = Dragger<CB_ConveyorBelt, GrabMeal, DragToPlate, 6>;
using SnowballThrower = Dragger<SA_SnowArena, GrabSnowball, FlickUp, 4>;
using ToastyWalker = Dragger<TT_TrickOrTreat, GrabToasty, SideToSide, 120>;

}  // namespace mini_game_hands
