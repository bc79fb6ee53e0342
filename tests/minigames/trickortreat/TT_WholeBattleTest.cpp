// Trick or treat as the round flow plays it: the real mini-game manager draws it, in a whole
// battle between two games in one process and against the bot.
#include <gtest/gtest.h>

#include <algorithm>

#include "flow/battle/BattleContext.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/trickortreat/TT_TrickOrTreat.h"
#include "tests/flow/WholeBattle.h"
#include "tests/minigames/framework/PlayOnly.h"

namespace {

using testing_support::GameHarness;
using whole_battle::WholeBattle;

constexpr int kHost = 0, kClient = 1;

GameHarness::Options RealGames(int nDevices) {
  GameHarness::Options options;
  options.nDevices = nDevices;
  options.contentRegistrars = {&RegisterMiniGamesContent};
  return options;
}

// The mini-game of every round each device played, and whether its controller was trick or treat's.
class RoundsSeen {
 public:
  explicit RoundsSeen(WholeBattle& battle) : m_battle(battle) {
    battle.OnEachFrame([this] {
      for (int n = 0; n < m_battle.harness().deviceCount(); ++n) {
        const bool bPlaying = m_battle.StateName(n) == "GameMiniGameState";
        if (bPlaying && !m_bIn[n])
          m_games[n].push_back(
              m_battle.On(n, [] { return static_cast<int>(BattleContext::instance()->GetMiniGame()); }));
        if (bPlaying)
          m_bController[n] = m_bController[n] || m_battle.On(n, [] {
            return engine::Context::Require().scene().FindObjectOfType<TT_TrickOrTreat>() != nullptr;
          });
        m_bIn[n] = bPlaying;
      }
    });
  }
  const std::vector<int>& games(int n) const { return m_games[n]; }
  bool controllerSeen(int n) const { return m_bController[n]; }

 private:
  WholeBattle& m_battle;
  std::vector<int> m_games[2];
  bool m_bIn[2] = {false, false};
  bool m_bController[2] = {false, false};
};

TEST(TrickOrTreatWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnTheTrickOrTreat) {
  WholeBattle battle(RealGames(2));
  ASSERT_TRUE(battle.harness().RunUntilLoggedIn());
  for (int n : {kHost, kClient}) battle.On(n, [] { probe::PlayOnly(MiniGames::TrickOrTreat); });
  RoundsSeen seen(battle);
  battle.harness().network().SetLatency(0.1);
  battle.Play(kHost);
  ASSERT_TRUE(battle.RunUntil(
      [&] { return battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
  battle.Play(kClient);
  battle.DismissInOrder({kHost, kClient}, 1.0);
  ASSERT_TRUE(battle.RunBattle(40000)) << battle.StateName(kHost) << " / " << battle.StateName(kClient);

  for (int n : {kHost, kClient}) {
    EXPECT_EQ(std::count(battle.trace(n).begin(), battle.trace(n).end(), "GameMiniGameState"), 3) << n;
    EXPECT_EQ(seen.games(n), std::vector<int>(3, static_cast<int>(MiniGames::TrickOrTreat))) << n;
    EXPECT_TRUE(seen.controllerSeen(n)) << n;
    EXPECT_EQ(battle.trace(n).back(), "GameMainPlaceState") << n;
  }
  const auto& host = battle.result(kHost);
  const auto& client = battle.result(kClient);
  ASSERT_TRUE(host.bTaken);
  ASSERT_TRUE(client.bTaken);
  EXPECT_EQ(host.nOwn, client.nOpponent);
  EXPECT_EQ(host.nOpponent, client.nOwn);
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(battle.harness().CountLogged(n, engine::LogType::Exception), 0u) << n;
    EXPECT_EQ(battle.harness().CountLogged(n, engine::LogType::Error), 0u) << n;
  }
}

TEST(TrickOrTreatWholeBattleTest, AGameAloneFindsTheBotAndItsBotScoresOnTheTrickOrTreat) {
  WholeBattle battle(RealGames(1));
  ASSERT_TRUE(battle.harness().RunUntilLoggedIn());
  battle.On(kHost, [] { probe::PlayOnly(MiniGames::TrickOrTreat); });
  RoundsSeen seen(battle);
  battle.Play(kHost);
  ASSERT_TRUE(battle.RunBattle(40000)) << battle.StateName(kHost);
  EXPECT_EQ(seen.games(kHost), std::vector<int>(3, static_cast<int>(MiniGames::TrickOrTreat)));
  const auto& result = battle.result(kHost);
  ASSERT_TRUE(result.bTaken);
  EXPECT_GT(result.nOpponent, 0) << "the bot scored";
  EXPECT_FALSE(result.bWin) << "a player who never moves loses to the bot";
  EXPECT_EQ(battle.harness().CountLogged(kHost, engine::LogType::Exception), 0u);
  EXPECT_EQ(battle.harness().CountLogged(kHost, engine::LogType::Error), 0u);
}

}  // namespace
