#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Context.h"
#include "engine/Event.h"

namespace engine {

// N devices stepped frame by frame on one manual clock, in one process: how whole battles are
// tested, deterministically. The default step is a binary fraction so that times add up exactly.
class Simulation {
 public:
  static constexpr double kDefaultStep = 1.0 / 32.0;

  explicit Simulation(int devices = 1, double step = kDefaultStep);
  ~Simulation();

  // Adds a device; options.clock is replaced by the shared manual clock.
  Context& AddDevice(ContextOptions options = {});
  Context& device(int index) { return *m_devices.at(static_cast<std::size_t>(index)); }
  int deviceCount() const { return static_cast<int>(m_devices.size()); }
  ManualClock& clock() { return *m_clock; }
  double step() const { return m_step; }

  // Runs at every step, after the clock moved and before the devices' frames: outside services
  // that the devices talk to (an in-process backend, a match maker) are served here, so that
  // Steps and RunFor drive them as RunUntil does.
  EventToken AddStepHook(std::function<void()> hook) { return m_stepHooks.Add(std::move(hook)); }
  void RemoveStepHook(EventToken token) { m_stepHooks.Remove(token); }

  // Advances the clock by one step, runs the step hooks, then one frame on every device, in
  // device order.
  void Step();
  void Steps(int frames);
  // Steps until `seconds` of simulated time have passed (rounded up to whole frames).
  void RunFor(double seconds);
  // Steps until the predicate holds; false when it did not within maxFrames.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 10000);

 private:
  std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
  std::vector<std::unique_ptr<Context>> m_devices;
  Event<> m_stepHooks;
  double m_step;
};

}  // namespace engine
