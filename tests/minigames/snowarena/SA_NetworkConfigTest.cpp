#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "minigames/snowarena/SA_NetworkConfig.h"
#include "tests/minigames/snowarena/SnowArenaLevels.h"
#include "tests/testing/Testing.h"
#include "toolkit/TwRndHandler.h"

// The level both devices build from the host's record and seed: fixed obstacles, snowmen with
// their paths, and the target schedule.
namespace {

using namespace snow_arena_levels;
using Config = SA_NetworkConfig;
using Spawn = SA_NetworkConfig::TargetSpawnInfo;
using Snowman = SA_NetworkConfig::MobileObstacleSpawnInfo;
constexpr std::uint32_t kSeed = 12345;

// The configuration as a client holds it once the host's record index and seed arrived.
Config& MakeConfig(engine::Context& device, const Data& data, std::uint32_t nSeed) {
  engine::ContextScope scope(device);
  SA_SnowArenaTypes::CurrentAreas().s_gameArea = Arena();
  auto& config = device.scene().CreateObject("SA_NetworkConfig").AddComponent<Config>();
  config.recoverGameData([data](int) { return std::optional<Data>(data); });
  config.RpcRecoverGameData(0, nSeed);
  return config;
}

std::vector<Spawn> Queue(const Config& config) {
  return {config.targetSpawnQueue().begin(), config.targetSpawnQueue().end()};
}

// Every field of every entry of the three lists, bit for bit.
std::uint64_t Digest(const Config& config) {
  std::uint64_t nHash = 1469598103934665603ull;
  auto add = [&](const void* p, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) nHash = (nHash ^ bytes[i]) * 1099511628211ull;
  };
  for (const auto& o : config.noMobileSpawns()) {
    add(&o.obstacleType, sizeof o.obstacleType);
    add(&o.fX, sizeof o.fX);
    add(&o.fY, sizeof o.fY);
  }
  for (const Snowman& s : config.mobileSpawns()) {
    for (int c : s.path) add(&c, sizeof c);
    add(&s.nStartCell, sizeof s.nStartCell);
    add(&s.bReverse, sizeof s.bReverse);
    add(&s.fSpeed, sizeof s.fSpeed);
  }
  for (const Spawn& t : config.targetSpawnQueue()) {
    add(&t.fSpawnTime, sizeof t.fSpawnTime);
    add(&t.nCellId, sizeof t.nCellId);
    add(&t.bGold, sizeof t.bGold);
  }
  return nHash;
}

// Targets everywhere but where the test puts obstacles and groups.
const SA_Grid kArena = Grid({
    {0, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 1, 0},
    {4, 4, 4, 0, 0, 0},
    {0, 4, 0, 0, 3, 3},
    {0, 0, 1, 0, 3, 3},
    {2, 2, 2, 0, 0, 0},
    {-1, -1, -1, -1, -1, -1},
});

class SA_NetworkConfigTest : public testing_support::DeviceTest {
 protected:
  Config& config(const Data& data, std::uint32_t nSeed = kSeed) { return MakeConfig(device(), data, nSeed); }
  // A configuration that only answers the grid's queries and walks paths.
  Config& bare(const SA_Grid& grid) {
    auto& c = scene().CreateObject("SA_NetworkConfig").AddComponent<Config>();
    c.m_gameData = Record(grid);
    SA_SnowArenaTypes::CurrentAreas().s_gameArea = Arena();
    return c;
  }
};

