// Trick or treat as the round flow plays it: the real mini-game manager draws it, in a whole
// battle between two games in one process and against the bot.
#include "minigames/trickortreat/TT_TrickOrTreat.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace {

namespace mgwb = mini_game_whole_battle;

mgwb::Battles<TT_TrickOrTreat> TrickOrTreatBattles() {
  return {.game = MiniGames::TrickOrTreat,
          .open = mgwb::LoggedInPlayingOnly(MiniGames::TrickOrTreat),
          .sBotScored = "the bot scored",
          .sIdleLoses = "a player who never moves loses to the bot"};
}

TEST(TrickOrTreatWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnTheTrickOrTreat) {
  mgwb::PlayBetweenTwoGames(TrickOrTreatBattles());
}

TEST(TrickOrTreatWholeBattleTest, AGameAloneFindsTheBotAndItsBotScoresOnTheTrickOrTreat) {
  mgwb::PlayAgainstTheBot(TrickOrTreatBattles());
}

}  // namespace
