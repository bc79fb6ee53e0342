// The snow arena as the round flow plays it: the real mini-game manager draws it, in a whole
// battle between two games in one process and against the bot.
#include "minigames/snowarena/SA_SnowArena.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace {

namespace mgwb = mini_game_whole_battle;

mgwb::Battles<SA_SnowArena> SnowArenaBattles() {
  return {.game = MiniGames::SnowArena,
          .open = mgwb::LoggedInPlayingOnly(MiniGames::SnowArena),
          .sBotScored = "the bot scored",
          .sIdleLoses = "a player who never throws loses to the bot"};
}

TEST(SnowArenaWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnTheSnowArena) {
  mgwb::PlayBetweenTwoGames(SnowArenaBattles());
}

TEST(SnowArenaWholeBattleTest, AGameAloneFindsTheBotAndItsBotScoresOnTheSnowArena) {
  mgwb::PlayAgainstTheBot(SnowArenaBattles());
}

}  // namespace
