#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Simulation.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/trickortreat/TT_TrickOrTreat.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"

// Trick or treat on two devices over the in-memory network: the host and its client, at
// different levels, play one round with the host's record and seed; the latency is shorter than
// the countdown's intro, or longer.
namespace {

using State = MiniGame::MiniGameState;
using Ready = MV_NetworkPlayer::readyState;
using Candy = TT_NetworkConfig::CandySpawnInfo;
using Ghost = TT_NetworkConfig::GhostSpawnInfo;

class TT_TrickOrTreatRoundTest : public mini_game_test::TwoDeviceRound<TT_TrickOrTreat> {
 protected:
  TT_TrickOrTreatRoundTest() : TwoDeviceRound(MiniGames::TrickOrTreat) {}

  static std::vector<Candy> Candies(const TT_TrickOrTreat& game) {
    const auto& queue = game.networkConfig()->candySpawnQueue();
    return {queue.begin(), queue.end()};
  }
  static std::vector<Ghost> Ghosts(const TT_TrickOrTreat& game) {
    const auto& queue = game.networkConfig()->ghostSpawnQueue();
    return {queue.begin(), queue.end()};
  }
};

TEST_P(TT_TrickOrTreatRoundTest, BothDevicesPlayTheHostsLevelAndEndTogether) {
  TT_TrickOrTreat* host = Enter(kHost);
  TT_TrickOrTreat* client = Enter(kClient);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  // Each device chose from its own level; the client then plays the host's record.
  EXPECT_NE(host->nMiniGameDataSelected(), client->nMiniGameDataSelected());
  EXPECT_EQ(client->networkConfig(), nullptr);
  ASSERT_NE(host->networkConfig(), nullptr);
  const std::vector<Candy> hostCandies = Candies(*host);
  const std::vector<Ghost> hostGhosts = Ghosts(*host);
  ASSERT_GT(hostCandies.size(), 30u);
  ASSERT_TRUE(
      RunUntil([&] { return client->networkConfig() != nullptr && client->networkConfig()->bIsInitialized(); }));
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  // The client's request left the host's level as it was: at most its warm-up handed out the
  // first candies.
  const std::vector<Candy> hostNow = Candies(*host);
  ASSERT_LE(hostNow.size(), hostCandies.size());
  EXPECT_LE(hostCandies.size() - hostNow.size(), 2u);
  EXPECT_TRUE(
      std::equal(hostNow.begin(), hostNow.end(), hostCandies.end() - static_cast<std::ptrdiff_t>(hostNow.size())));
  EXPECT_EQ(Ghosts(*host), hostGhosts);
  EXPECT_EQ(host->enemyPool(TT_EnemyType::pumpky).GetUsedInstanceCount(), host->gameData().nPumpkyCount);
  EXPECT_EQ(wire().Count("C>H CMD CmdRefreshAsk"), 1u);
  EXPECT_EQ(wire().Count("H>C RPC RpcRecoverGameData"), 1u);
  EXPECT_EQ(client->nMiniGameDataSelected(), host->nMiniGameDataSelected());
  EXPECT_EQ(client->networkConfig()->m_nInitSeed, host->networkConfig()->m_nInitSeed);
  // The same level on both; the client's round lasts the host's record's time.
  EXPECT_EQ(Candies(*client), hostCandies);
  EXPECT_EQ(Ghosts(*client), hostGhosts);
  EXPECT_EQ(client->networkConfig()->pumpkyList(), host->networkConfig()->pumpkyList());
  EXPECT_EQ(client->networkConfig()->frankyList(), host->networkConfig()->frankyList());
  EXPECT_EQ(client->gameData().gameTime, host->gameData().gameTime);
  EXPECT_EQ(client->gameData().nCandyMax, host->gameData().nCandyMax);
  EXPECT_EQ(client->gameArea(), host->gameArea());
  // The permanent enemies stand on both devices.
  for (TT_EnemyType type : {TT_EnemyType::pumpky, TT_EnemyType::frankensty})
    EXPECT_EQ(client->enemyPool(type).GetUsedInstanceCount(), host->enemyPool(type).GetUsedInstanceCount());
  EXPECT_GT(host->enemyPool(TT_EnemyType::pumpky).GetUsedInstanceCount(), 0);

  ASSERT_TRUE(RunUntil([&] { return client->miniGameState() == State::playing; }, 1200));
  ASSERT_TRUE(RunUntil([&] { return host->miniGameState() == State::playing; }, 1200));
  // The client's character picks a candy; the host learns its score.
  TT_Candy* candy = nullptr;
  ASSERT_TRUE(RunUntil(
      [&] {
        for (TT_CandyType type : qvEnumValueList<TT_CandyType>)
          for (const auto& ref : client->candyPool(type).UsedInstanceArray())
            if (ref && ref->state() != TT_Candy::CandyState::getout && !ref->bAlreadyTake()) candy = ref.Get();
        return candy != nullptr;
      },
      600));
  On(kClient, [&] {
    client->toasty()->transform().SetPosition(
        {candy->transform().position().x, candy->transform().position().y, TT_TrickOrTreatTypes::TOASTY_Z});
  });
  ASSERT_TRUE(RunUntil([&] { return Player(kClient, 0)->currentLocalScore() > 0; }, 10));
  const int nClientScore = Player(kClient, 0)->currentLocalScore();
  ASSERT_TRUE(RunUntil([&] {
    return On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->currentScore(); }) == nClientScore;
  }));

  ASSERT_TRUE(
      RunUntil([&] { return host->miniGameState() == State::ended && client->miniGameState() == State::ended; }, 2000));
  // Both handed out the same candies and ghosts: what is left is the same on both, up to the
  // frames of latency between their clocks.
  const std::vector<Candy> h = Candies(*host), c = Candies(*client);
  const auto& shorter = h.size() < c.size() ? h : c;
  const auto& longer = h.size() < c.size() ? c : h;
  ASSERT_FALSE(shorter.empty());
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), longer.end() - static_cast<std::ptrdiff_t>(shorter.size())));
  EXPECT_LE(longer.size() - shorter.size(), 3u);
  ASSERT_NO_FATAL_FAILURE(BackToVersus());
  ExpectNoErrorLogged();
}

INSTANTIATE_TEST_SUITE_P(Latency, TT_TrickOrTreatRoundTest, ::testing::Values(4, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Frames";
                         });

}  // namespace
