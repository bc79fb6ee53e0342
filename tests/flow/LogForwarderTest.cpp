/*
 * Checks which log entries LogForwarder passes to its send callback, that sending cannot feed it
 * new entries, and that a cap limits the flow. Login state, callback and time are all handed in by
 * the test, so no device or real clock is involved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "flow/LogForwarder.h"

namespace {

struct Sent {
  std::string message;
  int type;
};

TEST(LogForwarderTest, OnlySeriousEntriesOnceLoggedIn) {
  bool loggedIn = false;
  std::vector<Sent> sent;
  LogForwarder forwarder([&] { return loggedIn; },
                         [&](const std::string& m, const std::string&, int t) {
                           sent.push_back({m, t});
                         });
  using engine::LogType;
  struct Case {
    bool loggedIn;
    LogType type;
    bool forwarded;
  } cases[] = {
      {false, LogType::Error, false}, {true, LogType::Warning, false}, {true, LogType::Log, false},
      {true, LogType::Error, true},   {true, LogType::Assert, true},   {true, LogType::Exception, true},
  };
  for (const auto& c : cases) {
    loggedIn = c.loggedIn;
    EXPECT_EQ(forwarder.OnLogMessage({c.type, "m", ""}, 0), c.forwarded) << static_cast<int>(c.type);
  }
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent.back().type, 4) << "exceptions travel as type 4";
}

TEST(LogForwarderTest, NeverFeedsItselfAndCapsPerMinute) {
  std::vector<Sent> sent;
  // The callback has to call the forwarder that is being constructed with it, so it goes through
  // this pointer, which is set before the first entry arrives.
  LogForwarder* self = nullptr;
  LogForwarder forwarder([] { return true; },
                         [&](const std::string& m, const std::string&, int t) {
                           sent.push_back({m, t});
                           // The backend client failing to queue the entry logs an error of its own.
                           self->OnLogMessage({engine::LogType::Error, "failed to send " + m, ""}, 0);
                         });
  self = &forwarder;
  forwarder.OnLogMessage({engine::LogType::Error, "first", ""}, 0);
  // The error logged from inside the callback must be refused; if it were sent, each send would
  // cause another without end.
  ASSERT_EQ(sent.size(), 1u);

  // These entries run from 1.0 to 10.9 seconds, within a minute of "first", which counts towards
  // the cap too. At 61.0 there is room again.
  for (int i = 0; i < 100; ++i) forwarder.OnLogMessage({engine::LogType::Error, "flood", ""}, 1.0 + i * 0.1);
  EXPECT_EQ(sent.size(), static_cast<std::size_t>(LogForwarder::kMaxPerMinute));
  EXPECT_GT(forwarder.droppedByCap(), 0);
  forwarder.OnLogMessage({engine::LogType::Error, "a minute later", ""}, 61.0);
  EXPECT_EQ(sent.back().message, "a minute later");
}

}  // namespace
