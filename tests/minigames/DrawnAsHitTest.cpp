// Each mini-game's world as the window draws it, against what a finger can hit: a round against
// the bot in a 540x960 window, where every collider in view and what its object draws overlap
// (at least 90% of the smaller of the collider's box, projected through the camera, and the
// drawn rectangle lies inside the other: a waiting snowball is grabbed in a wider circle than it
// is drawn, a balloon is drawn taller than its circle) and what is drawn is at least 40x40
// window pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"
#include "minigames/picking/PK_Item.h"
#include "tests/minigames/framework/WindowRound.h"

namespace {

using engine::display::PixelRect;
using window_round::WindowRound;

constexpr float kMinCover = 0.9f;
constexpr int kMinSide = 40;

struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Add(engine::Vector2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  void Add(const PixelRect& r) {
    Add(engine::Vector2{static_cast<float>(r.x), static_cast<float>(r.y)});
    Add(engine::Vector2{static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h)});
  }
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  float area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  Box Intersect(const Box& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

// The collider's shape projected through the camera, as a window box.
Box ColliderBox(WindowRound& round, const engine::Collider2D& collider) {
  const engine::Shape2D shape = collider.WorldShape();
  const float z = collider.transform().position().z;
  Box box;
  if (shape.kind == engine::Shape2D::Kind::Circle) {
    for (const engine::Vector2 d : {engine::Vector2{-1, -1}, engine::Vector2{1, 1}})
      box.Add(round.WindowOf({shape.center.x + d.x * shape.radius, shape.center.y + d.y * shape.radius, z}));
  } else {
    const engine::Vector2 ax = shape.axisX * shape.halfExtents.x;
    const engine::Vector2 ay = engine::Vector2{-shape.axisX.y, shape.axisX.x} * shape.halfExtents.y;
    for (const float sx : {-1.0f, 1.0f})
      for (const float sy : {-1.0f, 1.0f}) {
        const engine::Vector2 p = shape.center + ax * sx + ay * sy;
        box.Add(round.WindowOf({p.x, p.y, z}));
      }
  }
  return box;
}

// What an object and the objects under it drew.
Box DrawnBox(const engine::GameObject& object, const std::vector<engine::display::FrameDrawer::DrawnRenderer>& drawn) {
  Box box;
  for (const auto& d : drawn)
    for (const engine::Transform* t = &d.renderer->transform(); t != nullptr; t = t->parent())
      if (t == &object.transform()) {
        box.Add(d.bounds);
        break;
      }
  return box;
}

// Objects a player acts on without a 2D collider of their own (the picking's falling items,
// caught through the slots under them; the draw shape's model, traced by the finger): they must
// be big enough to see.
using Shown = std::function<std::vector<const engine::GameObject*>()>;

struct Case {
  MiniGames game;
  const char* name;
  Shown shown = [] { return std::vector<const engine::GameObject*>(); };
};

std::vector<const engine::GameObject*> PickingItems() {
  std::vector<const engine::GameObject*> out;
  for (const PK_Item* item : engine::Context::Require().scene().FindObjectsOfType<PK_Item>())
    out.push_back(&item->gameObject());
  return out;
}

std::vector<const engine::GameObject*> DrawShapeModel() {
  const engine::GameObject* model = engine::Context::Require().scene().Find("ModelMesh");
  return model != nullptr ? std::vector<const engine::GameObject*>{model} : std::vector<const engine::GameObject*>{};
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class DrawnAsHitTest : public ::testing::TestWithParam<Case> {};

TEST_P(DrawnAsHitTest, EveryColliderInViewIsDrawnOverAndBigEnoughToSee) {
  WindowRound round(GetParam().game);
  ASSERT_NE(round.display(), nullptr) << round.why();
  ASSERT_TRUE(round.StartPlaying());
  const Box window{0, 0, window_round::kWidth, window_round::kHeight};
  int nChecked = 0;
  // A few looks over the round, as its objects come and go.
  for (int nLook = 0; nLook < 4 && round.Playing(); ++nLook) {
    round.Steps(45);
    if (!round.Playing()) break;
    round.display()->Capture();
    const auto& drawn = round.display()->lastDrawn();
    round.On([&] {
      for (const engine::Collider2D* collider :
           engine::Context::Require().scene().FindObjectsOfType<engine::Collider2D>()) {
        if (!collider->counts()) continue;
        const Box hit = ColliderBox(round, *collider);
        if (hit.Intersect(window).area() < 0.5f * hit.area()) continue;  // mostly out of view
        const Box seen = DrawnBox(collider->gameObject(), drawn);
        const std::string what = collider->gameObject().name();
        ++nChecked;
        ASSERT_FALSE(seen.empty()) << what << " draws nothing over its collider " << hit;
        EXPECT_GE(seen.Intersect(hit).area(), kMinCover * std::min(hit.area(), seen.area()))
            << what << ": drawn " << seen << ", collider " << hit;
        EXPECT_GE(seen.width(), kMinSide) << what << ": drawn " << seen;
        EXPECT_GE(seen.height(), kMinSide) << what << ": drawn " << seen;
      }
      for (const engine::GameObject* object : GetParam().shown()) {
        const Box seen = DrawnBox(*object, drawn);
        if (seen.Intersect(window).empty()) continue;
        ++nChecked;
        EXPECT_GE(seen.width(), kMinSide) << object->name() << ": drawn " << seen;
        EXPECT_GE(seen.height(), kMinSide) << object->name() << ": drawn " << seen;
      }
    });
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(nChecked, 0) << "no collider came into view";
}

INSTANTIATE_TEST_SUITE_P(
    MiniGames, DrawnAsHitTest,
    ::testing::Values(Case{MiniGames::BalloonDrill, "BalloonDrill"}, Case{MiniGames::ConveyorBelt, "ConveyorBelt"},
                      Case{MiniGames::DrawShape, "DrawShape", &DrawShapeModel},
                      Case{MiniGames::Expressions, "Expressions"}, Case{MiniGames::GreatClimbing, "GreatClimbing"},
                      Case{MiniGames::Picking, "Picking", &PickingItems}, Case{MiniGames::SnowArena, "SnowArena"},
                      Case{MiniGames::TrickOrTreat, "TrickOrTreat"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
