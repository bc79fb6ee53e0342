#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Simulation.h"
#include "engine/net/NetworkIdentity.h"
#include "flow/hud/HudManager.h"
#include "minigames/MiniGamesContent.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/minigames/framework/ProbeGame.h"
#include "toolkit/TwRndHandler.h"

namespace {

using battle_test::CallFrame;
using State = MiniGame::MiniGameState;
using Ready = MV_NetworkPlayer::readyState;
constexpr MiniGames kGame = MiniGames::SnowArena;
// Player levels counted from 0: the host's picks the first record, the client's the second.
constexpr int kHostLevel = 0;
constexpr int kClientLevel = 9;

// Two devices in a battle over the in-memory network at a latency of `frames` frames, each with
// the mini-game manager and the probe in the round's slot.
class MiniGameProtocolTest : public battle_test::TwoDeviceBattle, public ::testing::WithParamInterface<int> {
 protected:
  MiniGameProtocolTest() : TwoDeviceBattle(GetParam() * engine::Simulation::kDefaultStep) {
    for (int n = 0; n < 2; ++n)
      On(n, [n] {
        engine::Catalogue& catalogue = engine::Context::Require().catalogue();
        RegisterMiniGamesContent(catalogue);
        probe::RegisterProbeContent(catalogue);
        MiniGameManager::Install().m_miniGamePrefabs[kGame] = probe::ProbeGame::TEMPLATE;
        PlayerData::instance()->DeserializeDatas("sTutoId:;xAvailableGame:255;xMiniGameTuto:255;xTutoMask:2");
        PlayerData::instance()->levelInfos().UpdateNewLevelInfosLocaly(n == kHost ? kHostLevel : kClientLevel);
      });
    RunToVersus();
    for (int n = 0; n < 2; ++n) On(n, [] { BattleContext::instance()->SetSelectedMiniGame(true, kGame); });
    wire().Clear();
  }

  probe::ProbeGame* Enter(int n) {
    return On(n, [&] { return m_rounds[n].Enter<probe::ProbeGame>(); });
  }
  void ExitBoth() {
    for (int n = 0; n < 2; ++n) On(n, [&] { m_rounds[n].Exit(); });
  }
  Ready ReadyOf(int n) {
    return On(n, [] { return BattleContext::instance()->GetPlayer(0)->currentReadyState(); });
  }
  probe::ProbeNetworkConfig* ConfigOn(int n) {
    return On(n, [] { return engine::Context::Require().scene().FindObjectOfType<probe::ProbeNetworkConfig>(); });
  }

