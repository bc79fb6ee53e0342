// The draw shape's logic cost of one frame during play, against the 33.3 ms of a frame at 30 per
// second (the round between two devices, and a device against the bot, which the controller plays
// from its curves every frame), each device's player tracing its model a sample a frame and taking
// the next shape after each loop. Each frame covers the point tests along the stroke, the line's
// mesh rebuilt with its collider and the next shapes asked and made besides the rest of the device.
#include "bench/MiniGameBench.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "minigames/drawshape/DS_DrawShape.h"

namespace {

// A finger on the current device going round the model, one sample a frame; after a whole loop it
// lifts and asks for the next shape.
class Tracer {
 public:
  void Before(DS_DrawShape& game) {
    const qvLinesMesh* model = game.modelShape();
    if (model == nullptr || model->GetLineCount() == 0) return;
    const engine::Vector3 p = model->GetLineStartPos(m_nSample % model->GetLineCount());
    const engine::Vector3 v = game.m_camera->WorldToScreenPoint(p);
    engine::Input& input = engine::Input::Current();
    if (m_nSample == 0)
      input.TouchDown(0, {v.x, v.y});
    else
      input.TouchMove(0, {v.x, v.y});
    if (++m_nSample > model->GetLineCount()) {
      input.TouchUp(0, {v.x, v.y});
      game.OnNextShape();
      m_nSample = 0;
    }
  }
  void Reset() { m_nSample = 0; }

 private:
  int m_nSample = 0;
};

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
