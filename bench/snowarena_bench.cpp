// The snow arena's logic cost of one frame during play, against the 33.3 ms of a frame at 30 per
// second (the round between two devices, and a device against the bot, which the controller
// plays every frame); SnowArenaDrawnFrame is the display's cost of drawing one such frame.
#include "bench/MiniGameBench.h"
#include "bench/MiniGameHands.h"
#include "minigames/snowarena/SA_SnowArena.h"

namespace {

// Targets up, obstacles standing or walking, and balls waiting or flying.
int Objects(const SA_SnowArena& game) {
  return game.targetPool().GetUsedInstanceCount() + game.snowballPool().GetUsedInstanceCount() +
         game.obstaclePool(SA_ObstacleType::nomobile).GetUsedInstanceCount() +
         game.obstaclePool(SA_ObstacleType::mobile).GetUsedInstanceCount();
}

void BM_SnowArenaRoundFrame(benchmark::State& state) {
  mini_game_bench::TwoDevices<SA_SnowArena, mini_game_hands::SnowballThrower> battle(MiniGames::SnowArena, &Objects);
  mini_game_bench::RunFrames(state, battle, "arena_objects");
}

void BM_SnowArenaVsBotFrame(benchmark::State& state) {
  mini_game_bench::VsBot<SA_SnowArena, mini_game_hands::SnowballThrower> battle(MiniGames::SnowArena, &Objects);
  mini_game_bench::RunFrames(state, battle, "arena_objects");
}

void BM_SnowArenaDrawnFrame(benchmark::State& state) {
  mini_game_bench::VsBot<SA_SnowArena, mini_game_hands::SnowballThrower> battle(MiniGames::SnowArena, &Objects);
  mini_game_bench::RunDrawnFrames(state, battle, "arena_objects");
}

}  // namespace

BENCHMARK(BM_SnowArenaRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_SnowArenaVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_SnowArenaDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
