#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "engine/net/NetworkRegistry.h"
#include "minigames/balloondrill/BD_BalloonDrillNetworkConfig.h"
#include "tests/testing/Testing.h"
#include "toolkit/TwRndHandler.h"

// The launch schedule that both devices build from the host's seeds.
namespace {

using Config = BD_BalloonDrillNetworkConfig;
using Data = BD_BalloonDrillTypes::BalloonDrillData;
using Sequence = BD_BalloonDrillTypes::BalloonDrillDataSequence;
using Spawn = BD_BalloonDrillTypes::BalloonSpawn;

Sequence MakeSequence(float fStart, int nColors, int nBySecond, int nGood, engine::Vector2 vSpeed) {
  Sequence s;
  s.startTime = fStart;
  s.colorCount = nColors;
  s.balloonBySecond = nBySecond;
  s.goodColorPercent = nGood;
  s.speed = vSpeed;
  return s;
}

// A calm first sequence, then from 10 s a faster one with more colours.
Data TwoSequenceRecord() {
  Data data;
  data.sequencesArray = {MakeSequence(0, 4, 2, 50, {200, 300}), MakeSequence(10, 5, 4, 30, {300, 400})};
  return data;
}

// The configuration as a client holds it once the host's init data arrived.
Config& MakeConfig(engine::Context& device, const Data& data, std::uint8_t nObjective) {
  engine::ContextScope scope(device);
  auto& config = device.scene().CreateObject("BD_BalloonDrillNetworkConfig").AddComponent<Config>();
  config.recoverGameData([data](int) { return std::optional<Data>(data); });
  config.RpcSentInitDatas(0, nObjective);
  return config;
}

std::vector<Spawn> Queue(const Config& config) {
  return {config.balloonSpawnQueue().begin(), config.balloonSpawnQueue().end()};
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

// Every field of every launch, bit for bit.
std::uint64_t Digest(const std::vector<Spawn>& spawns) {
  std::uint64_t nHash = 1469598103934665603ull;
  auto add = [&](const void* p, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) nHash = (nHash ^ bytes[i]) * 1099511628211ull;
  };
  for (const Spawn& s : spawns) {
    add(&s.fSpawnerRatioPos, sizeof s.fSpawnerRatioPos);
    add(&s.fSpeed, sizeof s.fSpeed);
    add(&s.nColorId, sizeof s.nColorId);
    add(&s.fSpawnTime, sizeof s.fSpawnTime);
    add(&s.fDepth, sizeof s.fDepth);
  }
  return nHash;
}

class BD_BalloonScheduleTest : public testing_support::DeviceTest {
 protected:
  Config& config(const Data& data = TwoSequenceRecord(), std::uint8_t nObjective = 2) {
    return MakeConfig(device(), data, nObjective);
  }
};

TEST_F(BD_BalloonScheduleTest, AFixedSeedGivesTheSameHundredLaunches) {
  Config& c = config();
  c.SetGameRefillWithSeed(12345);
  const std::vector<Spawn> spawns = Queue(c);
  ASSERT_EQ(spawns.size(), 100u);
  // Ratio, speed, colour, time, depth, in the generator's order; bit for bit.
  const Spawn golden[] = {
      {0.0966165289f, 283.399475f, 0, 0.5f, 0.0115458537f}, {0.0511552207f, 276.578705f, 3, 1.0f, 0.783800364f},
      {0.333146602f, 219.511322f, 2, 1.5f, 0.792704463f},   {0.983884633f, 214.888672f, 2, 2.0f, 0.0341087766f},
      {0.266208559f, 216.742218f, 0, 2.5f, 0.916656077f},   {0.238527417f, 293.026337f, 0, 3.0f, 0.629589558f},
  };
  for (std::size_t i = 0; i < std::size(golden); ++i) EXPECT_EQ(spawns[i], golden[i]) << "launch " << i;
  // 20 launches every 0.5 s up to the sequence of 10 s, then 80 every 0.25 s.
  EXPECT_EQ(spawns[19].fSpawnTime, 10.0f);
  EXPECT_EQ(spawns[20].fSpawnTime, 10.25f);
  EXPECT_EQ(spawns.back().fSpawnTime, 30.0f);
  EXPECT_EQ(c.fScheduleEndTime(), 30.0f);
  EXPECT_EQ(Digest(spawns), 718290303774453806ull);
}

// Four draws for a balloon of the objective colour, five for any other, so the generator's
// steps over a batch tell whether a draw was added or lost.
TEST_F(BD_BalloonScheduleTest, ABatchTakesFourStepsPerObjectiveBalloonAndFivePerOther) {
  struct Case {
    std::uint32_t nSeed;
    int nSteps;
  };
  const Case cases[] = {{12345, 466}, {1, 464}, {2147483646, 467}, {987654321, 459}};
  for (const Case& k : cases) {
    Config& c = config();
    c.SetGameRefillWithSeed(k.nSeed);
    const std::vector<Spawn> spawns = Queue(c);
    int nOthers = 0;
    for (const Spawn& s : spawns) nOthers += s.nColorId != 2 ? 1 : 0;
    const int nSteps = StepsBetween(k.nSeed, TwRndHandler::GetSeed());
    EXPECT_EQ(nSteps, 400 + nOthers) << "seed " << k.nSeed;
  }
}

TEST_F(BD_BalloonScheduleTest, ColoursFollowTheChanceAndLeaveTheObjectiveOut) {
  struct Case {
    int nColors, nGood;
    std::uint8_t nObjective;
    std::set<int> colours;
    int nSteps;  // per batch: 400 + one per balloon of another colour
  };
  const Case cases[] = {
      {4, 100, 1, {1}, 400}, {4, 0, 1, {0, 2, 3}, 500},       {4, 0, 5, {0, 1, 2}, 500},
      {2, 0, 0, {1}, 500},   {6, 0, 3, {0, 1, 2, 4, 5}, 500},
  };
  for (const Case& k : cases) {
    Data data;
    data.sequencesArray = {MakeSequence(0, k.nColors, 3, k.nGood, {100, 100})};
    Config& c = config(data, k.nObjective);
    c.SetGameRefillWithSeed(424242);
    std::set<int> seen;
    for (const Spawn& s : Queue(c)) seen.insert(s.nColorId);
    EXPECT_EQ(seen, k.colours) << k.nColors << " colours, " << k.nGood << " %, objective " << int(k.nObjective);
    EXPECT_EQ(StepsBetween(424242, TwRndHandler::GetSeed()), k.nSteps);
  }
}

TEST_F(BD_BalloonScheduleTest, HalfTheBalloonsTakeTheObjectiveAtFiftyPercent) {
  Data data;
  data.sequencesArray = {MakeSequence(0, 4, 2, 50, {100, 200})};
  Config& c = config(data, 3);
  int nObjective = 0;
  for (std::uint32_t nSeed = 1; nSeed <= 20; ++nSeed) c.SetGameRefillWithSeed(nSeed * 7919);
  for (const Spawn& s : Queue(c)) {
    nObjective += s.nColorId == 3 ? 1 : 0;
    EXPECT_GE(s.fSpeed, 100);
    EXPECT_LE(s.fSpeed, 200);
  }
  EXPECT_NEAR(nObjective / 2000.0, 0.5, 0.04);
  EXPECT_EQ(Queue(c).front().fSpawnTime, 0.5f);
}

// Until play starts the launches take the future objective; once the objective is set, the
// next batches take it.
TEST_F(BD_BalloonScheduleTest, TheObjectiveColoursTheBatchesMadeAfterIt) {
  Data data;
  data.sequencesArray = {MakeSequence(0, 4, 2, 100, {100, 200})};
  Config& c = config(data, 1);
  c.SetGameRefillWithSeed(77);
  c.OnObjectiveChange(3);
  c.SetGameRefillWithSeed(77);
  const std::vector<Spawn> spawns = Queue(c);
  ASSERT_EQ(spawns.size(), 200u);
  EXPECT_EQ(spawns[99].nColorId, 1);
  EXPECT_EQ(spawns[100].nColorId, 3);
  EXPECT_EQ(c.nObjectiveId(), 3);
}

// A refill continues where the schedule ended, whatever the device's clock reads when the seed
// arrives.
TEST_F(BD_BalloonScheduleTest, ARefillStartsWhereTheScheduleEnded) {
  Config& c = config();
  c.fGameStartTime(1.0f);
  c.SetGameRefillWithSeed(5);
  sim().RunFor(17.3);
  c.SetGameRefillWithSeed(6);
  const std::vector<Spawn> spawns = Queue(c);
  ASSERT_EQ(spawns.size(), 200u);
  EXPECT_EQ(spawns[99].fSpawnTime, 30.0f);
  EXPECT_EQ(spawns[100].fSpawnTime, 30.25f);
  EXPECT_EQ(c.fScheduleEndTime(), 55.0f);
}

TEST_F(BD_BalloonScheduleTest, ASeedBeforeTheRecordSchedulesNothing) {
  auto& c = scene().CreateObject("BD_BalloonDrillNetworkConfig").AddComponent<Config>();
  TwRndHandler::RndSeed(99);
  c.SetGameRefillWithSeed(12345);
  EXPECT_TRUE(c.balloonSpawnQueue().empty());
  EXPECT_FALSE(c.bIsInitialized());
  EXPECT_EQ(TwRndHandler::GetSeed(), 99u);
}

TEST_F(BD_BalloonScheduleTest, ALaunchIsDueOnlyOnceTheElapsedTimeIsPastIt) {
  Data data;
  data.sequencesArray = {MakeSequence(0, 4, 2, 50, {100, 200})};
  Config& c = config(data, 0);
  c.SetGameRefillWithSeed(3);
  const double fStart = device().time().time();
  c.fGameStartTime(static_cast<float>(fStart));
  sim().RunFor(0.5);
  ASSERT_EQ(device().time().time() - fStart, 0.5);
  EXPECT_FALSE(c.CheckIfBalloonToSpawn(Config::RefillMode::warmup));
  Step();
  const std::optional<Spawn> spawn = c.CheckIfBalloonToSpawn(Config::RefillMode::warmup);
  ASSERT_TRUE(spawn);
  EXPECT_EQ(spawn->fSpawnTime, 0.5f);
  EXPECT_FALSE(c.CheckIfBalloonToSpawn(Config::RefillMode::warmup));
  EXPECT_EQ(c.balloonSpawnQueue().size(), 99u);
}

// What the configuration's receivers make of the bytes of a message.
class BD_ConfigMessageTest : public BD_BalloonScheduleTest {
 protected:
  bool Receive(Config& c, std::uint32_t nId, std::vector<std::uint8_t> bytes) {
    const auto* entries = engine::net::NetworkRegistry::Defaults().FindCalls(nId);
    EXPECT_NE(entries, nullptr);
    if (entries == nullptr) return false;
    engine::net::NetworkReader reader(bytes);
    engine::net::NetworkCall call = entries->front().receiver(c, reader);
    if (!reader.ok() || !call) return false;
    call();
    return true;
  }
};

TEST_F(BD_ConfigMessageTest, TheRefillModeIsAPlainFourByteIntegerInsideTheEnum) {
  Config& c = config();
  const std::uint32_t nCmd = Config::kCmdCmdSetRefillMode;
  EXPECT_TRUE(Receive(c, nCmd, {0x02, 0x00, 0x00, 0x00}));
  EXPECT_EQ(c.refillMode(), Config::RefillMode::running);
  EXPECT_TRUE(Receive(c, nCmd, {0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(c.refillMode(), Config::RefillMode::warmup);
  EXPECT_FALSE(Receive(c, nCmd, {0x03, 0x00, 0x00, 0x00}));
  EXPECT_FALSE(Receive(c, nCmd, {0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_FALSE(Receive(c, nCmd, {0x02, 0x00}));
  EXPECT_EQ(c.refillMode(), Config::RefillMode::warmup);
}

TEST_F(BD_ConfigMessageTest, SeedsAndInitDataArePackedAndChecked) {
  Config& c = config();
  // 1000000 packed takes four bytes: 250, then the value's three bytes, least significant first.
  EXPECT_TRUE(Receive(c, Config::kRpcRpcSentBalloonDataSeed, {250, 0x40, 0x42, 0x0F}));
  EXPECT_EQ(c.balloonSpawnQueue().size(), 100u);
  EXPECT_FALSE(Receive(c, Config::kRpcRpcSentBalloonDataSeed, {250, 0x40}));
  EXPECT_EQ(c.balloonSpawnQueue().size(), 100u);
  EXPECT_TRUE(Receive(c, Config::kRpcRpcSentInitDatas, {0, 5}));
  EXPECT_EQ(c.nFuturObjectiveId(), 5);
  EXPECT_FALSE(Receive(c, Config::kRpcRpcSentInitDatas, {0, 6})) << "colour numbers run from 0 to 5";
  EXPECT_FALSE(Receive(c, Config::kRpcRpcSentInitDatas, {0}));
  EXPECT_EQ(c.nFuturObjectiveId(), 5);
}

// The objective travels whole on creation and as a change with its dirty bit afterwards; -1 as
// all 32 bits set.
TEST_F(BD_ConfigMessageTest, TheObjectiveSerialisesWholeAndAsAChange) {
  Config& c = config();
  std::vector<int> notified;
  c.onObjectiveChangeDlg([&](int n) { notified.push_back(n); });
  engine::net::NetworkWriter whole;
  EXPECT_TRUE(c.OnSerialize(whole, true));
  EXPECT_EQ(std::vector<std::uint8_t>(whole.bytes().begin(), whole.bytes().end()),
            (std::vector<std::uint8_t>{251, 0xFF, 0xFF, 0xFF, 0xFF}));
  engine::net::NetworkWriter none;
  EXPECT_FALSE(c.OnSerialize(none, false));

  const std::vector<std::uint8_t> change = {0x01, 0x03};
  engine::net::NetworkReader reader(change);
  c.OnDeserialize(reader, false);
  EXPECT_EQ(c.nObjectiveId(), 3);
  EXPECT_EQ(notified, std::vector<int>{3});
  const std::vector<std::uint8_t> full = {0x04};
  engine::net::NetworkReader fullReader(full);
  c.OnDeserialize(fullReader, true);
  EXPECT_EQ(c.nObjectiveId(), 4);
  EXPECT_EQ(notified, std::vector<int>{3}) << "the whole state is stored without a notification";
  const std::vector<std::uint8_t> other = {0x00};
  engine::net::NetworkReader otherReader(other);
  c.OnDeserialize(otherReader, false);
  EXPECT_EQ(c.nObjectiveId(), 4);
}

// Host and client, each on its own device: the client's seeds come later, its clock reads
// differently, and other code draws from the shared generator and the ordinary one between the
// batches. The schedules must still agree launch by launch.
class BD_TwoDeviceScheduleTest : public ::testing::Test {
 protected:
  engine::Simulation m_sim{2};
  engine::Context& host() { return m_sim.device(0); }
  engine::Context& client() { return m_sim.device(1); }

  static void Interfere(engine::Context& device, int nDraws) {
    engine::ContextScope scope(device);
    TwRndHandler::RndSeed(4711);
    for (int i = 0; i < nDraws; ++i) {
      TwRndHandler::Rnd();
      device.random().Range(0, 10);
    }
  }
  static void Refill(engine::Context& device, Config& config, std::uint32_t nSeed) {
    engine::ContextScope scope(device);
    config.SetGameRefillWithSeed(nSeed);
  }
};

TEST_F(BD_TwoDeviceScheduleTest, TheLevelDigestIsTheSameOnBothDevicesForManySeeds) {
  Data data;
  data.sequencesArray = {MakeSequence(0, 3, 2, 45, {240, 320}), MakeSequence(12, 4, 3, 40, {260, 350}),
                         MakeSequence(22, 6, 5, 30, {340, 460})};
  for (std::uint32_t nSeed = 1; nSeed < 2000000000u; nSeed += 9999991u) {
    Config& h = MakeConfig(host(), data, static_cast<std::uint8_t>(nSeed % 6));
    Config& c = MakeConfig(client(), data, static_cast<std::uint8_t>(nSeed % 6));
    for (std::uint32_t nRefill = 0; nRefill < 3; ++nRefill) {
      Refill(host(), h, nSeed + nRefill);
      Interfere(client(), static_cast<int>(nSeed % 7));
      Refill(client(), c, nSeed + nRefill);
    }
    ASSERT_EQ(Digest(Queue(h)), Digest(Queue(c))) << "seed " << nSeed;
    ASSERT_EQ(Queue(h), Queue(c)) << "seed " << nSeed;
    engine::ContextScope hs(host());
    host().scene().DestroyImmediate(h.gameObject());
    engine::ContextScope cs(client());
    client().scene().DestroyImmediate(c.gameObject());
  }
}

// The refills reach the devices when their own clocks stand on either side of the sequence change
// at 60 s, and the client's first seed comes after its warm-up began. Were a batch to start at
// the device's own elapsed time, the two batches would come from different sequences.
TEST_F(BD_TwoDeviceScheduleTest, BatchesAgreeWhenTheClocksStandApartAcrossASequenceChange) {
  Data data = TwoSequenceRecord();
  data.sequencesArray[1].startTime = 60;
  Config& h = MakeConfig(host(), data, 4);
  Config& c = MakeConfig(client(), data, 4);
  client().time().BeginFrame(0.1);  // the client's clock runs 0.1 s ahead
  {
    engine::ContextScope scope(host());
    h.fGameStartTime(static_cast<float>(host().time().time()));
  }
  Refill(host(), h, 1001);
  {
    engine::ContextScope scope(client());
    c.fGameStartTime(static_cast<float>(client().time().time()));
  }
  m_sim.RunFor(0.75);  // the client's first seed arrives after its warm-up began
  Refill(client(), c, 1001);
  m_sim.RunFor(59.9 - 0.75);
  Refill(host(), h, 1002);  // the host at 59.9 s, before the change
  m_sim.RunFor(0.3);
  Refill(client(), c, 1002);  // the client at 60.2 s, after it
  Refill(host(), h, 1003);
  Refill(client(), c, 1003);
  const std::vector<Spawn> spawns = Queue(h);
  ASSERT_EQ(spawns.size(), 300u);
  EXPECT_EQ(spawns, Queue(c));
  EXPECT_EQ(spawns.front().fSpawnTime, 0.5f);
  EXPECT_EQ(spawns[99].fSpawnTime, 50.0f);
  EXPECT_EQ(spawns[100].fSpawnTime, 50.5f);
  EXPECT_EQ(spawns[119].fSpawnTime, 60.0f);
  EXPECT_EQ(spawns[120].fSpawnTime, 60.25f);
}

// Which disturbance calls a change of sequence makes: the ones that stop, the ones that start,
// and the ones that go on with the new vector; each of the three is called when the masks
// differ, also with mask 0.
class BD_WindMaskTest : public testing_support::DeviceTest {
 protected:
  std::vector<std::string> m_calls;

  static std::string Text(const char* sKind, int xMask, engine::Vector2 v) {
    char s[64];
    std::snprintf(s, sizeof s, "%s %d (%g,%g)", sKind, xMask, v.x, v.y);
    return s;
  }
  Config& WindConfig(const Data& data) {
    Config& c = MakeConfig(device(), data, 0);
    c.onDisruptiveElementAppear([this](int x, engine::Vector2 v) { m_calls.push_back(Text("set", x, v)); });
    c.onDisruptiveElementAlterate([this](int x, engine::Vector2 v) { m_calls.push_back(Text("alter", x, v)); });
    c.onDisruptiveElementDisAppear([this](int x) { m_calls.push_back("disable " + std::to_string(x)); });
    return c;
  }
};

TEST_F(BD_WindMaskTest, ASequenceChangeStopsStartsAndAltersByMask) {
  using E = BD_BalloonDrillTypes::DisruptiveElt;
  struct Case {
    const char* sName;
    std::vector<E> first, second;
    std::vector<std::string> atStart, atChange;
  };
  const Case cases[] = {
      {"none to wind", {}, {E::wind}, {}, {"disable 0", "set 2 (50,0)"}},
      {"wind to wind", {E::wind}, {E::wind}, {"disable 0", "set 2 (20,5)"}, {"alter 2 (50,0)"}},
      {"wind to none", {E::wind}, {}, {"disable 0", "set 2 (20,5)"}, {"disable 2", "set 0 (50,0)"}},
      {"random only", {}, {E::random}, {}, {"disable 0", "set 1 (50,0)"}},
      {"random and wind to wind",
       {E::random, E::wind},
       {E::wind},
       {"disable 0", "set 3 (20,5)"},
       {"disable 1", "set 0 (50,0)", "alter 2 (50,0)"}},
  };
  for (const Case& k : cases) {
    Data data = TwoSequenceRecord();
    data.sequencesArray[0].disruptiveElements = k.first;
    data.sequencesArray[0].disruptiveElementSpeed = {20, 5};
    data.sequencesArray[1].disruptiveElements = k.second;
    data.sequencesArray[1].disruptiveElementSpeed = {50, 0};
    m_calls.clear();
    Config& c = WindConfig(data);
    Step();  // the first sequence comes into force at once
    EXPECT_EQ(m_calls, k.atStart) << k.sName;
    m_calls.clear();
    c.fGameStartTime(static_cast<float>(device().time().time()));
    sim().RunFor(10 - sim().step());
    EXPECT_TRUE(m_calls.empty()) << k.sName << ": before 10 s";
    EXPECT_EQ(c.gameDataCurrentSequenceId(), 0);
    Step();
    EXPECT_EQ(m_calls, k.atChange) << k.sName;
    EXPECT_EQ(c.gameDataCurrentSequenceId(), 1);
    scene().DestroyImmediate(c.gameObject());
  }
}

}  // namespace
