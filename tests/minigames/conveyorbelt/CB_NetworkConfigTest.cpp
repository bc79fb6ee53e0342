#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "minigames/conveyorbelt/CB_NetworkConfig.h"
#include "tests/testing/Testing.h"
#include "toolkit/TwRndHandler.h"

// The conveyor belt's shared generation on one device: the sub-seeds of the round's seed, the
// dish pictures, the orders and the meal marks, to the value and to the generator step, and the
// meal each device chooses from its own orders.
namespace {

using Data = CB_NetworkConfig::ConveyorBeltData;
using Sequence = CB_NetworkConfig::ConveyorBeltDataSequence;
using Order = CB_NetworkConfig::OrderSpawn;

constexpr std::uint64_t kModulus = 2147483647;

// The generator steps from one state to another, or -1 beyond nMax.
int StepsBetween(std::uint32_t nFrom, std::uint32_t nTo, int nMax = 100000) {
  std::uint64_t s = nFrom;
  for (int n = 0; n <= nMax; ++n) {
    if (s == nTo) return n;
    s = s * 16807 % kModulus;
  }
  return -1;
}

Sequence Phase(int nAnyColor, int nNotElt, int nGood = 60, int nMaxBad = 2, float fStart = 0) {
  Sequence s;
  s.startTime = fStart;
  s.conveyorSpeed = 250;
  s.mealBySecond = 2;
  s.goodMealPercent = nGood;
  s.maxBadMealInRow = nMaxBad;
  s.orderShown = 3;
  s.isNotEltPercent = nNotElt;
  s.anyColorPercent = nAnyColor;
  return s;
}

Data Record(std::vector<Sequence> phases, int nElts = 4, int nColors = 3) {
  Data data;
  data.nElementsCount = nElts;
  data.nColorsCount = nColors;
  data.sequencesArray = std::move(phases);
  return data;
}

class CB_NetworkConfigTest : public testing_support::DeviceTest {
 protected:
  // A configuration that plays the record as a client would, rebuilt from that round seed.
  CB_NetworkConfig& Rebuilt(const Data& data, std::uint32_t nSeed) {
    CB_NetworkConfig& config = NewConfig();
    config.recoverGameData([data](int) { return std::optional<Data>(data); });
    config.RpcRecoverGameData(0, nSeed);
    return config;
  }
  CB_NetworkConfig& NewConfig() {
    return scene().CreateObject("Config" + std::to_string(++m_nConfigs)).AddComponent<CB_NetworkConfig>();
  }
  // Shows the next n orders of the queue on this device.
  static void Show(CB_NetworkConfig& config, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(config.CheckIfOrderToSpawn().has_value());
  }

