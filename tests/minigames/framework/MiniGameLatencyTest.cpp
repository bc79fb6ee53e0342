// Whole battles between two games in one process over slow, jittery links, for every mini-game:
// the pair meets (nobody is replaced by a bot), both devices build the same level every round,
// agree on every round's totals and on the winner, and the stand-in pays each player once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "minigames/balloondrill/BD_BalloonDrillNetworkConfig.h"
#include "minigames/conveyorbelt/CB_NetworkConfig.h"
#include "minigames/drawshape/DS_NetworkConfig.h"
#include "minigames/expressions/EX_NetworkConfig.h"
#include "minigames/framework/MiniGame.h"
#include "minigames/greatclimbing/GC_NetworkConfig.h"
#include "minigames/picking/PK_NetworkConfig.h"
#include "minigames/snowarena/SA_NetworkConfig.h"
#include "minigames/trickortreat/TT_NetworkConfig.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace {

namespace mgwb = mini_game_whole_battle;
using mgwb::kClient;
using mgwb::kHost;
using mgwb::WholeBattle;

// What names the round's level on the device that plays it: its record and, where the game keeps
// one, the seed it was built from; empty while no configuration is there.
template <class Config>
std::string RecordAndSeed(std::uint32_t (*seed)(const Config&), int (*record)(const Config&)) {
  const Config* config = engine::Context::Require().scene().FindObjectOfType<Config>();
  if (config == nullptr) return {};
  return std::to_string(record(*config)) + "/" + (seed != nullptr ? std::to_string(seed(*config)) : "-");
}

std::string LevelOf(MiniGames game) {
  switch (game) {
    case MiniGames::BalloonDrill:
      return RecordAndSeed<BD_BalloonDrillNetworkConfig>(nullptr, [](const auto& c) { return int{c.nGameDataId()}; });
    case MiniGames::ConveyorBelt:
      return RecordAndSeed<CB_NetworkConfig>([](const auto& c) { return c.nGlobalInitSeed(); },
                                             [](const auto& c) { return int{c.nGameDataId()}; });
    case MiniGames::DrawShape:
      return RecordAndSeed<DS_NetworkConfig>(nullptr, [](const auto& c) { return int{c.nGameDataId()}; });
    case MiniGames::Expressions:
      return RecordAndSeed<EX_NetworkConfig>([](const auto& c) { return c.m_nInitSeed; },
                                             [](const auto& c) { return int{c.m_nGameDataId}; });
    case MiniGames::GreatClimbing:
      return RecordAndSeed<GC_NetworkConfig>([](const auto& c) { return c.nGlobalInitSeed(); },
                                             [](const auto& c) { return int{c.nGameDataId()}; });
    case MiniGames::Picking:
      return RecordAndSeed<PK_NetworkConfig>([](const auto& c) { return c.m_nInitSeed; },
                                             [](const auto& c) { return int{c.m_nGameDataId}; });
    case MiniGames::SnowArena:
      return RecordAndSeed<SA_NetworkConfig>([](const auto& c) { return c.m_nInitSeed; },
                                             [](const auto& c) { return int{c.m_nGameDataId}; });
    case MiniGames::TrickOrTreat:
      return RecordAndSeed<TT_NetworkConfig>([](const auto& c) { return c.m_nInitSeed; },
                                             [](const auto& c) { return int{c.m_nGameDataId}; });
  }
  return {};
}

struct LatencyCase {
  MiniGames game;
  double fLatency;  // one way, in seconds
};
void PrintTo(const LatencyCase& c, std::ostream* os) { *os << qvEnumName(c.game) << " " << c.fLatency; }

