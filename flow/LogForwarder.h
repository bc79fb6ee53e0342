#pragma once

#include <functional>
#include <string>

#include "engine/Log.h"

// Decides which log entries go to the backend ("debug.addLog"): errors, assertions and exceptions
// only, once logged in. It must never feed itself: an entry written while one is being forwarded
// (the backend client failing to send it, say) is dropped, and at most kMaxPerMinute entries go
// out per minute of real time.
class LogForwarder {
 public:
  static constexpr int kMaxPerMinute = 20;

  using Sink = std::function<void(const std::string& sMessage, const std::string& sStackTrace, int eLogType)>;

  // `canForward` says whether the backend client exists and is logged in; `sink` queues the request.
  LogForwarder(std::function<bool()> canForward, Sink sink)
      : m_canForward(std::move(canForward)), m_sink(std::move(sink)) {}

  // Returns whether the entry was forwarded.
  bool OnLogMessage(const engine::LogEntry& entry, double fRealTime);

  int droppedByCap() const { return m_nDroppedByCap; }

 private:
  std::function<bool()> m_canForward;
  Sink m_sink;
  bool m_bForwarding = false;
  double m_fWindowStart = -1e9;
  int m_nInWindow = 0;
  int m_nDroppedByCap = 0;
};
