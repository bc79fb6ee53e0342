#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Simulation.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/picking/PK_Picking.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"

// The picking game on two devices over the in-memory network: the host and its client, at
// different levels, play one round with the host's record and seed; the latency is shorter than
// the countdown's intro, or longer.
namespace {

using State = MiniGame::MiniGameState;
using Ready = MV_NetworkPlayer::readyState;
using Spawn = PK_NetworkConfig::ItemSpawnInfo;

class PK_PickingRoundTest : public mini_game_test::TwoDeviceRound<PK_Picking> {
 protected:
  PK_PickingRoundTest() : TwoDeviceRound(MiniGames::Picking) {}

  static std::vector<Spawn> Queue(const PK_Picking& game) {
    const auto& queue = game.networkConfig()->itemSpawnQueue();
    return {queue.begin(), queue.end()};
  }
};

TEST_P(PK_PickingRoundTest, BothDevicesDropTheHostsScheduleAndEndTogether) {
  PK_Picking* host = Enter(kHost);
  PK_Picking* client = Enter(kClient);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  // Each device chose from its own level; the client then plays the host's record.
  EXPECT_NE(host->nMiniGameDataSelected(), client->nMiniGameDataSelected());
  EXPECT_EQ(client->networkConfig(), nullptr);
  EXPECT_TRUE(client->hud()->slots().empty()) << "the buttons wait for the host's record";
  const std::vector<Spawn> hostQueue = Queue(*host);
  ASSERT_GT(hostQueue.size(), 30u);
  ASSERT_TRUE(
      RunUntil([&] { return client->networkConfig() != nullptr && client->networkConfig()->bIsInitialized(); }));
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  EXPECT_EQ(wire().Count("C>H CMD CmdRefreshAsk"), 1u);
  EXPECT_EQ(wire().Count("H>C RPC RpcRecoverGameData"), 1u);
  EXPECT_EQ(client->networkConfig()->m_nGameDataId, host->nMiniGameDataSelected());
  EXPECT_EQ(client->networkConfig()->m_nInitSeed, host->networkConfig()->m_nInitSeed);
  // The same items, lanes and times, and the same warm-up, on both; the client's round lasts the
  // host's record's time and has the host's lanes.
  EXPECT_EQ(Queue(*client), hostQueue);
  EXPECT_EQ(client->networkConfig()->fWarmUpSpeedMultiplier(), host->networkConfig()->fWarmUpSpeedMultiplier());
  EXPECT_EQ(client->pickingData().gameTime, host->pickingData().gameTime);
  EXPECT_EQ(client->pickingData().referenceSpeed, host->pickingData().referenceSpeed);
  EXPECT_EQ(client->nTotalLane(), host->nTotalLane());
  EXPECT_EQ(client->hud()->slots().size(), host->hud()->slots().size());

  ASSERT_TRUE(RunUntil([&] { return client->miniGameState() == State::playing; }, 1200));
  ASSERT_TRUE(RunUntil([&] { return host->miniGameState() == State::playing; }, 1200));
  // The client's player catches an item; the host learns its score.
  PK_Item* item = nullptr;
  ASSERT_TRUE(RunUntil(
      [&] {
        for (const auto& ref : client->itemPool().UsedInstanceArray())
          if (ref && !ref->bEnding() && PK_PickingTypes::IsGood(ref->itemType()) &&
              std::fabs(ref->transform().localPosition().y - PK_PickingTypes::fPICKZONEY) < 20)
            item = ref.Get();
        return item != nullptr;
      },
      1200));
  EXPECT_TRUE(On(kClient, [&] { return client->OnSlotPress(item->nLaneId()); }));
  const int nClientScore = Player(kClient, 0)->currentLocalScore();
  EXPECT_GT(nClientScore, 0);
  ASSERT_TRUE(RunUntil([&] {
    return On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->currentScore(); }) == nClientScore;
  }));

  ASSERT_TRUE(
      RunUntil([&] { return host->miniGameState() == State::ended && client->miniGameState() == State::ended; }, 2000));
  // Both dropped the same items: what is left of the schedule is the same on both, up to the
  // frames of latency between their clocks.
  const std::vector<Spawn> h = Queue(*host), c = Queue(*client);
  const auto& shorter = h.size() < c.size() ? h : c;
  const auto& longer = h.size() < c.size() ? c : h;
  ASSERT_FALSE(shorter.empty());
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), longer.end() - static_cast<std::ptrdiff_t>(shorter.size())));
  EXPECT_LE(longer.size() - shorter.size(), 3u);
  ASSERT_NO_FATAL_FAILURE(BackToVersus());
  ExpectNoErrorLogged();
}

INSTANTIATE_TEST_SUITE_P(Latency, PK_PickingRoundTest, ::testing::Values(4, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Frames";
                         });

}  // namespace
