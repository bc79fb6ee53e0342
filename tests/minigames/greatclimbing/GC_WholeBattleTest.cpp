// The great climbing as the round flow plays it: the real mini-game manager draws it (the only
// game both players have), in whole battles between two games in one process and against the bot.
#include "account/player/PlayerData.h"
#include "minigames/greatclimbing/GC_GreatClimbing.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace {

namespace mgwb = mini_game_whole_battle;

// Players past the tutorial who have only the great climbing.
void OnlyGreatClimbing(mgwb::WholeBattle& battle) {
  for (int n = 0; n < battle.harness().deviceCount(); ++n)
    battle.On(
        n, [] { PlayerData::instance()->DeserializeDatas("sTutoId:;xAvailableGame:4;xMiniGameTuto:255;xTutoMask:2"); });
}

mgwb::Battles<GC_GreatClimbing> GreatClimbingBattles() {
  return {.game = MiniGames::GreatClimbing,
          .open = &OnlyGreatClimbing,
          .sBotScored = "the bot climbed",
          .sIdleLoses = "a player who never climbs loses to the bot"};
}

TEST(GreatClimbingWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnTheGreatClimbing) {
  mgwb::PlayBetweenTwoGames(GreatClimbingBattles());
}

TEST(GreatClimbingWholeBattleTest, AGameAloneFindsTheBotAndTheBotClimbs) {
  mgwb::PlayAgainstTheBot(GreatClimbingBattles());
}

}  // namespace