  int m_nConfigs = 0;
};

// The sub-seeds cover the whole unsigned range, above 2^31 too, with the same values everywhere.
TEST_F(CB_NetworkConfigTest, SubSeedsOfARoundSeedMatchTheirGoldenValues) {
  struct Case {
    std::uint32_t nGlobal;
    std::uint32_t nReorder, nMeal, nOrder;
  };
  const Case cases[] = {
      {1, 33616u, 564950500u, 3245300148u},
      {12345, 414964832u, 3581979650u, 4070351234u},
      {2147483646, 4294933682u, 3730016798u, 1049667150u},
      {987654321, 3210130770u, 3583637844u, 1874846734u},
  };
  const Data data = Record({Phase(100, 0)});
  for (const Case& c : cases) {
    const CB_NetworkConfig& config = Rebuilt(data, c.nGlobal);
    EXPECT_EQ(config.nGlobalInitSeed(), c.nGlobal);
    EXPECT_EQ(config.nReorderInitSeed(), c.nReorder) << c.nGlobal;
    EXPECT_EQ(config.nMealInitSeed(), c.nMeal) << c.nGlobal;
    EXPECT_EQ(config.nOrderInitSeed(), c.nOrder) << c.nGlobal;
  }
  // The draw itself: one generator step, in [1, 4294967295).
  TwRndHandler::RndSeed(1);
  EXPECT_EQ(CB_NetworkConfig::DrawSubSeed(), 33616u);
  EXPECT_EQ(TwRndHandler::GetSeed(), 16807u);
}

// The comparison never answers -1, so the insertion pass moves nothing: the dish pictures keep
// their order on every device, after exactly five draws.
TEST_F(CB_NetworkConfigTest, TheDishOrderStaysUnshuffledForEverySeed) {
  CB_NetworkConfig& config = NewConfig();
  const std::uint32_t seeds[] = {1, 2, 16807, 123456789, 2147483646, 3245300148u, 4294967294u - 1};
  for (std::uint32_t nSeed : seeds) {
    config.GenerateReorderElts(nSeed);
    EXPECT_EQ(config.reorderEltId(), (std::array<int, 6>{0, 1, 2, 3, 4, 5})) << nSeed;
    EXPECT_EQ(StepsBetween(nSeed, TwRndHandler::GetSeed()), 5) << nSeed;
  }
  for (std::uint32_t nSeed = 1; nSeed < 2000; nSeed += 7) {
    TwRndHandler::RndSeed(nSeed);
    const int nSort = CB_NetworkConfig::RandomSort(3, 1);
    EXPECT_TRUE(nSort == 0 || nSort == 1) << nSeed;
  }
}

TEST_F(CB_NetworkConfigTest, OrdersFollowThePhasesChancesWithOneColourDrawOnlyWhenNeeded) {
  struct Case {
    const char* sName;
    int nAnyColor, nNotElt;
    bool bAnyColour, bAllElements, bNoneElements;
    int nSteps;  // generator steps of the batch; -1: counted from the orders
  };
  const Case cases[] = {
      {"any colour, every order of its element", 100, 0, true, true, false, 300},
      {"any colour, every order anything but", 100, 100, true, false, true, 300},
      {"a colour for every order", 0, 0, false, true, false, 400},
      {"mixed", 50, 25, false, false, false, -1},
  };
  for (const Case& c : cases) {
    CB_NetworkConfig& config = NewConfig();
    config.recoverGameData([&](int) { return std::optional<Data>(Record({Phase(c.nAnyColor, c.nNotElt)})); });
    config.RpcRecoverGameData(0, 1);
    ASSERT_EQ(config.orderSpawnQueue().size(), 100u) << c.sName;
    config.GenerateOrderWithSeed(424242);
    const std::uint32_t nAfter = TwRndHandler::GetSeed();
    const std::vector<Order> batch(config.orderSpawnQueue().begin() + 100, config.orderSpawnQueue().end());
    ASSERT_EQ(batch.size(), 100u);
    int nColoured = 0;
    for (const Order& o : batch) {
      nColoured += o.nColorId != -1 ? 1 : 0;
      EXPECT_TRUE(o.nItemId >= 0 && o.nItemId < 4) << c.sName;
      EXPECT_TRUE(o.nColorId >= -1 && o.nColorId < 3) << c.sName;
      if (c.bAllElements) {
        EXPECT_TRUE(o.bIsElement) << c.sName;
      }
      if (c.bNoneElements) {
        EXPECT_FALSE(o.bIsElement) << c.sName;
      }
    }
    if (c.bAnyColour) {
      EXPECT_EQ(nColoured, 0) << c.sName;
    }
    EXPECT_EQ(config.HasColorInGame(), c.nAnyColor < 100) << c.sName;
    EXPECT_EQ(StepsBetween(424242, nAfter), c.nSteps != -1 ? c.nSteps : 300 + nColoured) << c.sName;
  }
}

TEST_F(CB_NetworkConfigTest, AMixedOrderBatchMatchesItsGoldenValues) {
  CB_NetworkConfig& config = NewConfig();
  config.recoverGameData([](int) { return std::optional<Data>(Record({Phase(50, 25)})); });
  config.RpcRecoverGameData(0, 1);
  config.GenerateOrderWithSeed(424242);
  const std::vector<Order> batch(config.orderSpawnQueue().begin() + 100, config.orderSpawnQueue().end());
  const std::vector<Order> first(batch.begin(), batch.begin() + 6);
  EXPECT_EQ(first, (std::vector<Order>{
                       {1, 1, true}, {0, 0, true}, {0, 2, false}, {1, 2, false}, {3, 0, true}, {0, 1, false}}));
  EXPECT_EQ(StepsBetween(424242, TwRndHandler::GetSeed()), 364);
  EXPECT_EQ(TwRndHandler::GetSeed(), 1392738240u);
}

TEST_F(CB_NetworkConfigTest, MealMarksKeepTheRunOfBadMealsAcrossBatches) {
  struct Case {
    const char* sName;
    int nGood, nMaxBad;
    std::string sMarks;  // both batches', G good and b bad
  };
  std::string sBadBadGood;
  while (sBadBadGood.size() < 100) sBadBadGood += "bbG";
  const Case cases[] = {
      {"no bad meal allowed", 0, 0, std::string(100, 'G')},
      {"two bad, then a good one, on across the batches", 0, 2, sBadBadGood.substr(0, 100)},
      {"golden", 60, 2, ""},
  };
  for (const Case& c : cases) {
    CB_NetworkConfig& config = NewConfig();
    config.Init(0, Record({Phase(100, 0, c.nGood, c.nMaxBad)}));
    config.SetGameRefillWithSeed(777);
    EXPECT_EQ(StepsBetween(777, TwRndHandler::GetSeed()), 50) << "one draw a meal, always";
    std::string sMarks;
    for (const auto& meal : config.mealSpawnQueue()) sMarks += meal.bGood ? 'G' : 'b';
    if (c.sMarks.empty()) {
      EXPECT_EQ(sMarks, "GGGGbGGGbGbGbbGGGbbGGbbGGGGGGbGGbbGGGbGbbGGGGGbGbG") << c.sName;
      continue;
    }
    config.SetGameRefillWithSeed(778);
    sMarks.clear();
    for (const auto& meal : config.mealSpawnQueue()) sMarks += meal.bGood ? 'G' : 'b';
    EXPECT_EQ(sMarks, c.sMarks) << c.sName;
  }
}

// The meals of a batch come one interval apart from the batch's start, each interval read from
// the phase the meal falls in.
TEST_F(CB_NetworkConfigTest, MealTimesStepByThePhaseTheyFallIn) {
  CB_NetworkConfig& config = NewConfig();
  Sequence slow = Phase(100, 0, 100, 0);
  slow.mealBySecond = 1;
  Sequence fast = Phase(100, 0, 100, 0, 3.5f);
  fast.mealBySecond = 4;
  config.fGameStartTime(static_cast<float>(device().time().time()));
  config.recoverGameData([&](int) { return std::optional<Data>(Record({slow, fast})); });
  config.RpcRecoverGameData(0, 1);
  const auto& queue = config.mealSpawnQueue();
  ASSERT_EQ(queue.size(), 50u);
  EXPECT_FLOAT_EQ(queue[0].fSpawnTime, 1);
  EXPECT_FLOAT_EQ(queue[2].fSpawnTime, 3);
  EXPECT_FLOAT_EQ(queue[3].fSpawnTime, 4) << "3 is still in the slow phase";
  EXPECT_FLOAT_EQ(queue[4].fSpawnTime, 4.25f);
}

// The client's rebuild from the host's seed gives the host's pictures, orders and meal marks,
// whatever else drew from the generator before; over many seeds.
TEST_F(CB_NetworkConfigTest, AClientsRebuildHasTheHostsLevelOverManySeeds) {
  const Data data = Record({Phase(40, 20, 55, 3), Phase(40, 20, 50, 2, 8)}, 5, 4);
  auto digest = [](const CB_NetworkConfig& config) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::int64_t v) {
      h ^= static_cast<std::uint64_t>(v);
      h *= 1099511628211ull;
    };
    for (int e : config.reorderEltId()) mix(e);
    for (const Order& o : config.orderSpawnQueue()) {
      mix(o.nItemId);
      mix(o.nColorId);
      mix(o.bIsElement);
    }
    for (const auto& meal : config.mealSpawnQueue()) mix(meal.bGood);
    return h;
  };
  int nDifferentDigests = 0;
  std::uint64_t nLast = 0;
  for (int i = 0; i < 200; ++i) {
    CB_NetworkConfig& host = NewConfig();
    host.Init(2, data);
    host.SetGameRefillWithSeed(host.nMealInitSeed());
    // Unrelated draws on the client before the answer arrives.
    TwRndHandler::RndSeed(static_cast<std::uint32_t>(i * 7919 + 3));
    for (int k = 0; k < i % 13; ++k) TwRndHandler::Rnd();
    const CB_NetworkConfig& client = Rebuilt(data, host.nGlobalInitSeed());
    ASSERT_EQ(digest(client), digest(host)) << "seed " << host.nGlobalInitSeed();
    EXPECT_EQ(client.nOrderInitSeed(), host.nOrderInitSeed());
    nDifferentDigests += digest(host) != nLast ? 1 : 0;
    nLast = digest(host);
    scene().Clear();
  }
  EXPECT_EQ(nDifferentDigests, 200) << "the seeds give different levels";
}

