// The expressions game as the round flow plays it: the real mini-game manager draws it (the only
// game both players have open), in whole battles between two games in one process and against
// the bot.
#include <gtest/gtest.h>

#include <algorithm>

#include "flow/battle/BattleContext.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/expressions/EX_Expressions.h"
#include "tests/flow/WholeBattle.h"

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

// Only the expressions game is open to the players.
void OpenExpressionsOnly(WholeBattle& battle) {
  for (int n = 0; n < battle.harness().deviceCount(); ++n)
    battle.On(n, [] {
      PlayerData::instance()->DeserializeDatas(
          "xAvailableGame:" + std::to_string(MiniGameCatalogue::GetMiniGameFlag(MiniGames::Expressions)));
    });
}

// Every round's mini-game, as each device saw it when its mini-game state began, and whether the
// device's controller brought out characters.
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
          m_nMostOut[n] = std::max(m_nMostOut[n], m_battle.On(n, [] {
            const auto* game = engine::Context::Require().scene().FindObjectOfType<EX_Expressions>();
            return game != nullptr ? game->itemPool().GetUsedInstanceCount() : 0;
          }));
        m_bIn[n] = bPlaying;
      }
    });
  }
  const std::vector<int>& games(int n) const { return m_games[n]; }
  int mostOut(int n) const { return m_nMostOut[n]; }

 private:
  WholeBattle& m_battle;
  std::vector<int> m_games[2];
  bool m_bIn[2] = {false, false};
  int m_nMostOut[2] = {0, 0};
};

TEST(ExpressionsWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnTheExpressions) {
  WholeBattle battle(RealGames(2));
  OpenExpressionsOnly(battle);
  RoundsSeen seen(battle);
  battle.harness().network().SetLatency(0.1);
  battle.Play(kHost);
  ASSERT_TRUE(battle.RunUntil(
      [&] { return battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
  battle.Play(kClient);
  battle.DismissInOrder({kHost, kClient}, 1.0);
  ASSERT_TRUE(battle.RunBattle(40000)) << battle.StateName(kHost) << " / " << battle.StateName(kClient);

  const std::vector<int> rounds(3, static_cast<int>(MiniGames::Expressions));
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(std::count(battle.trace(n).begin(), battle.trace(n).end(), "GameMiniGameState"), 3) << n;
    EXPECT_EQ(seen.games(n), rounds) << n;
    EXPECT_GT(seen.mostOut(n), 0) << n;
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

TEST(ExpressionsWholeBattleTest, AGameAloneFindsTheBotAndItsBotScoresOnTheExpressions) {
  WholeBattle battle(RealGames(1));
  OpenExpressionsOnly(battle);
  RoundsSeen seen(battle);
  battle.Play(kHost);
  ASSERT_TRUE(battle.RunBattle(40000)) << battle.StateName(kHost);
  EXPECT_EQ(seen.games(kHost), std::vector<int>(3, static_cast<int>(MiniGames::Expressions)));
  const auto& result = battle.result(kHost);
  ASSERT_TRUE(result.bTaken);
  EXPECT_GT(result.nOpponent, 0) << "the bot caught faces";
  EXPECT_FALSE(result.bWin) << "a player who never taps loses to the bot";
  EXPECT_EQ(battle.harness().CountLogged(kHost, engine::LogType::Exception), 0u);
  EXPECT_EQ(battle.harness().CountLogged(kHost, engine::LogType::Error), 0u);
}

// The link is cut half-way through a round: each game goes on hosting alone, and the bot that
// takes the lost player's place catches faces in the rest of the running round.
TEST(ExpressionsWholeBattleTest, ALinkCutDuringARoundLeavesEachGameToFinishItAgainstABot) {
  WholeBattle battle(RealGames(2));
  OpenExpressionsOnly(battle);
  battle.harness().network().SetLatency(0.1);
  battle.Play(kHost);
  ASSERT_TRUE(battle.RunUntil(
      [&] { return battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
  battle.Play(kClient);
  battle.DismissInOrder({kHost, kClient}, 1.0);
  auto game = [&](int n) {
    return battle.On(n, [] { return engine::Context::Require().scene().FindObjectOfType<EX_Expressions>(); });
  };
  auto playing = [&](int n) {
    EX_Expressions* g = game(n);
    return g != nullptr && g->miniGameState() == MiniGame::MiniGameState::playing;
  };
  ASSERT_TRUE(battle.RunUntil([&] { return playing(kHost) && playing(kClient); }, 20000));
  for (int i = 0; i < 8 * 32; ++i) battle.Step();
  ASSERT_TRUE(playing(kHost));
  battle.harness().network().Kill("device0", "device1");
  auto opponent = [&](int n) { return battle.On(n, [] { return BattleContext::instance()->GetPlayer(1); }); };
  ASSERT_TRUE(battle.RunUntil([&] { return opponent(kHost) != nullptr && opponent(kHost)->isBot(); }));
  ASSERT_TRUE(playing(kHost)) << "the round runs on";
  const int nTakenOver = opponent(kHost)->currentLocalScore();
  ASSERT_TRUE(battle.RunUntil([&] { return !playing(kHost); }, 3000));
  EXPECT_GT(opponent(kHost)->currentLocalScore(), nTakenOver) << "the bot caught faces in the running round";
  ASSERT_TRUE(battle.RunBattle(40000)) << battle.StateName(kHost) << " / " << battle.StateName(kClient);
  for (int n : {kHost, kClient}) {
    EXPECT_TRUE(battle.result(n).bTaken) << n;
    EXPECT_EQ(battle.harness().CountLogged(n, engine::LogType::Exception), 0u) << n;
    EXPECT_EQ(battle.harness().CountLogged(n, engine::LogType::Error, "bad initial compute"), 0u) << n;
  }
}

}  // namespace
