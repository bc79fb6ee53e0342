// The match maker over real ENet on 127.0.0.1, where a transport has a fixed number of places:
// links that take every place and then say nothing must not lock the next client out. Every wait
// has a wall-clock deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/MatchServiceClient.h"
#include "services/matchmaker/MatchMakerServer.h"

namespace {

using namespace engine::net;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(10);

TEST(MatchMakerServerEnetTest, IdleLinksHoldingEveryPlaceAreClosedAndTheNextClientIsServed) {
  engine::SystemClock clock;
  matchmaker::MatchMakerSettings settings;
  settings.fIdleTimeoutSeconds = 0.3;
  const EnetOptions options;
  matchmaker::MatchMakerServer service(std::make_unique<EnetTransport>(options), clock, settings);
  ASSERT_TRUE(service.Listen(0));
  const std::string address = "127.0.0.1:" + std::to_string(service.port());

  // Their transports are serviced, so ENet itself keeps these links up; they just never ask.
  std::vector<std::unique_ptr<EnetTransport>> idle;
  for (std::size_t i = 0; i < options.nMaxPeers; ++i) {
    idle.push_back(std::make_unique<EnetTransport>());
    ASSERT_NE(idle.back()->Connect(address), 0u);
  }
  std::size_t idleClosed = 0;
  std::vector<TransportEvent> events;
  const auto start = Clock::now();
  auto runUntil = [&](const std::function<bool()>& done, const std::function<void()>& each) {
    while (!done()) {
      if (Clock::now() - start > kDeadline) return false;
      service.Poll();
      for (auto& link : idle) {
        events.clear();
        link->Poll(events);
        for (const auto& e : events) idleClosed += e.eKind == TransportEvent::Kind::Closed ? 1 : 0;
      }
      if (each) each();
      service.Wait(1);
    }
    return true;
  };
  ASSERT_TRUE(runUntil([&] { return service.clientCount() == options.nMaxPeers; }, {}));

  MatchServiceClient client(std::make_unique<EnetTransport>(), address, 5.0);
  bool answered = false;
  bool success = false;
  std::string why;
  client.List({0, 10, "", true, 0, 7}, [&](bool ok, const std::string& info, const std::vector<MatchDesc>&) {
    answered = true;
    success = ok;
    why = info;
  });
  ASSERT_TRUE(runUntil([&] { return answered; },
                       [&] { client.Poll(std::chrono::duration<double>(Clock::now() - start).count()); }));
  EXPECT_TRUE(success) << why;
  EXPECT_EQ(idleClosed, options.nMaxPeers);
  EXPECT_EQ(service.clientCount(), 1u);
}

}  // namespace
