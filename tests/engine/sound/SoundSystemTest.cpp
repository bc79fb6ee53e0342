/*
 * Tests the sound system through what a caller can observe: return values, the recorded history
 * and the errors in the device log. The fixture declares two events, which gives the system a
 * bank, and from then on a path outside it is an error and plays nothing. With no event declared,
 * as in the last test, every path can be started, though parameters remain unknown. Instances are
 * never null, so callers ask isValid() instead.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/sound/SoundSystem.h"
#include "tests/testing/Testing.h"

namespace {

using engine::SoundSystem;

class SoundSystemTest : public testing_support::DeviceTest {
 protected:
  SoundSystemTest() {
    // The declared value, 0.5, is what a new instance reads before anything is written to the
    // parameter.
    sound.DeclareEvent("event:/DrawShape/Picking", {{"bGood", 0.5f}});
    sound.DeclareEvent("event:/Frozen/Target0");
  }
  SoundSystem& sound = engine::CurrentSoundSystem();
};

TEST_F(SoundSystemTest, ParametersAreReadAndWrittenByNameAndAnUnknownOneFailsLoudly) {
  auto picking = sound.CreateInstance("event:/DrawShape/Picking");
  ASSERT_TRUE(picking->isValid());
  struct Case {
    const char* name;
    std::optional<float> write;  // written first when set
    bool writeAccepted;
    std::optional<float> read;
  };
  // All rows use the same instance, so written values carry over; the row that expects the initial
  // 0.5 has to come before the writes.
  const std::vector<Case> cases = {
      {"bGood", std::nullopt, true, 0.5f},  // its declared initial value
      {"bGood", 0.75f, true, 0.75f},
      {"bGood", 0.25f, true, 0.25f},
      {"bgood", std::nullopt, true, std::nullopt},  // names are exact
      {"volume", 1.0f, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Errors pile up in one log, so each row is judged by the difference from this count.
    const std::size_t errors = CountLogged(engine::LogType::Error);
    if (c.write) {
      EXPECT_EQ(picking->SetParameter(c.name, *c.write), c.writeAccepted) << c.name;
    }
    EXPECT_EQ(picking->GetParameter(c.name), c.read) << c.name;
    // A failed read logs one error and a refused write another: bGood gives 0, bgood gives 1 for
    // its read, and volume gives 1 + 1 = 2.
    const std::size_t expectedErrors = (c.read ? 0u : 1u) + (c.write && !c.writeAccepted ? 1u : 0u);
    EXPECT_EQ(CountLogged(engine::LogType::Error) - errors, expectedErrors) << c.name;
  }
  // The refused write and the failed read of volume; the error for bgood names a different
  // parameter.
  EXPECT_EQ(CountLogged(engine::LogType::Error, "event 'event:/DrawShape/Picking' has no parameter 'volume'"), 2u);
}

TEST_F(SoundSystemTest, AnInstanceLivesFromCreationToReleaseAndEveryCallIsRecorded) {
  auto wind = sound.CreateInstance("event:/DrawShape/Picking");
  EXPECT_TRUE(wind->Start());
  EXPECT_TRUE(wind->SetParameter("bGood", 0.75f));
  EXPECT_TRUE(wind->Stop(true));
  EXPECT_TRUE(wind->Release());
  EXPECT_FALSE(wind->isValid());
  EXPECT_FALSE(wind->Start()) << "a released instance plays no more";
  EXPECT_FALSE(wind->playing());
  sound.PlayOneShot("event:/Frozen/Target0", {1.5f, -2, 0});
  // The history keeps refused calls too. Instance calls carry the instance's number, while a
  // one-shot has none and is listed with its position instead.
  EXPECT_EQ(sound.history(),
            (std::vector<std::string>{"Create #1 event:/DrawShape/Picking", "Start #1", "SetParameter #1 bGood 0.75",
                                      "Stop #1 fade-out", "Release #1", "Start #1 refused (invalid)",
                                      "OneShot event:/Frozen/Target0 at (1.5, -2, 0)"}));
  ASSERT_EQ(sound.oneShots().size(), 1u);
  EXPECT_EQ(sound.oneShots()[0].position, (engine::Vector3{1.5f, -2, 0}));
  // The refused Start() on the released instance appears in the history but is not logged as an
  // error.
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

// A path built from game data may name no event ("Target" + -1): logged, nothing plays, and the
// game goes on with an invalid instance that refuses every call.
TEST_F(SoundSystemTest, UnknownEventsAreLoggedAndPlayNothing) {
  sound.PlayOneShot("event:/Frozen/Target-1");
  auto missing = sound.CreateInstance("event:/Frozen/Nowhere");
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(missing->isValid());
  EXPECT_FALSE(missing->Start());
  EXPECT_FALSE(missing->GetParameter("bGood").has_value());
  EXPECT_EQ(sound.PlayingCount("event:/Frozen/Nowhere"), 0);
  // The one-shot is recorded even though it did not play; its played flag tells the difference.
  EXPECT_FALSE(sound.oneShots().back().played);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "'event:/Frozen/Target-1', which is no event of the bank"), 1u);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "'event:/Frozen/Nowhere', which is no event of the bank"), 1u);
  EXPECT_EQ(CountLogged(engine::LogType::Error), 2u) << "calls on the invalid instance add nothing";
}

// Without sound content every path plays, as the hub's ambiences do in tests of the flow.
TEST(SoundSystemWithoutBankTest, EveryPathPlaysWithoutParameters) {
  engine::Simulation sim(1);
  // CurrentSoundSystem() takes no device, so the scope has to make this one current first; it must
  // outlast the use of the sound system.
  engine::ContextScope scope(sim.device(0));
  SoundSystem& sound = engine::CurrentSoundSystem();
  auto amb = sound.CreateInstance("event:/MainPlace/MainAmb");
  EXPECT_TRUE(amb->Start());
  EXPECT_EQ(sound.PlayingCount("event:/MainPlace/MainAmb"), 1);
  EXPECT_FALSE(amb->GetParameter("bGood").has_value());
  // The one error comes from the parameter read; creating and starting the instance logged none.
  EXPECT_EQ(sim.device(0).log().CountOf(engine::LogType::Error), 1u);
}

}  // namespace