TEST_F(SA_NetworkConfigTest, CellsAreListedRowByRowAndGroupsInTheOrderTheyAreMet) {
  Config& c = bare(kArena);
  EXPECT_EQ(c.GetGridCellsWithValue(1), (std::vector<int>{7, 10, 26}));
  const Config::MobileCells groups = c.ComputeMobileDictionnaryCells();
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0], (std::pair<int, std::vector<int>>{4, {12, 13, 14, 19}}));
  EXPECT_EQ(groups[1], (std::pair<int, std::vector<int>>{3, {22, 23, 28, 29}}));
  EXPECT_EQ(groups[2], (std::pair<int, std::vector<int>>{2, {30, 31, 32}}));
  // Centres: 6 columns of 166.67 and 7 rows of 185.71 from the upper left corner.
  const std::vector<engine::Vector2> centres = c.ComputePathFromCells({0, 7});
  ASSERT_EQ(centres.size(), 2u);
  EXPECT_FLOAT_EQ(centres[0].x, -500 + 1000.0f / 6 * 0.5f);
  EXPECT_FLOAT_EQ(centres[0].y, 780 - 1300.0f / 7 * 0.5f);
  EXPECT_FLOAT_EQ(centres[1].x, -500 + 1000.0f / 6 * 1.5f);
  EXPECT_FLOAT_EQ(centres[1].y, 780 - 1300.0f / 7 * 1.5f);
}

// A chain is walked from one end to the other and a ring all the way round; one seeded draw per
// step, a draw among one neighbour included.
TEST_F(SA_NetworkConfigTest, PathsRunAlongChainsRoundRingsAndOutToADeadEndOfATree) {
  Config& c = bare(kArena);
  struct Case {
    std::vector<int> cells;
    std::size_t nLength;
    int nDraws;
  };
  for (const Case& k : {Case{{30, 31, 32}, 3, 2}, Case{{22, 23, 28, 29}, 5, 4}, Case{{12, 13, 14, 19}, 3, 2}}) {
    TwRndHandler::RndSeed(kSeed);
    const std::vector<int> path = c.ComputePath(k.cells);
    EXPECT_EQ(StepsBetween(kSeed, TwRndHandler::GetSeed()), k.nDraws) << k.cells.front();
    ASSERT_EQ(path.size(), k.nLength) << k.cells.front();
    // Each step goes to a side neighbour.
    for (std::size_t i = 1; i < path.size(); ++i) {
      const int d = std::abs(path[i] - path[i - 1]);
      EXPECT_TRUE(d == 1 || d == 6) << k.cells.front() << " step " << i;
    }
  }
  TwRndHandler::RndSeed(kSeed);
  EXPECT_EQ(c.ComputePath({30, 31, 32}), (std::vector<int>{30, 31, 32}));
  const std::vector<int> ring = c.ComputePath({22, 23, 28, 29});
  EXPECT_EQ(ring.front(), 22);
  EXPECT_EQ(ring.back(), 22);
  EXPECT_EQ(std::set<int>(ring.begin(), ring.end()), (std::set<int>{22, 23, 28, 29}));
  // The tree starts at its first end (12) and ends at one of the two others.
  for (std::uint32_t nSeed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    TwRndHandler::RndSeed(nSeed);
    const std::vector<int> tree = c.ComputePath({12, 13, 14, 19});
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[0], 12);
    EXPECT_EQ(tree[1], 13);
    EXPECT_TRUE(tree[2] == 14 || tree[2] == 19);
  }
}

// The records' check refuses these groups; the walk still never reads a missing neighbour.
TEST_F(SA_NetworkConfigTest, AGroupWithACellThatHasNoNeighbourGivesOnePointAndNoDraw) {
  Config& c = bare(Grid({{0, 5, 0, 5}, {7, 0, 0, 0}}));
  for (const std::vector<int>& cells : {std::vector<int>{4}, std::vector<int>{1, 3}}) {
    TwRndHandler::RndSeed(kSeed);
    EXPECT_EQ(c.ComputePath(cells), std::vector<int>{cells.front()});
    EXPECT_EQ(TwRndHandler::GetSeed(), kSeed);
  }
  EXPECT_EQ(CountLogged(engine::LogType::Error, "without a neighbour"), 2u);
  EXPECT_TRUE(c.ComputePath({}).empty());
}

