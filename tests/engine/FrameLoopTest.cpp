// The frame loop's pacing on a scripted clock: each frame's start time and delta, with the waits
// waking late and frames taking long, and no real waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/FrameLoop.h"
#include "engine/Simulation.h"

namespace {

constexpr double kPeriod = 1.0 / 30;

// A device run by the loop on a clock that moves only when the loop waits (each wait wakes
// fLateWake after its deadline) or a frame costs time (fCost[frame] seconds of work).
struct PacedRun {
  double fLateWake = 0;
  std::map<std::size_t, double> fCost;
  std::vector<double> starts;
  std::vector<double> deltas;
  int nSleeps = 0;

  void Run(std::int64_t nFrames) {
    engine::Simulation sim(1);
    engine::Context& device = sim.device(0);
    device.application().SetTargetFrameRate(30);
    double now = 1000;
    const double origin = now;
    device.AddFrameStep(engine::FramePhase::Receive, [&] {
      starts.push_back(now - origin);
      deltas.push_back(device.time().unscaledDeltaTime());
      const auto cost = fCost.find(starts.size() - 1);
      if (cost != fCost.end()) now += cost->second;
    });
    engine::FrameLoopOptions options;
    options.maxFrames = nFrames;
    options.clock.now = [&] { return now; };
    options.clock.sleepUntil = [&](double at) {
      ++nSleeps;
      now = std::max(now, at) + fLateWake;
    };
    EXPECT_EQ(engine::RunFrameLoop(device, options), nFrames);
  }
};

TEST(FrameLoopTest, LateWakeUpsDoNotAddUpSo300FramesTakeTenSeconds) {
  PacedRun run;
  run.fLateWake = 0.004;
  run.Run(301);
  ASSERT_EQ(run.starts.size(), 301u);
  for (std::size_t k = 1; k < run.starts.size(); ++k)
    ASSERT_NEAR(run.starts[k], static_cast<double>(k) * kPeriod + run.fLateWake, 1e-9) << k;
  // Frame 300 starts ten seconds (and one late wake-up) after frame 0.
  EXPECT_NEAR(run.starts.back(), 10.0, 0.005);
  EXPECT_DOUBLE_EQ(run.deltas[0], kPeriod);
  EXPECT_NEAR(run.deltas[1], kPeriod + run.fLateWake, 1e-9);
  for (std::size_t k = 2; k < run.deltas.size(); ++k) ASSERT_NEAR(run.deltas[k], kPeriod, 1e-9) << k;
}

// A frame that overran: start times of the frames that follow, in periods.
struct Overrun {
  std::string sCase;
  double fCostInPeriods;
  std::vector<double> after;  // frames 4 to 7
  int nSleeps;                // over 8 frames
};

class FrameLoopOverrunTest : public ::testing::TestWithParam<Overrun> {};

TEST_P(FrameLoopOverrunTest, TheFramesAfterAnOverrunKeepTheGridOrStartItAgain) {
  const Overrun& c = GetParam();
  PacedRun run;
  run.fCost[3] = c.fCostInPeriods * kPeriod;
  run.Run(8);
  ASSERT_EQ(run.starts.size(), 8u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(run.starts[k], static_cast<double>(k) * kPeriod, 1e-9) << k;
  for (std::size_t i = 0; i < c.after.size(); ++i)
    EXPECT_NEAR(run.starts[4 + i], c.after[i] * kPeriod, 1e-9) << c.sCase << " frame " << 4 + i;
  EXPECT_EQ(run.nSleeps, c.nSleeps) << c.sCase;
  // No two frames ever start together: no burst.
  for (std::size_t k = 1; k < run.starts.size(); ++k) EXPECT_GT(run.starts[k], run.starts[k - 1]) << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameLoopOverrunTest,
                         ::testing::Values(
                             // Half a frame late: the next frame runs at once, the one after it is back on the grid.
                             Overrun{"half a frame", 1.5, {4.5, 5, 6, 7}, 6},
                             // Nearly a frame late is still caught up.
                             Overrun{"nine tenths of a frame", 1.9, {4.9, 5, 6, 7}, 6},
                             // More than a frame late: the missed deadlines are dropped and the grid starts again.
                             Overrun{"two and a half frames", 3.5, {6.5, 7.5, 8.5, 9.5}, 6}),
                         [](const auto& info) {
                           std::string s = info.param.sCase;
                           std::replace(s.begin(), s.end(), ' ', '_');
                           return s;
                         });

TEST(FrameLoopTest, UnpacedFramesRunAtOnceWithTheNominalStep) {
  engine::Simulation sim(1);
  engine::Context& device = sim.device(0);
  std::vector<double> deltas;
  device.AddFrameStep(engine::FramePhase::Receive, [&] { deltas.push_back(device.time().unscaledDeltaTime()); });
  engine::FrameLoopOptions options;
  options.maxFrames = 3;
  options.paced = false;
  int nSleeps = 0;
  options.clock.now = [] { return 5.0; };
  options.clock.sleepUntil = [&](double) { ++nSleeps; };
  EXPECT_EQ(engine::RunFrameLoop(device, options), 3);
  EXPECT_EQ(nSleeps, 0);
  EXPECT_EQ(deltas, (std::vector<double>(3, kPeriod)));
}

}  // namespace
