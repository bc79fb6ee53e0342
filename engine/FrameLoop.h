#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class Context;

struct FrameLoopOptions {
  std::int64_t maxFrames = -1;              // run until stopped when negative
  const std::atomic<bool>* stop = nullptr;  // set from a signal handler to end the loop
  bool paced = true;                        // sleep to the target frame rate (30 when unset)
};

// Runs the device's frames on the real clock until the frame count, the stop flag or the
// application's quit request ends it; returns the number of frames run.
std::int64_t RunFrameLoop(Context& context, const FrameLoopOptions& options);

}  // namespace engine
