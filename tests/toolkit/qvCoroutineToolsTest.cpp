/*
 * Steps coroutines by hand and checks how a routine and the one it awaits share the steps. Both
 * append marks to one string, and the loop adds a bar after a call that returns true, so the
 * string shows what ran in which step. A second group covers a null pointer, a routine that was
 * never started and one that throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "toolkit/qvCoroutineTools.h"

namespace {

engine::Routine Inner(std::string& sTrace) {
  sTrace += "i1 ";
  co_await engine::NextFrame();
  sTrace += "i2 ";
  co_await engine::NextFrame();
  sTrace += "i3 ";
}

engine::Routine Outer(std::string& sTrace) {
  sTrace += "o1 ";
  co_await engine::NextFrame();
  co_await Inner(sTrace);
  sTrace += "o2 ";
  co_await engine::NextFrame();
  sTrace += "o3 ";
}

engine::Routine Failing() {
  co_await engine::NextFrame();
  throw std::runtime_error("broken step");
}

TEST(qvCoroutineToolsTest, StepsARoutineAndTheRoutinesItAwaits) {
  std::string sTrace;
  engine::Routine routine = Outer(sTrace);
  int nSteps = 0;
  while (qvCoroutineTools::ContinueRoutine(&routine)) {
    ++nSteps;
    sTrace += "| ";
    // A routine that never finished would loop for good; the fatal assertion leaves the test
    // instead.
    ASSERT_LT(nSteps, 20);
  }
  // Reaching the nested routine is a step of its own; the nested routine's last step also moves
  // the outer one on.
  EXPECT_EQ(sTrace, "o1 | | i1 | i2 | i3 o2 | o3 ");
  // The sixth call runs "o3" and returns false, so it is not counted and adds no bar.
  EXPECT_EQ(nSteps, 5);
  EXPECT_FALSE(qvCoroutineTools::ContinueRoutine(&routine)) << "a finished routine stays finished";
}

TEST(qvCoroutineToolsTest, MissingRoutineAndErrors) {
  EXPECT_FALSE(qvCoroutineTools::ContinueRoutine(nullptr));
  engine::Routine empty;
  EXPECT_FALSE(qvCoroutineTools::ContinueRoutine(&empty));
  engine::Routine failing = Failing();
  EXPECT_TRUE(qvCoroutineTools::ContinueRoutine(&failing));
  EXPECT_THROW(qvCoroutineTools::ContinueRoutine(&failing), std::runtime_error);
  EXPECT_FALSE(qvCoroutineTools::ContinueRoutine(&failing)) << "raised once, then simply finished";
}

}  // namespace
