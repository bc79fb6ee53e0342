// The picking game as the round flow plays it: the real mini-game manager draws it, in a whole
// battle between two games in one process and against the bot.
#include "minigames/picking/PK_Picking.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace {

namespace mgwb = mini_game_whole_battle;

mgwb::Battles<PK_Picking> PickingBattles() {
  return {.game = MiniGames::Picking,
          .open = mgwb::LoggedInPlayingOnly(MiniGames::Picking),
          .sBotScored = "the bot scored",
          .sIdleLoses = "a player who never presses loses to the bot"};
}

TEST(PickingWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnThePicking) {
  mgwb::PlayBetweenTwoGames(PickingBattles());
}

TEST(PickingWholeBattleTest, AGameAloneFindsTheBotAndItsBotScoresOnThePicking) {
  mgwb::PlayAgainstTheBot(PickingBattles());
}

}  // namespace