TEST_F(CB_NetworkConfigTest, AConfigurationWithoutARecordGivesNothing) {
  CB_NetworkConfig& config = NewConfig();
  EXPECT_FALSE(config.bIsInitialized());
  EXPECT_FALSE(config.CheckIfOrderToSpawn().has_value());
  EXPECT_EQ(config.GetCurrentSpeed(), -1);
  EXPECT_TRUE(config.HasColorInGame());
  config.GenerateOrderWithSeed(5);
  config.SetGameRefillWithSeed(5);
  EXPECT_TRUE(config.orderSpawnQueue().empty());
  EXPECT_TRUE(config.mealSpawnQueue().empty());
  // The host's answer names a record this device does not have: no record, nothing built.
  config.recoverGameData([](int) { return std::optional<Data>(); });
  config.RpcRecoverGameData(9, 77);
  EXPECT_FALSE(config.bIsInitialized());
  EXPECT_TRUE(config.orderSpawnQueue().empty());
}

TEST_F(CB_NetworkConfigTest, OrdersWaitUpToThePhasesCountAndLeaveWhenServed) {
  CB_NetworkConfig& config = Rebuilt(Record({Phase(100, 0)}), 99);
  Show(config, 3);
  EXPECT_FALSE(config.CheckIfOrderToSpawn().has_value()) << "orderShown is 3";
  EXPECT_EQ(config.orderSpawnQueue().size(), 97u);
  const Order served = config.currentOrderList()[1];
  config.ReleaseOrder(served.nItemId, served.nColorId, !served.bIsElement);
  EXPECT_EQ(config.currentOrderList().size(), 3u) << "another kind is not that order";
  config.ReleaseOrder(served.nItemId, served.nColorId, served.bIsElement);
  EXPECT_EQ(config.currentOrderList().size(), 2u);
  EXPECT_TRUE(config.CheckIfOrderToSpawn().has_value());
}

