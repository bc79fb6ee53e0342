#pragma once

#include <atomic>

namespace engine {

// Makes Ctrl-C and SIGTERM ask an executable to stop cleanly; returns the flag they set. The flag
// is the one piece of process-wide state: all a signal handler may touch.
const std::atomic<bool>& InstallStopSignals();

}  // namespace engine
