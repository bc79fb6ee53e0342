#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "minigames/greatclimbing/GC_NetworkConfig.h"
#include "tests/minigames/greatclimbing/WallDigest.h"
#include "tests/testing/Testing.h"
#include "toolkit/TwRndHandler.h"

// The wall's growth, on configurations made by hand: each device grows its own wall from the
// host's seed with its own seeded generator.
namespace {

using Types = GC_GreatClimbingTypes;
using Data = Types::GreatClimbingData;
using Band = Types::GreatClimbingDataSequence;
constexpr float S = 384;

Band MakeBand(float fDistMin, float fDistMax, engine::Vector2 vCount, float fAngle = 110) {
  Band band;
  band.distMin = fDistMin;
  band.distMax = fDistMax;
  band.fAngle = fAngle;
  band.nextGripCount = vCount;
  band.gripSizeProbability = engine::AnimationCurve::Linear(0, 0, 1, 2);
  band.gripObstacleLifeProbability = engine::AnimationCurve::Linear(0, 0, 1, 3);
  return band;
}

Data MakeData(std::vector<Band> bands) {
  Data data;
  data.sequencesArray = std::move(bands);
  return data;
}

Data Climbable() { return MakeData({MakeBand(380, 600, {3, 5}, 140)}); }

// Two devices, each with its own scene, seeded generator and configuration.
class GC_NetworkConfigTest : public ::testing::Test {
 protected:
  template <class F>
  decltype(auto) On(int n, F&& fn) {
    engine::ContextScope scope(m_sim.device(n));
    return fn();
  }

  // A device's configuration grown from that seed, as a client receiving the host's record.
  GC_NetworkConfig& Grown(int n, std::uint32_t nSeed, const Data& data) {
    return On(n, [&]() -> GC_NetworkConfig& {
      engine::Scene& scene = engine::Context::Require().scene();
      auto& config = scene.CreateObject("Config").AddComponent<GC_NetworkConfig>();
      config.fWallEltSize(S);
      config.computeAltFunc([](int nX, int nY) { return std::max(0.0f, S * nY / 1000 - std::abs(S * nX / 1000)); });
      config.recoverGameData([&config, data](int) {
        config.InitAfterRecover(data);
        return std::optional<Data>(data);
      });
      config.RpcRecoverGameData(0, nSeed);
      return config;
    });
  }
  std::vector<Types::WallEltPtr> Cells(int n, GC_NetworkConfig& config, const std::vector<int>& coords) {
    return On(n, [&] { return config.GetWallElt(coords); });
  }
  std::uint32_t SeedState(int n) {
    return On(n, [] { return TwRndHandler::GetSeed(); });
  }
  std::size_t Logged(int n, engine::LogType type, const std::string& part) {
    return On(n, [&] {
      std::size_t c = 0;
      for (const auto& e : engine::Context::Require().log().history())
        if (e.type == type && e.message.find(part) != std::string::npos) ++c;
      return c;
    });
  }

