#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "engine/net/NetworkRegistry.h"
#include "minigames/trickortreat/TT_NetworkConfig.h"
#include "tests/testing/Testing.h"
#include "toolkit/TwRndHandler.h"

// The level both devices build from the host's record and seed: candies, ghosts, pumpkins and
// chasers, and the bot's plan.
namespace {

using Config = TT_NetworkConfig;
using Types = TT_TrickOrTreatTypes;
using Data = Types::TrickOrTreatData;
using Sequence = Types::TrickOrTreatDataSequence;
using Candy = Config::CandySpawnInfo;
using Ghost = Config::GhostSpawnInfo;
using Type = TT_CandyType;
using Weights = Types::CandyFloat;

const TT_GameArea kArea{-480, 240, 960, 1280};

Weights Only(std::initializer_list<std::pair<Type, float>> weights) {
  Weights w;
  for (auto [type, fWeight] : weights) w[type] = fWeight;
  return w;
}

Sequence MakeSequence(float fStart, float fItems, Weights weights, float fGhosts = 0,
                      engine::Vector2 vGhostSpeed = {200, 300}) {
  Sequence s;
  s.startTime = fStart;
  s.itemsBySecond = fItems;
  s.candyWeight = weights;
  s.ghostBySecond = fGhosts;
  s.fGhostSpeed = vGhostSpeed;
  return s;
}

Data Record(std::vector<Sequence> sequences, int nColumns = 3, int nRows = 4, int nGameTime = 30) {
  Data data;
  data.gameTime = nGameTime;
  data.nGridColumnCount = nColumns;
  data.nGridRowCount = nRows;
  data.sequencesArray = std::move(sequences);
  return data;
}

Config& MakeConfig(engine::Context& device, const Data& data, std::uint32_t nSeed) {
  engine::ContextScope scope(device);
  auto& config = device.scene().CreateObject("TT_NetworkConfig").AddComponent<Config>();
  config.m_gameArea = kArea;
  config.recoverGameData([data](int) { return std::optional<Data>(data); });
  config.RpcRecoverGameData(0, nSeed);
  return config;
}

// Generator steps from one state to another (the Park-Miller step, counted).
int StepsBetween(std::uint32_t nFrom, std::uint32_t nTo) {
  std::uint64_t n = nFrom;
  for (int nSteps = 0; nSteps < 100000; ++nSteps) {
    if (n == nTo) return nSteps;
    n = n * 16807 % 2147483647;
  }
  return -1;
}

// Every field of every entry, bit for bit.
std::uint64_t Digest(const Config& c) {
  std::uint64_t nHash = 1469598103934665603ull;
  auto add = [&](const auto& v) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&v);
    for (std::size_t i = 0; i < sizeof v; ++i) nHash = (nHash ^ bytes[i]) * 1099511628211ull;
  };
  for (const Candy& s : c.candySpawnQueue()) {
    add(s.fSpawnTime), add(s.fX), add(s.fY), add(s.candyType);
  }
  for (const Ghost& s : c.ghostSpawnQueue()) {
    add(s.fSpawnTime), add(s.fY), add(s.bReverse), add(s.fSpeed);
  }
  for (const auto& s : c.pumpkyList()) {
    add(s.fX), add(s.fY), add(s.fDirX), add(s.fDirY), add(s.fSpeed);
  }
  for (const auto& s : c.frankyList()) {
    add(s.fX), add(s.fY), add(s.fSpeed);
  }
  return nHash;
}

// The cell a point of the area lies in.
std::pair<int, int> CellOf(float x, float y, int nColumns, int nRows) {
  return {static_cast<int>((x - kArea.x) / (kArea.width / static_cast<float>(nColumns))),
          static_cast<int>((y - kArea.y) / (kArea.height / static_cast<float>(nRows)))};
}

class TT_NetworkConfigTest : public testing_support::DeviceTest {
 protected:
  Config& config(const Data& data, std::uint32_t nSeed = 12345) { return MakeConfig(device(), data, nSeed); }
};

