#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Simulation.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/expressions/EX_Expressions.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/expressions/ExpressionsTesting.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"

// The expressions game on two devices over the in-memory network: the host and its client, at
// different levels (so each first picks another record), play one round with a latency of a few
// frames or of most of a second.
namespace {

using State = MiniGame::MiniGameState;
using Ready = MV_NetworkPlayer::readyState;
using Spawn = EX_NetworkConfig::ItemSpawnInfo;

class EX_ExpressionsRoundTest : public mini_game_test::TwoDeviceRound<EX_Expressions> {
 protected:
  EX_ExpressionsRoundTest() : TwoDeviceRound(MiniGames::Expressions) {}

  static std::vector<Spawn> Queue(const EX_Expressions& game) {
    const auto& queue = game.networkConfig()->itemSpawnQueue();
    return {queue.begin(), queue.end()};
  }
  // The device that brought out fewer characters still holds the other's whole queue at its end.
  static void ExpectSameSchedule(const EX_Expressions& a, const EX_Expressions& b) {
    std::vector<Spawn> qa = Queue(a), qb = Queue(b);
    if (qa.size() < qb.size()) std::swap(qa, qb);
    ASSERT_GT(qb.size(), 3u);
    EXPECT_TRUE(std::equal(qb.begin(), qb.end(), qa.end() - static_cast<std::ptrdiff_t>(qb.size())));
  }
  // A wanted character fully out on device n, alone under its centre.
  EX_Character* WantedOut(int n, const EX_Expressions& game) {
    return On(n, [&]() -> EX_Character* {
      for (const auto& ref : game.itemPool().UsedInstanceArray()) {
        EX_Character* item = ref.Get();
        if (item != nullptr && item->state() == EX_Character::CharacterState::idle &&
            game.networkConfig()->IsGood(item->nExpressionMask(), 99))
          return item;
      }
      return nullptr;
    });
  }
};

TEST_P(EX_ExpressionsRoundTest, BothDevicesPlayTheHostsFacesAndEndTogether) {
  EX_Expressions* host = Enter(kHost);
  EX_Expressions* client = Enter(kClient);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  // Each device chose from its own level; the client takes the host's record when it arrives.
  EXPECT_NE(host->nMiniGameDataSelected(), 0);
  EXPECT_EQ(client->nMiniGameDataSelected(), 0);
  EXPECT_EQ(client->networkConfig(), nullptr);
  EXPECT_TRUE(client->hud()->slots().empty());
  const std::uint64_t nHostDigest = expressions_testing::Digest(*host->networkConfig());
  const std::vector<Spawn> hostBuilt = Queue(*host);
  ASSERT_TRUE(
      RunUntil([&] { return client->networkConfig() != nullptr && client->networkConfig()->bIsInitialized(); }));
  EXPECT_EQ(client->nMiniGameDataSelected(), host->nMiniGameDataSelected());
  EXPECT_EQ(client->networkConfig()->m_nInitSeed, host->networkConfig()->m_nInitSeed);
  EXPECT_EQ(expressions_testing::Digest(*client->networkConfig()), nHostDigest);
  // The client times the round with the host's record.
  EXPECT_EQ(client->gameData().gameTime, host->gameData().gameTime);
  EXPECT_EQ(client->gameData().sequencesArray.size(), host->gameData().sequencesArray.size());
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  EXPECT_EQ(wire().Count("C>H CMD CmdRefreshAsk"), 1u);
  EXPECT_EQ(wire().Count("H>C RPC RpcRecoverGameData"), 1u);
  // The host ignored its own copy of the answer: what is left of its round is what it built.
  Steps(GetParam() + 2);
  const std::vector<Spawn> hostLeft = Queue(*host);
  ASSERT_LE(hostLeft.size(), hostBuilt.size());
  EXPECT_TRUE(
      std::equal(hostLeft.begin(), hostLeft.end(), hostBuilt.end() - static_cast<std::ptrdiff_t>(hostLeft.size())));
  // The client's slots came with its data.
  ASSERT_EQ(client->hud()->slots().size(), host->hud()->slots().size());
  for (std::size_t i = 0; i < client->hud()->slots().size(); ++i)
    EXPECT_EQ(client->hud()->slots()[i]->nExpressionMask(), host->hud()->slots()[i]->nExpressionMask());

  ASSERT_TRUE(RunUntil([&] { return client->miniGameState() == State::playing; }, 1200));
  ASSERT_EQ(host->miniGameState(), State::playing);
  // The client's player catches a face; the host learns its score.
  EX_Character* item = nullptr;
  ASSERT_TRUE(RunUntil([&] { return (item = WantedOut(kClient, *client)) != nullptr; }));
  On(kClient, [&] {
    const engine::Vector2 v = item->m_collider->WorldShape().center;
    engine::Input::Current().TouchDown(0, {v.x + 540, v.y + 960});
  });
  Steps(1);
  On(kClient, [] { engine::Input::Current().TouchUp(0, {0, 0}); });
  ASSERT_TRUE(item->bFound());
  EXPECT_EQ((*client->gameStats())[0], 1);
  const int nClientScore = On(kClient, [] { return BattleContext::instance()->GetPlayer(0)->currentLocalScore(); });
  EXPECT_GT(nClientScore, 0);
  ASSERT_TRUE(RunUntil([&] {
    return On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->currentScore(); }) == nClientScore;
  }));

  // The link slows down during play: the devices still bring out the same characters.
  harness().network().SetLatency((GetParam() + 7) * engine::Simulation::kDefaultStep);
  Steps(10 * 32);
  ExpectSameSchedule(*host, *client);
  ASSERT_TRUE(
      RunUntil([&] { return host->miniGameState() == State::ended && client->miniGameState() == State::ended; }, 2000));
  EXPECT_NEAR(On(kHost, [] { return engine::Context::Require().time().time(); }) - host->fStartTimer(),
              On(kClient, [] { return engine::Context::Require().time().time(); }) - client->fStartTimer(), 1.0);
  ExpectSameSchedule(*host, *client);
  ASSERT_NO_FATAL_FAILURE(BackToVersus());
  ExpectNoErrorLogged();
}

