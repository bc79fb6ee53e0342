// Each mini-game played with the mouse alone, as a player at the window plays it: a round against
// the bot in a 540x960 window on SDL's offscreen driver, where presses, drags and releases posted
// to the window (never the game's own calls) reach the game through its camera's ray cast or the
// HUD, and make the player score; played well for a whole round, they beat the bot at the
// difficulty a normal battle gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "flow/hud/HudManager.h"
#include "minigames/conveyorbelt/CB_ConveyorBelt.h"
#include "minigames/drawshape/DS_DrawShape.h"
#include "minigames/drawshape/DrawShapeHud.h"
#include "minigames/expressions/EX_Expressions.h"
#include "minigames/picking/PK_Picking.h"
#include "minigames/picking/PickingHud.h"
#include "minigames/snowarena/SA_Obstacle.h"
#include "minigames/snowarena/SA_SnowArena.h"
#include "minigames/trickortreat/TT_TrickOrTreat.h"
#include "tests/minigames/balloondrill/BalloonTaps.h"
#include "tests/minigames/drawshape/DrawShapeStrokes.h"
#include "tests/minigames/framework/WindowRound.h"
#include "tests/minigames/greatclimbing/GripTouches.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using window_round::WindowRound;

Vector3 At(Vector2 v) { return {v.x, v.y, 0}; }

// One move of a player when the game offers one: true when the mouse acted.
using Move = std::function<bool(WindowRound&)>;

// A balloon of the objective's colour, clicked.
bool PopABalloon(WindowRound& round) {
  auto* game = round.Game<BD_BalloonDrill>();
  if (game == nullptr || game->networkConfig() == nullptr) return false;
  const int o = game->networkConfig()->nObjectiveId();
  const auto balloons = round.On([&] { return balloon_taps::Balloons(*game, [o](int c) { return c == o; }); });
  if (balloons.empty()) return false;
  round.Click(round.WindowOf(At(balloon_taps::TapPoint(*balloons.front()))));
  return true;
}

// A meal riding the belt, dragged onto a plate whose order takes it.
bool ServeAPlate(WindowRound& round) {
  auto* game = round.Game<CB_ConveyorBelt>();
  if (game == nullptr) return false;
  for (const auto& meal : game->mealPool().UsedInstanceArray()) {
    if (!meal || meal->mealElt() == nullptr || meal->bIsDragged() || meal->vLaunchedSpeed().x != 0) continue;
    const Vector2 from = round.WindowOf(meal->transform().position());
    if (from.x < 40 || from.x > 500 || from.y < 100 || from.y > 900) continue;
    for (const auto& view : game->orderViews()) {
      if (!view || !view->bIsShown() || !view->bIsEmpty() || !(view->transform().position() == view->vSlotPosition()) ||
          !view->GetOrder().IsMealValid(meal->itemId(), meal->colorId()))
        continue;
      round.Drag(from, round.WindowOf(view->transform().position()));
      return true;
    }
  }
  return false;
}

// The model traced from its first sample to its last.
bool TraceTheShape(WindowRound& round) {
  auto* game = round.Game<DS_DrawShape>();
  if (game == nullptr) return false;
  const std::vector<Vector2> samples = round.On([&] { return draw_strokes::ModelSamples(*game); });
  if (samples.size() < 2) return false;
  round.Press(round.WindowOf(At(samples.front())));
  for (std::size_t i = 3; i < samples.size(); i += 3) round.Move(round.WindowOf(At(samples[i])));
  round.Release(round.WindowOf(At(samples.back())));
  return true;
}

// A character showing a wanted face, clicked.
bool FindAFace(WindowRound& round) {
  auto* game = round.Game<EX_Expressions>();
  if (game == nullptr || game->networkConfig() == nullptr) return false;
  for (const auto& ref : game->itemPool().UsedInstanceArray()) {
    const EX_Character* item = ref.Get();
    if (item == nullptr || item->state() != EX_Character::CharacterState::idle ||
        !game->networkConfig()->IsGood(item->nExpressionMask(), 99))
      continue;
    const Vector2 at = round.WindowOf(At(item->m_collider->WorldShape().center));
    if (at.x < 20 || at.x > 520 || at.y < 120 || at.y > 900) continue;
    round.Click(at);
    return true;
  }
  return false;
}