  probe::MiniGameRound m_rounds[2];
};

TEST_P(MiniGameProtocolTest, BothDevicesPlayTheHostsLevelAndGoBackToTheVersusState) {
  const int nVsBefore[2] = {hooks(kHost).nGoToVsState, hooks(kClient).nGoToVsState};
  probe::ProbeGame* host = On(kHost, [&] { return m_rounds[kHost].Create<probe::ProbeGame>(); });
  ASSERT_NE(host, nullptr);
  // The host built its level and reported ready while its controller was created, before Init.
  EXPECT_EQ(ReadyOf(kHost), Ready::miniGameReady);
  EXPECT_FALSE(On(kHost, [] { return HudManager::instance()->GetHudObject(GameHudType::miniGame) != nullptr; }));
  On(kHost, [&] { m_rounds[kHost].Begin(); });
  probe::ProbeGame* client = Enter(kClient);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(host->nMiniGameDataSelected(), 0);
  EXPECT_EQ(host->level().size(), 4u);
  // Each device chose from its own level first.
  EXPECT_EQ(client->nMiniGameDataSelected(), 1);
  EXPECT_EQ(client->networkConfig(), nullptr);

  ASSERT_TRUE(RunUntil([&] { return client->nRebuilds() == 1; }));
  EXPECT_EQ(client->nMiniGameDataSelected(), host->nMiniGameDataSelected());
  EXPECT_EQ(client->gameData().nTargets, host->gameData().nTargets);
  EXPECT_EQ(client->nSeed(), host->nSeed());
  EXPECT_EQ(client->level(), host->level());
  ASSERT_TRUE(RunUntil([&] { return ReadyOf(kClient) == Ready::miniGameReady; }));
  // One request, one answer; the host's own copy of the answer changed nothing there.
  EXPECT_EQ(client->nRequestsSent(), 1);
  EXPECT_EQ(wire().Count("C>H CMD CmdRefreshAsk"), 1u);
  ASSERT_TRUE(RunUntil([&] { return host->networkConfig()->nRecoverReceived == 1; }));
  EXPECT_EQ(host->nRebuilds(), 0);
  EXPECT_EQ(wire().Count("H>C RPC RpcRecoverGameData"), 1u);

  // Both wait for each other, then play the host's record's time and end.
  ASSERT_TRUE(RunUntil([&] { return host->bInitDone() && client->bInitDone(); }));
  ASSERT_TRUE(
      RunUntil([&] { return host->miniGameState() == State::ended && client->miniGameState() == State::ended; }, 2000));
  ASSERT_TRUE(RunUntil([&] {
    return hooks(kHost).nGoToVsState == nVsBefore[0] + 1 && hooks(kClient).nGoToVsState == nVsBefore[1] + 1;
  }));
  // Each device scored for its own player; the other device holds the same confirmed score.
  const int nHostScore = On(kHost, [] { return BattleContext::instance()->GetPlayer(0)->currentScore(); });
  const int nClientScore = On(kClient, [] { return BattleContext::instance()->GetPlayer(0)->currentScore(); });
  EXPECT_GT(nHostScore, 0);
  EXPECT_GT(nClientScore, 0);
  EXPECT_EQ(On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->currentScore(); }), nClientScore);
  EXPECT_EQ(On(kClient, [] { return BattleContext::instance()->GetPlayer(1)->currentScore(); }), nHostScore);
  // The points of a good action come from each device's own level.
  EXPECT_EQ(host->nGoodPointsWin(), On(kHost, [] { return ComputeGoodActionPoints(kGame); }));

  ExitBoth();
  Steps(GetParam() + 3);
  EXPECT_EQ(ConfigOn(kHost), nullptr);
  EXPECT_EQ(ConfigOn(kClient), nullptr);
  EXPECT_EQ(Logged(kClient, engine::LogType::Error, ""), 0u);
  EXPECT_EQ(Logged(kHost, engine::LogType::Error, ""), 0u);
}

TEST_P(MiniGameProtocolTest, AnAnswerBeforeTheHandlersAreBoundIsLostAndTheRequestRecovers) {
  probe::ProbeGame* host = Enter(kHost);
  ASSERT_NE(host, nullptr);
  // The host answers before the client's controller exists: the copy has no handler yet.
  On(kHost, [&] { host->networkConfig()->CallRpcRecoverGameData(0, 12345); });
  ASSERT_TRUE(RunUntil([&] {
    probe::ProbeNetworkConfig* copy = ConfigOn(kClient);
    return copy != nullptr && copy->nRecoverReceived == 1;
  }));
  probe::ProbeGame* client = Enter(kClient);
  ASSERT_NE(client, nullptr);
  // The copy is there already: the search finds it at once and asks once.
  EXPECT_EQ(client->nRequestsSent(), 1);
  EXPECT_EQ(client->nRebuilds(), 0);
  ASSERT_TRUE(RunUntil([&] { return client->nRebuilds() == 1; }));
  EXPECT_EQ(client->nSeed(), host->nSeed());
  EXPECT_EQ(client->level(), host->level());
  Steps(GetParam() + 3);
  EXPECT_EQ(client->nRebuilds(), 1);
  EXPECT_EQ(client->nRequestsSent(), 1);
  ExitBoth();
}

TEST_P(MiniGameProtocolTest, TheClientAsksOnceInTheFrameItsSearchFindsTheCopy) {
  probe::ProbeGame* client = Enter(kClient);
  ASSERT_NE(client, nullptr);
  // No configuration yet: the client keeps looking and asks nothing.
  Steps(GetParam() + 5);
  EXPECT_EQ(client->nRequestsSent(), 0);
  EXPECT_EQ(wire().Count("CmdRefreshAsk"), 0u);
  probe::ProbeGame* host = Enter(kHost);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(RunUntil([&] { return ConfigOn(kClient) != nullptr; }));
  // The copy was created in this frame's receive phase; the search ran after it.
  EXPECT_EQ(client->nRequestsSent(), 1);
  ASSERT_TRUE(RunUntil([&] { return client->nRebuilds() == 1; }));
  Steps(10);
  EXPECT_EQ(client->nRequestsSent(), 1);
  EXPECT_EQ(wire().Count("C>H CMD CmdRefreshAsk"), 1u);
  ExitBoth();
}

