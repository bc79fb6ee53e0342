#pragma once

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

namespace testing_support {

// The next write a killed-process test's child acknowledged on the pipe's read end, or none when
// nothing came within timeoutMs (0: only what is already there).
inline std::optional<std::int32_t> ReadAck(int fd, int timeoutMs) {
  pollfd pending{fd, POLLIN, 0};
  std::int32_t value = 0;
  if (poll(&pending, 1, timeoutMs) != 1 || read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value))
    return std::nullopt;
  return value;
}

}  // namespace testing_support