TEST_F(SA_NetworkConfigTest, FixedObstaclesTakeACountInTheirRangeCappedByTheirCells) {
  std::set<std::size_t> seen;
  for (std::uint32_t nSeed = 1; nSeed < 60; ++nSeed) {
    Config& c = config(Record(kArena, {2, 4}), nSeed * 7919);
    const auto& spawns = c.noMobileSpawns();
    seen.insert(spawns.size());
    std::set<std::pair<float, float>> places;
    for (const auto& o : spawns) {
      EXPECT_EQ(o.obstacleType, SA_ObstacleType::nomobile);
      places.insert({o.fX, o.fY});
    }
    EXPECT_EQ(places.size(), spawns.size()) << "a cell holds one obstacle";
    scene().DestroyImmediate(c.gameObject());
  }
  // Only three cells of value 1: a count of 4 places three.
  EXPECT_EQ(seen, (std::set<std::size_t>{2, 3}));
  Config& none = config(Record(kArena, {0, 0}));
  EXPECT_TRUE(none.noMobileSpawns().empty());
}

TEST_F(SA_NetworkConfigTest, MoreSnowmenThanGroupsPutOneInEveryGroup) {
  Config& c = config(Record(kArena, {0, 0}, {5, 5}));
  const auto& snowmen = c.mobileSpawns();
  ASSERT_EQ(snowmen.size(), 3u);
  std::set<int> firstCells;
  for (const Snowman& s : snowmen) {
    firstCells.insert(s.path.front());
    EXPECT_GE(s.nStartCell, 0);
    EXPECT_LT(s.nStartCell, static_cast<int>(s.path.size()));
    EXPECT_GE(s.fSpeed, 80);
    EXPECT_LE(s.fSpeed, 120);
  }
  EXPECT_EQ(firstCells, (std::set<int>{12, 22, 30}));
}

TEST_F(SA_NetworkConfigTest, TargetsComeOneOverItemsBySecondApartUntilTenSecondsPastPlay) {
  Config& c = config(Record(kArena, {0, 0}, {0, 0}, {{0, 2, 0}, {5, 0.5f, 1}}, 10));
  const std::vector<Spawn> spawns = Queue(c);
  // 0, 0.5 ... 4.5 in the first sequence, then 5, 7 ... 19 in the second, up to 20 s.
  ASSERT_EQ(spawns.size(), 10u + 8u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(spawns[i].fSpawnTime, 0.5f * static_cast<float>(i));
    EXPECT_FALSE(spawns[i].bGold);
  }
  for (std::size_t i = 10; i < spawns.size(); ++i) {
    EXPECT_FLOAT_EQ(spawns[i].fSpawnTime, 5 + 2 * static_cast<float>(i - 10));
    EXPECT_TRUE(spawns[i].bGold);
  }
  // The cells of one cycle of the bag are all different target cells.
  const std::vector<int> cells = c.GetGridCellsWithValue(0);
  std::set<int> firstCycle;
  for (std::size_t i = 0; i < std::min(cells.size(), spawns.size()); ++i) firstCycle.insert(spawns[i].nCellId);
  EXPECT_EQ(firstCycle.size(), std::min(cells.size(), spawns.size()));
  for (const Spawn& s : spawns) EXPECT_EQ(c.m_gameData.grid.Value(s.nCellId), 0);
}

// Draws per batch: the fixed obstacles' count and bag, the snowmen's count, bag, walk, start,
// direction and speed, then a bag draw and a gold draw per target; a bag's last value of a cycle
// costs no draw.
TEST_F(SA_NetworkConfigTest, GoldenCountsOfGeneratorSteps) {
  const SA_Grid grid = Grid({{0, 0, 1}, {2, 2, 2}});
  struct Case {
    engine::Vector2 fixed, snowmen;
    int nSteps;
  };
  // Targets: 40 s at 1 a second, 40 entries over a bag of 2 cells: 20 free draws.
  const int nTargets = 40 + 40 - 20;
  for (const Case& k : {Case{{0, 0}, {0, 0}, 2 + nTargets}, Case{{1, 1}, {0, 0}, 2 + nTargets},
                        Case{{1, 1}, {1, 1}, 1 + 1 + 2 + 3 + nTargets}}) {
    Config& c = config(Record(grid, k.fixed, k.snowmen));
    EXPECT_EQ(StepsBetween(kSeed, TwRndHandler::GetSeed()), k.nSteps) << k.fixed.x << " " << k.snowmen.x;
    EXPECT_EQ(c.targetSpawnQueue().size(), 40u);
    scene().DestroyImmediate(c.gameObject());
  }
}

