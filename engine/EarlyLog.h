#pragma once

#include <vector>

#include "engine/Log.h"

namespace engine {

// Keeps the entries logged on this thread while no device is current, for a device made
// afterwards to take into its log: a device's preferences are opened before the device exists,
// and what that opening found belongs in the device's log. Entries never taken go to stderr
// when the scope ends, as they would have without it.
class EarlyLog {
 public:
  EarlyLog();
  ~EarlyLog();
  EarlyLog(const EarlyLog&) = delete;
  EarlyLog& operator=(const EarlyLog&) = delete;

  // The entries kept so far, which this scope then forgets.
  std::vector<LogEntry> Take();

  // Keeps the entry in the innermost scope of this thread; false when there is none.
  static bool Keep(const LogEntry& entry);

 private:
  EarlyLog* m_outer;
  std::vector<LogEntry> m_entries;
};

}  // namespace engine
