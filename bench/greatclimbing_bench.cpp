// The great climbing's logic cost of one frame during play, against the 33.3 ms of a frame at 30
// per second (the round between two devices, and a device against the bot, which the controller
// plays from its curve), a scripted climber's finger pulling grips down on each device, so that
// the view scrolls, the window of cells moves and the wall grows area after area. Each frame
// covers the strong hand, the scroll and the cells shown and pooled besides the rest of the
// device. The cells and metres are the client's in the round between two devices.
#include "bench/MiniGameBench.h"
#include "bench/MiniGameHands.h"
#include "minigames/greatclimbing/GC_GreatClimbing.h"

namespace {

using mini_game_hands::Climber;

int Cells(const GC_GreatClimbing& game) { return static_cast<int>(game.networkConfig()->wallEltData().size()); }
float Metres(const GC_GreatClimbing& game) { return game.nMaxAltitudeReach() / 1000; }

void BM_GreatClimbingRoundFrame(benchmark::State& state) {
  mini_game_bench::TwoDevices<GC_GreatClimbing, Climber> battle(MiniGames::GreatClimbing, &Cells, 1);
  mini_game_bench::RunFrames(state, battle, "cells_built",
                             mini_game_bench::Best<GC_GreatClimbing>{"best_metres", &Metres});
}

void BM_GreatClimbingVsBotFrame(benchmark::State& state) {
  mini_game_bench::VsBot<GC_GreatClimbing, Climber> battle(MiniGames::GreatClimbing, &Cells);
  mini_game_bench::RunFrames(state, battle, "cells_built",
                             mini_game_bench::Best<GC_GreatClimbing>{"best_metres", &Metres});
}

}  // namespace

BENCHMARK(BM_GreatClimbingRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_GreatClimbingVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
