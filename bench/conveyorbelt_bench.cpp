// The conveyor belt's logic cost of one frame during play, against the 33.3 ms of a frame at 30
// per second (the round between two devices, and a device against the bot, which the controller
// plays from its curves every frame). Each frame covers the meals riding, the meals and orders
// due, the plates' slides and the belt's scroll besides the rest of the device.
#include "bench/MiniGameBench.h"
#include "bench/MiniGameHands.h"
#include "minigames/conveyorbelt/CB_ConveyorBelt.h"

namespace {

int Meals(const CB_ConveyorBelt& game) { return game.mealPool().GetUsedInstanceCount(); }

void BM_ConveyorBeltRoundFrame(benchmark::State& state) {
  mini_game_bench::TwoDevices<CB_ConveyorBelt, mini_game_hands::MealDragger> battle(MiniGames::ConveyorBelt, &Meals);
  mini_game_bench::RunFrames(state, battle, "meals_on_belt");
}

void BM_ConveyorBeltVsBotFrame(benchmark::State& state) {
  mini_game_bench::VsBot<CB_ConveyorBelt, mini_game_hands::MealDragger> battle(MiniGames::ConveyorBelt, &Meals);
  mini_game_bench::RunFrames(state, battle, "meals_on_belt");
}

}  // namespace

BENCHMARK(BM_ConveyorBeltRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_ConveyorBeltVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
