/*
 * Lets a serious log entry through to the sink if forwarding is possible and the current 60-second
 * window has room.
 */
#include "flow/LogForwarder.h"

bool LogForwarder::OnLogMessage(const engine::LogEntry& entry, double fRealTime) {
  const bool bSerious = entry.type == engine::LogType::Error || entry.type == engine::LogType::Assert ||
                        entry.type == engine::LogType::Exception;
  if (!bSerious || m_bForwarding) return false;
  if (!m_canForward || !m_canForward()) return false;
  if (fRealTime - m_fWindowStart >= 60.0) {
    m_fWindowStart = fRealTime;
    m_nInWindow = 0;
  }
  if (m_nInWindow >= kMaxPerMinute) {
    ++m_nDroppedByCap;
    return false;
  }
  ++m_nInWindow;
  m_bForwarding = true;
  // Clears the flag even if the sink throws; left set, it would block every later entry.
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{m_bForwarding};
  m_sink(entry.message, entry.stackTrace, static_cast<int>(entry.type));
  return true;
}
