#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Simulation.h"
#include "engine/ui/Image.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/balloondrill/BD_BalloonDrill.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/balloondrill/BalloonTaps.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"

// The balloon drill on two devices over the in-memory network: the host and its client, at
// different levels, play one round; the latency is shorter than the countdown's intro (0.5 s), or
// longer (0.75 s), and grows during play, so that the devices' clocks read differently when the
// refills arrive.
namespace {

using State = MiniGame::MiniGameState;
using Ready = MV_NetworkPlayer::readyState;
using Spawn = BD_BalloonDrillTypes::BalloonSpawn;

class BD_BalloonDrillRoundTest : public mini_game_test::TwoDeviceRound<BD_BalloonDrill> {
 protected:
  BD_BalloonDrillRoundTest() : TwoDeviceRound(MiniGames::BalloonDrill) {}

  static std::vector<Spawn> Queue(const BD_BalloonDrill& game) {
    const auto& queue = game.networkConfig()->balloonSpawnQueue();
    return {queue.begin(), queue.end()};
  }
  // The device that launched fewer balloons still holds the other's whole queue at its end.
  static void ExpectSameSchedule(const BD_BalloonDrill& a, const BD_BalloonDrill& b) {
    std::vector<Spawn> qa = Queue(a), qb = Queue(b);
    if (qa.size() < qb.size()) std::swap(qa, qb);
    ASSERT_GT(qb.size(), 20u);
    EXPECT_TRUE(std::equal(qb.begin(), qb.end(), qa.end() - static_cast<std::ptrdiff_t>(qb.size())));
    EXPECT_EQ(a.networkConfig()->fScheduleEndTime(), b.networkConfig()->fScheduleEndTime());
  }
};

TEST_P(BD_BalloonDrillRoundTest, BothDevicesLaunchTheHostsBalloonsAndEndTogether) {
  BD_BalloonDrill* host = Enter(kHost);
  BD_BalloonDrill* client = Enter(kClient);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  // Each device chose from its own level; the configuration plays the host's record.
  EXPECT_NE(host->nMiniGameDataSelected(), 0);
  EXPECT_EQ(client->nMiniGameDataSelected(), 0);
  EXPECT_EQ(client->networkConfig(), nullptr);
  ASSERT_TRUE(
      RunUntil([&] { return client->networkConfig() != nullptr && client->networkConfig()->bIsInitialized(); }));
  EXPECT_EQ(client->networkConfig()->nGameDataId(), host->nMiniGameDataSelected());
  EXPECT_EQ(client->networkConfig()->nFuturObjectiveId(), host->networkConfig()->nFuturObjectiveId());
  EXPECT_EQ(client->networkConfig()->gameData()->sequencesArray.size(),
            host->networkConfig()->gameData()->sequencesArray.size());
  // Both devices time the round alike: every record has the same time.
  EXPECT_EQ(client->balloonDrillData().gameTime, host->balloonDrillData().gameTime);
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  EXPECT_EQ(wire().Count("C>H CMD CmdRefreshAsk"), 1u);
  EXPECT_EQ(wire().Count("H>C RPC RpcSentInitDatas"), 1u);

  // Until the objective arrives, the client scores any balloon as wrong.
  EXPECT_FALSE(On(kClient, [&] { return client->DrillBalloon(client->networkConfig()->nFuturObjectiveId(), {}); }));
  EXPECT_EQ(client->ballonsDrillsStats(), (std::vector<int>{0, 1}));

  // The first batch reaches the client, then its countdown and play; the objective follows.
  ASSERT_TRUE(RunUntil([&] { return client->networkConfig()->fScheduleEndTime() > 0; }, 1200));
  ASSERT_TRUE(RunUntil([&] { return host->miniGameState() == State::playing; }, 1200));
  EXPECT_EQ(host->networkConfig()->nObjectiveId(), host->networkConfig()->nFuturObjectiveId());
  ASSERT_TRUE(RunUntil([&] { return client->networkConfig()->nObjectiveId() != -1; }, 1200));
  EXPECT_EQ(client->networkConfig()->nObjectiveId(), host->networkConfig()->nObjectiveId());
  ASSERT_TRUE(RunUntil([&] { return client->miniGameState() == State::playing; }, 1200));
  EXPECT_TRUE(client->hud()->m_objectiveImage->gameObject().activeSelf());
  // The client's player taps a balloon of the objective's colour; the host learns its score.
  const int o = client->networkConfig()->nObjectiveId();
  ASSERT_TRUE(RunUntil([&] {
    return !On(kClient, [&] { return balloon_taps::Balloons(*client, [o](int c) { return c == o; }); }).empty();
  }));
  On(kClient, [&] { balloon_taps::Press(*balloon_taps::Balloons(*client, [o](int c) { return c == o; }).front()); });
  Steps(1);
  On(kClient, [] { balloon_taps::Release(); });
  EXPECT_EQ(client->ballonsDrillsStats(), (std::vector<int>{1, 1}));
  const int nClientScore = client->m_nGoodBalloonPointsWin;
  ASSERT_TRUE(RunUntil([&] {
    return On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->currentScore(); }) == nClientScore;
  }));

  // The link slows down: from now on the host's refills reach the client later on its own clock.
  harness().network().SetLatency((GetParam() + 7) * engine::Simulation::kDefaultStep);
  // Half-way, and at the end of play, after the refills: the same launches on both.
  Steps(10 * 32);
  ExpectSameSchedule(*host, *client);
  ASSERT_TRUE(
      RunUntil([&] { return host->miniGameState() == State::ended && client->miniGameState() == State::ended; }, 2000));
  ExpectSameSchedule(*host, *client);
  EXPECT_GT(wire().Count("H>C RPC RpcSentBalloonDataSeed"), 1u) << "a refill";
  // Both saw balloons in flight.
  EXPECT_GT(host->balloonPool().GetUsedInstanceCount() + host->balloonPool().GetPooledInstanceCount(), 0);
  ASSERT_NO_FATAL_FAILURE(BackToVersus());
  ExpectNoErrorLogged();
}

// A client's refill request travels with its mode as a plain 4-byte integer; the networking layer
// lets a device act only through the objects it owns, so the host refuses it and refills from its
// own empty queue, for both devices.
TEST_P(BD_BalloonDrillRoundTest, AClientsRefillRequestIsRefusedByTheHost) {
  BD_BalloonDrill* host = Enter(kHost);
  BD_BalloonDrill* client = Enter(kClient);
  ASSERT_TRUE(RunUntil([&] { return client->networkConfig() != nullptr; }));
  const std::size_t nSeedsBefore = wire().Count("RpcSentBalloonDataSeed");
  On(kClient,
     [&] { client->networkConfig()->CallCmdSetRefillMode(BD_BalloonDrillNetworkConfig::RefillMode::running); });
  Steps(GetParam() + 3);
  const std::vector<std::string> sent = wire().With("CmdSetRefillMode");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent.front().find("[02 00 00 00]"), std::string::npos) << sent.front();
  EXPECT_EQ(Logged(kHost, engine::LogType::Warning, "CmdSetRefillMode for object"), 1u);
  EXPECT_EQ(host->networkConfig()->refillMode(), BD_BalloonDrillNetworkConfig::RefillMode::none);
  EXPECT_EQ(wire().Count("RpcSentBalloonDataSeed"), nSeedsBefore);
  for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
}

INSTANTIATE_TEST_SUITE_P(Latency, BD_BalloonDrillRoundTest, ::testing::Values(4, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Frames";
                         });

}  // namespace
