// The balloon drill as the round flow plays it: the real mini-game manager draws it (the only game
// the test leaves it), in whole battles between two games in one process and against the bot.
#include "minigames/balloondrill/BD_BalloonDrill.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace {

namespace mgwb = mini_game_whole_battle;

mgwb::Battles<BD_BalloonDrill> BalloonDrillBattles() {
  return {.game = MiniGames::BalloonDrill,
          .open = mgwb::LoggedInPlayingOnly(MiniGames::BalloonDrill),
          .sBotScored = "the bot tapped balloons",
          .sIdleLoses = "a player who never taps loses to the bot"};
}

TEST(BalloonDrillWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnTheBalloonDrill) {
  mgwb::PlayBetweenTwoGames(BalloonDrillBattles());
}

TEST(BalloonDrillWholeBattleTest, AGameAloneFindsTheBotAndItsBotScoresOnTheBalloonDrill) {
  mgwb::PlayAgainstTheBot(BalloonDrillBattles());
}

}  // namespace