// Each round as each device played it: the level it had when play began, and whether it built it.
class RoundsPlayed {
 public:
  RoundsPlayed(WholeBattle& battle, MiniGames game) : m_battle(battle), m_game(game) {
    battle.OnEachFrame([this] {
      for (int n : {kHost, kClient}) {
        const bool bPlaying = m_battle.On(n, [] {
          const MiniGame* game = engine::Context::Require().scene().FindObjectOfType<MiniGame>();
          return game != nullptr && game->miniGameState() == MiniGame::MiniGameState::playing;
        });
        if (bPlaying && !m_bPlaying[n]) m_levels[n].push_back(m_battle.On(n, [this] { return LevelOf(m_game); }));
        m_bPlaying[n] = bPlaying;
      }
    });
  }
  const std::vector<std::string>& levels(int n) const { return m_levels[n]; }

 private:
  WholeBattle& m_battle;
  MiniGames m_game;
  bool m_bPlaying[2] = {false, false};
  std::vector<std::string> m_levels[2];
};

class MiniGameLatencyTest : public ::testing::TestWithParam<LatencyCase> {};

TEST_P(MiniGameLatencyTest, TwoDevicesMeetAndPlayTheWholeBattleAlike) {
  const LatencyCase& c = GetParam();
  WholeBattle battle(mgwb::RealGames(2));
  mgwb::LoggedInPlayingOnly(c.game)(battle);
  if (HasFatalFailure()) return;
  const int nCoins[2] = {battle.BackendCoins(kHost), battle.BackendCoins(kClient)};
  RoundsPlayed played(battle, c.game);
  battle.harness().network().SetLatency(c.fLatency);
  // The same delays on every run of this case.
  battle.harness().network().SetJitter(
      0.3, 1000 * static_cast<std::uint64_t>(c.game) + static_cast<std::uint64_t>(c.fLatency * 10));
  battle.Play(kHost);
  ASSERT_TRUE(battle.RunUntil(
      [&] { return battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
  battle.Play(kClient);
  battle.DismissInOrder({kHost, kClient}, 1.0);
  ASSERT_TRUE(battle.RunBattle(40000)) << battle.StateName(kHost) << " / " << battle.StateName(kClient);
  ASSERT_TRUE(battle.RunUntil([&] {
    for (int n : {kHost, kClient})
      if (battle.On(n, [] { return GameSingleton::instance()->networkManager()->GetQueuedRequestCount(); }) != 0)
        return false;
    return true;
  }));

  // They met: nobody took over, nobody was dropped.
  for (const auto& call : battle.harness().backendCalls()) {
    EXPECT_NE(call.sMethod, "battle.kickClient");
    EXPECT_NE(call.sMethod, "battle.changeServer");
  }
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(std::count(battle.trace(n).begin(), battle.trace(n).end(), "GameMiniGameState"),
              static_cast<std::ptrdiff_t>(mgwb::kRounds))
        << n;
    EXPECT_EQ(battle.harness().CountLogged(n, engine::LogType::Log, "the opponent did not answer"), 0u) << n;
    EXPECT_EQ(battle.harness().CountLogged(n, engine::LogType::Warning, "level never came"), 0u) << n;
  }
  // The same level on both devices, every round.
  ASSERT_EQ(played.levels(kHost).size(), mgwb::kRounds);
  ASSERT_EQ(played.levels(kClient).size(), mgwb::kRounds);
  for (std::size_t r = 0; r < mgwb::kRounds; ++r) {
    EXPECT_FALSE(played.levels(kHost)[r].empty()) << r;
    EXPECT_EQ(played.levels(kHost)[r], played.levels(kClient)[r]) << r;
  }
  // The same totals after every round, each from its own side, and the same result.
  ASSERT_EQ(battle.totals(kHost).size(), mgwb::kRounds);
  ASSERT_EQ(battle.totals(kClient).size(), mgwb::kRounds);
  for (std::size_t r = 0; r < mgwb::kRounds; ++r) {
    EXPECT_EQ(battle.totals(kHost)[r].first, battle.totals(kClient)[r].second) << r;
    EXPECT_EQ(battle.totals(kHost)[r].second, battle.totals(kClient)[r].first) << r;
  }
  ASSERT_NO_FATAL_FAILURE(mgwb::ExpectOneResultOnBothDevices(battle));
  const auto& host = battle.result(kHost);
  const auto& client = battle.result(kClient);
  EXPECT_EQ(host.bWin, host.nOwn > host.nOpponent);
  EXPECT_EQ(client.bWin, client.nOwn > client.nOpponent);
  // Paid once each, as the result says.
  for (int n : {kHost, kClient}) {
    const auto methods = battle.harness().BackendMethods(n);
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "battle.tellBattleEnded"), 1) << n;
    EXPECT_EQ(battle.BackendCoins(n) - nCoins[n], battle.result(n).bWin ? 50 : 20) << n;
  }
}