// A grip pulled down the window: the climber goes up.
bool PullAGrip(WindowRound& round) {
  auto* game = round.Game<GC_GreatClimbing>();
  if (game == nullptr) return false;
  const auto grips =
      round.On([&] { return grip_touches::Grips(*game, [](const GC_Grip& g) { return g.isAvailable(); }); });
  for (const GC_Grip* grip : grips) {
    const Vector2 from = round.WindowOf(At(grip_touches::GripPoint(*grip)));
    // In the window, below the HUD's panels (which take the presses over them) and low enough to pull.
    if (from.x < 30 || from.x > 510 || from.y < 120 || from.y > 600) continue;
    round.Drag(from, from + Vector2{0, 300}, 8);
    return true;
  }
  return false;
}

// The slot under a good item in the catching zone, clicked on the HUD.
bool CatchAnItem(WindowRound& round) {
  auto* game = round.Game<PK_Picking>();
  if (game == nullptr || game->hud() == nullptr) return false;
  for (const auto& ref : game->itemPool().UsedInstanceArray()) {
    if (!ref || ref->bEnding() || !PK_PickingTypes::IsGood(ref->itemType()) ||
        std::fabs(ref->transform().localPosition().y - PK_PickingTypes::fPICKZONEY) > 40)
      continue;
    const auto& slots = game->hud()->slots();
    const auto lane = static_cast<std::size_t>(ref->nLaneId());
    if (lane >= slots.size() || !slots[lane]) continue;
    const Vector2 at = round.On([&] {
      engine::GameObject& slot = slots[lane]->gameObject();
      const auto* canvas = slot.GetComponentInParent<engine::ui::Canvas>();
      Vector2 sum;
      for (const Vector3& c : engine::ui::RectTransform::Of(slot)->GetWorldCorners()) {
        const Vector2 s = canvas->WorldToScreenPoint(c);
        sum = sum + Vector2{s.x, static_cast<float>(window_round::kHeight) - s.y};
      }
      return sum * 0.25f;
    });
    round.Click(at);
    return true;
  }
  return false;
}

// The waiting snowball flicked towards a target.
bool ThrowASnowball(WindowRound& round) {
  auto* game = round.Game<SA_SnowArena>();
  if (game == nullptr) return false;
  const SA_Snowball* ball = nullptr;
  for (const auto& ref : game->snowballPool().UsedInstanceArray())
    if (ref && ref->ballState() == SA_Snowball::BallState::idle) ball = ref.Get();
  const SA_Target* target = nullptr;
  for (const auto& ref : game->targetPool().UsedInstanceArray())
    if (ref && !ref->bTouched() && ref->gameObject().activeInHierarchy()) target = ref.Get();
  if (ball == nullptr || target == nullptr) return false;
  const Vector2 from = round.WindowOf(ball->transform().position());
  const Vector2 to = round.WindowOf(target->transform().position());
  const Vector2 d = to - from;
  round.Drag(from, from + d * (40.0f / d.Magnitude()), 4);
  return true;
}

// The character dragged onto the nearest candy, in a quick flick that leaps over what lies
// between.
bool PickACandy(WindowRound& round) {
  auto* game = round.Game<TT_TrickOrTreat>();
  if (game == nullptr || game->toasty() == nullptr) return false;
  const Vector2 from = round.WindowOf(game->toasty()->transform().position());
  const auto candies = round.On([] { return engine::Context::Require().scene().FindObjectsOfType<TT_Candy>(); });
  const TT_Candy* nearest = nullptr;
  float fNearest = 1e9f;
  for (const TT_Candy* candy : candies) {
    const float f = (round.WindowOf(candy->transform().position()) - from).Magnitude();
    if (!candy->bAlreadyTake() && f < fNearest) nearest = candy, fNearest = f;
  }
  if (nearest == nullptr) return false;
  round.Drag(from, round.WindowOf(nearest->transform().position()), 2);
  return true;
}

// --- Playing to win ---------------------------------------------------------------------------

// The window pixel at the centre of a HUD element.
Vector2 UiCentre(WindowRound& round, engine::GameObject& element) {
  return round.On([&] {
    const auto* canvas = element.GetComponentInParent<engine::ui::Canvas>();
    Vector2 sum;
    for (const Vector3& c : engine::ui::RectTransform::Of(element)->GetWorldCorners()) {
      const Vector2 s = canvas->WorldToScreenPoint(c);
      sum = sum + Vector2{s.x, static_cast<float>(window_round::kHeight) - s.y};
    }
    return sum * 0.25f;
  });
}

