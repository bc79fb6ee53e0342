// The balloon drill's logic cost of one frame during play, against the 33.3 ms of a frame at 30
// per second (the round between two devices, and a device against the bot, which the controller
// plays from its curves every frame); BalloonDrillDrawnFrame is the display's cost of drawing one
// such frame (the balloons, clouds, wind and HUD).
#include "bench/MiniGameBench.h"
#include "bench/MiniGameHands.h"
#include "minigames/balloondrill/BD_BalloonDrill.h"

namespace {

int Balloons(const BD_BalloonDrill& game) { return game.balloonPool().GetUsedInstanceCount(); }

void BM_BalloonDrillRoundFrame(benchmark::State& state) {
  mini_game_bench::TwoDevices<BD_BalloonDrill, mini_game_hands::BalloonTapper> battle(MiniGames::BalloonDrill,
                                                                                      &Balloons);
  mini_game_bench::RunFrames(state, battle, "balloons_in_flight");
}

void BM_BalloonDrillVsBotFrame(benchmark::State& state) {
  mini_game_bench::VsBot<BD_BalloonDrill, mini_game_hands::BalloonTapper> battle(MiniGames::BalloonDrill, &Balloons);
  mini_game_bench::RunFrames(state, battle, "balloons_in_flight");
}

void BM_BalloonDrillDrawnFrame(benchmark::State& state) {
  mini_game_bench::VsBot<BD_BalloonDrill, mini_game_hands::BalloonTapper> battle(MiniGames::BalloonDrill, &Balloons);
  mini_game_bench::RunDrawnFrames(state, battle, "balloons_in_flight");
}

}  // namespace

BENCHMARK(BM_BalloonDrillRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_BalloonDrillVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_BalloonDrillDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
