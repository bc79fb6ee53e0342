/*
 * Installs one handler for SIGINT and SIGTERM that only raises a process-wide atomic flag the
 * caller can read.
 */
#include "engine/StopSignal.h"

#include <csignal>

namespace engine {

namespace {
std::atomic<bool> g_stopRequested{false};
void OnStopSignal(int) { g_stopRequested.store(true); }
}  // namespace

const std::atomic<bool>& InstallStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  return g_stopRequested;
}

}  // namespace engine