// The shape traced once, whole, then the next one asked for as soon as the button shows: a shape
// traced again scores nothing.
bool TraceEveryShape(WindowRound& round) {
  auto* game = round.Game<DS_DrawShape>();
  if (game == nullptr) return false;
  DrawShapeHud* hud = round.On([] { return HudManager::instance()->GetHud<DrawShapeHud>(GameHudType::miniGame); });
  engine::ui::Button* next = hud != nullptr ? hud->m_nextShapeButton.Get() : nullptr;
  if (next != nullptr && next->interactable()) {
    round.Steps(16);  // the button slides in
    round.Click(UiCentre(round, next->gameObject()));
    return true;
  }
  const std::vector<Vector2> samples = round.On([&] { return draw_strokes::ModelSamples(*game); });
  if (samples.size() < 2 || game->playerShape().GetLineCount() > 0) return false;
  round.Press(round.WindowOf(At(samples.front())));
  for (std::size_t i = 3; i < samples.size(); i += 3) round.Move(round.WindowOf(At(samples[i])));
  round.Move(round.WindowOf(At(samples.front())));
  round.Release(round.WindowOf(At(samples.front())));
  return true;
}

// The waiting snowball carried across the launch area to a spot with a clear line to the best
// target, and flicked at it from there: gold before red, none behind a rock or a snowman, none
// that a ball already flies to.
Move ThrowAtTheBestTarget() {
  auto aimed = std::make_shared<std::map<const SA_Target*, double>>();
  return [aimed](WindowRound& round) {
    auto* game = round.Game<SA_SnowArena>();
    if (game == nullptr) return false;
    const double fNow = round.On([] { return engine::Context::Require().time().time(); });
    const SA_Snowball* ball = nullptr;
    for (const auto& ref : game->snowballPool().UsedInstanceArray())
      if (ref && ref->ballState() == SA_Snowball::BallState::idle) ball = ref.Get();
    if (ball == nullptr) return false;
    const Vector3 vBall = ball->transform().position();
    const auto obstacles = round.On([] { return engine::Context::Require().scene().FindObjectsOfType<SA_Obstacle>(); });
    // The flick: six frames of 16 world units towards the target, inside the launch area.
    constexpr float kFlick = 6 * 16;
    const auto clear = [&](Vector2 from, Vector3 to) {
      const Vector2 d{to.x - from.x, to.y - from.y};
      const float fLength = d.Magnitude();
      if (d.y / fLength < 0.3f) return false;
      const Vector2 r = from + d * (kFlick / fLength);
      for (const SA_Obstacle* obstacle : obstacles) {
        if (!obstacle->gameObject().activeInHierarchy()) continue;
        const Vector3 o = obstacle->transform().position();
        const Vector2 e{to.x - r.x, to.y - r.y};
        const float u = ((o.x - r.x) * e.x + (o.y - r.y) * e.y) / (e.x * e.x + e.y * e.y);
        if (u < 0 || u > 1) continue;
        if ((Vector2{r.x + e.x * u - o.x, r.y + e.y * u - o.y}).Magnitude() < 60 + 45 + 10) return false;
      }
      return true;
    };
    const SA_Target* best = nullptr;
    Vector2 vSpot;
    for (const auto& ref : game->targetPool().UsedInstanceArray()) {
      const SA_Target* target = ref.Get();
      if (target == nullptr || target->bTouched() || !target->gameObject().activeInHierarchy() ||
          target->state() == SA_Target::TargetState::getout ||
          (best != nullptr && !(target->bGold() && !best->bGold())))
        continue;
      if (auto it = aimed->find(target); it != aimed->end() && fNow - it->second < 1.5) continue;
      // The nearest spot to the ball first: the shortest carry.
      for (float dx = 0; dx <= 800; dx += 50)
        for (float s : {1.0f, -1.0f}) {
          const Vector2 spot{vBall.x + s * dx, -820};
          if (best == target || std::fabs(spot.x) > 400 || !clear(spot, target->transform().position())) continue;
          best = target;
          vSpot = spot;
        }
    }
    if (best == nullptr) return false;
    (*aimed)[best] = fNow;
    const Vector3 t = best->transform().position();
    const Vector2 d{t.x - vSpot.x, t.y - vSpot.y};
    const Vector2 u = d * (1.0f / d.Magnitude());
    // The drag begins at the first motion and keeps the ball where it is from the pointer then:
    // a one-pixel start, as a hand's, keeps the ball under the pointer.
    round.Press(round.WindowOf(vBall));
    round.Move(round.WindowOf(vBall) + Vector2{0, -1});
    for (int i = 1; i <= 4; ++i)
      round.Move(round.WindowOf(
          At(Vector2{vBall.x, vBall.y} + (vSpot - Vector2{vBall.x, vBall.y}) * (static_cast<float>(i) / 4))));
    for (int i = 1; i <= 6; ++i) round.Move(round.WindowOf(At(vSpot + u * (kFlick * static_cast<float>(i) / 6))));
    round.Release(round.WindowOf(At(vSpot + u * kFlick)));
    return true;
  };
}

