#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// How a writer that was killed mid-work ended: the last step it acknowledged (-1 for none), or
// why the run went wrong (empty when it was killed as meant).
struct KilledWriter {
  std::int32_t lastAcked = -1;
  std::string sFault;
};

// Forks a child that opens what it writes to (`open` returns the step to repeat; it throws when it
// cannot) and runs step(0), step(1), ..., acknowledging each step only once it returned. The
// parent kills the child with SIGKILL once nSteps are acknowledged, then counts the
// acknowledgements written before the kill too.
inline KilledWriter KillWriterAfter(std::int32_t nSteps,
                                    const std::function<std::function<void(std::int32_t)>()>& open) {
  KilledWriter result;
  int acks[2];
  if (pipe(acks) != 0) return {-1, "no pipe"};
  const pid_t child = fork();
  if (child < 0) return {-1, "no fork"};
  if (child == 0) {
    close(acks[0]);
    try {
      const auto step = open();
      for (std::int32_t i = 0; i < 1000000; ++i) {
        step(i);
        if (write(acks[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
      }
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  close(acks[1]);
  const auto readAck = [&acks](int timeoutMs) -> std::optional<std::int32_t> {
    pollfd pending{acks[0], POLLIN, 0};
    std::int32_t value = 0;
    if (poll(&pending, 1, timeoutMs) != 1 || read(acks[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value))
      return std::nullopt;
    return value;
  };
  while (result.lastAcked + 1 < nSteps) {
    // The timeout only guards against a hung child.
    const std::optional<std::int32_t> ack = readAck(30000);
    if (!ack) break;
    result.lastAcked = *ack;
  }
  kill(child, SIGKILL);
  int status = 0;
  if (waitpid(child, &status, 0) != child)
    result.sFault = "the child was lost";
  else if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
    result.sFault = "the child ended on its own before it was killed, status " + std::to_string(status);
  while (const std::optional<std::int32_t> ack = readAck(0)) result.lastAcked = *ack;
  close(acks[0]);
  return result;
}

}  // namespace testing_support
