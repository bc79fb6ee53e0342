// The great climbing's logic cost of one frame during play, against the 33.3 ms of a frame at 30
// per second (the round between two devices, and a device against the bot, which the controller
// plays from its curve), a scripted climber's finger pulling grips down on each device, so that
// the view scrolls, the window of cells moves and the wall grows area after area. Each frame
// covers the strong hand, the scroll and the cells shown and pooled besides the rest of the
// device. The cells and metres are the client's in the round between two devices.
#include <vector>

#include "bench/MiniGameBench.h"
#include "minigames/greatclimbing/GC_GreatClimbing.h"
#include "tests/minigames/greatclimbing/GripTouches.h"

namespace {

namespace gt = grip_touches;

// One finger on the current device: it takes the highest free grip on screen, pulls it down and
// to the middle a little every frame, and lets go near the bottom.
class Climber {
 public:
  void Before(GC_GreatClimbing& game) {
    if (!m_bHolding) {
      std::vector<GC_Grip*> grips = gt::Grips(game, [](const GC_Grip& g) { return g.isAvailable(); });
      if (grips.empty()) return;
      m_vFinger = gt::ScreenOf(game, gt::GripPoint(*grips.front()));
      for (GC_Grip* grip : grips) {
        const engine::Vector2 v = gt::ScreenOf(game, gt::GripPoint(*grip));
        if (v.y > m_vFinger.y) m_vFinger = v;
      }
      gt::Down(0, m_vFinger);
      m_bHolding = true;
      return;
    }
    if (m_vFinger.y < 120) {
      gt::Up(0, m_vFinger);
      m_bHolding = false;
      return;
    }
    m_vFinger.y -= 45;
    m_vFinger.x += (540 - m_vFinger.x) * 0.1f;
    gt::Move(0, m_vFinger);
  }
  void Reset() { m_bHolding = false; }

 private:
  bool m_bHolding = false;
  engine::Vector2 m_vFinger;
};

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
