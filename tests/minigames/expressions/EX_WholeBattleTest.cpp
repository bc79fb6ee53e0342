// The expressions game as the round flow plays it: the real mini-game manager draws it (the only
// game both players have open), in whole battles between two games in one process and against
// the bot.
#include "account/player/PlayerData.h"
#include "minigames/expressions/EX_Expressions.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace {

namespace mgwb = mini_game_whole_battle;
using mgwb::kClient;
using mgwb::kHost;
using mgwb::RealGames;
using mgwb::WholeBattle;

// Only the expressions game is open to the players.
void OpenExpressionsOnly(WholeBattle& battle) {
  for (int n = 0; n < battle.harness().deviceCount(); ++n)
    battle.On(n, [] {
      PlayerData::instance()->DeserializeDatas(
          "xAvailableGame:" + std::to_string(MiniGameCatalogue::GetMiniGameFlag(MiniGames::Expressions)));
    });
}

// The controller at work: the characters it brought out.
int CharactersOut(const EX_Expressions& game) { return game.itemPool().GetUsedInstanceCount(); }

mgwb::Battles<EX_Expressions> ExpressionsBattles() {
  return {.game = MiniGames::Expressions,
          .open = &OpenExpressionsOnly,
          .measure = &CharactersOut,
          .sBotScored = "the bot caught faces",
          .sIdleLoses = "a player who never taps loses to the bot"};
}

TEST(ExpressionsWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnTheExpressions) {
  mgwb::PlayBetweenTwoGames(ExpressionsBattles());
}

TEST(ExpressionsWholeBattleTest, AGameAloneFindsTheBotAndItsBotScoresOnTheExpressions) {
  mgwb::PlayAgainstTheBot(ExpressionsBattles());
}

// The link is cut half-way through a round: each game goes on hosting alone, and the bot that
// takes the lost player's place catches faces in the rest of the running round.
TEST(ExpressionsWholeBattleTest, ALinkCutDuringARoundLeavesEachGameToFinishItAgainstABot) {
  WholeBattle battle(RealGames(2));
  OpenExpressionsOnly(battle);
  ASSERT_NO_FATAL_FAILURE(mgwb::StartBetweenTwoGames(battle));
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
