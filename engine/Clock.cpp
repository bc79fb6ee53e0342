/*
 * Reads the system clock, moves the manual one, and keeps each device's frame times, which change
 * only in BeginFrame, while wall-clock reads go straight to the source.
 */
#include "engine/Clock.h"

#include <chrono>
#include <ctime>

namespace engine {

std::int64_t SystemClock::UtcMicros() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::LocalOffsetSeconds() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Seconds east of UTC, with daylight saving included when it is in force.
  return local.tm_gmtoff;
}

std::int64_t SystemClock::MonotonicNanos() const {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void ManualClock::Advance(double seconds) {
  // Only forward steps count: zero or less leaves both counters alone.
  if (seconds <= 0) return;
  m_utcMicros += static_cast<std::int64_t>(seconds * 1e6);
  m_monotonicNanos += static_cast<std::int64_t>(seconds * 1e9);
}

std::uint32_t Time::UtcNowSeconds() const {
  // Division truncates toward zero, which is what the game's dates expect.
  return static_cast<std::uint32_t>(m_source->UtcMicros() / 1000000);
}

std::int64_t Time::LocalNowSeconds() const { return m_source->UtcMicros() / 1000000 + m_source->LocalOffsetSeconds(); }

void Time::BeginFrame(double dt) {
  if (dt < 0) dt = 0;
  ++m_frameCount;
  m_unscaledDeltaTime = dt;
  m_deltaTime = dt * m_timeScale;
  // At time scale 0.5, a dt of 0.1 adds 0.05 here and 0.1 to m_realtime.
  m_time += m_deltaTime;
  m_realtime += dt;
}

}  // namespace engine