  engine::Simulation m_sim{2};
};

// Every cell of rows [nFromRow, nToRow) and columns [nFromX, nToX), row by row.
std::vector<int> Block(int nFromX, int nToX, int nFromRow, int nToRow) {
  std::vector<int> coords;
  for (int y = nFromRow; y < nToRow; ++y)
    for (int x = nFromX; x < nToX; ++x) coords.insert(coords.end(), {x, y});
  return coords;
}

TEST(GC_CellTest, ColumnsCountXZeroAsColumnMinusOne) {
  struct Case {
    float x, y;
    int nX, nY;
  };
  const Case cases[] = {
      {0, 0, -1, 0},      {1, 0, 0, 0},     {383.9f, 383.9f, 0, 0}, {384, 384, 1, 1},    {-1, 10, -1, 0},
      {-384, 800, -2, 2}, {-385, 0, -2, 0}, {-768, 2700, -3, 7},    {-100, -100, -1, 0}, {1000.5f, 3, 2, 0},
  };
  for (const Case& c : cases) {
    const Types::Cell cell = Types::CellOf(c.x, c.y, S);
    EXPECT_EQ(cell.nX, c.nX) << c.x;
    EXPECT_EQ(cell.nY, c.nY) << c.y;
  }
  EXPECT_EQ(Types::CellKey(-2, 7), "-2,7");
  EXPECT_EQ(Types::CellKey(0, 12), "0,12");
  EXPECT_EQ(Types::WallEltIdOf(0, 0), 1);
  EXPECT_EQ(Types::WallEltIdOf(-3, 0), 1);
  EXPECT_EQ(Types::WallEltIdOf(-1, 0), 0);
  EXPECT_EQ(Types::WallEltIdOf(1, 2), 1);
}

TEST(GC_CellTest, PackingKeepsFourBitsOfSizeAndLife) {
  struct Case {
    int nSize, nLife, nSizeBack, nLifeBack;
  };
  const Case cases[] = {{0, 0, 0, 0}, {2, 3, 2, 3}, {15, 15, 15, 15}, {16, 0, 0, 0}, {1, 17, 1, 1}, {3, 16, 3, 0}};
  for (const Case& c : cases) {
    const std::uint8_t n = Types::PackGrip(c.nSize, c.nLife);
    EXPECT_EQ(Types::UnpackGripId(n), c.nSizeBack) << c.nSize << "/" << c.nLife;
    EXPECT_EQ(Types::UnpackObstacleLife(n), c.nLifeBack) << c.nSize << "/" << c.nLife;
  }
}

TEST(GC_CellTest, AreaSeedsStayInsideTheLiveRangeAndDiffer) {
  std::set<std::uint32_t> seeds;
  for (std::uint32_t nSeed : {1u, 2u, 12345u, 2147483646u})
    for (int k = 1; k < 50; ++k) {
      const std::uint32_t n = GC_NetworkConfig::AreaSeed(nSeed, k);
      EXPECT_GE(n, 1u);
      EXPECT_LE(n, 2147483646u);
      seeds.insert(n);
    }
  EXPECT_EQ(seeds.size(), 4u * 49u);
  // A defined function of its arguments: the same on every device and build.
  EXPECT_EQ(GC_NetworkConfig::AreaSeed(12345, 1), GC_NetworkConfig::AreaSeed(12345, 1));
}

TEST_F(GC_NetworkConfigTest, TheFirstGripLiesInCellZeroOneAndTheFirstAreaGrowsAtOnce) {
  for (std::uint32_t nSeed : {1u, 77u, 123456789u, 2147483646u}) {
    GC_NetworkConfig& config = Grown(0, nSeed, Climbable());
    EXPECT_EQ(config.nGrownAreas(), 1) << nSeed;
    const auto cells = Cells(0, config, {0, 1});
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_FALSE(cells[0]->gripsArray.empty()) << nSeed;
    const Types::GripData& first = cells[0]->gripsArray.front();
    EXPECT_EQ(first.nBlocX, 0);
    EXPECT_EQ(first.nBlocY, 1);
    EXPECT_GE(first.vPos.x, 0);
    EXPECT_LT(first.vPos.x, 1);
    // The first grip's values are the first four draws of the seed.
    On(0, [&] {
      TwRndHandler::RndSeed(nSeed);
      EXPECT_EQ(first.vPos.x, TwRndHandler::RndRange(0.0f, 1.0f));
      EXPECT_EQ(first.vPos.y, TwRndHandler::RndRange(0.0f, 1.0f));
    });
  }
}

// The wall of every area is a function of the host's seed alone: one device climbs straight up
// through the window, the other asks for the areas out of order, from both sides and in small
// pieces; every cell comes out the same.
TEST_F(GC_NetworkConfigTest, BothDevicesGrowTheSameWallInEveryAreaWhateverTheOrderOfRequests) {
  constexpr int kRows = 60;
  for (std::uint32_t nSeed = 1; nSeed <= 2000000000u; nSeed += 33333331u) {
    GC_NetworkConfig& host = Grown(0, nSeed, Climbable());
    GC_NetworkConfig& client = Grown(1, nSeed, Climbable());
    Cells(0, host, Block(-3, 3, 0, 5));
    for (int y = 0; y + 11 <= kRows; ++y) Cells(0, host, Block(-5, 6, y, y + 11));
    Cells(1, client, Block(-5, 6, kRows - 11, kRows));
    for (int y = kRows - 12; y >= 0; y -= 3) Cells(1, client, Block(-5, 6, y, y + 3));
    Cells(1, client, Block(-5, 6, 0, 1));
    ASSERT_EQ(host.wallEltData().size(), client.wallEltData().size());
    EXPECT_EQ(wall_digest::OfCells(host.wallEltData()), wall_digest::OfCells(client.wallEltData())) << nSeed;
    std::size_t nGrips = 0;
    for (const auto& [sKey, cell] : host.wallEltData()) nGrips += cell->gripsArray.size();
    EXPECT_GT(nGrips, static_cast<std::size_t>(kRows)) << "a climbable wall, seed " << nSeed;
    On(0, [&] { engine::Context::Require().scene().Clear(); });
    On(1, [&] { engine::Context::Require().scene().Clear(); });
  }
  EXPECT_EQ(Logged(0, engine::LogType::Warning, "rescues"), 0u);
}

// Golden counts of the seeded generator's steps per area: the first area from the host's seed
// (the first grip's four draws included), every later one from its own area seed.
TEST_F(GC_NetworkConfigTest, EachAreaTakesItsGoldenCountOfDraws) {
  constexpr std::uint32_t kSeed = 20240611;
  GC_NetworkConfig& config = Grown(0, kSeed, Climbable());
  std::vector<int> steps{wall_digest::StepsBetween(kSeed, SeedState(0))};
  for (int k = 1; k < 6; ++k) {
    Cells(0, config, {0, k * GC_NetworkConfig::AREA_ROWS});
    steps.push_back(wall_digest::StepsBetween(GC_NetworkConfig::AreaSeed(kSeed, k), SeedState(0)));
  }
  EXPECT_EQ(steps, (std::vector<int>{44, 75, 136, 178, 213, 224}));
}

// With no distance a child lands in its parent's cell and is always refused, so each expansion
// draws its count and two values per child, and the growth lives on rescues, one above the
// lowest grip each time, until the bound stops it.
TEST_F(GC_NetworkConfigTest, ChildCountsAndTheRescueBound) {
  struct Case {
    engine::Vector2 vCount;
    int nMinDraws, nMaxDraws;
  };
  // First grip 4; then 1 + 65 expansions of 1 + 2n draws, and 64 rescues of 2 draws.
  const Case cases[] = {{{2, 2}, 4 + 65 * 5 + 64 * 2, 4 + 65 * 5 + 64 * 2},
                        {{1, 3}, 4 + 65 * 3 + 64 * 2, 4 + 65 * 5 + 64 * 2},
                        {{0, 0}, 4 + 65 * 1 + 64 * 2, 4 + 65 * 1 + 64 * 2}};
  for (const Case& c : cases) {
    On(0, [&] { engine::Context::Require().scene().Clear(); });
    GC_NetworkConfig& config = Grown(0, 4242, MakeData({MakeBand(0, 0, c.vCount)}));
    const int nDraws = wall_digest::StepsBetween(4242, SeedState(0));
    EXPECT_GE(nDraws, c.nMinDraws) << c.vCount.x << "|" << c.vCount.y;
    EXPECT_LE(nDraws, c.nMaxDraws) << c.vCount.x << "|" << c.vCount.y;
    const auto cells = Cells(0, config, {0, 1, 0, 2, 0, 3});
    EXPECT_EQ(cells[0]->gripsArray.size(), 1u);
    EXPECT_EQ(cells[1]->gripsArray.size(), 64u) << "every rescue lands above the lowest grip";
    EXPECT_TRUE(cells[2]->gripsArray.empty());
    for (const auto& grip : cells[1]->gripsArray) EXPECT_EQ(grip.vPos, engine::Vector2(0.5f, 0.5f));
  }
  EXPECT_EQ(Logged(0, engine::LogType::Warning, "still stalls after 64 rescues"), 3u);
}

TEST_F(GC_NetworkConfigTest, ChildrenNeverLandBelowTheirParentNorInAnOccupiedCell) {
  // Every child points straight down and is refused; the rescues stack in the cell above the
  // lowest grip, the first grip's, which no child ever joins.
  Band downwards = MakeBand(400, 420, {2, 2}, -1);
  downwards.angleDispersionCurve = engine::AnimationCurve::Constant(0, 1, 180);
  GC_NetworkConfig& config = Grown(0, 99, MakeData({downwards}));
  const auto cells = Cells(0, config, Block(-3, 3, 0, 5));
  int nGrips = 0;
  for (const auto& cell : cells) {
    nGrips += static_cast<int>(cell->gripsArray.size());
    if (!(cell->nX == 0 && cell->nY <= 2)) {
      EXPECT_TRUE(cell->gripsArray.empty()) << cell->nX << "," << cell->nY;
    }
  }
  EXPECT_EQ(nGrips, 1 + 64);
}

TEST_F(GC_NetworkConfigTest, NeighboursAreRefusedUnlessTheBandAllowsThem) {
  // Over many seeds, outside rescues, no two grips of a wall without neighbours share a cell or
  // touch across rows; allowing neighbours packs the wall tighter.
  std::size_t nGrips[2] = {0, 0};
  for (int bAllow = 0; bAllow < 2; ++bAllow)
    for (std::uint32_t nSeed = 1; nSeed < 40; ++nSeed) {
      On(0, [&] { engine::Context::Require().scene().Clear(); });
      Band band = MakeBand(380, 560, {3, 4});
      band.bAllowNeighborgForChildren = bAllow == 1;
      GC_NetworkConfig& config = Grown(0, nSeed, MakeData({band}));
      const auto cells = Cells(0, config, Block(-8, 9, 0, 20));
      std::map<std::pair<int, int>, int> count;
      for (const auto& cell : cells) {
        nGrips[bAllow] += cell->gripsArray.size();
        count[{cell->nX, cell->nY}] = static_cast<int>(cell->gripsArray.size());
      }
      if (bAllow) continue;
      for (const auto& [xy, n] : count) EXPECT_LE(n, 1) << "seed " << nSeed << " cell " << xy.first << "," << xy.second;
    }
  EXPECT_GT(nGrips[1], nGrips[0]);
}

TEST_F(GC_NetworkConfigTest, ACellAskedTwiceIsTheSameCellAndItsGripsNoLongerWait) {
  GC_NetworkConfig& config = Grown(0, 31337, Climbable());
  const auto first = Cells(0, config, Block(-3, 3, 0, 5));
  const std::size_t nPlaced = config.nPlacedGripCount();
  const auto again = Cells(0, config, Block(-3, 3, 0, 5));
  ASSERT_EQ(first.size(), again.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i], again[i]) << "the cached cell itself";
    EXPECT_EQ(first[i]->bHaveFoliage, again[i]->bHaveFoliage);
  }
  EXPECT_EQ(config.nPlacedGripCount(), nPlaced);
  for (const auto& grip : config.waitingGripList()) EXPECT_GT(grip.nBlocY, 4);
  // A re-seeded round keeps what was cached.
  On(0, [&] { config.InitAfterRecover(Climbable()); });
  EXPECT_EQ(Cells(0, config, {0, 1})[0], first[6 + 3]);
}

