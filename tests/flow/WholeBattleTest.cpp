// Whole battles between whole games in one process: two devices on the in-memory network and
// match maker, the backend stand-in, from the hub through match making, the versus screen, three
// rounds of a placeholder mini-game and the final result back to the hub; and battles against a
// bot on one device.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "account/backend/NetworkBDDManager.h"
#include "account/player/PlayerData.h"
#include "engine/net/NetworkSystem.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "tests/flow/WholeBattle.h"
#include "tests/flow/battle/BattleTestHelpers.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace {

using battle_test::PlaceholderMiniGameManager;
using whole_battle::RoadMethods;
using whole_battle::WholeBattle;

// --- Two devices ----------------------------------------------------------------------------------

struct RoadCase {
  const char* sName;
  double fLatency;
  // Frames the host's backend takes to answer from the battle's launch on: a long one answers
  // the battle's creation after the first draw.
  std::uint64_t nHostBackendDelay;
  // The backend over a loopback socket and the real HTTP client.
  bool bLoopbackHttp = false;
};
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.sName; }

class TwoDeviceBattleTest : public ::testing::TestWithParam<RoadCase> {
 protected:
  TwoDeviceBattleTest() : m_battle(2, GetParam().bLoopbackHttp) {}
  WholeBattle m_battle;
};

