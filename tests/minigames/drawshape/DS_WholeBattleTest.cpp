// The draw shape as the round flow plays it: the real mini-game manager draws it from what this
// build can play, in whole battles between two games in one process and against the bot. The
// players have the draw shape unlocked and this build's other games are set aside on each device,
// so that every round is drawn on the draw shape.
#include "minigames/drawshape/DS_DrawShape.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace {

namespace mgwb = mini_game_whole_battle;

// The controller at work: it showed a shape.
int ShapeShown(const DS_DrawShape& game) { return game.modelShape() != nullptr ? 1 : 0; }

// Neither device has sound content: each round says once that the drawing sound lacks its parameter.
void ExpectOnlyTheSoundParameterMissing(mgwb::WholeBattle& battle, int n) {
  auto& harness = battle.harness();
  EXPECT_EQ(harness.CountLogged(n, engine::LogType::Exception), 0u) << n;
  EXPECT_EQ(harness.CountLogged(n, engine::LogType::Error, "bGood parameter not found in drawShapeSound"),
            mgwb::kRounds)
      << n;
  EXPECT_EQ(harness.CountLogged(n, engine::LogType::Error), mgwb::kRounds) << n;
}

mgwb::Battles<DS_DrawShape> DrawShapeBattles() {
  return {.game = MiniGames::DrawShape,
          .open = mgwb::LoggedInPlayingOnly(MiniGames::DrawShape),
          .measure = &ShapeShown,
          .sBotScored = "the bot's score followed its curves",
          .sIdleLoses = "a player who never draws loses to the bot",
          .expectLogs = &ExpectOnlyTheSoundParameterMissing,
          .bAtWorkAgainstTheBot = true};
}

TEST(DrawShapeWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnTheDrawShape) {
  mgwb::PlayBetweenTwoGames(DrawShapeBattles());
}

TEST(DrawShapeWholeBattleTest, AGameAloneFindsTheBotAndItsBotScoresOnTheDrawShape) {
  mgwb::PlayAgainstTheBot(DrawShapeBattles());
}

}  // namespace
