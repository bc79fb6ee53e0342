/*
 * Links a thread's scopes into a stack, so they must end in reverse order. The destructor restores
 * the outer scope before logging the leftovers, so Keep can no longer reach this one.
 */
#include "engine/EarlyLog.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {
thread_local EarlyLog* t_innermost = nullptr;
}

EarlyLog::EarlyLog() : m_outer(t_innermost) { t_innermost = this; }

EarlyLog::~EarlyLog() {
  t_innermost = m_outer;
  for (const LogEntry& entry : m_entries) LogMessage(entry.type, entry.message, entry.stackTrace);
}

std::vector<LogEntry> EarlyLog::Take() { return std::exchange(m_entries, {}); }

bool EarlyLog::Keep(const LogEntry& entry) {
  if (t_innermost == nullptr) return false;
  t_innermost->m_entries.push_back(entry);
  return true;
}

}  // namespace engine