// One candy a second from 0 to the end of play plus ten seconds; golden step counts per batch:
// the candy draws alone, then with pumpkins (six draws each: cell, x, y, two direction draws,
// speed) and chasers (four each: cell, x, y, speed), which leave the candies as they were.
TEST_F(TT_NetworkConfigTest, TheScheduleCoversPlayAndEachBatchTakesItsDraws) {
  const Data candiesOnly = Record({MakeSequence(0, 1, Only({{Type::normal, 1}}))}, 3, 4, 20);
  Config& c = config(candiesOnly);
  ASSERT_EQ(c.candySpawnQueue().size(), 30u);
  for (std::size_t i = 0; i < 30; ++i) EXPECT_FLOAT_EQ(c.candySpawnQueue()[i].fSpawnTime, static_cast<float>(i));
  EXPECT_TRUE(c.ghostSpawnQueue().empty());
  EXPECT_TRUE(c.pumpkyList().empty());
  EXPECT_TRUE(c.frankyList().empty());
  const int nCandySteps = StepsBetween(12345, TwRndHandler::GetSeed());
  // The golden count: a type, a cell (redrawn in the centre before 5 s), x and y per candy.
  EXPECT_EQ(nCandySteps, 123);

  Data withEnemies = candiesOnly;
  withEnemies.nPumpkyCount = 3;
  withEnemies.fPumpkySpeed = {150, 250};
  withEnemies.nFrankyCount = 2;
  withEnemies.fFrankySpeed = {90, 110};
  Config& e = config(withEnemies);
  EXPECT_EQ(StepsBetween(12345, TwRndHandler::GetSeed()), nCandySteps + 3 * 6 + 2 * 4);
  EXPECT_EQ(std::vector<Candy>(e.candySpawnQueue().begin(), e.candySpawnQueue().end()),
            std::vector<Candy>(c.candySpawnQueue().begin(), c.candySpawnQueue().end()));
  ASSERT_EQ(e.pumpkyList().size(), 3u);
  ASSERT_EQ(e.frankyList().size(), 2u);
  for (const auto& p : e.pumpkyList()) {
    EXPECT_TRUE(kArea.Contains({p.fX, p.fY, 0}));
    // The float draw of the direction: [-10, 10) on each axis, not whole numbers only.
    EXPECT_GE(p.fDirX, -10);
    EXPECT_LT(p.fDirX, 10);
    EXPECT_GE(p.fDirY, -10);
    EXPECT_LT(p.fDirY, 10);
    EXPECT_GE(p.fSpeed, 150);
    EXPECT_LT(p.fSpeed, 250);
  }
  bool bFraction = false;
  for (const auto& p : e.pumpkyList())
    bFraction = bFraction || p.fDirX != static_cast<float>(static_cast<int>(p.fDirX));
  EXPECT_TRUE(bFraction);
}

// Ghosts: per ghost a row (free on the last draw of a bag cycle), an offset, a side and a speed.
TEST_F(TT_NetworkConfigTest, GhostsTakeTheirDrawsAndAZeroRateSequenceHasNone) {
  Data data =
      Record({MakeSequence(0, 1, Only({{Type::normal, 1}}), 1), MakeSequence(8, 1, Only({{Type::normal, 1}}), 0),
              MakeSequence(16, 1, Only({{Type::normal, 1}}), 2)});
  Config& c = config(data);
  const auto& ghosts = c.ghostSpawnQueue();
  std::vector<float> times;
  for (const Ghost& g : ghosts) times.push_back(g.fSpawnTime);
  // 0..7 at one a second, nothing from 8 to 16, then two a second up to 40.
  ASSERT_EQ(ghosts.size(), 8u + 48u);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(times[static_cast<std::size_t>(i)], static_cast<float>(i));
  EXPECT_FLOAT_EQ(times[8], 16);
  for (const Ghost& g : ghosts) {
    EXPECT_FALSE(g.fSpawnTime >= 8 && g.fSpawnTime < 16) << g.fSpawnTime;
    EXPECT_GE(g.fY, kArea.y);
    EXPECT_LT(g.fY, kArea.y + kArea.height);
    EXPECT_GE(g.fSpeed, 200);
    EXPECT_LT(g.fSpeed, 300);
  }
  std::set<bool> sides;
  for (const Ghost& g : ghosts) sides.insert(g.bReverse);
  EXPECT_EQ(sides.size(), 2u) << "ghosts come from both sides";

  // The ghost batch alone: a record whose candies are the same and ghosts are none.
  Data quiet = data;
  for (Sequence& s : quiet.sequencesArray) s.ghostBySecond = 0;
  config(quiet);
  const int nCandySteps = StepsBetween(12345, TwRndHandler::GetSeed());
  config(data);
  // 56 ghosts in cycles of four rows: 14 cycles of three row draws, and three draws per ghost.
  EXPECT_EQ(StepsBetween(12345, TwRndHandler::GetSeed()) - nCandySteps, 14 * 3 + 56 * 3);
}

