// From the players' identities to the versus screen, between two whole games in one process.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "account/player/PlayerData.h"
#include "engine/net/NetworkSystem.h"
#include "tests/flow/network/BattleTestSupport.h"

namespace battle_test {
namespace {

// A line without its arguments and state mask: the shape of the road.
std::string Shape(const std::string& line) {
  std::string out = line.substr(0, line.find(" ["));
  return out.substr(0, out.find(" mask="));
}

std::vector<std::string> Shapes(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(Shape(line));
  return out;
}

struct RoadCase {
  const char* sName;
  double fLatency;
};
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.sName; }

class BattleRoadTest : public TwoDeviceBattle, public ::testing::WithParamInterface<RoadCase> {
 protected:
  BattleRoadTest() : TwoDeviceBattle(GetParam().fLatency) {}

  // What the backend stand-in holds: its battles, and who plays in them.
  int Query(const char* sSql, int nBind0 = 0, int nBind1 = 0) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(harness().backend().database().handle(), sSql, -1, &statement, nullptr) != SQLITE_OK)
      return -1;
    sqlite3_bind_int(statement, 1, nBind0);
    sqlite3_bind_int(statement, 2, nBind1);
    const int nValue = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    return nValue;
  }
  int BattleCount() { return Query("SELECT COUNT(*) FROM battles"); }
  bool Plays(int nBattleId, int n) {
    const int nUserId = On(n, [] { return PlayerData::instance()->nPlayerId(); });
    return Query("SELECT COUNT(*) FROM battle_players WHERE battle_id = ? AND user_id = ?", nBattleId, nUserId) == 1;
  }
};

