#pragma once

#include <gtest/gtest.h>

#include "tests/engine/net/NetTestSession.h"

namespace net_test {

// The session of NetSession as a test fixture: a step that fails fails the test.
class NetSessionTest : public ::testing::Test, public NetSession {
 protected:
  explicit NetSessionTest(int devices = 2) : NetSession(devices) {}

  void Connect(int clientIndex = 1) { ASSERT_TRUE(NetSession::Connect(clientIndex)); }
  MatchInfo HostMatch() {
    const std::optional<MatchInfo> match = NetSession::HostMatch();
    EXPECT_TRUE(match.has_value());
    return match.value_or(MatchInfo{});
  }
};

}  // namespace net_test