TEST_F(GC_NetworkConfigTest, BandsFollowTheCellsAltitudeAndOneBandServesEverywhere) {
  Band low = MakeBand(420, 680, {2, 3});
  low.altitudeStart = 50;
  Band high = MakeBand(420, 680, {2, 3});
  high.altitudeStart = 2;
  high.fAngle = 30;
  GC_NetworkConfig& one = Grown(0, 5, MakeData({low}));
  EXPECT_EQ(&one.GetSequence(0, 0), &one.gameData()->sequencesArray[0]);
  EXPECT_EQ(&one.GetSequence(0, 900), &one.gameData()->sequencesArray[0]);
  GC_NetworkConfig& two = Grown(0, 5, MakeData({low, high}));
  const auto& bands = two.gameData()->sequencesArray;
  // Altitude of a cell: S x row / 1000 - |S x column / 1000| metres.
  EXPECT_EQ(&two.GetSequence(0, 5), &bands[0]);
  EXPECT_EQ(&two.GetSequence(0, 6), &bands[1]);
  EXPECT_EQ(&two.GetSequence(3, 8), &bands[0]);
  EXPECT_EQ(&two.GetSequence(-1, 9), &bands[1]);
}

TEST_F(GC_NetworkConfigTest, NoCellsBeforeTheWallIsSeeded) {
  GC_NetworkConfig& config = *On(
      0, [] { return &engine::Context::Require().scene().CreateObject("Config").AddComponent<GC_NetworkConfig>(); });
  EXPECT_TRUE(Cells(0, config, {0, 0, 1, 1}).empty());
  EXPECT_TRUE(config.wallEltData().empty());
  EXPECT_EQ(Logged(0, engine::LogType::Error, "before the wall was seeded"), 1u);
}

}  // namespace