TEST_P(BattleRoadTest, IdentitiesLevelsAndReadyStatesLeadToOneVersusScreenOnBothDevices) {
  RunToVersus();
  // The message sequence, the host's object being #1 and the client's #2.
  const std::vector<std::string> road = {
      "C>H READY",
      "C>H ADDPLAYER",
      "H>C SPAWN NetworkPlayer #1",
      "H>C SPAWN NetworkPlayer #2",
      "C>H CMD CmdInitPlayer #2",
      "C>H CMD CmdRefreshAsk #2",
      "H>C STATE #2",  // the client's identity, written on the host
      "H>C RPC RpcSetMiniGameLevels #2",
      "C>H CMD CmdAskServerInfo #2",
      "H>C RPC RpcGiveServerInfos #2",
      "C>H CMD CmdSetReady #2",
      "H>C STATE #2",  // its ready state, ahead of the launch that it caused
      "H>C RPC RpcLaunchVs #1",
  };
  std::vector<std::string> seen = Shapes(wire().lines());
  ASSERT_GE(seen.size(), road.size());
  seen.resize(road.size());
  EXPECT_EQ(seen, road);
  EXPECT_EQ(wire().With("CmdSetReady").front(), "C>H CMD CmdSetReady #2 [01]");
  EXPECT_EQ(wire().With("STATE").back(), "H>C STATE #2 mask=0x08");

  // Each device set the battle up and went to the versus state once; only the host disabled
  // the match-making cancel and asked the backend for a battle.
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(hooks(n).nLaunchVs, 1) << n;
    EXPECT_EQ(hooks(n).nGoToVsState, 1) << n;
    EXPECT_EQ(Logged(n, engine::LogType::Log, "battle set up"), 1u) << n;
  }
  EXPECT_EQ(hooks(kHost).nDisableCancel, 1);
  EXPECT_EQ(hooks(kClient).nDisableCancel, 0);
  EXPECT_EQ(Logged(kHost, engine::LogType::Log, "client said ready : initReady"), 1u);
  EXPECT_EQ(Logged(kHost, engine::LogType::Log, "launched already"), 0u);  // one check per ready change

  // The identities crossed over: each device shows the other's name and level, the client's
  // copy of the host's player holds the host's mini-game levels, and the host's own player did
  // not take its own server information.
  const auto hostLevels = On(kHost, [] { return PlayerData::instance()->ComputeMiniGameLevels(); });
  const int nHostLevel = On(kHost, [] { return PlayerData::instance()->levelInfos().nLevel(); });
  const int nClientLevel = On(kClient, [] { return PlayerData::instance()->levelInfos().nLevel(); });
  EXPECT_EQ(Player(kHost, 1)->playerName(), PlayerName(kClient));
  EXPECT_EQ(Player(kClient, 1)->playerName(), PlayerName(kHost));
  EXPECT_EQ(Player(kHost, 1)->playerLevel(), nClientLevel + 1);
  EXPECT_EQ(Player(kClient, 1)->playerLevel(), nHostLevel + 1);
  EXPECT_EQ(Player(kClient, 1)->miniGamesLevel(), hostLevels);
  EXPECT_EQ(Player(kHost, 0)->miniGamesLevel(), hostLevels);
  EXPECT_EQ(Player(kHost, 1)->miniGamesLevel(),
            On(kClient, [] { return PlayerData::instance()->ComputeMiniGameLevels(); }));
  for (int n : {kHost, kClient})
    for (int i : {0, 1}) EXPECT_EQ(Player(n, i)->currentReadyState(), MV_NetworkPlayer::readyState::initReady);

  // Only the client's level reached the host's rating as an opponent's: the host's own refresh
  // request ran while it was alone.
  EXPECT_EQ(On(kHost, [] { return PlayerData::instance()->lastOpponentLevelDeltaList(); }),
            std::vector<int>{nClientLevel + 1 - nHostLevel});
  EXPECT_TRUE(On(kClient, [] { return PlayerData::instance()->lastOpponentLevelDeltaList(); }).empty());

  // The backend's battle reaches both devices, which join it.
  ASSERT_TRUE(RunUntil([&] { return On(kClient, [] { return BattleContext::instance()->nWebBattleId(); }) > 0; }));
  const int nBattleId = On(kHost, [] { return BattleContext::instance()->nWebBattleId(); });
  EXPECT_EQ(On(kClient, [] { return BattleContext::instance()->nWebBattleId(); }), nBattleId);
  EXPECT_EQ(wire().Count("RpcSetBattleInfo #1"), 1u);
  EXPECT_EQ(BattleCount(), 1);
  ASSERT_TRUE(RunUntil([&] { return Plays(nBattleId, kClient); }));
  EXPECT_TRUE(Plays(nBattleId, kHost));
  for (int n : {kHost, kClient}) {
    // New accounts: their one mini-game's first-play tutorial is pending, so one round.
    EXPECT_EQ(On(n, [] { return BattleContext::instance()->roundCount(); }), 1);
    EXPECT_EQ(Logged(n, engine::LogType::Log, "battle set up"), 1u) << "the reply brings only the battle's id";
    EXPECT_EQ(Logged(n, engine::LogType::Error, ""), 0u);
  }
}

TEST_P(BattleRoadTest, ARepeatedReadyCommandDoesNotLaunchAgain) {
  RunToVersus();
  On(kClient, [&] {
    Player(kClient, 0)->SetReady(MV_NetworkPlayer::readyState::initReady);
    Player(kClient, 0)->SetReady(MV_NetworkPlayer::readyState::initReady);
  });
  ASSERT_TRUE(RunUntil([&] { return Logged(kHost, engine::LogType::Log, "client said ready : initReady") == 3; }));
  Steps(40);
  EXPECT_EQ(wire().Count("CmdSetReady"), 3u);
  EXPECT_EQ(wire().Count("RpcLaunchVs"), 1u);
  for (int n : {kHost, kClient}) EXPECT_EQ(hooks(n).nGoToVsState, 1) << n;
  EXPECT_EQ(hooks(kHost).nDisableCancel, 1);
  EXPECT_EQ(BattleCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Latency, BattleRoadTest,
                         ::testing::Values(RoadCase{"Immediate", 0},
                                           // longer than the state's send interval
                                           RoadCase{"SlowLink", 0.15}),
                         [](const auto& info) { return std::string(info.param.sName); });

}  // namespace
}  // namespace battle_test
