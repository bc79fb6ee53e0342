/*
 * Drives two transports over an in-memory network whose time moves only when a test advances the
 * manual clock, so each arrival can be checked exactly and without sleeping. Most tests first link
 * a to b, then set latency, jitter, loss or a hold, send single-byte messages and poll the other
 * end. Connections, messages and closings all come out of the same poll as events.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/net/MemoryNetwork.h"

namespace {

using namespace engine::net;
using Kind = TransportEvent::Kind;

class MemoryNetworkTest : public ::testing::Test {
 protected:
  engine::ManualClock clock;
  MemoryNetwork network{clock};
  std::unique_ptr<ITransport> a = network.CreateTransport("a");
  std::unique_ptr<ITransport> b = network.CreateTransport("b");

  static std::vector<TransportEvent> Poll(ITransport& t) {
    std::vector<TransportEvent> out;
    t.Poll(out);
    return out;
  }
  static void Send(ITransport& t, TransportConnId conn, std::uint8_t byte) {
    const std::uint8_t bytes[] = {byte};
    EXPECT_TRUE(t.Send(conn, bytes));
  }
  // Turns events into numbers so one comparison covers content, order and kind: a message gives
  // its first byte, 0 to 255, a closing -1 and anything else -2.
  static std::vector<int> Received(const std::vector<TransportEvent>& events) {
    std::vector<int> out;
    for (const auto& e : events)
      out.push_back(e.eKind == Kind::Received ? e.vBytes.at(0) : e.eKind == Kind::Closed ? -1 : -2);
    return out;
  }
  // Listens on b, connects a to it; gives a's and b's connection.
  std::pair<TransportConnId, TransportConnId> Link() {
    EXPECT_TRUE(b->Listen(9000));
    const TransportConnId fromA = a->Connect("b:9000");
    auto onB = Poll(*b);
    auto onA = Poll(*a);
    EXPECT_EQ(onB.size(), 1u);
    EXPECT_EQ(onA.size(), 1u);
    EXPECT_EQ(onA.at(0).eKind, Kind::Connected);
    return {fromA, onB.at(0).nConn};
  }
};

TEST_F(MemoryNetworkTest, MessagesArriveAfterTheLatencyInSendOrder) {
  auto [ab, ba] = Link();
  // Message 1 leaves at 0 and is due at 0.25; message 2 leaves at 0.125 and is due at 0.375. These
  // steps are exact in binary, so no rounding blurs the moment of arrival.
  network.SetLatency(0.25);
  Send(*a, ab, 1);
  clock.Advance(0.125);
  Send(*a, ab, 2);
  EXPECT_TRUE(Poll(*b).empty());
  clock.Advance(0.125);
  EXPECT_EQ(Received(Poll(*b)), (std::vector<int>{1}));
  clock.Advance(0.125);
  EXPECT_EQ(Received(Poll(*b)), (std::vector<int>{2}));
  Send(*b, ba, 3);
  clock.Advance(1);
  EXPECT_EQ(Received(Poll(*a)), (std::vector<int>{3})) << "several due at once come in one poll, in order";
}

// With jitter each message takes its own latency within the bounds, the link still delivers in
// send order, and the same seed gives the same arrival times.
TEST_F(MemoryNetworkTest, JitterVariesEachLatencyWithinItsBoundsKeepingOrderAndSeed) {
  auto [ab, ba] = Link();
  // Sends 40 messages at one instant and notes when each arrives, in 1 ms steps for at most 2 s.
  // Times count from the start of the run, so runs made at different clock readings can be
  // compared.
  auto arrivals = [&](std::uint64_t nSeed) {
    network.SetLatency(1.0);
    network.SetJitter(0.3, nSeed);
    const double fStart = (static_cast<double>(clock.MonotonicNanos()) * 1e-9);
    for (int i = 0; i < 40; ++i) Send(*a, ab, static_cast<std::uint8_t>(i));
    std::vector<long> times;  // in milliseconds
    std::vector<int> order;
    for (int step = 0; step < 2000 && order.size() < 40; ++step) {
      clock.Advance(0.001);
      for (int n : Received(Poll(*b))) {
        order.push_back(n);
        times.push_back(std::lround(((static_cast<double>(clock.MonotonicNanos()) * 1e-9) - fStart) * 1000));
      }
    }
    EXPECT_EQ(order.size(), 40u);
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i));
    return times;
  };
  const std::vector<long> first = arrivals(7);
  ASSERT_FALSE(first.empty());
  // One second give or take 0.3 allows 700 to 1300 ms; the extra 2 ms leave room for the polling
  // step and rounding.
  EXPECT_GE(first.front(), 700);
  EXPECT_LE(first.back(), 1302);
  EXPECT_GT(first.back() - first.front(), 100) << "the latencies differ";
  // Setting the jitter again with the same seed starts the same series of latencies over.
  EXPECT_EQ(arrivals(7), first);
  EXPECT_NE(arrivals(8), first);
}

// A lost message is sent again a round trip later: it arrives late, and the ones after it wait.
TEST_F(MemoryNetworkTest, ALostMessageComesARoundTripLateAndNothingOvertakesIt) {
  auto [ab, ba] = Link();
  network.SetLatency(0.25);
  network.SetLoss(0.5, 3);
  for (int i = 0; i < 20; ++i) Send(*a, ab, static_cast<std::uint8_t>(i));
  std::vector<int> order;
  double fLast = 0;
  // The limit of 40 simulated seconds only ends the loop if a message never comes; normally it
  // stops at the twentieth.
  for (int step = 0; step < 40 * 1000 && order.size() < 20; ++step) {
    clock.Advance(0.001);
    for (int n : Received(Poll(*b))) {
      order.push_back(n);
      fLast = step * 0.001;
    }
  }
  ASSERT_EQ(order.size(), 20u) << "nothing is lost for good";
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i));
  // Without loss all would arrive at about 0.25 s. One resend adds a round trip of 0.5 and gives
  // 0.75, so 0.7 lies between the two.
  EXPECT_GT(fLast, 0.7) << "some came after a resend or more";
}

TEST_F(MemoryNetworkTest, AConnectionToNobodyFailsAndAPortIsTakenOnce) {
  // The attempt itself gets a valid id, and the failure follows as a Closed event for it. An
  // address without a port is refused at once with 0.
  const TransportConnId conn = a->Connect("b:9000");
  ASSERT_NE(conn, 0u);
  auto events = Poll(*a);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].eKind, Kind::Closed);
  EXPECT_EQ(events[0].nConn, conn);
  EXPECT_EQ(a->Connect("no port"), 0u);

  EXPECT_TRUE(b->Listen(9000));
  // A second transport under the same host name shares its ports, so 9000 is taken; port 0 asks
  // for a free one, read back from listeningPort.
  auto other = network.CreateTransport("b");
  EXPECT_FALSE(other->Listen(9000));
  EXPECT_TRUE(other->Listen(0));
  EXPECT_NE(other->listeningPort(), 9000);
  EXPECT_EQ(other->localAddress(), "b:" + std::to_string(other->listeningPort()));
}

TEST_F(MemoryNetworkTest, AClosedLinkDeliversWhatWasSentFirstAndTellsOnlyTheOtherEnd) {
  auto [ab, ba] = Link();
  Send(*a, ab, 1);
  a->Close(ab);
  EXPECT_FALSE(a->Send(ab, std::vector<std::uint8_t>{2}));
  // The message sent before the closing still arrives, ahead of the Closed event.
  EXPECT_EQ(Received(Poll(*b)), (std::vector<int>{1, -1}));
  EXPECT_TRUE(Poll(*a).empty());
  EXPECT_FALSE(b->Send(ba, std::vector<std::uint8_t>{3}));
}

TEST_F(MemoryNetworkTest, AHeldDirectionStaysSilentUntilReleased) {
  auto [ab, ba] = Link();
  network.SetHold("a", "b", true);
  Send(*a, ab, 1);
  Send(*b, ba, 2);
  EXPECT_TRUE(Poll(*b).empty());
  EXPECT_EQ(Received(Poll(*a)), (std::vector<int>{2})) << "the other way still flows";
  // Sent during the hold, this queues behind message 1, and the release delivers both without the
  // clock moving.
  Send(*a, ab, 3);
  network.SetHold("a", "b", false);
  EXPECT_EQ(Received(Poll(*b)), (std::vector<int>{1, 3}));
}

TEST_F(MemoryNetworkTest, AKilledLinkClosesBothEndsAtOnceEvenWhileHeld) {
  auto [ab, ba] = Link();
  // The clock is not advanced after this, so a closing that waited for the latency or the hold
  // would not show in the polls below.
  network.SetLatency(1);
  network.SetHold("a", "b", true);
  Send(*a, ab, 1);
  Send(*b, ba, 2);
  network.Kill("a", "b");
  EXPECT_EQ(Received(Poll(*a)), (std::vector<int>{-1})) << "what was in flight is lost";
  EXPECT_EQ(Received(Poll(*b)), (std::vector<int>{-1}));
}

TEST_F(MemoryNetworkTest, ADestroyedTransportClosesItsLinks) {
  auto [ab, ba] = Link();
  (void)ab;
  a.reset();
  auto events = Poll(*b);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].eKind, Kind::Closed);
  // The event names b's own id for the link, not the one a used.
  EXPECT_EQ(events[0].nConn, ba);
}

TEST_F(MemoryNetworkTest, TheTapSeesAndInjectionAddsTraffic) {
  auto [ab, ba] = Link();
  std::vector<std::string> seen;
  network.SetTap([&](const std::string& from, const std::string& to, std::span<const std::uint8_t> bytes) {
    seen.push_back(from + ">" + to + ":" + std::to_string(bytes.size()));
  });
  Send(*a, ab, 1);
  // Injected bytes reach a as if b had sent them, but pass by the tap, which records a's message
  // alone. A sender with no link to a is refused.
  EXPECT_TRUE(network.Inject("b", "a", {7}));
  EXPECT_FALSE(network.Inject("c", "a", {7}));
  EXPECT_EQ(seen, (std::vector<std::string>{"a>b:1"}));
  EXPECT_EQ(Received(Poll(*a)), (std::vector<int>{7}));
  EXPECT_EQ(network.bytesSent("a"), 1u);
  (void)ba;
}

}  // namespace
