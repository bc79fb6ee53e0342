#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace engine {

class Context;

// The loop's view of real time, in seconds on a steady clock: what time it is, and a wait that
// returns at or after a given time. Empty members mean the machine's steady clock and sleep; a
// test scripts both to check the pacing without waiting.
struct FrameClock {
  std::function<double()> now;
  std::function<void(double)> sleepUntil;
};

struct FrameLoopOptions {
  std::int64_t maxFrames = -1;              // run until stopped when negative
  const std::atomic<bool>* stop = nullptr;  // set from a signal handler to end the loop
  bool paced = true;                        // sleep to the target frame rate (30 when unset)
  FrameClock clock;
};

// Runs the device's frames on the real clock until the frame count, the stop flag or the
// application's quit request ends it; returns the number of frames run. Paced frames start on a
// fixed grid of deadlines one period apart from the first frame, so that late wake-ups do not add
// up: a frame that starts late is followed by one that starts on the next deadline (at once when
// that has passed too), and deadlines are given up only when the loop is more than a whole frame
// behind, when the grid starts again from that frame.
std::int64_t RunFrameLoop(Context& context, const FrameLoopOptions& options);

}  // namespace engine
