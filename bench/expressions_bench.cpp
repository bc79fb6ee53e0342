// The expressions game's logic cost of one frame during play, against the 33.3 ms of a frame at 30
// per second (the round between two devices, and a device against the bot, which the controller
// plays from its plan every frame). Each frame covers the characters coming in and out and the
// ones due besides the rest of the device; every few frames each player taps the slot of a wanted
// face. ExpressionsDrawnFrame is the display's cost of drawing one such frame (the characters and
// the HUD).
#include <vector>

#include "bench/MiniGameBench.h"
#include "minigames/expressions/EX_Expressions.h"

namespace {

constexpr int kTapFrames = 16;

// Every kTapFrames frames the device's player taps the next wanted face's slot, within the frame.
class Tapper {
 public:
  void During(EX_Expressions& game) {
    ++m_nFrame;
    if (m_nFrame % kTapFrames != 0 || game.hud() == nullptr) return;
    const std::vector<ExpressionSlot*> slots = game.hud()->slots();
    if (!slots.empty()) slots[static_cast<std::size_t>(m_nFrame / kTapFrames) % slots.size()]->OnClick();
  }

 private:
  int m_nFrame = 0;
};

int Characters(const EX_Expressions& game) { return game.itemPool().GetUsedInstanceCount(); }

void BM_ExpressionsRoundFrame(benchmark::State& state) {
  mini_game_bench::TwoDevices<EX_Expressions, Tapper> battle(MiniGames::Expressions, &Characters);
  mini_game_bench::RunFrames(state, battle, "characters_out");
}

void BM_ExpressionsVsBotFrame(benchmark::State& state) {
  mini_game_bench::VsBot<EX_Expressions, Tapper> battle(MiniGames::Expressions, &Characters);
  mini_game_bench::RunFrames(state, battle, "characters_out");
}

void BM_ExpressionsDrawnFrame(benchmark::State& state) {
  mini_game_bench::VsBot<EX_Expressions, Tapper> battle(MiniGames::Expressions, &Characters);
  mini_game_bench::RunDrawnFrames(state, battle, "characters_out");
}

}  // namespace

BENCHMARK(BM_ExpressionsRoundFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_ExpressionsVsBotFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_ExpressionsDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
