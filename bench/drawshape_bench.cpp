// The draw shape's logic cost of one frame during play, against the 33.3 ms of a frame at 30 per
// second (the round between two devices, and a device against the bot, which the controller plays
// from its curves every frame), each device's player tracing its model a sample a frame and taking
// the next shape after each loop. Each frame covers the point tests along the stroke, the line's
// mesh rebuilt with its collider and the next shapes asked and made besides the rest of the device.
#include "bench/MiniGameBench.h"
#include "bench/MiniGameHands.h"
#include "minigames/drawshape/DS_DrawShape.h"

namespace {

using mini_game_hands::Tracer;

int Pieces(const DS_DrawShape& game) { return game.playerShape().GetLineCount(); }

void BM_DrawShapeRoundFrame(benchmark::State& state) {
  mini_game_bench::TwoDevices<DS_DrawShape, Tracer> battle(MiniGames::DrawShape, &Pieces);
  mini_game_bench::RunFrames(state, battle, "line_pieces");
}

void BM_DrawShapeVsBotFrame(benchmark::State& state) {
  mini_game_bench::VsBot<DS_DrawShape, Tracer> battle(MiniGames::DrawShape, &Pieces);
  mini_game_bench::RunFrames(state, battle, "line_pieces");
}

}  // namespace

BENCHMARK(BM_DrawShapeRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_DrawShapeVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