// With no order on screen both kinds of meal are the cell the ordinary draw starts at.
TEST_F(CB_NetworkConfigTest, WithoutOrdersAMealIsTheStartCell) {
  CB_NetworkConfig& config = Rebuilt(Record({Phase(0, 0)}, 4, 3), 5);
  for (bool bGood : {true, false}) {
    device().random().Script({0.55});  // start = trunc(0.55 x 12) = 6: element 2, colour 1
    int nElt = -1, nColor = -1;
    config.SearchMeal(bGood, nElt, nColor);
    EXPECT_EQ(nElt, 2) << bGood;
    EXPECT_EQ(nColor, 1) << bGood;
    EXPECT_EQ(config.nLastItemId(), 2);
    EXPECT_EQ(config.nLastColorId(), 1);
  }
}

// A good meal fits an order on screen, and one the last meal did not fit when there is such an
// order; a bad meal fits none. Over many rounds of orders of both kinds, with and without colours.
TEST_F(CB_NetworkConfigTest, GoodMealsFitAnOrderOnScreenAndBadOnesFitNone) {
  for (const Sequence& phase : {Phase(0, 30), Phase(100, 50), Phase(60, 0)}) {
    for (std::uint32_t nSeed = 1; nSeed < 60; ++nSeed) {
      CB_NetworkConfig& config = Rebuilt(Record({phase}, 4, 3), nSeed * 104729);
      Show(config, 3);
      const auto& shown = config.currentOrderList();
      int nElt = 0, nColor = 0;
      for (int k = 0; k < 4; ++k) {
        const int nLastElt = config.nLastItemId(), nLastColor = config.nLastColorId();
        bool bUnserved = false;
        for (const Order& o : shown) bUnserved = bUnserved || !o.IsMealValid(nLastElt, nLastColor);
        config.SearchMeal(true, nElt, nColor);
        bool bFits = false, bFitsUnserved = false;
        for (const Order& o : shown) {
          bFits = bFits || o.IsMealValid(nElt, nColor);
          bFitsUnserved = bFitsUnserved || (o.IsMealValid(nElt, nColor) && !o.IsMealValid(nLastElt, nLastColor));
        }
        EXPECT_TRUE(bFits) << nSeed;
        if (bUnserved) {
          EXPECT_TRUE(bFitsUnserved) << nSeed;
        }
        config.SearchMeal(false, nElt, nColor);
        bool bAnyCellFree = false;
        std::vector<bool> allowed(12, false);
        for (const Order& o : shown) CB_NetworkConfig::UpdateAllowedMeal(allowed, o, 4, 3);
        for (bool b : allowed) bAnyCellFree = bAnyCellFree || !b;
        if (bAnyCellFree) {
          for (const Order& o : shown) EXPECT_FALSE(o.IsMealValid(nElt, nColor)) << nSeed;
        }
      }
      scene().Clear();
    }
  }
}