// The character carried onto the richest candy that no enemy is near, or, with none, out of the
// way of the enemies that come near it.
bool PickTheBestCandy(WindowRound& round) {
  auto* game = round.Game<TT_TrickOrTreat>();
  if (game == nullptr || game->toasty() == nullptr) return false;
  const Vector3 vToasty = game->toasty()->transform().position();
  const auto [candies, enemies] = round.On([] {
    engine::Scene& scene = engine::Context::Require().scene();
    return std::pair{scene.FindObjectsOfType<TT_Candy>(), scene.FindObjectsOfType<TT_Enemy>()};
  });
  // How near the closest enemy comes to a point, in world units.
  const auto danger = [&](Vector3 v) {
    float fNearest = 1e9f;
    for (const TT_Enemy* enemy : enemies)
      if (enemy->gameObject().activeInHierarchy())
        fNearest = std::min(
            fNearest,
            (Vector2{enemy->transform().position().x - v.x, enemy->transform().position().y - v.y}).Magnitude());
    return fNearest;
  };
  constexpr float kSafe = 170;
  const TT_Candy* best = nullptr;
  for (const TT_Candy* candy : candies) {
    if (candy->bAlreadyTake() || !candy->gameObject().activeInHierarchy() ||
        danger(candy->transform().position()) < kSafe)
      continue;
    if (best == nullptr || candy->candyType() == TT_TrickOrTreatTypes::CandyType::gold) best = candy;
  }
  Vector3 vTo;
  if (best != nullptr) {
    vTo = best->transform().position();
  } else if (danger(vToasty) < kSafe) {
    const TT_GameArea& area = game->gameArea();
    float fSafest = -1;
    for (float y = area.y + 100; y <= area.y + area.height - 100; y += 80)
      for (float x = area.x + 100; x <= area.x + area.width - 100; x += 80)
        if (const float f = danger({x, y, 0}); f > fSafest) fSafest = f, vTo = {x, y, 0};
  } else {
    return false;
  }
  // The drag begins at the first motion, and the character keeps its place from the pointer
  // then: a one-pixel start, as a hand's, keeps it under the pointer.
  const Vector2 from = round.WindowOf(vToasty);
  round.Press(from);
  round.Move(from + Vector2{0, -1});
  round.Move(round.WindowOf(vTo));
  round.Release(round.WindowOf(vTo));
  return true;
}

// The highest free grip below the HUD pulled down to the window's foot; when the free ones are
// all low, a flower higher up tapped away first, so that its grip can be pulled.
bool ClimbTheBestGrip(WindowRound& round) {
  auto* game = round.Game<GC_GreatClimbing>();
  if (game == nullptr) return false;
  const auto grips = round.On([&] { return grip_touches::Grips(*game, [](const GC_Grip&) { return true; }); });
  const GC_Grip* free = nullptr;
  const GC_Grip* flower = nullptr;
  Vector2 vFree{0, 1e9f}, vFlower{0, 1e9f};
  for (const GC_Grip* grip : grips) {
    const Vector2 v = round.WindowOf(At(grip_touches::GripPoint(*grip)));
    // In the window and below the HUD's panels, which take the presses over them.
    if (v.x < 40 || v.x > 500 || v.y < 130 || v.y > 900) continue;
    if (grip->isAvailable() && v.y < vFree.y) free = grip, vFree = v;
    if (!grip->isAvailable() && v.y < vFlower.y) flower = grip, vFlower = v;
  }
  if (flower != nullptr && (free == nullptr || (vFree.y > 560 && vFlower.y < vFree.y - 200))) {
    round.Click(vFlower);
    return true;
  }
  if (free == nullptr) return false;
  round.Drag(vFree, {vFree.x, 940}, 8);
  return true;
}

