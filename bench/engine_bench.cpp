// Frame cost of a scene: N components with an Update and 200 running routines.
#include <benchmark/benchmark.h>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Simulation.h"

namespace {

// Times whole simulation steps on one device full of spinners, after one untimed step so that
// start-up stays out of the figures.
struct Spinner : engine::Component {
  float angle = 0;
  void Update() override { angle += 0.5f; }
};

// Keeps a reference to the caller's counter across every suspension, so the counter must outlive
// the last resume.
engine::Routine Ticking(int& ticks) {
  for (;;) {
    ++ticks;
    co_await engine::NextFrame();
  }
}

void BM_Frame(benchmark::State& state) {
  engine::Simulation sim(1);
  engine::Context& device = sim.device(0);
  engine::ContextScope scope(device);
  const auto components = static_cast<int>(state.range(0));
  int ticks = 0;
  for (int i = 0; i < components; ++i) {
    auto& go = device.scene().CreateObject("spinner");
    auto& spinner = go.AddComponent<Spinner>();
    // Both registered sizes, 1000 and 10000, reach this cap, so the runs differ only in component
    // count.
    if (i < 200) spinner.StartRoutine(Ticking(ticks));
  }
  sim.Step();  // starts everything
  for (auto _ : state) sim.Step();
  benchmark::DoNotOptimize(ticks);
  state.counters["components"] = components;
}

BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
