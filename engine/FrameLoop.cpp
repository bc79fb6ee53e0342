#include "engine/FrameLoop.h"

#include <chrono>
#include <thread>

#include "engine/Context.h"

namespace engine {

std::int64_t RunFrameLoop(Context& context, const FrameLoopOptions& options) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  std::int64_t frames = 0;
  while (options.maxFrames < 0 || frames < options.maxFrames) {
    if (options.stop != nullptr && options.stop->load()) break;
    if (context.application().quitRequested()) break;
    const int fps = context.application().targetFrameRate() > 0 ? context.application().targetFrameRate() : 30;
    const auto period = std::chrono::duration<double>(1.0 / fps);
    // The first frame runs at once, with a nominal delta: there is no previous frame to pace from.
    if (options.paced && frames > 0)
      std::this_thread::sleep_until(last + std::chrono::duration_cast<Clock::duration>(period));
    const auto now = Clock::now();
    // A long stall (debugger, suspended laptop) counts as one slow frame, not a burst of them.
    const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.25);
    last = now;
    context.Frame(options.paced && frames > 0 ? dt : period.count());
    ++frames;
  }
  return frames;
}

}  // namespace engine
