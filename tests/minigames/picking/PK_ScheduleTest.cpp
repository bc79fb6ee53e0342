#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "engine/net/NetworkRegistry.h"
#include "minigames/picking/PK_NetworkConfig.h"
#include "tests/testing/Testing.h"
#include "toolkit/TwRndHandler.h"

// The fall schedule both devices build from the host's record and seed, and the bot's plan.
namespace {

using Config = PK_NetworkConfig;
using Data = PK_PickingTypes::PickingData;
using Sequence = PK_PickingTypes::PickingDataDataSequence;
using Spawn = PK_NetworkConfig::ItemSpawnInfo;
using Type = PK_ItemType;
using Weights = PK_PickingTypes::itemTypeFloat;

Weights Only(std::initializer_list<std::pair<Type, float>> weights) {
  Weights w;
  for (auto [type, fWeight] : weights) w[type] = fWeight;
  return w;
}

Sequence MakeSequence(float fStart, int nLanes, float fBySecond, Weights weights) {
  Sequence s;
  s.startTime = fStart;
  s.nLanes = nLanes;
  s.itemsBySecond = fBySecond;
  s.itemsWeight = weights;
  return s;
}

Data Record(std::vector<Sequence> sequences, float fReferenceSpeed = 100, int nGameTime = 30) {
  Data data;
  data.gameTime = nGameTime;
  data.referenceSpeed = fReferenceSpeed;
  data.sequencesArray = std::move(sequences);
  return data;
}

Weights Ratios(float fAll = 1) {
  Weights w;
  for (float& f : w) f = fAll;
  return w;
}

// The configuration as a client holds it once the host's record index and seed arrived.
Config& MakeConfig(engine::Context& device, const Data& data, std::uint32_t nSeed, Weights ratios = Ratios()) {
  engine::ContextScope scope(device);
  auto& config = device.scene().CreateObject("PK_NetworkConfig").AddComponent<Config>();
  config.m_itemSpeedRatio = ratios;
  config.recoverGameData([data](int) { return std::optional<Data>(data); });
  config.RpcRecoverGameData(0, nSeed);
  return config;
}

std::vector<Spawn> Queue(const Config& config) {
  return {config.itemSpawnQueue().begin(), config.itemSpawnQueue().end()};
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

// Every field of every entry, bit for bit, and the warm-up factor.
std::uint64_t Digest(const Config& config) {
  std::uint64_t nHash = 1469598103934665603ull;
  auto add = [&](const void* p, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) nHash = (nHash ^ bytes[i]) * 1099511628211ull;
  };
  for (const Spawn& s : config.itemSpawnQueue()) {
    add(&s.fSpawnTime, sizeof s.fSpawnTime);
    add(&s.nLineId, sizeof s.nLineId);
    add(&s.nLineId2, sizeof s.nLineId2);
    add(&s.itemType, sizeof s.itemType);
  }
  const float fFactor = config.fWarmUpSpeedMultiplier();
  add(&fFactor, sizeof fFactor);
  return nHash;
}

class PK_ScheduleTest : public testing_support::DeviceTest {
 protected:
  Config& config(const Data& data, std::uint32_t nSeed = 12345, Weights ratios = Ratios()) {
    return MakeConfig(device(), data, nSeed, ratios);
  }
};

// One lane of basic items at 100 units per second, two draws a second: an item of size time 1.3 s
// keeps the lane from the next two draws, whose ends (19 and 19.5) are not above 18.5 + 1.3.
TEST_F(PK_ScheduleTest, OneLaneTakesEveryThirdDrawAndTheFirstEndSetsTheWarmUp) {
  Config& c = config(Record({MakeSequence(0, 1, 2, Only({{Type::basic, 1}}))}));
  const std::vector<Spawn> spawns = Queue(c);
  // Items at 0, 1.5, 3 ... up to the end of play plus ten seconds (40 s).
  ASSERT_EQ(spawns.size(), 27u);
  for (std::size_t i = 0; i < spawns.size(); ++i) {
    EXPECT_EQ(spawns[i], (Spawn{1.5f * static_cast<float>(i), 0, 0, Type::basic})) << i;
  }
  EXPECT_EQ(c.ComputeLaneCount(), 1);
  EXPECT_FLOAT_EQ(c.fWarmUpSpeedMultiplier(), 4.625f);
  // In the 3 s of the warm-up, the item of 0 falls 1387.5 of its 1850 units to the end line.
  EXPECT_FLOAT_EQ(c.ComputeItemDateWithWarmupMultiplicator(0, 1850, Type::basic), 3 + (1850 - 1387.5f) / 100);
  EXPECT_FLOAT_EQ(c.ComputeItemDateWithWarmupMultiplicator(5, 1640, Type::basic), 5 + 16.4f);
  // 80 kind draws, one lane draw per scheduled item.
  EXPECT_EQ(StepsBetween(12345, TwRndHandler::GetSeed()), 80 + 27);
}

// The second half's lane is drawn, and its lane held, even for an item that found no lane, so
// the items after it wait until the held lane is free again.
TEST_F(PK_ScheduleTest, TheSecondLaneIsDrawnAndHeldEvenWhenTheItemFindsNone) {
  Config& c = config(
      Record({MakeSequence(0, 1, 2, Only({{Type::basic, 1}})), MakeSequence(0.5f, 1, 2, Only({{Type::doubleTouch, 1}})),
              MakeSequence(1, 1, 2, Only({{Type::basic, 1}}))}));
  const std::vector<Spawn> spawns = Queue(c);
  ASSERT_GE(spawns.size(), 2u);
  EXPECT_EQ(spawns[0], (Spawn{0, 0, 0, Type::basic}));
  // At 0.5 the lane is held until 18.5, but the second half holds it until 30.2: the next item
  // whose end (t + 18.5) is above 30.2 + 1.3 comes at 13.5, not at 1.5.
  EXPECT_EQ(spawns[1], (Spawn{13.5f, 0, 0, Type::basic}));
  EXPECT_FLOAT_EQ(c.ComputeSecondEndItemDate(0.5f), 0.5f + 24.1f + 5.6f);
}

TEST_F(PK_ScheduleTest, AWeightlessSequenceDrawsEveryKindAlike) {
  Config& c = config(Record({MakeSequence(0, 5, 4, Weights{})}, 100, 300));
  std::map<Type, int> counts;
  std::size_t nDraws = 0;
  for (int i = 0; i < 2000; ++i, ++nDraws) ++counts[c.ComputeItemTypeFromSequence(c.gameData()->sequencesArray[0])];
  ASSERT_EQ(counts.size(), 5u) << "the other half of a double-touch item too";
  for (auto [type, n] : counts) EXPECT_NEAR(n, 400, 80) << qvEnumName(type);
}

// The walk over the weights, with the draw the float generator can return at its top.
TEST_F(PK_ScheduleTest, ADrawPastEveryWeightTakesTheLastKindThatWeighs) {
  const Weights w = Only({{Type::basic, 2}, {Type::doubleTouch, 1}});
  struct Case {
    float r;
    Type expected;
  };
  const Case cases[] = {{0, Type::basic},          {1.99f, Type::basic},   {2, Type::doubleTouch},
                        {2.5f, Type::doubleTouch}, {3, Type::doubleTouch}, {3.5f, Type::doubleTouch}};
  for (const Case& k : cases) EXPECT_EQ(Config::ItemTypeAtDraw(w, k.r), k.expected) << k.r;
  EXPECT_EQ(Config::ItemTypeAtDraw(Ratios(1), 5), Type::doubleTouchOther);
}

TEST_F(PK_ScheduleTest, DueItemsLeaveTheQueueOnceTheElapsedTimeIsPastThem) {
  Config& c = config(Record({MakeSequence(0, 1, 2, Only({{Type::basic, 1}}))}));
  const double fStart = device().time().time();
  c.fGameStartTime(static_cast<float>(fStart));
  EXPECT_FALSE(c.CheckIfItemToSpawn()) << "the item of 0 is due once time has passed";
  sim().RunFor(3.1);
  // Every entry that fell due comes out in the same frame.
  std::vector<float> due;
  while (std::optional<Spawn> spawn = c.CheckIfItemToSpawn()) due.push_back(spawn->fSpawnTime);
  EXPECT_EQ(due, (std::vector<float>{0, 1.5f, 3}));
  EXPECT_EQ(c.itemSpawnQueue().size(), 24u);
}

// Every kind caught by a sure bot: each good item once at its pick time, each double-touch item
// a second time for its other half, each bad item once, all in time order; the items already
// handed out are left out.
TEST_F(PK_ScheduleTest, TheBotsPlanFollowsTheItemsLeftInTheQueue) {
  Config& c = config(Record({MakeSequence(0, 4, 3, Only({{Type::basic, 2}, {Type::doubleTouch, 1}, {Type::bad, 1}}))}));
  const engine::AnimationCurve always({{0, 1}, {1, 1}});
  const engine::AnimationCurve never({{0, 0}, {1, 0}});
  int nGood = 0, nDouble = 0, nBad = 0;
  for (const Spawn& s : c.itemSpawnQueue()) {
    nGood += s.itemType != Type::bad ? 1 : 0;
    nDouble += s.itemType == Type::doubleTouch ? 1 : 0;
    nBad += s.itemType == Type::bad ? 1 : 0;
  }
  ASSERT_GT(nDouble, 0);
  ASSERT_GT(nBad, 0);
  const std::vector<Config::ItemBotInfo> plan = c.ComputeItemBotInfo(always, never, always);
  ASSERT_EQ(plan.size(), static_cast<std::size_t>(nGood + nDouble + nBad));
  std::map<Config::BotAction, int> actions;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    ++actions[plan[i].botAction];
    if (i > 0) {
      EXPECT_LE(plan[i - 1].fIATime, plan[i].fIATime);
    }
  }
  EXPECT_EQ(actions[Config::BotAction::perfect], nGood + nDouble);
  EXPECT_EQ(actions[Config::BotAction::bad], nBad);
  // A bot that never catches still pays for every bad item, at its end line this time.
  const std::vector<Config::ItemBotInfo> clumsy = c.ComputeItemBotInfo(never, always, never);
  EXPECT_EQ(clumsy.size(), static_cast<std::size_t>(nBad));