// No candy lies in a centre cell during the first 5 s; later any cell is used; a bag cycle over
// the 12 cells of the 3 x 4 grid visits every cell.
TEST_F(TT_NetworkConfigTest, NoCandyLiesInACentreCellBeforeFiveSeconds) {
  std::set<std::pair<int, int>> lateCells;
  for (std::uint32_t nSeed : {1u, 77u, 4242u, 99991u, 123456789u}) {
    Config& c = config(Record({MakeSequence(0, 2, Only({{Type::normal, 1}}))}), nSeed);
    for (const Candy& candy : c.candySpawnQueue()) {
      const auto [nColumn, nRow] = CellOf(candy.fX, candy.fY, 3, 4);
      ASSERT_TRUE(nColumn >= 0 && nColumn < 3 && nRow >= 0 && nRow < 4);
      if (candy.fSpawnTime < 5)
        EXPECT_FALSE(Types::IsCentreCell(nColumn, nRow, 3, 4)) << nSeed << " at " << candy.fSpawnTime;
      else
        lateCells.insert({nColumn, nRow});
    }
  }
  EXPECT_EQ(lateCells.size(), 12u);
}

struct CentreCase {
  int nColumns, nRows;
  std::vector<std::pair<int, int>> centre;
};

TEST(TT_CentreCellTest, TheCentreBlockIsTwoOrThreeWideOnEachAxis) {
  const CentreCase cases[] = {
      {3, 4, {{0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
      {4, 4, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
      {5, 4, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
      {4, 5, {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}}},
  };
  for (const CentreCase& c : cases) {
    std::vector<std::pair<int, int>> centre;
    for (int r = 0; r < c.nRows; ++r)
      for (int col = 0; col < c.nColumns; ++col)
        if (Types::IsCentreCell(col, r, c.nColumns, c.nRows)) centre.push_back({col, r});
    EXPECT_EQ(centre, c.centre) << c.nColumns << "x" << c.nRows;
    EXPECT_TRUE(Types::HasOuterCell(c.nColumns, c.nRows));
  }
  for (int C = 1; C <= 3; ++C)
    for (int R = 1; R <= 3; ++R) {
      EXPECT_FALSE(Types::HasOuterCell(C, R));
      for (int r = 0; r < R; ++r)
        for (int col = 0; col < C; ++col) EXPECT_TRUE(Types::IsCentreCell(col, r, C, R)) << C << "x" << R;
    }
}

// A grid made only of centre cells (the content check refuses it) still builds, in bounded
// time: the early candies then take the cell drawn.
TEST_F(TT_NetworkConfigTest, AGridOfCentreCellsOnlyStillEnds) {
  for (auto [C, R] : {std::pair{3, 3}, std::pair{2, 2}, std::pair{1, 1}}) {
    Config& c = config(Record({MakeSequence(0, 4, Only({{Type::normal, 1}}))}, C, R));
    EXPECT_EQ(c.candySpawnQueue().size(), 160u) << C << "x" << R;
  }
}

TEST_F(TT_NetworkConfigTest, TheRingOfTheDefaultGridHoldsTenDistinctCells) {
  EXPECT_EQ(Config::RingCellCount(3, 4), 10);
  std::set<std::pair<int, int>> cells;
  for (int v = 0; v < 10; ++v) {
    int nColumn = -1, nRow = -1;
    Config::RingCell(v, 3, 4, nColumn, nRow);
    EXPECT_TRUE(nColumn == 0 || nColumn == 2 || nRow == 0 || nRow == 3) << v;
    EXPECT_TRUE(nColumn >= 0 && nColumn < 3 && nRow >= 0 && nRow < 4) << v;
    cells.insert({nColumn, nRow});
  }
  EXPECT_EQ(cells.size(), 10u);
  // Ten pumpkins make one bag cycle: one in each ring cell.
  Data data = Record({MakeSequence(0, 1, Only({{Type::normal, 1}}))});
  data.nPumpkyCount = 10;
  data.fPumpkySpeed = {100, 200};
  Config& c = config(data);
  std::set<std::pair<int, int>> used;
  for (const auto& p : c.pumpkyList()) used.insert(CellOf(p.fX, p.fY, 3, 4));
  EXPECT_EQ(used, cells);
}

TEST_F(TT_NetworkConfigTest, AWeightlessSequenceDrawsEveryKindAlike) {
  Config& c = config(Record({MakeSequence(0, 20, Weights{})}, 3, 4, 50));
  int n[3] = {0, 0, 0};
  for (const Candy& candy : c.candySpawnQueue()) ++n[static_cast<int>(candy.candyType)];
  for (int k : n) EXPECT_NEAR(k, 400, 80);
}

TEST(TT_CandyDrawTest, ADrawPastEveryWeightTakesTheLastKindThatWeighs) {
  EXPECT_EQ(Config::CandyTypeAtDraw(Only({{Type::normal, 1}, {Type::flash, 2}}), 3), Type::flash);
  EXPECT_EQ(Config::CandyTypeAtDraw(Only({{Type::normal, 1}, {Type::flash, 2}, {Type::gold, 1}}), 4), Type::gold);
  EXPECT_EQ(Config::CandyTypeAtDraw(Only({{Type::normal, 1}, {Type::flash, 2}, {Type::gold, 1}}), 0.999f),
            Type::normal);
  EXPECT_EQ(Config::CandyTypeAtDraw(Only({{Type::normal, 1}, {Type::flash, 2}, {Type::gold, 1}}), 1), Type::flash);
  EXPECT_EQ(Config::CandyTypeAtDraw(Only({{Type::gold, 1}}), 0), Type::gold);
}

TEST_F(TT_NetworkConfigTest, DueEntriesLeaveTheQueuesOnceTheElapsedTimeIsPastThem) {
  Config& c = config(Record({MakeSequence(0, 1, Only({{Type::normal, 1}}), 1)}));
  c.fGameStartTime(static_cast<float>(device().time().time()));
  // At 0 s elapsed nothing is due, not even the entry of 0.
  EXPECT_FALSE(c.CheckIfCandyToSpawn());
  EXPECT_FALSE(c.CheckIfGhostToSpawn());
  Step(3);
  const auto first = c.CheckIfCandyToSpawn();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->fSpawnTime, 0);
  EXPECT_FALSE(c.CheckIfCandyToSpawn()) << "the candy of 1 s is not due yet";
  EXPECT_TRUE(c.CheckIfGhostToSpawn());
  EXPECT_EQ(c.candySpawnQueue().size(), 39u);
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

// The plan takes every candy but the gold ones the curve turns down, skips those that fall due
// while the bot's screen is full, and leaves out what was handed out already.
TEST_F(TT_NetworkConfigTest, TheBotsPlanFollowsTheCandiesLeftAndItsScreenLimit) {
  Data data = Record({MakeSequence(0, 4, Only({{Type::normal, 1}, {Type::flash, 1}, {Type::gold, 1}}))});
  data.nCandyMax = 2;
  Config& c = config(data);
  const engine::AnimationCurve never({{0, 0, 0, 0}, {1, 0, 0, 0}});
  const std::vector<Config::ItemBotInfo> plan = c.ComputeItemBotInfo(never, {1, 1}, 0.5f);
  ASSERT_FALSE(plan.empty());
  std::set<Type> taken;
  for (const auto& info : plan) {
    taken.insert(info.candyType);
    EXPECT_NE(info.candyType, Type::gold) << "the curve named for flash candies turns every gold one down";
    EXPECT_FLOAT_EQ(info.fTakeTime, info.fSpawnTime + 1);
  }
  EXPECT_EQ(taken, (std::set<Type>{Type::normal, Type::flash})) << "flash candies are taken whatever that curve says";
  // With two taken candies held one second, at four a second the next two are skipped.
  const engine::AnimationCurve always({{0, 1.5f, 0, 0}, {1, 1.5f, 0, 0}});
  const auto all = c.ComputeItemBotInfo(always, {1, 1}, 0.5f);
  ASSERT_GE(all.size(), 3u);
  EXPECT_FLOAT_EQ(all[0].fSpawnTime, 0);
  EXPECT_FLOAT_EQ(all[1].fSpawnTime, 0.25f);
  EXPECT_FLOAT_EQ(all[2].fSpawnTime, 1.25f);
  // Candies handed out already (the warm-up's) are not in a later plan.
  c.fGameStartTime(static_cast<float>(device().time().time()));
  Step(31);
  while (c.CheckIfCandyToSpawn()) {
  }
  const auto later = c.ComputeItemBotInfo(always, {1, 1}, 0.5f);
  ASSERT_FALSE(later.empty());
  EXPECT_GE(later.front().fSpawnTime, 0.5f);
}

// What the receiver makes of the bytes: both arguments packed, the record index kept to 8 bits;
// a cut message is dropped.
TEST_F(TT_NetworkConfigTest, TheRecoverMessageIsPackedAndKeepsTheIndexToOneByte) {
  const Data data = Record({MakeSequence(0, 1, Only({{Type::normal, 1}}))});
  auto& c = scene().CreateObject("TT_NetworkConfig").AddComponent<Config>();
  c.m_gameArea = kArea;
  std::vector<int> asked;
  int nGot = 0;
  c.recoverGameData([&](int n) {
    asked.push_back(n);
    return std::optional<Data>(data);
  });
  c.onInitialDataGet([&] { ++nGot; });
  const auto* entries = engine::net::NetworkRegistry::Defaults().FindCalls(Config::kRpcRecoverGameData);
  ASSERT_NE(entries, nullptr);
  auto receive = [&](std::vector<std::uint8_t> bytes) {
    engine::net::NetworkReader reader(bytes);
    engine::net::NetworkCall call = entries->front().receiver(c, reader);
    if (!reader.ok() || !call) return false;
    call();
    return true;
  };
  // 257 packed is {241, 17}; 1000000 is {250, 0x40, 0x42, 0x0F}.
  EXPECT_TRUE(receive({241, 17, 250, 0x40, 0x42, 0x0F}));
  EXPECT_EQ(asked, std::vector<int>{1});
  EXPECT_EQ(c.m_nGameDataId, 1);
  EXPECT_EQ(c.m_nInitSeed, 1000000u);
  EXPECT_EQ(nGot, 1);
  EXPECT_EQ(Digest(c), Digest(config(data, 1000000)));
  EXPECT_FALSE(receive({3, 250, 0x40})) << "a cut message";
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(nGot, 1);
}

TEST_F(TT_NetworkConfigTest, AnUnknownRecordBuildsNoLevel) {
  auto& c = scene().CreateObject("TT_NetworkConfig").AddComponent<Config>();
  c.m_gameArea = kArea;
  bool bGot = false;
  c.recoverGameData([](int) { return std::optional<Data>(); });
  c.onInitialDataGet([&] { bGot = true; });
  c.RpcRecoverGameData(7, 99);
  EXPECT_FALSE(c.bIsInitialized());
  EXPECT_FALSE(bGot);
  EXPECT_TRUE(c.candySpawnQueue().empty());
}

// Host and client on their own devices, other code drawing from the shared and the ordinary
// generators in between: the same level, entry for entry.
TEST(TT_TwoDeviceLevelTest, TheLevelDigestIsTheSameOnBothDevicesForManySeeds) {
  engine::Simulation sim(2);
  Data data = Record({MakeSequence(0, 1.4f, Only({{Type::normal, 6}, {Type::flash, 2}, {Type::gold, 2}}), 0.5f),
                      MakeSequence(12, 1.8f, Only({{Type::normal, 5}, {Type::flash, 2}, {Type::gold, 3}}), 0.8f)},
                     4, 5);
  data.nPumpkyCount = 3;
  data.fPumpkySpeed = {200, 280};
  data.nFrankyCount = 1;
  data.fFrankySpeed = {100, 140};
  std::set<std::uint64_t> digests;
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
    ASSERT_EQ(h.pumpkyList(), c.pumpkyList()) << "seed " << nSeed;
    digests.insert(Digest(h));
    for (int n = 0; n < 2; ++n) {
      engine::ContextScope scope(sim.device(n));
      sim.device(n).scene().DestroyImmediate((n == 0 ? h : c).gameObject());
    }
  }
  EXPECT_EQ(digests.size(), 101u) << "every seed builds its own level";
}

}  // namespace
