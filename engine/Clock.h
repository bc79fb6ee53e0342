#pragma once

#include <cstdint>

namespace engine {

// Where a device reads the outside world's time. The app uses the system clock; tests share a
// manual clock between devices and move it frame by frame.
class IClockSource {
 public:
  virtual ~IClockSource() = default;
  // Wall clock: microseconds since 1970-01-01 00:00:00 UTC.
  virtual std::int64_t UtcMicros() const = 0;
  // Offset of the device's local time from UTC, in seconds.
  virtual std::int64_t LocalOffsetSeconds() const = 0;
  // Monotonic nanoseconds, for the high-resolution stopwatch.
  virtual std::int64_t MonotonicNanos() const = 0;
};

class SystemClock final : public IClockSource {
 public:
  std::int64_t UtcMicros() const override;
  std::int64_t LocalOffsetSeconds() const override;
  std::int64_t MonotonicNanos() const override;
};

class ManualClock final : public IClockSource {
 public:
  // 2026-01-01 00:00:00 UTC: far enough from 0 that dates behave like real ones.
  static constexpr std::int64_t kDefaultStartUtcSeconds = 1767225600;

  explicit ManualClock(std::int64_t startUtcSeconds = kDefaultStartUtcSeconds)
      : m_utcMicros(startUtcSeconds * 1000000) {}

  std::int64_t UtcMicros() const override { return m_utcMicros; }
  std::int64_t LocalOffsetSeconds() const override { return m_localOffset; }
  std::int64_t MonotonicNanos() const override { return m_monotonicNanos; }

  void Advance(double seconds);
  void SetUtcSeconds(std::int64_t seconds) { m_utcMicros = seconds * 1000000; }
  void SetLocalOffsetSeconds(std::int64_t offset) { m_localOffset = offset; }

 private:
  std::int64_t m_utcMicros;
  std::int64_t m_localOffset = 0;
  std::int64_t m_monotonicNanos = 0;
};

// The clocks of one device, advanced once per frame by Context::Frame.
class Time {
 public:
  explicit Time(const IClockSource& source) : m_source(&source) {}

  double time() const { return m_time; }  // game time: scaled, constant within a frame
  double deltaTime() const { return m_deltaTime; }
  double unscaledDeltaTime() const { return m_unscaledDeltaTime; }
  double realtimeSinceStartup() const { return m_realtime; }  // never scaled
  std::uint64_t frameCount() const { return m_frameCount; }
  double timeScale() const { return m_timeScale; }
  void SetTimeScale(double scale) { m_timeScale = scale < 0 ? 0 : scale; }

  // Whole seconds since 1970 UTC, the fraction dropped, as the game's 32-bit unsigned value.
  std::uint32_t UtcNowSeconds() const;
  std::int64_t UtcNowMicros() const { return m_source->UtcMicros(); }
  // The local wall clock, counted as if it were UTC.
  std::int64_t LocalNowSeconds() const;

  static constexpr std::int64_t kStopwatchTicksPerSecond = 10000000;  // 100 ns ticks
  std::int64_t StopwatchTicks() const { return m_source->MonotonicNanos() / 100; }

  void BeginFrame(double dt);

 private:
  const IClockSource* m_source;
  double m_time = 0;
  double m_deltaTime = 0;
  double m_unscaledDeltaTime = 0;
  double m_realtime = 0;
  double m_timeScale = 1;
  std::uint64_t m_frameCount = 0;
};

}  // namespace engine