// When the last meal (element 1, colour 2) fits every order on screen, a good meal is drawn
// among the cells of all the orders: here two "anything but element 3" orders.
TEST_F(CB_NetworkConfigTest, WhenTheLastMealFitsEveryOrderAGoodMealFitsAnyOfThem) {
  const Data data = Record({Phase(100, 100)}, 4, 3);
  for (std::uint32_t nSeed = 1; nSeed < 2000; ++nSeed) {
    CB_NetworkConfig& config = Rebuilt(data, nSeed);
    Show(config, 2);
    const auto& shown = config.currentOrderList();
    if (shown[0].nItemId != 3 || shown[1].nItemId != 3) {
      scene().Clear();
      continue;
    }
    int nElt = 0, nColor = 0;
    // The first meal: start at cell 9 (element 1, colour 2), which both orders allow.
    device().random().Script({9.5 / 12});
    config.SearchMeal(true, nElt, nColor);
    ASSERT_EQ(nElt, 1);
    ASSERT_EQ(nColor, 2);
    // From cell 3 (element 3, colour 0), which no order allows, to the next allowed one.
    device().random().Script({3.5 / 12});
    config.SearchMeal(true, nElt, nColor);
    EXPECT_EQ(nElt, 0);
    EXPECT_EQ(nColor, 1);
    // A bad meal from cell 4 walks to the next cell no order allows: element 3, colour 1.
    device().random().Script({4.5 / 12});
    config.SearchMeal(false, nElt, nColor);
    EXPECT_EQ(nElt, 3);
    EXPECT_EQ(nColor, 1);
    return;
  }
  FAIL() << "no seed shows two orders for anything but element 3";
}

TEST_F(CB_NetworkConfigTest, AnAnyButOrderInAnyColourAllowsEveryOtherElementInEveryColour) {
  std::vector<bool> grid(12, false);
  CB_NetworkConfig::UpdateAllowedMeal(grid, {2, -1, false}, 4, 3);
  for (int c = 0; c < 3; ++c)
    for (int e = 0; e < 4; ++e) EXPECT_EQ(grid[static_cast<std::size_t>(c * 4 + e)], e != 2) << e << "," << c;
  std::vector<bool> one(12, false);
  CB_NetworkConfig::UpdateAllowedMeal(one, {3, 1, true}, 4, 3);
  for (std::size_t i = 0; i < one.size(); ++i) EXPECT_EQ(one[i], i == 7u) << i;
}

// A phase change calls the speed callback only when the speed changes.
TEST_F(CB_NetworkConfigTest, APhaseChangeTellsTheBeltOnlyANewSpeed) {
  Sequence a = Phase(100, 0), b = Phase(100, 0, 60, 2, 2), c = Phase(100, 0, 60, 2, 4);
  c.conveyorSpeed = 400;
  CB_NetworkConfig& config = NewConfig();
  std::vector<float> speeds;
  config.onConveyorSpeedChange([&](float f) { speeds.push_back(f); });
  config.recoverGameData([&](int) { return std::optional<Data>(Record({a, b, c})); });
  config.RpcRecoverGameData(0, 3);
  EXPECT_EQ(speeds, (std::vector<float>{250}));
  config.fGameStartTime(static_cast<float>(device().time().time()));
  Step(3 * 32);
  EXPECT_EQ(config.gameDataCurrentSequenceId(), 1);
  EXPECT_EQ(speeds.size(), 1u) << "the same speed";
  Step(2 * 32);
  EXPECT_EQ(config.gameDataCurrentSequenceId(), 2);
  EXPECT_EQ(speeds, (std::vector<float>{250, 400}));
}

}  // namespace