  c.fGameStartTime(static_cast<float>(device().time().time()));
  sim().RunFor(2.1);
  int nHanded = 0;
  while (c.CheckIfItemToSpawn()) ++nHanded;
  ASSERT_GT(nHanded, 0);
  EXPECT_LT(c.ComputeItemBotInfo(always, never, always).size(), plan.size());
  EXPECT_EQ(c.ComputeItemBotInfo(always, never, always).front().fIATime,
            c.ComputeItemDateWithWarmupMultiplicator(c.itemSpawnQueue().front().fSpawnTime, 1640,
                                                     c.itemSpawnQueue().front().itemType));
}

// What the receiver makes of the bytes: both arguments packed, the record index kept to 8 bits.
TEST_F(PK_ScheduleTest, TheRecoverMessageIsPackedAndKeepsTheIndexToOneByte) {
  Data data = Record({MakeSequence(0, 3, 2, Weights{})});
  auto& c = scene().CreateObject("PK_NetworkConfig").AddComponent<Config>();
  c.m_itemSpeedRatio = Ratios();
  std::vector<int> asked;
  c.recoverGameData([&](int n) {
    asked.push_back(n);
    return std::optional<Data>(data);
  });
  const auto* entries = engine::net::NetworkRegistry::Defaults().FindCalls(Config::kRpcRpcRecoverGameData);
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
  EXPECT_FALSE(c.itemSpawnQueue().empty());
  const std::size_t nQueued = c.itemSpawnQueue().size();
  EXPECT_FALSE(receive({3, 250, 0x40})) << "a cut message";
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(c.itemSpawnQueue().size(), nQueued);
}

