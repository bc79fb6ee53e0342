#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Numbered as the game's log hook expects them (error 0, assertion 1, warning 2, message 3, exception 4).
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

struct LogEntry {
  LogType type = LogType::Log;
  std::string message;
  std::string stackTrace;
};

// Logs through the current device's log; without a current device the entry goes to an EarlyLog
// scope of this thread when there is one, else to stderr.
void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogAssert(std::string_view message);
void LogException(std::string_view message, std::string_view stackTrace = {});
void LogMessage(LogType type, std::string_view message, std::string_view stackTrace = {});

}  // namespace engine