// The host's answer as it could arrive damaged or with an index this device holds no record of:
// the client keeps the round it built, and says why.
TEST_P(EX_ExpressionsRoundTest, ADamagedOrUnknownAnswerLeavesTheClientsRoundAsItWas) {
  EX_Expressions* host = Enter(kHost);
  EX_Expressions* client = Enter(kClient);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  EX_NetworkConfig& config = *client->networkConfig();
  const std::vector<Spawn> built = Queue(*client);
  const std::vector<std::uint16_t> wanted = config.goodExpressionArray();
  const std::uint32_t nNetId = config.netId();
  const std::uint8_t nRecord = client->nMiniGameDataSelected();
  using W = engine::net::NetworkWriter;
  Inject(kHost, battle_test::CallFrame(false, EX_NetworkConfig::kRpcRpcRecoverGameData, nNetId,
                                       [](W& w) { w.WritePackedUInt32(1); }));
  Steps(GetParam() + 2);
  EXPECT_EQ(Logged(kClient, engine::LogType::Error, "RpcRecoverGameData"), 1u);
  Inject(kHost, battle_test::CallFrame(false, EX_NetworkConfig::kRpcRpcRecoverGameData, nNetId, [](W& w) {
           w.WritePackedUInt32(200);
           w.WritePackedUInt32(77);
         }));
  Steps(GetParam() + 2);
  EXPECT_EQ(Logged(kClient, engine::LogType::Error, "no record 200"), 1u);
  EXPECT_EQ(client->nMiniGameDataSelected(), nRecord);
  EXPECT_EQ(config.m_nGameDataId, nRecord);
  EXPECT_EQ(config.m_nInitSeed, host->networkConfig()->m_nInitSeed);
  // What is left of its schedule is what it built.
  const std::vector<Spawn> left = Queue(*client);
  ASSERT_LE(left.size(), built.size());
  EXPECT_TRUE(std::equal(left.begin(), left.end(), built.end() - static_cast<std::ptrdiff_t>(left.size())));
  EXPECT_EQ(config.goodExpressionArray(), wanted);
  EXPECT_EQ(client->hud()->slots().size(), host->hud()->slots().size()) << "the slots are made once";
  for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
}

INSTANTIATE_TEST_SUITE_P(Latency, EX_ExpressionsRoundTest, ::testing::Values(4, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Frames";
                         });

}  // namespace
