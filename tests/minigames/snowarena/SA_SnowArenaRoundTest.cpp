#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Simulation.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/snowarena/SA_SnowArena.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"

// The snow arena on two devices over the in-memory network: the host and its client, at
// different levels, play one round with the host's record and seed, and the client's player hits
// a target; the latency is shorter than the countdown's intro, or longer.
namespace {

using State = MiniGame::MiniGameState;
using Ready = MV_NetworkPlayer::readyState;
using Spawn = SA_NetworkConfig::TargetSpawnInfo;

class SA_SnowArenaRoundTest : public mini_game_test::TwoDeviceRound<SA_SnowArena> {
 protected:
  SA_SnowArenaRoundTest() : TwoDeviceRound(MiniGames::SnowArena) {}

  static std::vector<Spawn> Queue(const SA_SnowArena& game) {
    const auto& queue = game.networkConfig()->targetSpawnQueue();
    return {queue.begin(), queue.end()};
  }
};

TEST_P(SA_SnowArenaRoundTest, BothDevicesBuildTheHostsArenaAndEndTogether) {
  SA_SnowArena* host = Enter(kHost);
  SA_SnowArena* client = Enter(kClient);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  // Each device chose from its own level; the client then plays the host's record.
  EXPECT_NE(host->nMiniGameDataSelected(), client->nMiniGameDataSelected());
  EXPECT_EQ(client->networkConfig(), nullptr);
  EXPECT_EQ(client->obstaclePool(SA_ObstacleType::nomobile).GetUsedInstanceCount(), 0) << "no level yet";
  const std::vector<Spawn> hostQueue = Queue(*host);
  ASSERT_GT(hostQueue.size(), 30u);
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  ASSERT_NE(client->networkConfig(), nullptr);
  EXPECT_EQ(wire().Count("C>H CMD CmdRefreshAsk"), 1u);
  EXPECT_EQ(wire().Count("H>C RPC RpcRecoverGameData"), 1u);
  EXPECT_EQ(client->nMiniGameDataSelected(), host->nMiniGameDataSelected());
  EXPECT_EQ(client->networkConfig()->m_nInitSeed, host->networkConfig()->m_nInitSeed);
  // The same arena and schedule on both; the client's round lasts the host's record's time.
  EXPECT_EQ(Queue(*client), hostQueue);
  EXPECT_EQ(client->networkConfig()->noMobileSpawns(), host->networkConfig()->noMobileSpawns());
  EXPECT_EQ(client->networkConfig()->mobileSpawns(), host->networkConfig()->mobileSpawns());
  EXPECT_EQ(client->gameData().gameTime, host->gameData().gameTime);
  EXPECT_EQ(client->gameData().grid, host->gameData().grid);
  for (SA_ObstacleType type : qvEnumValueList<SA_ObstacleType>)
    EXPECT_EQ(client->obstaclePool(type).GetUsedInstanceCount(), host->obstaclePool(type).GetUsedInstanceCount());
  // Free and taken target cells together: the grid's target cells, on both.
  for (const SA_SnowArena* game : {host, client}) {
    std::vector<int> cells = game->availableTargetCells();
    cells.insert(cells.end(), game->usedTargetCells().begin(), game->usedTargetCells().end());
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, host->networkConfig()->GetGridCellsWithValue(SA_Grid::kTarget));
  }

  ASSERT_TRUE(RunUntil([&] { return client->miniGameState() == State::playing; }, 1200));
  ASSERT_TRUE(RunUntil([&] { return host->miniGameState() == State::playing; }, 1200));
  // The client's player hits a target; the host learns its score.
  ASSERT_TRUE(RunUntil([&] { return client->targetPool().GetUsedInstanceCount() > 0; }, 600));
  On(kClient, [&] {
    SA_Target* target = client->targetPool().UsedInstanceArray().front().Get();
    client->OnTargetHit(*target, nullptr);
  });
  const int nClientScore = Player(kClient, 0)->currentLocalScore();
  EXPECT_EQ(nClientScore, client->nGoodPointsWin());
  ASSERT_TRUE(RunUntil([&] {
    return On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->currentScore(); }) == nClientScore;
  }));

  ASSERT_TRUE(
      RunUntil([&] { return host->miniGameState() == State::ended && client->miniGameState() == State::ended; }, 2000));
  // Both handed out the same targets: what is left of the schedule is the same on both, up to
  // the frames of latency between their clocks.
  const std::vector<Spawn> h = Queue(*host), c = Queue(*client);
  const auto& shorter = h.size() < c.size() ? h : c;
  const auto& longer = h.size() < c.size() ? c : h;
  ASSERT_FALSE(shorter.empty());
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), longer.end() - static_cast<std::ptrdiff_t>(shorter.size())));
  EXPECT_LE(longer.size() - shorter.size(), 2u);
  ASSERT_NO_FATAL_FAILURE(BackToVersus());
  ExpectNoErrorLogged();
}

INSTANTIATE_TEST_SUITE_P(Latency, SA_SnowArenaRoundTest, ::testing::Values(4, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Frames";
                         });

}  // namespace
