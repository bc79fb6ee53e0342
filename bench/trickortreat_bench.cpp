// Trick or treat's logic cost of one frame during play, against the 33.3 ms of a frame at 30 per
// second (the round between two devices, and a device against the bot, which the controller
// plays every frame); TrickOrTreatDrawnFrame is the display's cost of drawing one such frame.
#include "bench/MiniGameBench.h"
#include "bench/MiniGameHands.h"
#include "minigames/trickortreat/TT_TrickOrTreat.h"

namespace {

int Pieces(const TT_TrickOrTreat& game) {
  int n = game.ComputeCandyCount();
  for (TT_EnemyType type : qvEnumValueList<TT_EnemyType>) n += game.enemyPool(type).GetUsedInstanceCount();
  return n;
}

void BM_TrickOrTreatRoundFrame(benchmark::State& state) {
  mini_game_bench::TwoDevices<TT_TrickOrTreat, mini_game_hands::ToastyWalker> battle(MiniGames::TrickOrTreat, &Pieces);
  mini_game_bench::RunFrames(state, battle, "pieces_in_play");
}

void BM_TrickOrTreatVsBotFrame(benchmark::State& state) {
  mini_game_bench::VsBot<TT_TrickOrTreat, mini_game_hands::ToastyWalker> battle(MiniGames::TrickOrTreat, &Pieces);
  mini_game_bench::RunFrames(state, battle, "pieces_in_play");
}

void BM_TrickOrTreatDrawnFrame(benchmark::State& state) {
  mini_game_bench::VsBot<TT_TrickOrTreat, mini_game_hands::ToastyWalker> battle(MiniGames::TrickOrTreat, &Pieces);
  mini_game_bench::RunDrawnFrames(state, battle, "pieces_in_play");
}

}  // namespace

BENCHMARK(BM_TrickOrTreatRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_TrickOrTreatVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_TrickOrTreatDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
