// Two ENet transports of one process on 127.0.0.1, on free ports. Every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "engine/net/EnetTransport.h"

namespace {

using namespace engine::net;
using Kind = TransportEvent::Kind;

class EnetTransportTest : public ::testing::Test {
 protected:
  EnetOptions quick() {
    EnetOptions o;
    o.nTimeoutMinimumMs = 100;
    o.nTimeoutMaximumMs = 300;
    return o;
  }
  EnetTransport server{quick()};
  EnetTransport client{quick()};
  std::vector<TransportEvent> onServer;
  std::vector<TransportEvent> onClient;

  // Services both ends until the condition holds; false after 5 s of wall time.
  bool Pump(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      server.Poll(onServer);
      client.Poll(onClient);
      server.Flush();
      client.Flush();
      client.WaitForTraffic(5);
    }
    return true;
  }
  static int Count(const std::vector<TransportEvent>& events, Kind kind) {
    int n = 0;
    for (const auto& e : events) n += e.eKind == kind ? 1 : 0;
    return n;
  }
};

TEST_F(EnetTransportTest, ConnectSendAndCloseOverLoopback) {
  ASSERT_TRUE(server.Listen(0));
  ASSERT_NE(server.listeningPort(), 0);
  EXPECT_EQ(server.localAddress(), "127.0.0.1:" + std::to_string(server.listeningPort()));
  const TransportConnId conn = client.Connect(server.localAddress());
  ASSERT_NE(conn, 0u);
  ASSERT_TRUE(Pump([&] { return Count(onServer, Kind::Connected) == 1 && Count(onClient, Kind::Connected) == 1; }));
  EXPECT_EQ(onClient[0].nConn, conn);

  std::vector<std::uint8_t> big(65539);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(client.Send(conn, std::vector<std::uint8_t>{1, 2, 3}));
  ASSERT_TRUE(client.Send(conn, big));
  ASSERT_TRUE(Pump([&] { return Count(onServer, Kind::Received) == 2; }));
  EXPECT_EQ(onServer[1].vBytes, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(onServer[2].vBytes, big) << "in order and whole";

  const TransportConnId back = onServer[0].nConn;
  ASSERT_TRUE(server.Send(back, std::vector<std::uint8_t>{9}));
  ASSERT_TRUE(Pump([&] { return Count(onClient, Kind::Received) == 1; }));

  client.Close(conn);
  ASSERT_TRUE(Pump([&] { return Count(onServer, Kind::Closed) == 1; }));
  EXPECT_EQ(Count(onClient, Kind::Closed), 0) << "no event for the side that closed";
  EXPECT_FALSE(client.Send(conn, std::vector<std::uint8_t>{1}));
}

TEST_F(EnetTransportTest, ANobodyAtTheAddressEndsInAClose) {
  std::uint16_t unused = 0;
  {
    EnetTransport gone{quick()};  // a port that was free a moment ago, and nobody answers there now
    ASSERT_TRUE(gone.Listen(0));
    unused = gone.listeningPort();
  }
  EnetTransport& probe = client;
  const TransportConnId conn = probe.Connect("127.0.0.1:" + std::to_string(unused));
  ASSERT_NE(conn, 0u);
  std::vector<TransportEvent> events;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Count(events, Kind::Closed) == 0 && std::chrono::steady_clock::now() < deadline) {
    probe.Poll(events);
    probe.WaitForTraffic(10);
  }
  ASSERT_EQ(Count(events, Kind::Closed), 1);
  EXPECT_EQ(Count(events, Kind::Connected), 0);
  EXPECT_EQ(probe.Connect("localhost:1"), 0u) << "numeric addresses only";
  EXPECT_EQ(probe.Connect("127.0.0.1"), 0u);
}

}  // namespace
