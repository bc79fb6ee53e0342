// The conveyor belt as the round flow plays it: the real mini-game manager draws it, in whole
// battles between two games in one process and against the bot. The players' accounts open the
// conveyor belt alone, so that every round draws it.
#include "account/player/PlayerData.h"
#include "minigames/conveyorbelt/CB_ConveyorBelt.h"
#include "tests/minigames/framework/MiniGameWholeBattle.h"

namespace {

namespace mgwb = mini_game_whole_battle;

void OpenTheConveyorBeltAlone(mgwb::WholeBattle& battle) {
  for (int n = 0; n < battle.harness().deviceCount(); ++n)
    battle.On(n, [] { PlayerData::instance()->DeserializeDatas("xAvailableGame:2"); });
}

// The controller at work: meals on the belt.
int Meals(const CB_ConveyorBelt& game) { return game.mealPool().GetUsedInstanceCount(); }

mgwb::Battles<CB_ConveyorBelt> ConveyorBeltBattles() {
  return {.game = MiniGames::ConveyorBelt,
          .open = &OpenTheConveyorBeltAlone,
          .measure = &Meals,
          .sAtWork = ": meals on the belt",
          .sBotScored = "the bot served meals",
          .sIdleLoses = "a player who never serves loses to the bot"};
}

TEST(ConveyorBeltWholeBattleTest, TwoGamesPlayEveryRoundOfABattleOnTheConveyorBelt) {
  mgwb::PlayBetweenTwoGames(ConveyorBeltBattles());
}

TEST(ConveyorBeltWholeBattleTest, AGameAloneFindsTheBotAndItsBotScoresOnTheConveyorBelt) {
  mgwb::PlayAgainstTheBot(ConveyorBeltBattles());
}

}  // namespace
