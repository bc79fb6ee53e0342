/*
 * Pins down when the engine's coroutines resume, stop and fail, frame by frame on a simulated
 * device. Tests start routines on a Host component, move time on with Step or RunFor, then compare
 * counters, logs or frame numbers. The routines write into the test's locals by reference, and a
 * coroutine lambda reads its captures through the closure object, so both must outlive the last
 * frame in which the routine can run. Stepping a Routine by hand and the timed Invoke calls are
 * covered too.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Routine;

struct Host : engine::Component {};

class RoutineTest : public testing_support::DeviceTest {
 protected:
  Host& host = scene().CreateObject("host").AddComponent<Host>();
  std::uint64_t Frame() { return device().time().frameCount(); }
};

// Each wait kind resumes in the first frame its condition holds, never in the frame it began.
// The step is 1/32 s; the time scale of 0.5 halves game time only.
TEST_F(RoutineTest, EachWaitResumesInTheRightFrame) {
  device().time().SetTimeScale(0.5);
  bool flag = false;
  struct Case {
    const char* name;
    std::function<Routine(std::uint64_t&)> make;
    std::uint64_t expectedFrame;  // frames after the start frame (frame 0)
  };
  std::vector<Case> cases = {
      {"next frame",
       [this](std::uint64_t& out) -> Routine {
         co_await engine::NextFrame();
         out = Frame();
       },
       1},
      {"game time 0.25 s at half speed",
       [this](std::uint64_t& out) -> Routine {
         // Each frame adds only 1/64 s of game time at this scale, so the wait takes 0.25 x 64 =
         // 16 frames; the real-time wait below takes 0.25 x 32 = 8.
         co_await engine::WaitSeconds(0.25);
         out = Frame();
       },
       16},
      {"real time 0.25 s",
       [this](std::uint64_t& out) -> Routine {
         co_await engine::WaitRealSeconds(0.25);
         out = Frame();
       },
       8},
      {"zero wait still takes a frame",
       [this](std::uint64_t& out) -> Routine {
         co_await engine::WaitSeconds(0);
         out = Frame();
       },
       1},
      {"wait until flag",
       [this, &flag](std::uint64_t& out) -> Routine {
         co_await engine::WaitUntil([&flag] { return flag; });
         out = Frame();
       },
       5},
  };
  for (auto& c : cases) {
    const std::uint64_t start = Frame();
    std::uint64_t resumedAt = 0;
    flag = false;
    host.StartRoutine(c.make(resumedAt));
    // Zero means not resumed yet, which works because a wait ends in frame 1 at the earliest. The
    // limit of 40 lies well past the longest wait of 16, so a routine that never resumes fails the
    // check instead of hanging the test.
    for (int i = 1; i <= 40 && resumedAt == 0; ++i) {
      if (i == 5) flag = true;  // set before frame 5 runs
      Step();
    }
    EXPECT_EQ(resumedAt - start, c.expectedFrame) << c.name;
  }
}

TEST_F(RoutineTest, FirstStepRunsAtOnceAndNestedRoutineRunsInside) {
  std::vector<std::string> log;
  auto inner = [&]() -> Routine {
    log.push_back("inner start");
    co_await engine::NextFrame();
    log.push_back("inner end");
  };
  auto outer = [&]() -> Routine {
    log.push_back("outer start");
    co_await inner();
    log.push_back("outer after inner");
  };
  host.StartRoutine(outer());
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
  // One step covers both entries: when inner ends, outer goes on in the same frame.
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after inner"}));
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndReachesTheAwaitingOne) {
  int survivorSteps = 0;
  bool caught = false;
  auto bad = []() -> Routine {
    co_await engine::NextFrame();
    throw std::runtime_error("routine failed");
  };
  auto catcher = [&]() -> Routine {
    try {
      co_await bad();
    } catch (const std::runtime_error&) {
      caught = true;
    }
  };
  auto survivor = [&]() -> Routine {
    for (;;) {
      ++survivorSteps;
      co_await engine::NextFrame();
    }
  };
  // Nothing awaits this routine, so its exception goes to the log. The catcher makes a second one
  // from the same lambda and catches what it throws, which is why the log holds one entry and not
  // two.
  const auto failing = host.StartRoutine(bad());
  host.StartRoutine(catcher());
  host.StartRoutine(survivor());
  Step(3);
  // One pass inside StartRoutine and one in each of the 3 frames.
  EXPECT_EQ(survivorSteps, 4);
  EXPECT_TRUE(caught);
  EXPECT_FALSE(device().routines().IsRunning(failing));
  EXPECT_EQ(CountLogged(engine::LogType::Exception, "routine failed"), 1u);
}

TEST_F(RoutineTest, StopsWithItsComponentObjectOrHandle) {
  int ticks[3] = {0, 0, 0};
  auto counter = [](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await engine::NextFrame();
    }
  };
  auto& other = scene().CreateObject("other").AddComponent<Host>();
  auto& third = scene().CreateObject("third").AddComponent<Host>();
  const auto h = host.StartRoutine(counter(ticks[0]));
  other.StartRoutine(counter(ticks[1]));
  third.StartRoutine(counter(ticks[2]));
  // Brings each counter to 2: one tick from its start and one from this frame.
  Step();
  host.StopRoutine(h);
  scene().Destroy(other);
  third.gameObject().SetActive(false);
  Step(3);
  EXPECT_EQ(ticks[0], 2);
  EXPECT_EQ(ticks[1], 3) << "destroyed at the end of the frame, so it ran that frame";
  EXPECT_EQ(ticks[2], 2);
  third.gameObject().SetActive(true);
  Step();
  EXPECT_EQ(ticks[2], 2) << "reactivation does not bring routines back";
  EXPECT_EQ(device().routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutineMayStopItselfAndDestroyItsOwner) {
  bool after = false;
  auto self = [&]() -> Routine {
    co_await engine::NextFrame();
    // Neither call cuts the running routine short. It goes on to its next co_await and is never
    // resumed from there, so after stays false.
    host.StopAllRoutines();
    scene().DestroyImmediate(host.gameObject());
    co_await engine::NextFrame();
    after = true;
  };
  host.StartRoutine(self());
  Step(3);
  EXPECT_FALSE(after);
  EXPECT_EQ(device().routines().Count(), 0u);
}

TEST_F(RoutineTest, ManualAdvanceSteppsNestedFirstAndIgnoresWaits) {
  int outerSteps = 0, innerSteps = 0;
  auto inner = [&]() -> Routine {
    ++innerSteps;
    co_await engine::WaitSeconds(100);
    ++innerSteps;
  };
  auto outer = [&]() -> Routine {
    ++outerSteps;
    co_await inner();
    ++outerSteps;
  };
  Routine r = outer();
  EXPECT_TRUE(r.Advance());  // outer runs to its await
  EXPECT_EQ(outerSteps, 1);
  // Had the first Advance already entered inner, this one would finish it and innerSteps would be
  // 2.
  EXPECT_TRUE(r.Advance());  // the nested one takes the step
  EXPECT_EQ(innerSteps, 1);
  EXPECT_FALSE(r.Advance());  // nested ends, so the outer advances and ends
  EXPECT_EQ(innerSteps, 2);
  EXPECT_EQ(outerSteps, 2);
  EXPECT_FALSE(r.Advance());
}

TEST_F(RoutineTest, InvokeCallsByNameOnGameTimeAndCancels) {
  int a = 0, b = 0, rep = 0;
  host.Invoke("a", 0.5f, [&] { ++a; });
  host.Invoke("b", 0.5f, [&] { ++b; });
  host.InvokeRepeating("rep", 0.25f, 0.25f, [&] { ++rep; });
  host.CancelInvoke("b");
  EXPECT_TRUE(host.IsInvoking("a"));
  EXPECT_FALSE(host.IsInvoking("b"));
  // Runs 15 frames, one short of 0.5 s. The repeating call fires in frame 8 and again in frame 16,
  // together with a.
  sim().RunFor(0.5 - 1.0 / 32);
  EXPECT_EQ(a, 0);
  Step();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(rep, 2);
  scene().Destroy(host.gameObject());
  // The destruction happens at the end of this 17th frame; the next repeat would be due in frame
  // 24.
  Step();
  sim().RunFor(1);
  EXPECT_EQ(rep, 2);
}

}  // namespace
