#pragma once

#include <cstdint>

#include "engine/Clock.h"

namespace engine {

// High-resolution stopwatch over the device's monotonic clock (so a manual clock drives it in
// tests). Reads the current device's clock; outside a device it stays at zero.
class Stopwatch {
 public:
  static constexpr std::int64_t Frequency = Time::kStopwatchTicksPerSecond;

  static Stopwatch StartNew();

  void Start();
  void Stop();
  void Reset();
  void Restart();

  bool isRunning() const { return m_bRunning; }
  std::int64_t ElapsedTicks() const;
  double ElapsedSeconds() const { return static_cast<double>(ElapsedTicks()) / Frequency; }

 private:
  static std::int64_t Now();

  std::int64_t m_nStartTick = 0;
  std::int64_t m_nElapsedBeforeStart = 0;
  bool m_bRunning = false;
};

}  // namespace engine
