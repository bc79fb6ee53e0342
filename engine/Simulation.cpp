/*
 * Drives devices from one manual clock: a step moves the clock, then runs the hooks, then the
 * devices' frames, and the longer runs are loops over that step.
 */
#include "engine/Simulation.h"

#include <cmath>

namespace engine {

Simulation::Simulation(int devices, double step) : m_step(step) {
  for (int i = 0; i < devices; ++i) {
    ContextOptions options;
    options.name = "device" + std::to_string(i);
    // Fixed seeds that differ by index make runs repeatable without making the devices alike.
    options.randomSeed = 0x5EED + static_cast<std::uint64_t>(i);
    AddDevice(std::move(options));
  }
}

Simulation::~Simulation() {
  // Newest device first, mirroring creation.
  while (!m_devices.empty()) m_devices.pop_back();
}

Context& Simulation::AddDevice(ContextOptions options) {
  options.clock = m_clock;
  m_devices.push_back(std::make_unique<Context>(std::move(options)));
  return *m_devices.back();
}

void Simulation::Step() {
  m_clock->Advance(m_step);
  m_stepHooks.Invoke();
  for (auto& device : m_devices) device->Frame(m_step);
}

void Simulation::Steps(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

void Simulation::RunFor(double seconds) {
  // At the default step, 0.05 seconds is 1.6 steps and runs 2 frames; the 1e-9 absorbs rounding
  // error that would add a frame.
  const auto frames = static_cast<int>(std::ceil(seconds / m_step - 1e-9));
  Steps(frames);
}

bool Simulation::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  // Asked once more, so that the last step counts.
  return done();
}

}  // namespace engine