TEST_P(TwoDeviceBattleTest, ThreeRoundsFromTheHubBackToTheHubAgreeOnBothDevices) {
  const RoadCase& c = GetParam();
  constexpr int kHost = 0, kClient = 1;
  const int nCoins[2] = {m_battle.BackendCoins(kHost), m_battle.BackendCoins(kClient)};
  m_battle.harness().network().SetLatency(c.fLatency);
  battle_test::WireLog wire(m_battle.harness().network(), "device0", "device1");

  m_battle.Play(kHost);
  ASSERT_TRUE(m_battle.RunUntil(
      [&] { return m_battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
  if (!c.bLoopbackHttp) m_battle.harness().http(kHost).SetDelayFrames(c.nHostBackendDelay);
  m_battle.Play(kClient);
  // The host touches the final result first, the client a second later.
  m_battle.DismissInOrder({kHost, kClient}, 1.0);
  ASSERT_TRUE(m_battle.RunBattle()) << m_battle.StateName(kHost) << " / " << m_battle.StateName(kClient);
  ASSERT_TRUE(m_battle.RunUntilRequestsSent());
  m_battle.harness().Steps(70);

  const std::vector<std::string> road = {"GameInitState",     "GameMainPlaceState", "GameMatchMakingState",
                                         "GameVsState",       "GameMiniGameState",  "GameVsState",
                                         "GameMiniGameState", "GameVsState",        "GameMiniGameState",
                                         "GameVsState",       "GameMainPlaceState"};
  for (int n : {kHost, kClient}) EXPECT_EQ(m_battle.trace(n), road) << n;

  // The same totals on both devices, each from its own side, after every round.
  ASSERT_EQ(m_battle.totals(kHost).size(), 3u);
  ASSERT_EQ(m_battle.totals(kClient).size(), 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(m_battle.totals(kHost)[r].first, m_battle.totals(kClient)[r].second) << r;
    EXPECT_EQ(m_battle.totals(kHost)[r].second, m_battle.totals(kClient)[r].first) << r;
    if (r > 0) {
      EXPECT_GT(m_battle.totals(kHost)[r].first, m_battle.totals(kHost)[r - 1].first) << r;
    }
  }
  EXPECT_EQ(m_battle.totals(kHost)[0], std::make_pair(0, 0));
  // The result: the host scored more each frame and wins; both devices agree on the points.
  const auto& host = m_battle.result(kHost);
  const auto& client = m_battle.result(kClient);
  ASSERT_TRUE(host.bTaken);
  ASSERT_TRUE(client.bTaken);
  EXPECT_EQ(host.nOwn, client.nOpponent);
  EXPECT_EQ(host.nOpponent, client.nOwn);
  EXPECT_GT(host.nOwn, m_battle.totals(kHost)[2].first);
  EXPECT_TRUE(host.bWin);
  EXPECT_FALSE(client.bWin);
  // The stand-in credited the battle's coins once on each account.
  EXPECT_EQ(m_battle.BackendCoins(kHost) - nCoins[0], 50);
  EXPECT_EQ(m_battle.BackendCoins(kClient) - nCoins[1], 20);
  // The devices' provisional credit is what the stand-in credited.
  for (int n : {kHost, kClient}) EXPECT_EQ(m_battle.LocalCoins(n), m_battle.BackendCoins(n)) << n;

  const std::vector<std::string> hostRoad = {
      "user.useEnergy",         "battle.createBattle",      "battle.joinBattle",
      "battle.createMiniGame",  "battle.setScoreAndStats",  "quests.checkArrayComplete",
      "battle.createMiniGame",  "battle.setScoreAndStats",  "quests.checkArrayComplete",
      "battle.createMiniGame",  "battle.setScoreAndStats",  "battle.endBattle",
      "battle.tellBattleEnded", "quests.checkArrayComplete"};
  const std::vector<std::string> clientRoad = {
      "user.useEnergy",           "battle.joinBattle",         "battle.setScoreAndStats", "quests.checkArrayComplete",
      "battle.setScoreAndStats",  "quests.checkArrayComplete", "battle.setScoreAndStats", "battle.tellBattleEnded",
      "quests.checkArrayComplete"};
  EXPECT_EQ(RoadMethods(m_battle.harness(), kHost), hostRoad);
  EXPECT_EQ(RoadMethods(m_battle.harness(), kClient), clientRoad);

  // The host's messages of the rounds: one draw and one launch a round; the client's ready steps.
  EXPECT_EQ(wire.Count("RpcSelectMiniGame"), 3u);
  EXPECT_EQ(wire.Count("RpcLaunchMiniGame"), 3u);
  EXPECT_EQ(wire.Count("RpcSetMiniGameId"), 3u);
  std::vector<std::string> ready;
  for (const auto& line : wire.With("C>H CMD CmdSetReady")) ready.push_back(line.substr(line.find('[')));
  // Both players have the joker right, so the joker bar runs (and times out) every round.
  std::vector<std::string> steps = {"[01]"};
  for (int r = 0; r < 3; ++r)
    for (const char* s : {"[02]", "[03]", "[04]", "[06]", "[07]"}) steps.push_back(s);
  EXPECT_EQ(ready, steps);
  // Whoever left first, nobody was replaced and nobody took over.
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(m_battle.harness().CountLogged(n, engine::LogType::Exception), 0u) << n;
    EXPECT_EQ(m_battle.harness().CountLogged(n, engine::LogType::Error), 0u) << n;
    EXPECT_EQ(m_battle.On(n, [] { return BattleContext::instance()->playerCount(); }), 0) << n;
  }
  for (const auto& call : m_battle.harness().backendCalls()) {
    EXPECT_NE(call.sMethod, "battle.kickClient");
    EXPECT_NE(call.sMethod, "battle.changeServer");
  }
  EXPECT_EQ(m_battle.drawBeforeBattleId(kHost), c.nHostBackendDelay > 20);
  // Back in the hub after the tutorial: the interstitial.
  for (int n : {kHost, kClient}) {
    const auto& calls = m_battle.Adverts(n).calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Show:video"), 1) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, TwoDeviceBattleTest,
                         ::testing::Values(RoadCase{"NoLatency", 0, 1}, RoadCase{"OneFrame", 1.0 / 32, 1},
                                           // longer than the send interval of the player objects
                                           RoadCase{"SlowLink", 0.15, 1},
                                           // the battle's creation answered after the first draw
                                           RoadCase{"LateBattleReply", 0, 64},
                                           RoadCase{"OverLoopbackHttp", 1.0 / 32, 1, true}),
                         [](const auto& info) { return std::string(info.param.sName); });

// --- Refused creations ---------------------------------------------------------------------------

// The backend refuses the battle's creation, or one round's (0-based; -1 for the battle's).
struct RefusalCase {
  const char* sName;
  int nRefusedRound;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.sName; }

class RefusedCreationTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  RefusedCreationTest() : m_battle(2) {}
  int Answered(const std::string& sMethod) {
    return static_cast<int>(std::count_if(m_battle.harness().backendCalls().begin(),
                                          m_battle.harness().backendCalls().end(),
                                          [&](const auto& call) { return call.sMethod == sMethod; }));
  }
  WholeBattle m_battle;
};

TEST_P(RefusedCreationTest, EachReportGoesToItsOwnRoundAndTheEndIsAlwaysTold) {
  const RefusalCase& c = GetParam();
  constexpr int kHost = 0, kClient = 1;
  constexpr int kDenied = static_cast<int>(NetworkBDDManager::RequestError::OperationDenied);
  const int nCoins[2] = {m_battle.BackendCoins(kHost), m_battle.BackendCoins(kClient)};
  auto& faults = m_battle.harness().backend().faults();
  const std::string sRefused = c.nRefusedRound < 0 ? "battle.createBattle" : "battle.createMiniGame";
  // Only the refused creation is refused: on from the answer before it until its own answer.
  m_battle.OnEachFrame([&] {
    const int nAnswered = Answered(sRefused);
    if (nAnswered == std::max(0, c.nRefusedRound))
      faults.forcedErrors[sRefused] = kDenied;
    else
      faults.forcedErrors.erase(sRefused);
  });
  if (c.nRefusedRound <= 0) faults.forcedErrors[sRefused] = kDenied;
  m_battle.harness().network().SetLatency(1.0 / 32);
  m_battle.Play(kHost);
  ASSERT_TRUE(m_battle.RunUntil(
      [&] { return m_battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
  m_battle.Play(kClient);
  m_battle.DismissInOrder({kHost, kClient}, 1.0);
  ASSERT_TRUE(m_battle.RunBattle()) << m_battle.StateName(kHost) << " / " << m_battle.StateName(kClient);
  ASSERT_TRUE(m_battle.RunUntilRequestsSent());
  m_battle.harness().Steps(70);
  int nRefusals = 0;
  for (const auto& call : m_battle.harness().backendCalls())
    if (call.sMethod == sRefused && call.nError == kDenied) ++nRefusals;
  EXPECT_EQ(nRefusals, 1);

  // Every round's report on the round it belongs to, but the refused ones'; the end always.
  const bool bNoBattle = c.nRefusedRound < 0;
  std::vector<std::string> hostRoad = {"user.useEnergy", "battle.createBattle"};
  std::vector<std::string> clientRoad = {"user.useEnergy"};
  if (!bNoBattle) {
    hostRoad.push_back("battle.joinBattle");
    clientRoad.push_back("battle.joinBattle");
  }
  for (int r = 0; r < 3; ++r) {
    const bool bReported = !bNoBattle && r != c.nRefusedRound;
    if (!bNoBattle) hostRoad.push_back("battle.createMiniGame");
    if (bReported) {
      hostRoad.push_back("battle.setScoreAndStats");
      clientRoad.push_back("battle.setScoreAndStats");
    }
    if (r < 2) {
      hostRoad.push_back("quests.checkArrayComplete");
      clientRoad.push_back("quests.checkArrayComplete");
    }
  }
  for (const char* s : {"battle.endBattle", "battle.tellBattleEnded", "quests.checkArrayComplete"})
    hostRoad.push_back(s);
  for (const char* s : {"battle.tellBattleEnded", "quests.checkArrayComplete"}) clientRoad.push_back(s);
  EXPECT_EQ(RoadMethods(m_battle.harness(), kHost), hostRoad);
  EXPECT_EQ(RoadMethods(m_battle.harness(), kClient), clientRoad);
  // Both devices reported under the same round ids, each a round of its own.
  std::vector<int> ids[2];
  for (const auto& call : m_battle.harness().backendCalls())
    if (call.sMethod == "battle.setScoreAndStats")
      ids[call.nDevice].push_back(
          qvDicTools::GetValueInt32(qvJSON::Deserialize(call.sParams).AsObject(), "nMiniGameId", -1));
  EXPECT_EQ(ids[kHost], ids[kClient]);
  for (std::size_t i = 1; i < ids[kHost].size(); ++i) EXPECT_GT(ids[kHost][i], ids[kHost][i - 1]);
  // The refusal is logged where it came, and each device logs every round it does not report.
  EXPECT_GE(m_battle.harness().CountLogged(kHost, engine::LogType::Warning, "refused"), 1u);
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(m_battle.harness().CountLogged(n, engine::LogType::Warning, "scores are not reported"),
              bNoBattle ? 3u : 1u)
        << n;
    EXPECT_EQ(m_battle.harness().CountLogged(n, engine::LogType::Exception), 0u) << n;
  }
  // The stand-in pays a battle it knows whose every round it has was reported: the host wins.
  const int nPaid[2] = {m_battle.BackendCoins(kHost) - nCoins[kHost], m_battle.BackendCoins(kClient) - nCoins[kClient]};
  EXPECT_EQ(nPaid[kHost], bNoBattle ? 0 : 50);
  EXPECT_EQ(nPaid[kClient], bNoBattle ? 0 : 20);
  EXPECT_TRUE(m_battle.result(kHost).bWin);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedCreationTest,
                         ::testing::Values(RefusalCase{"Battle", -1}, RefusalCase{"FirstRound", 0},
                                           RefusalCase{"MiddleRound", 1}, RefusalCase{"LastRound", 2}),
                         [](const auto& info) { return std::string(info.param.sName); });

// --- Against a bot ------------------------------------------------------------------------------

namespace bots {

constexpr int kHost = 0;

class BotBattleTest : public ::testing::Test {
 protected:
  BotBattleTest() : m_battle(1) {}
  std::vector<qvJsonObjectPtr> Params(const std::string& sMethod) {
    std::vector<qvJsonObjectPtr> out;
    for (const auto& call : m_battle.harness().backendCalls())
      if (call.nDevice == kHost && call.sMethod == sMethod) out.push_back(qvJSON::Deserialize(call.sParams).AsObject());
    return out;
  }
  int CreatedType() {
    const auto params = Params("battle.createBattle");
    return params.size() == 1 ? qvDicTools::GetValueInt32(params[0], "battleType", -1) : -1;
  }
  PlaceholderMiniGameManager& Games() {
    return dynamic_cast<PlaceholderMiniGameManager&>(*m_battle.harness().miniGameManager(kHost));
  }
  double Now() {
    return m_battle.On(kHost, [] { return engine::Context::Require().time().realtimeSinceStartup(); });
  }
  std::vector<std::string> Road(int nRounds) {
    std::vector<std::string> road = {"GameInitState", "GameMainPlaceState", "GameMatchMakingState"};
    for (int r = 0; r < nRounds; ++r) {
      road.push_back("GameVsState");
      road.push_back("GameMiniGameState");
    }
    road.push_back("GameVsState");
    road.push_back("GameMainPlaceState");
    return road;
  }
  // The bot's score goes to the backend after the player's, every round.
  void ExpectBotScoresReported(int nRounds) {
    std::vector<std::string> scores;
    for (const auto& s : RoadMethods(m_battle.harness(), kHost))
      if (s == "battle.setScoreAndStats" || s == "battle.setScore") scores.push_back(s);
    std::vector<std::string> expected;
    for (int r = 0; r < nRounds; ++r) {
      expected.push_back("battle.setScoreAndStats");
      expected.push_back("battle.setScore");
    }
    EXPECT_EQ(scores, expected);
    for (const auto& params : Params("battle.setScore"))
      EXPECT_EQ(qvDicTools::GetValueString(params, "nPlayerId", ""), "-1");
  }
  // What the device did, for a failure's message.
  std::string Dump() {
    std::string s;
    for (const auto& t : m_battle.trace(kHost)) s += t + " ";
    s += "\n";
    for (const auto& m : m_battle.harness().BackendMethods(kHost)) s += m + " ";
    s += "\n";
    if (const auto vs = m_battle.VsState(kHost))
      s += "versus: init " + std::to_string(vs->bIsInit()) + " intro " + std::to_string(vs->bIsPlayingIntro()) +
           " joker phases " + std::to_string(vs->nJokerPhases()) + " curtain closed " +
           std::to_string(vs->bEndAnimationDone()) + " round screen " + std::to_string(vs->roundHud() != nullptr) +
           "\n";
    for (const auto& e : m_battle.harness().device(kHost).log().history())
      if (e.type != engine::LogType::Log) s += e.message + "\n";
    return s;
  }
  std::size_t Interstitials() {
    const auto& calls = m_battle.Adverts(kHost).calls();
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "Show:video"));
  }

  WholeBattle m_battle;
};

TEST_F(BotBattleTest, NobodyComesInTenSecondsAndTheBattleIsPlayedAgainstABot) {
  const int nCoins = m_battle.BackendCoins(kHost);
  m_battle.Play(kHost);
  const double fStart = Now();
  ASSERT_TRUE(m_battle.RunUntil([&] { return m_battle.StateName(kHost) == "GameVsState"; }));
  EXPECT_GE(Now() - fStart, 10.0);
  ASSERT_TRUE(m_battle.RunBattle()) << Dump();
  m_battle.harness().Steps(30);
  EXPECT_EQ(m_battle.trace(kHost), Road(3));
  EXPECT_EQ(CreatedType(), 0);
  ExpectBotScoresReported(3);
  const auto& result = m_battle.result(kHost);
  ASSERT_TRUE(result.bTaken);
  EXPECT_TRUE(result.bWin) << result.nOwn << " against " << result.nOpponent;
  EXPECT_GT(result.nOpponent, 0) << "the bot played through its updates";
  EXPECT_EQ(m_battle.BackendCoins(kHost) - nCoins, 50);
  EXPECT_EQ(Games().instantiated().size(), 3u);
  EXPECT_EQ(Interstitials(), 1u);
  EXPECT_EQ(m_battle.harness().CountLogged(kHost, engine::LogType::Error), 0u);
  EXPECT_EQ(m_battle.harness().CountLogged(kHost, engine::LogType::Exception), 0u);
}

TEST_F(BotBattleTest, AChampionBattlePlaysThePartysForcedMiniGameInTheThirdRound) {
  m_battle.On(kHost, [] {
    battle_helpers::RunParty("champion", "nFightChancePercent=\"100\" forcedMiniGame=\"SnowArena\"");
    engine::Context::Require().random().Script({0.0});  // the shortest fake search
  });
  m_battle.Play(kHost);
  EXPECT_TRUE(m_battle.On(kHost, [] { return BattleContext::instance()->isSpecialBot(); }));
  // The champion's intro comes before the versus intro, in the first round only.
  std::vector<std::string> intros;
  std::map<GameHudType, bool> shown;
  m_battle.OnEachFrame([&] {
    m_battle.On(kHost, [&] {
      for (const auto& [eHud, sName] :
           {std::pair{GameHudType::vsChampion, "champion"}, std::pair{GameHudType::vs, "versus"}}) {
        const bool bShown = HudManager::instance()->IsHudShown(eHud);
        if (bShown && !shown[eHud]) intros.push_back(sName);
        shown[eHud] = bShown;
      }
    });
  });
  ASSERT_TRUE(m_battle.RunBattle());
  EXPECT_EQ(intros, (std::vector<std::string>{"champion", "versus"}));
  EXPECT_EQ(m_battle.trace(kHost), Road(3));
  EXPECT_EQ(CreatedType(), 2);
  ExpectBotScoresReported(3);
  ASSERT_EQ(Games().instantiated().size(), 3u);
  EXPECT_EQ(Games().instantiated()[2], MiniGames::SnowArena);
  EXPECT_EQ(m_battle.harness().CountLogged(kHost, engine::LogType::Exception), 0u);
}

TEST_F(BotBattleTest, AnInstructorBattleFollowsItsTutorialStepAndShowsNoAdvert) {
  // A new player's first battle: level 1, so no joker yet.
  m_battle.On(kHost, [] {
    PlayerData::instance()->DeserializeDatas("sTutoId:TUTO2_001;xMiniGameTuto:0;xTutoMask:0");
    PlayerData::instance()->levelInfos().SetupLevel(1);
  });
  m_battle.Play(kHost, BattleType::tutorial);
  EXPECT_TRUE(m_battle.On(kHost, [] { return BattleContext::instance()->isInstructor(); }));
  ASSERT_TRUE(m_battle.RunBattle()) << Dump();
  // The step asks for one round of the balloon drill.
  EXPECT_EQ(m_battle.trace(kHost), Road(1));
  EXPECT_EQ(CreatedType(), 3);
  EXPECT_EQ(Games().instantiated(), std::vector<MiniGames>{MiniGames::BalloonDrill});
  ExpectBotScoresReported(1);
  EXPECT_EQ(Interstitials(), 0u) << "not during the first-time tutorial";
  EXPECT_EQ(m_battle.harness().CountLogged(kHost, engine::LogType::Exception), 0u);
}

}  // namespace bots
}  // namespace