// A record index the client has no record of is refused: no schedule from a guess.
TEST_F(PK_ScheduleTest, AnUnknownRecordBuildsNoSchedule) {
  auto& c = scene().CreateObject("PK_NetworkConfig").AddComponent<Config>();
  c.recoverGameData([](int) { return std::optional<Data>(); });
  c.RpcRecoverGameData(7, 99);
  EXPECT_FALSE(c.bIsInitialized());
  EXPECT_TRUE(c.itemSpawnQueue().empty());
}

// Host and client on their own devices, other code drawing from the shared and the ordinary
// generators in between: the same queue and warm-up factor, entry for entry.
TEST(PK_TwoDeviceScheduleTest, TheLevelDigestIsTheSameOnBothDevicesForManySeeds) {
  engine::Simulation sim(2);
  const Data data = Record(
      {MakeSequence(0, 3, 1.6f, Only({{Type::basic, 4}, {Type::fast, 2}, {Type::doubleTouch, 1}, {Type::bad, 2}})),
       MakeSequence(10, 4, 2, Only({{Type::basic, 3}, {Type::fast, 3}, {Type::doubleTouch, 2}, {Type::bad, 3}}))},
      480);
  Weights ratios;
  ratios[Type::basic] = 1;
  ratios[Type::fast] = 1.5f;
  ratios[Type::doubleTouch] = 0.9f;
  ratios[Type::bad] = 1.1f;
  ratios[Type::doubleTouchOther] = 1.8f;
  for (std::uint32_t nSeed = 1; nSeed < 2000000000u; nSeed += 19999999u) {
    Config& h = MakeConfig(sim.device(0), data, nSeed, ratios);
    {
      engine::ContextScope scope(sim.device(1));
      TwRndHandler::RndSeed(4711);
      for (std::uint32_t i = 0; i < nSeed % 7; ++i) {
        TwRndHandler::Rnd();
        sim.device(1).random().Range(0, 10);
      }
    }
    Config& c = MakeConfig(sim.device(1), data, nSeed, ratios);
    ASSERT_EQ(Digest(h), Digest(c)) << "seed " << nSeed;
    ASSERT_EQ(Queue(h), Queue(c)) << "seed " << nSeed;
    for (int n = 0; n < 2; ++n) {
      engine::ContextScope scope(sim.device(n));
      sim.device(n).scene().DestroyImmediate((n == 0 ? h : c).gameObject());
    }
  }
}

}  // namespace
