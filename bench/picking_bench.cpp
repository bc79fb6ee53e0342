// The picking game's logic cost of one frame during play, against the 33.3 ms of a frame at 30
// per second (the round between two devices, and a device against the bot, which the controller
// plays every frame); PickingDrawnFrame is the display's cost of drawing one such frame.
#include "bench/MiniGameBench.h"
#include "bench/MiniGameHands.h"
#include "minigames/picking/PK_Picking.h"

namespace {

int Items(const PK_Picking& game) { return game.itemPool().GetUsedInstanceCount(); }

void BM_PickingRoundFrame(benchmark::State& state) {
  mini_game_bench::TwoDevices<PK_Picking, mini_game_hands::LaneTapper> battle(MiniGames::Picking, &Items);
  mini_game_bench::RunFrames(state, battle, "items_falling");
}

void BM_PickingVsBotFrame(benchmark::State& state) {
  mini_game_bench::VsBot<PK_Picking, mini_game_hands::LaneTapper> battle(MiniGames::Picking, &Items);
  mini_game_bench::RunFrames(state, battle, "items_falling");
}

void BM_PickingDrawnFrame(benchmark::State& state) {
  mini_game_bench::VsBot<PK_Picking, mini_game_hands::LaneTapper> battle(MiniGames::Picking, &Items);
  mini_game_bench::RunDrawnFrames(state, battle, "items_falling");
}

}  // namespace

BENCHMARK(BM_PickingRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_PickingVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_PickingDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
