/*
 * Boots complete simulated games through GameHarness and checks that they log in, repeat frame for
 * frame, and share one clock and one network. A test creates a harness, advances it with
 * RunUntilLoggedIn or Steps, then reads per-device singletons inside On(n, ...), where the same
 * instance() call answers for device n. What the devices share, such as the backend and the
 * network, is read from the harness itself.
 */
#include <gtest/gtest.h>

#include "account/player/PlayerData.h"
#include "engine/net/NetworkSystem.h"
#include "flow/GameSingleton.h"
#include "tests/testing/game/GameHarness.h"

namespace {

using testing_support::GameHarness;

TEST(GameHarnessTest, EveryDeviceStartsTheGameAndLogsInToTheSharedStandIn) {
  GameHarness harness;
  ASSERT_TRUE(harness.RunUntilLoggedIn());
  const int first = harness.On(0, [] { return PlayerData::instance()->nPlayerId(); });
  const int second = harness.On(1, [] { return PlayerData::instance()->nPlayerId(); });
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  // Both devices log in to the same backend, so equal ids would mean that they had been given one
  // account.
  EXPECT_NE(first, second);
  for (int n = 0; n < 2; ++n) {
    EXPECT_TRUE(harness.On(n, [] { return GameSingleton::instance() != nullptr; }));
    EXPECT_EQ(harness.CountLogged(n, engine::LogType::Exception), 0u);
    EXPECT_EQ(harness.CountLogged(n, engine::LogType::Error), 0u);
  }
}

TEST(GameHarnessTest, RepliesComeInAKnownFrameAndPlainStepsDriveTheBackend) {
  GameHarness::Options options;
  options.nDevices = 1;
  options.nBackendDelayFrames = 4;
  GameHarness a(options), b(options);
  int framesA = 0, framesB = 0;
  while (!a.IsLoggedIn(0) && framesA < 600) a.Steps(1), ++framesA;
  while (!b.IsLoggedIn(0) && framesB < 600) b.Steps(1), ++framesB;
  // Both loops give up after 600 frames, so two runs that never log in would also compare equal
  // below; this check rules that out.
  EXPECT_LT(framesA, 600);
  // Two identical runs take the same number of frames, to the frame.
  EXPECT_EQ(framesA, framesB);
}

TEST(GameHarnessTest, TheStandInReadsTheSimulatedClock) {
  GameHarness harness;
  ASSERT_TRUE(harness.RunUntilLoggedIn());
  // An hour passes outside the frames (as for a phone in a pocket); one frame reads it.
  harness.sim().clock().Advance(3600);
  harness.Steps(1);
  const std::int64_t deviceNow =
      harness.On(0, [&] { return static_cast<std::int64_t>(harness.device(0).time().UtcNowSeconds()); });
  EXPECT_EQ(harness.backend().config().fnNow(), deviceNow);
}

TEST(GameHarnessTest, DevicesShareTheInMemoryNetworkAndItsMatchMaker) {
  GameHarness harness;
  for (int n = 0; n < 2; ++n) {
    harness.On(n, [] {
      auto& net = engine::net::NetworkSystem::Current();
      EXPECT_TRUE(net.settings().createTransport);
    });
  }
  EXPECT_EQ(harness.network().matchDirectory().matchCount(), 0u);
}

}  // namespace