TEST_P(MiniGameProtocolTest, MisusedMessagesAreLoggedAndDropped) {
  probe::ProbeGame* host = Enter(kHost);
  probe::ProbeGame* client = Enter(kClient);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(RunUntil([&] { return client->nRebuilds() == 1; }));
  probe::ProbeNetworkConfig* hostConfig = host->networkConfig();
  probe::ProbeNetworkConfig* clientConfig = client->networkConfig();
  const std::uint32_t nNetId = hostConfig->netId();

  // A remote call from a client is not sent.
  On(kClient, [&] { clientConfig->CallRpcRecoverGameData(1, 7); });
  EXPECT_EQ(Logged(kClient, engine::LogType::Error, "RPC Function RpcRecoverGameData called on client."), 1u);
  // A command runs on the host at once, and travels from the client.
  On(kHost, [&] { hostConfig->CallCmdPing(); });
  EXPECT_EQ(hostConfig->nPings, 1);
  // The configuration belongs to the host: the networking layer refuses a client's command on it
  // (the clients' requests go through their own player objects).
  On(kClient, [&] { clientConfig->CallCmdPing(); });
  ASSERT_TRUE(RunUntil([&] { return Logged(kHost, engine::LogType::Warning, "Command CmdPing for object") == 1; }));
  EXPECT_EQ(hostConfig->nPings, 1);
  EXPECT_EQ(clientConfig->nPings, 0);

  // A remote call that reaches the host, a command that reaches a client: both dropped.
  const int nReceived = hostConfig->nRecoverReceived;
  Inject(kClient,
         CallFrame(false, probe::ProbeNetworkConfig::kRpcRecoverGameData, nNetId, [](engine::net::NetworkWriter& w) {
           w.WritePackedUInt32(0);
           w.WritePackedUInt32(99);
         }));
  Inject(kHost, CallFrame(true, probe::ProbeNetworkConfig::kCmdPing, nNetId));
  Steps(GetParam() + 3);
  EXPECT_EQ(Logged(kHost, engine::LogType::Error, "RPC RpcRecoverGameData called on server."), 1u);
  EXPECT_EQ(Logged(kClient, engine::LogType::Error, "Command CmdPing called on client."), 1u);
  EXPECT_EQ(hostConfig->nRecoverReceived, nReceived);
  EXPECT_EQ(clientConfig->nPings, 0);
  EXPECT_EQ(client->nRebuilds(), 1);

  // A record index the client has no record of changes nothing there.
  On(kHost, [&] { hostConfig->CallRpcRecoverGameData(200, 5); });
  ASSERT_TRUE(RunUntil([&] { return Logged(kClient, engine::LogType::Error, "no record 200") == 1; }));
  EXPECT_EQ(client->nRebuilds(), 1);
  EXPECT_EQ(client->nMiniGameDataSelected(), host->nMiniGameDataSelected());
  ExitBoth();
}

INSTANTIATE_TEST_SUITE_P(Latency, MiniGameProtocolTest, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Frames";
                         });

TEST(MiniGameNetworkConfigTest, ACommandWhereNoClientRunsIsLogged) {
  engine::Simulation sim(1);
  engine::ContextScope scope(sim.device(0));
  engine::GameObject& object = sim.device(0).scene().CreateObject("Config");
  auto& config = object.AddComponent<probe::ProbeNetworkConfig>();
  config.CallCmdPing();
  EXPECT_EQ(config.nPings, 0);
  std::size_t nLogged = 0;
  for (const auto& e : sim.device(0).log().history())
    if (e.type == engine::LogType::Error && e.message == "Command function CmdPing called on server.") ++nLogged;
  EXPECT_EQ(nLogged, 1u);
  // Nothing is synchronised.
  engine::net::NetworkWriter writer;
  EXPECT_FALSE(config.OnSerialize(writer, true));
  EXPECT_FALSE(config.OnSerialize(writer, false));
  EXPECT_EQ(writer.bytes().size(), 0u);
  sim.device(0).scene().Clear();
}

}  // namespace
