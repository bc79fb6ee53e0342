#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "account/design/DesignTable.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "minigames/expressions/EX_Balancing.h"
#include "minigames/expressions/EX_NetworkConfig.h"
#include "tests/minigames/expressions/ExpressionsTesting.h"
#include "tests/testing/Testing.h"
#include "toolkit/TwRndHandler.h"

// The wanted faces and the schedule of characters that every device builds from the host's seed.
namespace {

using namespace expressions_testing;
using Config = EX_NetworkConfig;

constexpr int kSpots = 6;
constexpr int kCurves = 4;

class EX_ScheduleTest : public testing_support::DeviceTest {
 protected:
  Config& Make(const Data& data) {
    auto& config = scene().CreateObject("EX_NetworkConfig").AddComponent<Config>();
    config.m_gameData = data;
    return config;
  }
  // Builds and returns the configuration; the generator's steps of the build in nSteps.
  Config& Build(const Data& data, std::uint32_t nSeed, int nSpots = kSpots, int nCurves = kCurves,
                int* nSteps = nullptr) {
    Config& config = Make(data);
    config.InitData(nSeed, nSpots, nCurves);
    if (nSteps != nullptr) *nSteps = StepsBetween(nSeed, TwRndHandler::GetSeed());
    return config;
  }
  static std::vector<float> Times(const Config& config) {
    std::vector<float> times;
    for (const Spawn& s : config.itemSpawnQueue()) times.push_back(s.fSpawnTime);
    return times;
  }
};

TEST_F(EX_ScheduleTest, TheWantedFacesDifferAndStayWithinTheFirstPhasesVariants) {
  // The second phase puts more variants in play; every face is still made with the first's.
  const Data data =
      Record(30, 3, {FixedPhase(0, 1, 2, {1, 2}, {1, 2}, 50, 3, 3), FixedPhase(10, 1, 2, {1, 2}, {1, 2}, 50, 6, 6)});
  for (std::uint32_t nSeed = 1; nSeed <= 300; ++nSeed) {
    const Config& c = Build(data, nSeed * 7919);
    const auto& wanted = c.goodExpressionArray();
    ASSERT_EQ(wanted.size(), 3u);
    EXPECT_EQ(std::set<std::uint16_t>(wanted.begin(), wanted.end()).size(), 3u) << "seed " << nSeed * 7919;
    EXPECT_EQ(c.goodPresentTime().size(), 3u);
    for (const Spawn& s : c.itemSpawnQueue()) {
      EXPECT_LT(EX_ExpressionsTypes::LeftEyeOf(s.nExpressionMask), 3);
      EXPECT_LT(EX_ExpressionsTypes::RightEyeOf(s.nExpressionMask), 3);
      EXPECT_LT(EX_ExpressionsTypes::MouthOf(s.nExpressionMask), 3);
    }
  }
}

// With one face in play and one wanted, every attempt at a decoy fails and the hundredth is kept;
// the only step, at 0 s, finds no free spot (a spot is free strictly after its end date).
TEST_F(EX_ScheduleTest, ADecoyTakesAHundredAttemptsAtMostAndTheStepAtZeroSchedulesNothing) {
  const Data data = Record(-9, 1, {FixedPhase(0, 1, 0.5f, {1, 1}, {1, 1}, 0, 1, 1)});
  int nSteps = 0;
  const Config& c = Build(data, 424242, kSpots, kCurves, &nSteps);
  // 3 for the wanted face, 4 durations and a curve, 100 attempts of 3 draws, no spot.
  EXPECT_EQ(nSteps, 3 + 5 + 300);
  EXPECT_TRUE(c.itemSpawnQueue().empty());
  EXPECT_EQ(c.goodExpressionArray(), std::vector<std::uint16_t>{0});
}

TEST_F(EX_ScheduleTest, TheFirstCharacterComesAtTheFirstTimeBetweenCharacters) {
  const Data data = Record(30, 3, {FixedPhase(0, 1.5f, 0.5f, {1, 1}, {1, 1}, 0)});
  for (std::uint32_t nSeed : {1u, 99u, 123456u}) {
    const Config& c = Build(data, nSeed);
    ASSERT_FALSE(c.itemSpawnQueue().empty());
    EXPECT_EQ(c.itemSpawnQueue().front().fSpawnTime, 1.5f) << nSeed;
  }
}

// Runs of one: decoy, wanted, decoy, wanted..., and the chance is never drawn: with no wanted
// face to make, the steps are 5 a character, 3 a decoy and 1 a spot, nothing more.
TEST_F(EX_ScheduleTest, RunsOfOneAlternateWithoutDrawingTheChance) {
  {
    const Data data = Record(30, 0, {FixedPhase(0, 1, 0.5f, {1, 1}, {1, 1}, 50)});
    int nSteps = 0;
    const Config& c = Build(data, 777, kSpots, kCurves, &nSteps);
    std::vector<float> expected;
    for (int t = 2; t < 40; t += 2) expected.push_back(static_cast<float>(t));
    EXPECT_EQ(Times(c), expected) << "decoys at even seconds, wanted ones (none to make) at odd seconds";
    EXPECT_EQ(nSteps, 40 * 5 + 20 * 3 + 19);
  }
  const Data data = Record(30, 3, {FixedPhase(0, 1, 0.5f, {1, 1}, {1, 1}, 50)});
  for (std::uint32_t nSeed = 1; nSeed <= 50; ++nSeed) {
    const Config& c = Build(data, nSeed * 104729);
    ASSERT_EQ(c.itemSpawnQueue().size(), 39u);
    bool bGood = true;  // the decoy of 0 s found no spot
    for (const Spawn& s : c.itemSpawnQueue()) {
      EXPECT_EQ(c.IsGood(s.nExpressionMask, 3), bGood) << "at " << s.fSpawnTime;
      bGood = !bGood;
    }
  }
}

// Runs of 2 to 4 decoys: the third and fourth are drawn, and a wanted face comes when the draw
// (0 to 99) is at most the chance, so even at 0 % one time in a hundred; after a fourth decoy a
// wanted run starts.
TEST_F(EX_ScheduleTest, RunsOfDecoysLastTwoToFour) {
  {
    // At 100 % the third step's draw always ends the run: decoy, decoy, wanted, one draw a cycle.
    const Data data = Record(30, 0, {FixedPhase(0, 1, 0.5f, {1, 1}, {2, 4}, 100)});
    int nSteps = 0;
    const Config& c = Build(data, 31337, kSpots, kCurves, &nSteps);
    std::vector<float> expected;
    for (int t = 0; t < 40; ++t)
      if (t % 3 != 2 && t != 0) expected.push_back(static_cast<float>(t));
    EXPECT_EQ(Times(c), expected);
    EXPECT_EQ(nSteps, 40 * 5 + 27 * 3 + 13 + 26);
  }
  // At 0 % the decoys are the scheduled characters; a missing second is a wanted step.
  const Data data = Record(30, 0, {FixedPhase(0, 1, 0.5f, {1, 1}, {2, 4}, 0)});
  std::map<int, int> lengths;
  for (std::uint32_t nSeed = 1; nSeed <= 400; ++nSeed) {
    const Config& c = Build(data, nSeed * 15485863u);
    std::vector<bool> decoy(40, false);
    decoy[0] = true;
    for (float t : Times(c)) decoy[static_cast<std::size_t>(t)] = true;
    int nRun = 0;
    for (int t = 0; t < 40; ++t) {
      if (decoy[static_cast<std::size_t>(t)]) {
        ++nRun;
        continue;
      }
      EXPECT_TRUE(t == 0 || decoy[static_cast<std::size_t>(t - 1)]) << "a wanted run of one";
      ++lengths[nRun];
      nRun = 0;
    }
    EXPECT_LE(nRun, 4);
  }
  EXPECT_EQ(lengths.count(0) + lengths.count(1), 0u);
  EXPECT_TRUE(lengths.count(4));
  EXPECT_EQ(lengths.size(), 3u) << "2, 3 and 4";
  const int nRuns = lengths[2] + lengths[3] + lengths[4];
  EXPECT_NEAR((lengths[2] + lengths[3]) / static_cast<double>(nRuns), 0.02, 0.015) << "one in a hundred per draw";
}

TEST_F(EX_ScheduleTest, WithEveryHidingSpotBusyAStepSchedulesNothing) {
  // Characters that stay out for the whole round: three spots hold three of them.
  const Data data = Record(30, 3, {FixedPhase(0, 1, 100, {1, 1}, {1, 1}, 0)});
  int nSteps = 0;
  const Config& c = Build(data, 2024, 3, kCurves, &nSteps);
  EXPECT_EQ(Times(c), (std::vector<float>{1, 2, 3}));
  std::set<int> spots;
  for (const Spawn& s : c.itemSpawnQueue()) spots.insert(s.nSpotId);
  EXPECT_EQ(spots, (std::set<int>{0, 1, 2}));
  // No hiding spot at all: nothing, ever.
  EXPECT_TRUE(Build(data, 2024, 0).itemSpawnQueue().empty());
}

TEST_F(EX_ScheduleTest, AWantedFaceWaitsForItsCharacterWhenItMayNotShowTwice) {
  // One wanted face, every other step; each character stays out 4.5 s.
  const Data data = Record(30, 1, {FixedPhase(0, 1, 4.5f, {1, 1}, {1, 1}, 0)});
  auto wantedTimes = [&](bool bAllowMultiple) {
    Config& c = Make(data);
    c.m_bAllowMultipleSameGoodExpression = bAllowMultiple;
    c.InitData(5, kSpots, kCurves);
    std::vector<float> times;
    for (const Spawn& s : c.itemSpawnQueue())
      if (c.IsGood(s.nExpressionMask, 1)) times.push_back(s.fSpawnTime);
    return times;
  };
  EXPECT_EQ(wantedTimes(true).front(), 1);
  EXPECT_EQ(wantedTimes(true)[1], 3);
  // Out from 1 to 5.5 s: the wanted steps of 3 and 5 s make nothing, the next is at 7 s.
  const std::vector<float> single = wantedTimes(false);
  ASSERT_GE(single.size(), 3u);
  EXPECT_EQ(single[0], 1);
  EXPECT_EQ(single[1], 7);
  EXPECT_EQ(single[2], 13);
}

TEST_F(EX_ScheduleTest, TheScheduleRunsTenSecondsPastTheRoundThroughEveryPhase) {
  Data data = Record(30, 3, {Sequence{}, Sequence{}});
  data.sequencesArray[1].startTime = 15;
  data.sequencesArray[1].timebetweenSpawn = {0.5f, 0.5f};
  data.sequencesArray[1].idleTime = {3, 3};
  for (std::uint32_t nSeed : {8u, 80u, 800u, 8000u}) {
    const Config& c = Build(data, nSeed, 12);
    const auto& queue = c.itemSpawnQueue();
    ASSERT_FALSE(queue.empty());
    EXPECT_GE(queue.back().fSpawnTime, 39);
    EXPECT_LT(queue.back().fSpawnTime, 40);
    for (std::size_t i = 0; i < queue.size(); ++i) {
      const Spawn& s = queue[i];
      if (i > 0) {
        EXPECT_GT(s.fSpawnTime, queue[i - 1].fSpawnTime);
      }
      EXPECT_LT(s.nComeInCurve, kCurves);
      EXPECT_LT(s.nSpotId, 12);
      // The phase a character is made in gives its durations.
      EXPECT_EQ(s.fIdleTime == 3, s.fSpawnTime >= 15) << s.fSpawnTime;
    }
  }
  // A record whose round ends before it starts schedules nothing.
  EXPECT_TRUE(Build(Record(-10, 3, {Sequence{}}), 8).itemSpawnQueue().empty());
}

// The shipped records, bit for bit and step for step: a build that adds or loses a draw, or
// orders them otherwise, changes both.
TEST_F(EX_ScheduleTest, TheShippedRecordsBuildTheirGoldenRounds) {
  const EX_Balancing::Records records =
      EX_Balancing::ReadRecords(*device().resources().LoadText(std::string(EX_Balancing::RESOURCE_PATH)));
  struct Case {
    std::size_t nRecord;
    std::uint32_t nSeed;
    std::size_t nCharacters;
    int nSteps;
    std::uint64_t nDigest;
  };
  const Case cases[] = {
      {0, 12345, 32, 294, 7678428031551542456ull},
      {2, 12345, 44, 419, 11141382340982033721ull},
      {3, 2147483646, 50, 473, 7156362224603561132ull},
      {4, 1, 63, 559, 5654871530833063598ull},
  };
  for (const Case& k : cases) {
    int nSteps = 0;
    const Config& c = Build(records.m_datas.at(k.nRecord), k.nSeed, kSpots, kCurves, &nSteps);
    EXPECT_EQ(c.itemSpawnQueue().size(), k.nCharacters) << k.nRecord;
    EXPECT_EQ(nSteps, k.nSteps) << k.nRecord;
    EXPECT_EQ(Digest(c), k.nDigest) << k.nRecord;
  }
}

TEST_F(EX_ScheduleTest, ARecordWithoutTimeBetweenCharactersStopsInsteadOfHanging) {
  Data data = Record(30, 3, {Sequence{}});
  data.sequencesArray[0].timebetweenSpawn = {0, 0};
  const Config& c = Build(data, 9);
  EXPECT_TRUE(c.itemSpawnQueue().empty());
  EXPECT_EQ(CountLogged(engine::LogType::Error, "no time between characters"), 1u);
}

TEST_F(EX_ScheduleTest, IsGoodLooksAtTheFirstWantedFacesOnly) {
  const Config& c = Build(Record(30, 3, {Sequence{}}), 4242);
  const auto& wanted = c.goodExpressionArray();
  EXPECT_FALSE(c.IsGood(wanted[0], 0));
  EXPECT_TRUE(c.IsGood(wanted[0], 1));
  EXPECT_FALSE(c.IsGood(wanted[2], 2));
  EXPECT_TRUE(c.IsGood(wanted[2], 3));
  EXPECT_TRUE(c.IsGood(wanted[2], 99));
  EXPECT_FALSE(c.IsGood(0xFFFF, 3));
}

TEST_F(EX_ScheduleTest, ThePhaseInEffectAtATime) {
  Data data = Record(30, 3, {Sequence{}, Sequence{}, Sequence{}});
  data.sequencesArray[0].startTime = 99;  // never read
  data.sequencesArray[1].startTime = 10;
  data.sequencesArray[2].startTime = 20;
  const Config& c = Make(data);
  const struct {
    float t;
    std::size_t nPhase;
  } cases[] = {{-1, 0}, {0, 0}, {9.99f, 0}, {10, 1}, {19.5f, 1}, {20, 2}, {500, 2}};
  for (const auto& k : cases) EXPECT_EQ(&c.GetSequenceForTime(k.t), &c.m_gameData->sequencesArray[k.nPhase]) << k.t;
}

TEST_F(EX_ScheduleTest, CharactersFallDueOnTheConfigurationsClock) {
  Config& c = Build(Record(30, 3, {FixedPhase(0, 1, 0.5f, {1, 1}, {1, 1}, 0)}), 11);
  c.fGameStartTime(static_cast<float>(device().time().time()));
  EXPECT_FALSE(c.CheckIfItemToSpawn()) << "the first is due after 1 s";
  sim().RunFor(3.01);
  std::vector<float> due;
  while (auto spawn = c.CheckIfItemToSpawn()) due.push_back(spawn->fSpawnTime);
  EXPECT_EQ(due, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(c.itemSpawnQueue().front().fSpawnTime, 4);
  // Off the network the device is no host: an emptied queue is not the host's error.
  sim().RunFor(60);
  while (c.CheckIfItemToSpawn()) {
  }
  EXPECT_TRUE(c.itemSpawnQueue().empty());
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

TEST_F(EX_ScheduleTest, TheBotsPlanCoversTheCharactersLeftWithItsReactionTimes) {
  Config& c = Build(Record(30, 3, {FixedPhase(0, 1, 2, {1, 1}, {1, 1}, 0)}), 12);
  // Two characters already out: the plan covers the rest.
  c.fGameStartTime(static_cast<float>(device().time().time()));
  sim().RunFor(2.5);
  while (c.CheckIfItemToSpawn()) {
  }
  ASSERT_EQ(c.itemSpawnQueue().front().fSpawnTime, 3);
  const engine::AnimationCurve ratio = engine::AnimationCurve::Linear(0, 0.1f, 1, 0.7f);
  // Gaps drawn at the bottom, the middle and the top of [0, 2 x gap]: -0.25, 0, +0.25.
  device().random().Script({0.0, 0.5, 1.0, 1.0});
  const std::vector<Config::ItemBotInfo> plan = c.ComputeItemBotInfo(ratio, 0.25f);
  ASSERT_EQ(plan.size(), c.itemSpawnQueue().size());
  const float fRatios[] = {0, 0.18f, 0.45f, 0.47f};
  for (std::size_t i = 0; i < 4; ++i) {
    const Spawn& s = c.itemSpawnQueue()[i];
    EXPECT_EQ(plan[i].fSpawnTime, s.fSpawnTime);
    EXPECT_EQ(plan[i].bGood, c.IsGood(s.nExpressionMask, 3));
    EXPECT_FLOAT_EQ(plan[i].fEndTime, s.fSpawnTime + 2);
    EXPECT_NEAR(plan[i].fIATime, s.fSpawnTime + fRatios[i] * 2, 1e-4) << i;
  }
  EXPECT_EQ(plan[0].fIATime, plan[0].fSpawnTime) << "a ratio below 0 is held at 0";
}

// The client's receipt of the host's data: its own record of that index, the same build; a record
// it does not hold builds nothing and reports nothing.
TEST_F(EX_ScheduleTest, AReceivedIndexAndSeedRebuildTheHostsRound) {
  const Data data = Record(30, 3, {Sequence{}});
  const std::uint64_t nHost = Digest(Build(data, 555));
  Config& c = scene().CreateObject("EX_NetworkConfig").AddComponent<Config>();
  int nBuilt = 0;
  std::vector<int> asked;
  c.recoverGameData([&](int nId) -> std::optional<Data> {
    asked.push_back(nId);
    if (nId != 2) return std::nullopt;
    return data;
  });
  c.onInitialDataGet([&] { ++nBuilt; });
  c.RpcRecoverGameData(7, 555);
  EXPECT_FALSE(c.bIsInitialized());
  EXPECT_EQ(nBuilt, 0);
  EXPECT_EQ(c.m_nInitSeed, 0u) << "a refused record changes nothing";
  // Without its controller the configuration cannot know the spots; it says so.
  c.RpcRecoverGameData(2, 555);
  EXPECT_EQ(nBuilt, 0);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "before its controller"), 1u);
  EXPECT_EQ(asked, (std::vector<int>{7, 2}));
  EXPECT_EQ(c.m_nGameDataId, 2);
  EXPECT_EQ(c.m_nInitSeed, 555u);
  c.InitData(555, kSpots, kCurves);
  EXPECT_EQ(Digest(c), nHost);
  // A second build replaces the first.
  c.InitData(555, kSpots, kCurves);
  EXPECT_EQ(Digest(c), nHost);
}

// Two devices, one of which draws from both of its generators and builds another round first:
// the same record and seed still give the same round, over many seeds and every shipped record.
TEST(EX_ScheduleDevicesTest, BothDevicesBuildTheSameRoundFromTheHostsSeed) {
  engine::Simulation sim(2);
  std::string sXml;
  {
    engine::ContextScope scope(sim.device(0));
    sXml = *sim.device(0).resources().LoadText(std::string(EX_Balancing::RESOURCE_PATH));
  }
  const EX_Balancing::Records records = EX_Balancing::ReadRecords(sXml);
  auto build = [&](int n, const Data& data, std::uint32_t nSeed, bool bInterfere) {
    engine::ContextScope scope(sim.device(n));
    engine::Scene& scene = sim.device(n).scene();
    if (bInterfere) {
      for (int i = 0; i < 17; ++i) sim.device(n).random().Range(0, 1000);
      auto& other = scene.CreateObject("Other").AddComponent<Config>();
      other.m_gameData = records.m_datas.back();
      other.InitData(nSeed + 1, kSpots, kCurves);
    }
    auto& config = scene.CreateObject("EX_NetworkConfig").AddComponent<Config>();
    config.m_gameData = data;
    config.InitData(nSeed, kSpots, kCurves);
    const std::uint64_t nDigest = Digest(config);
    scene.Clear();
    return nDigest;
  };
  std::set<std::uint64_t> digests;
  std::size_t nRounds = 0;
  for (const Data& data : records.m_datas)
    for (std::uint32_t nSeed = 1; nSeed < 2147483647u; nSeed += 21474836u) {
      const std::uint64_t nHost = build(0, data, nSeed, false);
      EXPECT_EQ(build(1, data, nSeed, true), nHost) << "seed " << nSeed;
      digests.insert(nHost);
      ++nRounds;
    }
  EXPECT_EQ(digests.size(), nRounds) << "every seed makes its own round";
}

}  // namespace
