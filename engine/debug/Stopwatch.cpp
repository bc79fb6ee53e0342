/*
 * Measures time as a sum of finished spans plus, while running, the ticks since the last start.
 */
#include "engine/debug/Stopwatch.h"

#include "engine/Context.h"

namespace engine {

std::int64_t Stopwatch::Now() {
  const Context* context = Context::Current();
  return context != nullptr ? context->time().StopwatchTicks() : 0;
}

Stopwatch Stopwatch::StartNew() {
  Stopwatch watch;
  watch.Start();
  return watch;
}

void Stopwatch::Start() {
  // Starting a running watch keeps its start tick, so the time already measured is not lost.
  if (m_bRunning) return;
  m_nStartTick = Now();
  m_bRunning = true;
}

void Stopwatch::Stop() {
  if (!m_bRunning) return;
  m_nElapsedBeforeStart += Now() - m_nStartTick;
  m_bRunning = false;
}

void Stopwatch::Reset() {
  m_nElapsedBeforeStart = 0;
  m_bRunning = false;
}

void Stopwatch::Restart() {
  Reset();
  Start();
}

// Reading does not stop the watch or change its sum.
std::int64_t Stopwatch::ElapsedTicks() const { return m_nElapsedBeforeStart + (m_bRunning ? Now() - m_nStartTick : 0); }

}  // namespace engine