struct Case {
  MiniGames game;
  const char* name;
  Move move;
  double fStep = engine::Simulation::kDefaultStep;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MouseRoundTest : public ::testing::TestWithParam<Case> {};

TEST_P(MouseRoundTest, TheMouseAloneMakesThePlayerScore) {
  WindowRound round(GetParam().game);
  ASSERT_NE(round.display(), nullptr) << round.why();
  ASSERT_TRUE(round.StartPlaying());
  int nMoves = 0;
  while (round.Playing() && round.Score() <= 0) {
    if (GetParam().move(round))
      ++nMoves;
    else
      round.Steps(1);
  }
  EXPECT_GT(round.Score(), 0) << nMoves << " moves";
  if (auto* climbing = round.Game<GC_GreatClimbing>()) {
    EXPECT_GT(climbing->nMaxAltitudeReach(), 0);
  }
  if (auto* belt = round.Game<CB_ConveyorBelt>()) {
    EXPECT_GT(belt->conveyorBeltStats().at(0), 0) << "a plate served";
  }
}

INSTANTIATE_TEST_SUITE_P(MiniGames, MouseRoundTest,
                         ::testing::Values(Case{MiniGames::BalloonDrill, "BalloonDrill", &PopABalloon},
                                           Case{MiniGames::ConveyorBelt, "ConveyorBelt", &ServeAPlate},
                                           Case{MiniGames::DrawShape, "DrawShape", &TraceTheShape},
                                           Case{MiniGames::Expressions, "Expressions", &FindAFace},
                                           Case{MiniGames::GreatClimbing, "GreatClimbing", &PullAGrip},
                                           Case{MiniGames::Picking, "Picking", &CatchAnItem},
                                           Case{MiniGames::SnowArena, "SnowArena", &ThrowASnowball},
                                           Case{MiniGames::TrickOrTreat, "TrickOrTreat", &PickACandy}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A whole round played well with the mouse beats the bot at a normal battle's difficulty.
class MouseWinTest : public ::testing::TestWithParam<Case> {};

TEST_P(MouseWinTest, AWholeRoundPlayedWellBeatsTheBot) {
  WindowRound round(GetParam().game, GetParam().fStep);
  ASSERT_NE(round.display(), nullptr) << round.why();
  ASSERT_TRUE(round.StartPlaying());
  int nMoves = 0, nOwn = 0, nBot = 0;
  const auto bot = [&] {
    return round.On([] { return BattleContext::instance()->GetPlayer(1)->currentLocalScore(); });
  };
  while (round.Playing()) {
    nOwn = round.Score();
    nBot = bot();
    if (GetParam().move(round))
      ++nMoves;
    else
      round.Steps(1);
  }
  RecordProperty("difficulty", round.On([] { return static_cast<int>(BattleContext::instance()->botDifficulty()); }));
  RecordProperty("player", nOwn);
  RecordProperty("bot", nBot);
  EXPECT_GT(nOwn, nBot) << nMoves << " moves";
}

INSTANTIATE_TEST_SUITE_P(MiniGames, MouseWinTest,
                         ::testing::Values(Case{MiniGames::BalloonDrill, "BalloonDrill", &PopABalloon},
                                           Case{MiniGames::ConveyorBelt, "ConveyorBelt", &ServeAPlate},
                                           Case{MiniGames::DrawShape, "DrawShape", &TraceEveryShape},
                                           Case{MiniGames::Expressions, "Expressions", &FindAFace},
                                           Case{MiniGames::Picking, "Picking", &CatchAnItem},
                                           Case{MiniGames::SnowArena, "SnowArena", ThrowAtTheBestTarget()},
                                           Case{MiniGames::TrickOrTreat, "TrickOrTreat", &PickTheBestCandy},
                                           Case{MiniGames::GreatClimbing, "GreatClimbing", &ClimbTheBestGrip,
                                                1.0 / 16}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
