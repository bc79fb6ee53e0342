// Cost of a tap (raycast over every graphic in draw order) and of a frame's layout pass, on a
// leaderboard-like screen: a grid of N rows, each with a background image and a label.
#include <benchmark/benchmark.h>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Simulation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

// ForceUpdateCanvases takes no device, so the one passed in must already be the current one.
void BuildScreen(engine::Context& device, int rows) {
  auto& canvas = device.scene().CreateObject("Canvas").AddComponent<engine::ui::Canvas>();
  auto& list = device.scene().CreateObject("Grid", &canvas.transform());
  // The height of 100 is only a starting value: the fitter below sizes the list vertically to its
  // preferred height.
  list.AddComponent<engine::ui::RectTransform>().SetSize({1000, 100});
  auto& grid = list.AddComponent<engine::ui::GridLayoutGroup>();
  grid.SetCellSize({1000, 60});
  list.AddComponent<engine::ui::ContentSizeFitter>().SetVerticalFit(
      engine::ui::ContentSizeFitter::FitMode::PreferredSize);
  for (int i = 0; i < rows; ++i) {
    auto& row = device.scene().CreateObject("Row", &list.transform());
    row.AddComponent<engine::ui::Image>();
    auto& label = device.scene().CreateObject("Name", &row.transform()).AddComponent<engine::ui::RichTextLabel>();
    label.SetText("Player " + std::to_string(i) + " <sprite=15>");
  }
  // Lays the screen out before timing starts, which keeps the first pass over new objects out of
  // the measured loop.
  engine::ui::Canvas::ForceUpdateCanvases();
}

void BM_Tap(benchmark::State& state) {
  engine::Simulation sim(1);
  engine::ContextScope scope(sim.device(0));
  BuildScreen(sim.device(0), static_cast<int>(state.range(0)));
  auto& events = engine::ui::EventSystem::Current();
  // The point is the centre of a 1080 by 1920 screen; DoNotOptimize keeps the compiler from
  // dropping the unused result.
  for (auto _ : state) benchmark::DoNotOptimize(events.RaycastAll({540, 960}));
  // An image and a label per row: 50 rows report 100 graphics, 500 rows report 1000.
  state.counters["graphics"] = static_cast<double>(2 * state.range(0));
}

void BM_LayoutPass(benchmark::State& state) {
  engine::Simulation sim(1);
  engine::ContextScope scope(sim.device(0));
  BuildScreen(sim.device(0), static_cast<int>(state.range(0)));
  // Nothing on the screen changes between iterations, so each pass meets the layout the previous
  // one left.
  for (auto _ : state) engine::ui::Canvas::ForceUpdateCanvases();
}

BENCHMARK(BM_Tap)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutPass)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
