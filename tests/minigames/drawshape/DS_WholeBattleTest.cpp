// The draw shape as the round flow plays it: the real mini-game manager draws it from what this
// build can play, in whole battles between two games in one process and against the bot. The
// players have the draw shape unlocked and this build's balloon drill is set aside on each device,
// so that every round is drawn on the draw shape.
#include <gtest/gtest.h>

#include <algorithm>

#include "account/player/PlayerData.h"
#include "flow/battle/BattleContext.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/drawshape/DS_DrawShape.h"
#include "minigames/framework/MiniGameManager.h"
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

// Each device, logged in, draws the draw shape only.
void OnlyTheDrawShape(WholeBattle& battle) {
  ASSERT_TRUE(battle.harness().RunUntilLoggedIn());
  for (int n = 0; n < battle.harness().deviceCount(); ++n) battle.On(n, [] { probe::PlayOnly(MiniGames::DrawShape); });
}

// Every round's mini-game, as each device saw it when its mini-game state began, and whether the
// device held a draw-shape controller that showed a shape.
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
          m_bShape[n] = m_bShape[n] || m_battle.On(n, [] {
            const auto* game = engine::Context::Require().scene().FindObjectOfType<DS_DrawShape>();
            return game != nullptr && game->modelShape() != nullptr;
          });
        m_bIn[n] = bPlaying;
      }
    });
  }
  const std::vector<int>& games(int n) const { return m_games[n]; }
  bool shapeSeen(int n) const { return m_bShape[n]; }

 private:
  WholeBattle& m_battle;
  std::vector<int> m_games[2];
  bool m_bIn[2] = {false, false};
  bool m_bShape[2] = {false, false};
};

// Neither device has sound content: each round says once that the drawing sound lacks its parameter.
void ExpectOnlyTheSoundParameterMissing(WholeBattle& battle, int n, std::size_t nRounds) {
  auto& harness = battle.harness();
  EXPECT_EQ(harness.CountLogged(n, engine::LogType::Exception), 0u) << n;
  EXPECT_EQ(harness.CountLogged(n, engine::LogType::Error, "bGood parameter not found in drawShapeSound"), nRounds)
      << n;
  EXPECT_EQ(harness.CountLogged(n, engine::LogType::Error), nRounds) << n;
}

TEST(DrawShapeWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnTheDrawShape) {
  WholeBattle battle(RealGames(2));
  OnlyTheDrawShape(battle);
  RoundsSeen seen(battle);
  battle.harness().network().SetLatency(0.1);
  battle.Play(kHost);
  ASSERT_TRUE(battle.RunUntil(
      [&] { return battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
  battle.Play(kClient);
  battle.DismissInOrder({kHost, kClient}, 1.0);
  ASSERT_TRUE(battle.RunBattle(40000)) << battle.StateName(kHost) << " / " << battle.StateName(kClient);

  const std::vector<int> shapeRounds(3, static_cast<int>(MiniGames::DrawShape));
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(std::count(battle.trace(n).begin(), battle.trace(n).end(), "GameMiniGameState"), 3) << n;
    EXPECT_EQ(seen.games(n), shapeRounds) << n;
    EXPECT_TRUE(seen.shapeSeen(n)) << n;
    EXPECT_EQ(battle.trace(n).back(), "GameMainPlaceState") << n;
  }
  const auto& host = battle.result(kHost);
  const auto& client = battle.result(kClient);
  ASSERT_TRUE(host.bTaken);
  ASSERT_TRUE(client.bTaken);
  EXPECT_EQ(host.nOwn, client.nOpponent);
  EXPECT_EQ(host.nOpponent, client.nOwn);
  for (int n : {kHost, kClient}) ExpectOnlyTheSoundParameterMissing(battle, n, 3);
}

TEST(DrawShapeWholeBattleTest, AGameAloneFindsTheBotAndItsBotScoresOnTheDrawShape) {
  WholeBattle battle(RealGames(1));
  OnlyTheDrawShape(battle);
  RoundsSeen seen(battle);
  battle.Play(kHost);
  ASSERT_TRUE(battle.RunBattle(40000)) << battle.StateName(kHost);
  EXPECT_EQ(seen.games(kHost), std::vector<int>(3, static_cast<int>(MiniGames::DrawShape)));
  EXPECT_TRUE(seen.shapeSeen(kHost));
  const auto& result = battle.result(kHost);
  ASSERT_TRUE(result.bTaken);
  EXPECT_GT(result.nOpponent, 0) << "the bot's score followed its curves";
  EXPECT_FALSE(result.bWin) << "a player who never draws loses to the bot";
  ExpectOnlyTheSoundParameterMissing(battle, kHost, 3);
}

}  // namespace