TEST_F(SA_NetworkConfigTest, TheSameSeedGivesTheSameLevelAndAnotherSeedAnother) {
  const Data data = Record(kArena, {2, 4}, {1, 3}, {{0, 1.2f, 0.3f}, {10, 1.6f, 0.5f}});
  Config& a = config(data);
  const std::uint64_t nFirst = Digest(a);
  const std::vector<Snowman> snowmen = a.mobileSpawns();
  a.InitData(kSeed);
  EXPECT_EQ(Digest(a), nFirst);
  EXPECT_EQ(a.mobileSpawns(), snowmen);
  a.InitData(kSeed + 1);
  EXPECT_NE(Digest(a), nFirst);
}

TEST_F(SA_NetworkConfigTest, DueTargetsAreHandedOutOnceInOrder) {
  Config& c = config(Record(kArena, {0, 0}, {0, 0}, {{0, 2, 0.5f}}));
  const std::vector<Spawn> spawns = Queue(c);
  c.fGameStartTime(static_cast<float>(device().time().time()));
  // At e = 0 nothing is due yet: the first entry's time must be below it.
  EXPECT_FALSE(c.CheckIfTargetToSpawn());
  Step(20);
  std::vector<Spawn> handed;
  while (auto info = c.CheckIfTargetToSpawn()) handed.push_back(*info);
  ASSERT_GE(handed.size(), 1u);
  EXPECT_TRUE(std::equal(handed.begin(), handed.end(), spawns.begin()));
  EXPECT_EQ(c.targetSpawnQueue().size(), spawns.size() - handed.size());
}

TEST_F(SA_NetworkConfigTest, ARecordTheClientDoesNotHaveBuildsNothing) {
  auto& c = scene().CreateObject("SA_NetworkConfig").AddComponent<Config>();
  bool bBuilt = false;
  c.recoverGameData([](int) { return std::optional<Data>(); });
  c.onInitialDataGet([&] { bBuilt = true; });
  c.RpcRecoverGameData(9, kSeed);
  EXPECT_FALSE(bBuilt);
  EXPECT_TRUE(c.targetSpawnQueue().empty());
}

// Host and client on their own devices, other code drawing from the shared and the ordinary
// generators in between: the same obstacles, snowmen and queue, entry for entry.
TEST(SA_TwoDeviceLevelTest, TheLevelDigestIsTheSameOnBothDevicesForManySeeds) {
  engine::Simulation sim(2);
  const Data data = Record(kArena, {2, 4}, {1, 3}, {{0, 1.2f, 0.3f}, {10, 1.6f, 0.5f}});
  for (std::uint32_t nSeed = 1; nSeed < 2000000000u; nSeed += 19999999u) {
    Config& h = MakeConfig(sim.device(0), data, nSeed);
    {
      engine::ContextScope scope(sim.device(1));
      TwRndHandler::RndSeed(4711);
      for (std::uint32_t i = 0; i < nSeed % 7; ++i) {
        TwRndHandler::Rnd();
        sim.device(1).random().Range(0, 10);
      }
    }
    Config& c = MakeConfig(sim.device(1), data, nSeed);
    ASSERT_EQ(Digest(h), Digest(c)) << "seed " << nSeed;
    ASSERT_EQ(h.mobileSpawns(), c.mobileSpawns()) << "seed " << nSeed;
    ASSERT_EQ(h.noMobileSpawns(), c.noMobileSpawns()) << "seed " << nSeed;
    ASSERT_EQ(Queue(h), Queue(c)) << "seed " << nSeed;
    for (int n = 0; n < 2; ++n) {
      engine::ContextScope scope(sim.device(n));
      sim.device(n).scene().DestroyImmediate((n == 0 ? h : c).gameObject());
    }
  }
}

}  // namespace