std::vector<LatencyCase> Cases() {
  std::vector<LatencyCase> cases;
  for (MiniGames game : qvEnumValueList<MiniGames>)
    for (double fLatency : {0.2, 0.5, 1.0}) cases.push_back({game, fLatency});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Links, MiniGameLatencyTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LatencyCase>& info) {
                           return std::string(qvEnumName(info.param.game)) + "At" +
                                  std::to_string(static_cast<int>(info.param.fLatency * 1000)) + "ms";
                         });

// The host goes after the client entered the second round's mini-game but before its level
// reached the client: the client, host now against a bot, does not play that round empty. It logs
// why, ends the round at once and plays the last round with a level of its own.
class LevelLostTest : public ::testing::TestWithParam<MiniGames> {};

TEST_P(LevelLostTest, AClientWithoutItsLevelEndsTheRoundUnplayedAndFinishesTheBattle) {
  const MiniGames game = GetParam();
  WholeBattle battle(mgwb::RealGames(2));
  mgwb::LoggedInPlayingOnly(game)(battle);
  if (HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(mgwb::StartBetweenTwoGames(battle));
  double fHeldAt = -1;
  bool bGone = false;
  std::vector<bool> played;  // by round: the client's controller reached play
  battle.OnEachFrame([&] {
    const auto& trace = battle.trace(kClient);
    const auto nVs = std::count(trace.begin(), trace.end(), "GameVsState");
    const bool bInGame = battle.StateName(kClient) == "GameMiniGameState";
    if (bInGame && static_cast<std::ptrdiff_t>(played.size()) < nVs) played.push_back(false);
    if (bInGame && battle.On(kClient, [] {
          const MiniGame* game = engine::Context::Require().scene().FindObjectOfType<MiniGame>();
          return game != nullptr && game->miniGameState() == MiniGame::MiniGameState::playing;
        }))
      played.back() = true;
    const double fNow = battle.On(kClient, [] { return engine::Context::Require().time().time(); });
    if (fHeldAt < 0 && bInGame && nVs == 2) {
      fHeldAt = fNow;
      battle.harness().network().SetHold("device0", "device1", true);
    }
    if (!bGone && fHeldAt >= 0 && fNow - fHeldAt > 1.0) {
      bGone = true;
      battle.harness().network().Kill("device0", "device1");
      battle.On(kHost, [&] { battle.harness().device(kHost).scene().Clear(); });
    }
  });
  ASSERT_TRUE(battle.RunUntil([&] { return bGone && battle.StateName(kClient) == "GameMainPlaceState"; }, 40000))
      << battle.StateName(kClient);
  EXPECT_EQ(battle.harness().CountLogged(kClient, engine::LogType::Warning, "level never came"), 1u);
  EXPECT_EQ(played, (std::vector<bool>{true, false, true}));
  const auto methods = battle.harness().BackendMethods(kClient);
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "battle.changeServer"), 1);
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "battle.tellBattleEnded"), 1);
  EXPECT_EQ(battle.harness().CountLogged(kClient, engine::LogType::Exception), 0u);
}

INSTANTIATE_TEST_SUITE_P(Games, LevelLostTest, ::testing::ValuesIn(qvEnumValueList<MiniGames>),
                         [](const ::testing::TestParamInfo<MiniGames>& info) {
                           return std::string(qvEnumName(info.param));
                         });

}  // namespace
