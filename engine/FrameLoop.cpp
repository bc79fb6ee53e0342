#include "engine/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Context.h"

namespace engine {

namespace {

double SteadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadySleepUntil(double seconds) {
  const auto at = std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
  std::this_thread::sleep_until(at);
}

}  // namespace

std::int64_t RunFrameLoop(Context& context, const FrameLoopOptions& options) {
  const auto now = options.clock.now ? options.clock.now : &SteadyNow;
  const auto sleepUntil = options.clock.sleepUntil ? options.clock.sleepUntil : &SteadySleepUntil;
  double last = now();
  double deadline = last;
  std::int64_t frames = 0;
  while (options.maxFrames < 0 || frames < options.maxFrames) {
    if (options.stop != nullptr && options.stop->load()) break;
    if (context.application().quitRequested()) break;
    const int fps = context.application().targetFrameRate() > 0 ? context.application().targetFrameRate() : 30;
    const double period = 1.0 / fps;
    // The first frame runs at once, with a nominal delta: there is no previous frame to pace from.
    if (frames == 0 || !options.paced) {
      const double started = now();
      deadline = started + period;
      last = started;
      context.Frame(period);
      ++frames;
      continue;
    }
    if (now() < deadline) sleepUntil(deadline);
    const double started = now();
    // More than a whole frame behind (a stall, a debugger): the missed deadlines are dropped
    // rather than run as a burst, and the grid starts again from here.
    if (started - deadline > period) deadline = started;
    deadline += period;
    // A long stall (debugger, suspended laptop) counts as one slow frame, not a burst of them.
    const double dt = std::clamp(started - last, 0.0, 0.25);
    last = started;
    context.Frame(dt);
    ++frames;
  }
  return frames;
}

}  // namespace engine
