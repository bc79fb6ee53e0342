// Where a mini-game tells kinds apart by colour, the window shows them apart: a round against the
// bot in a 540x960 window, where the pixels at the centre of every drawn object of a kind lie at
// least 60 apart (8-bit RGB distance) from those of every other kind it is told apart from.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "tests/minigames/framework/WindowRound.h"

namespace {

using window_round::WindowRound;

constexpr double kMinDistance = 60;

// The kind a sprite shows, within a group of kinds the player tells apart; none when the sprite
// is not one of them.
using Kind = std::pair<int, std::string>;
using KindOf = std::function<std::optional<Kind>(const std::string& sprite)>;

bool Starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Each name of the list is a kind of its own, within one group.
KindOf Named(std::vector<std::string> prefixes) {
  return [prefixes](const std::string& sprite) -> std::optional<Kind> {
    for (const std::string& p : prefixes)
      if (Starts(sprite, p)) return Kind{0, sprite};
    return std::nullopt;
  };
}

// The conveyor belt: a meal's colour mark and a plate of the same colour are one kind; the dishes
// are told apart among themselves.
std::optional<Kind> ConveyorKind(const std::string& sprite) {
  if (Starts(sprite, "Plate_")) return Kind{0, sprite.substr(6)};
  if (Starts(sprite, "Color_")) return Kind{0, sprite.substr(6)};
  if (Starts(sprite, "Dish_")) return Kind{1, sprite.substr(5)};
  return std::nullopt;
}

// The expressions: faces are told apart by their eyes and by their mouths, drawn over the body
// and not under its glow.
std::optional<Kind> FaceKind(const std::string& sprite) {
  if (Starts(sprite, "Eye_")) return Kind{0, sprite};
  if (Starts(sprite, "Mouth_")) return Kind{1, sprite};
  return std::nullopt;
}

struct Case {
  MiniGames game;
  const char* name;
  KindOf kindOf;
};

double Distance(engine::Color a, engine::Color b) {
  const double dr = (a.r - b.r) * 255, dg = (a.g - b.g) * 255, db = (a.b - b.b) * 255;
  return std::sqrt(dr * dr + dg * dg + db * db);
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class KindColoursTest : public ::testing::TestWithParam<Case> {};

TEST_P(KindColoursTest, EveryKindIsDrawnInAColourOfItsOwn) {
  WindowRound round(GetParam().game);
  ASSERT_NE(round.display(), nullptr) << round.why();
  ASSERT_TRUE(round.StartPlaying());
  std::map<Kind, engine::Color> seen;
  for (int nLook = 0; nLook < 12 && round.Playing(); ++nLook) {
    round.Steps(30);
    if (!round.Playing()) break;
    const auto pixels = round.display()->Capture();
    const auto& drawn = round.display()->lastDrawn();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const auto* sprite = dynamic_cast<const engine::SpriteRenderer*>(drawn[i].renderer);
      if (sprite == nullptr || !sprite->sprite()) continue;
      const std::optional<Kind> kind = GetParam().kindOf(sprite->sprite()->name());
      if (!kind || seen.count(*kind) != 0) continue;
      const auto& b = drawn[i].bounds;
      const int x = b.x + b.w / 2, y = b.y + b.h / 2;
      if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height || b.w < 6 || b.h < 6) continue;
      // Only where nothing drawn later covers the centre.
      bool bCovered = false;
      for (std::size_t j = i + 1; j < drawn.size() && !bCovered; ++j) {
        const auto& o = drawn[j].bounds;
        bCovered = x >= o.x && x < o.x + o.w && y >= o.y && y < o.y + o.h;
      }
      if (!bCovered) seen.emplace(*kind, pixels.At(x, y));
    }
  }
  std::map<int, int> kindsPerGroup;
  for (const auto& [kind, colour] : seen) ++kindsPerGroup[kind.first];
  ASSERT_FALSE(kindsPerGroup.empty()) << "no kind came into view";
  for (const auto& [group, n] : kindsPerGroup) EXPECT_GE(n, 2) << "group " << group << ": one kind seen";
  for (auto a = seen.begin(); a != seen.end(); ++a)
    for (auto b = std::next(a); b != seen.end(); ++b) {
      if (a->first.first != b->first.first) continue;
      EXPECT_GE(Distance(a->second, b->second), kMinDistance)
          << a->first.second << " (" << a->second.r * 255 << ", " << a->second.g * 255 << ", " << a->second.b * 255
          << ") against " << b->first.second << " (" << b->second.r * 255 << ", " << b->second.g * 255 << ", "
          << b->second.b * 255 << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(MiniGames, KindColoursTest,
                         ::testing::Values(Case{MiniGames::BalloonDrill, "BalloonDrill", Named({"Balloon_"})},
                                           Case{MiniGames::ConveyorBelt, "ConveyorBelt", &ConveyorKind},
                                           Case{MiniGames::Expressions, "Expressions", &FaceKind},
                                           Case{MiniGames::Picking, "Picking", Named({"Item_"})},
                                           Case{MiniGames::SnowArena, "SnowArena",
                                                Named({"Target", "GoldTarget", "Rock", "Snowman"})},
                                           Case{MiniGames::TrickOrTreat, "TrickOrTreat",
                                                Named({"Candy_", "Ghost", "Pumpky", "Reaper", "Toasty"})}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
