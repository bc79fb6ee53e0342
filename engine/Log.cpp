/*
 * Sends each log entry to the first place that takes it: the current Context's log, then EarlyLog,
 * then stderr. The helpers below only choose a type and hand over to LogMessage, so the routing is
 * decided in one spot.
 */
#include "engine/Log.h"

#include <cstdio>
#include <string>

#include "engine/Context.h"
#include "engine/EarlyLog.h"

namespace engine {

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error:
      return "error";
    case LogType::Assert:
      return "assert";
    case LogType::Warning:
      return "warning";
    case LogType::Log:
      return "info";
    case LogType::Exception:
      return "exception";
  }
  // Reached only when type holds a value outside the enumerators.
  return "?";
}

void LogMessage(LogType type, std::string_view message, std::string_view stackTrace) {
  if (Context* context = Context::Current()) {
    context->log().Write(LogEntry{type, std::string(message), std::string(stackTrace)});
    return;
  }
  if (EarlyLog::Keep(LogEntry{type, std::string(message), std::string(stackTrace)})) return;
  // A string_view need not end in NUL, so its length goes in as the precision. The stack trace is
  // not printed here.
  std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(message.size()), message.data());
}

void LogInfo(std::string_view message) { LogMessage(LogType::Log, message); }
void LogWarning(std::string_view message) { LogMessage(LogType::Warning, message); }
void LogError(std::string_view message) { LogMessage(LogType::Error, message); }
void LogAssert(std::string_view message) { LogMessage(LogType::Assert, message); }
void LogException(std::string_view message, std::string_view stackTrace) {
  LogMessage(LogType::Exception, message, stackTrace);
}

}  // namespace engine
