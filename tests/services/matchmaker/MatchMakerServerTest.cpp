// The loopback match maker served over the in-memory network, asked by its real client.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Context.h"
#include "engine/net/MatchProtocol.h"
#include "engine/net/MatchServiceClient.h"
#include "engine/net/MemoryNetwork.h"
#include "engine/net/NetworkMatch.h"
#include "services/matchmaker/MatchMakerServer.h"

namespace {

using namespace engine::net;

// In seconds, and Client derives its keep-alive interval from it: a fifth, so 1 s. A new value
// also changes how many frames the idle test has to run.
constexpr double kIdleTimeout = 5;
// Small enough for a test to fill one link's share with a few Create calls.
constexpr std::size_t kMaxMatches = 4;
constexpr int kBadFrameLogs = 10;

// Lowers only the limits these tests run into; every other setting keeps its default.
matchmaker::MatchMakerSettings Settings() {
  matchmaker::MatchMakerSettings settings;
  settings.fIdleTimeoutSeconds = kIdleTimeout;
  settings.nMaxMatchesPerLink = kMaxMatches;
  settings.nBadFrameLogsPerSecond = kBadFrameLogs;
  return settings;
}

class MatchMakerServerTest : public ::testing::Test {
 protected:
  // Declaration order matters: the network is built on the clock, and the server on both, so each
  // has to exist before the next and outlive it at teardown.
  engine::ManualClock clock;
  MemoryNetwork network{clock};
  matchmaker::MatchMakerServer server{network.CreateTransport("mm"), clock, Settings()};
  // The time handed to the clients' Poll, kept apart from the clock the network and server read.
  // Pump moves both by the same step; moving just one would let client time-outs and service
  // time-outs drift apart.
  double now = 0;

  void SetUp() override { ASSERT_TRUE(server.Listen(9010)); }

  // Real clients keep their link alive well within the service's idle time-out.
  std::unique_ptr<NetworkMatch> Client(const std::string& host, double timeout = 10) {
    // The timeout bounds how long a request may wait for its answer. The last argument is the
    // keep-alive interval, 1 s here against the service's 5 s idle limit.
    return std::make_unique<NetworkMatch>(
        std::make_unique<MatchServiceClient>(network.CreateTransport(host), "mm:9010", timeout, kIdleTimeout / 5));
  }
  // Polls the service and the clients, a thirtieth of a second at a time.
  bool Pump(const std::function<bool()>& done, std::vector<NetworkMatch*> clients, int frames = 100) {
    // The default 100 frames of 1/32 s cover 3.125 s, so a wait for the 5 s idle time-out must ask
    // for more. A step of 1/32 is exact in binary, so the summed times carry no rounding error.
    // Clients left out of the list are not polled at all during the wait.
    for (int i = 0; i < frames; ++i) {
      // Checked once a frame before anything is polled, so a condition may do work of its own,
      // such as polling a raw link.
      if (done()) return true;
      server.Poll();
      for (NetworkMatch* c : clients) c->Poll(now);
      clock.Advance(1.0 / 32);
      now += 1.0 / 32;
    }
    // The last frame may have brought the answer, so the condition gets one more look.
    return done();
  }
  // Blocks until the answer is in, since the callback writes to locals by reference. On a refusal
  // the expectation fails and the returned info is whatever the service sent with it.
  MatchInfo Create(NetworkMatch& c, const std::string& name, const std::string& password = "") {
    MatchInfo info;
    bool done = false;
    c.CreateMatch(name, 2, true, password, "", "", 1000, 7, [&](bool ok, const std::string& why, const MatchInfo& m) {
      EXPECT_TRUE(ok) << why;
      info = m;
      done = true;
    });
    EXPECT_TRUE(Pump([&] { return done; }, {&c}));
    return info;
  }
  std::vector<MatchDesc> List(NetworkMatch& c, bool filterOutPrivate = true) {
    std::vector<MatchDesc> out;
    bool done = false;
    // Rating 1000 and domain 7 are the ones Create uses, so a match is not missed for either of
    // them.
    c.ListMatches(0, 10, "", filterOutPrivate, 1000, 7,
                  [&](bool ok, const std::string&, const std::vector<MatchDesc>& m) {
                    EXPECT_TRUE(ok);
                    out = m;
                    done = true;
                  });
    EXPECT_TRUE(Pump([&] { return done; }, {&c}));
    return out;
  }
  // Lists on a fresh client: the service still answers others.
  bool ServiceAnswers() {
    // A new host name each time gives every check a link of its own, independent of what happened
    // to the links under test.
    auto other = Client("observer" + std::to_string(++m_nObservers));
    bool answered = false;
    // A refusal leaves the flag false, so the wait runs out and the result is false, just as with
    // no answer.
    other->ListMatches(0, 10, "", false, 0, 7,
                       [&](bool ok, const std::string&, const std::vector<MatchDesc>&) { answered = ok; });
    return Pump([&] { return answered; }, {other.get()});
  }

  int m_nObservers = 0;
};

// A link opened with the bare transport, speaking raw frames: what an attacker holds.
struct RawLink {
  std::unique_ptr<ITransport> transport;
  TransportConnId conn = 0;
  bool open = false;
  bool closed = false;
  std::vector<std::vector<std::uint8_t>> replies;

  RawLink(MemoryNetwork& network, const std::string& host) : transport(network.CreateTransport(host)) {
    // Connecting only starts here; the link is usable once Poll has seen the Connected event and
    // set open.
    conn = transport->Connect("mm:9010");
  }
  void Poll() {
    std::vector<TransportEvent> events;
    // Pump knows nothing of raw links, so the tests call this from inside their wait conditions.
    transport->Poll(events);
    for (auto& e : events) {
      if (e.eKind == TransportEvent::Kind::Connected) open = true;
      if (e.eKind == TransportEvent::Kind::Closed) closed = true;
      if (e.eKind == TransportEvent::Kind::Received) replies.push_back(e.vBytes);
    }
  }
  void Send(const std::vector<std::uint8_t>& frame) { transport->Send(conn, frame); }
};

// The same match as the fixture's Create makes, but as a bare frame, with the request id chosen by
// the caller.
std::vector<std::uint8_t> CreateFrame(std::uint32_t id) {
  return MatchProtocol::BuildRequest(id, MatchProtocol::Request::Create, [](NetworkWriter& w) {
    MatchProtocol::WriteCreate(w, {"Merryvale", 2, true, "", "", "", 1000, 7});
  });
}

TEST_F(MatchMakerServerTest, AHostCreatesAndServesAMatchThatAGuestFindsAndJoins) {
  auto host = Client("alice");
  auto guest = Client("bob");
  const MatchInfo created = Create(*host, "#1#2#", "77");
  ASSERT_NE(created.networkId, 0u);
  EXPECT_TRUE(List(*guest, false).empty()) << "not served yet";

  bool served = false;
  // A host bound to every interface: its guests reach it where the service saw it.
  host->SetMatchAddress(created.networkId, "0.0.0.0:4567", [&](bool ok, const std::string&) { served = ok; });
  ASSERT_TRUE(Pump([&] { return served; }, {host.get()}));
  // The same listing that came back empty before now finds the match: giving it an address is what
  // made it visible.
  auto listed = List(*guest, false);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "#1#2#");
  EXPECT_TRUE(listed[0].isPrivate);
  EXPECT_TRUE(List(*guest, true).empty());

  std::string failure;
  MatchInfo joined;
  bool answered = false;
  // The second join is sent from inside the first one's callback, and only the second sets
  // answered, so a single wait covers both the refusal and the success.
  guest->JoinMatch(created.networkId, "78", "", "", 900, 7, [&](bool ok, const std::string& why, const MatchInfo&) {
    EXPECT_FALSE(ok);
    failure = why;
    guest->JoinMatch(created.networkId, "77", "", "", 900, 7, [&](bool ok2, const std::string&, const MatchInfo& m) {
      EXPECT_TRUE(ok2);
      joined = m;
      answered = true;
    });
  });
  ASSERT_TRUE(Pump([&] { return answered; }, {guest.get()}));
  EXPECT_EQ(failure, "wrong password");
  EXPECT_EQ(joined.networkId, created.networkId);
  EXPECT_EQ(joined.address, "alice:4567");
}

TEST_F(MatchMakerServerTest, AHostThatLeavesTheServiceTakesItsMatchesWithIt) {
  auto host = Client("alice");
  Create(*host, "Merryvale");
  Create(*host, "Merryvale");
  EXPECT_EQ(server.directory().matchCount(), 2u);
  EXPECT_EQ(server.clientCount(), 1u);
  host.reset();
  auto other = Client("carol");
  // No client is polled here, so the matches can go only because the service noticed the closed
  // link.
  ASSERT_TRUE(Pump([&] { return server.directory().matchCount() == 0; }, {}));
  EXPECT_TRUE(List(*other).empty());
}

TEST_F(MatchMakerServerTest, AMalformedRequestIsAnsweredAsBadAndTheServiceGoesOn) {
  auto host = Client("alice");
  Create(*host, "Merryvale");
  const std::vector<std::vector<std::uint8_t>> garbage = {
      {0x03, 0x00, 0x64, 0x00, 0x07, 0x01, 0xFC},  // a list request whose fields are garbled
      {0x02, 0x00, 0x64, 0x00, 0x08, 0x09},        // an unknown kind
      {0x09, 0x00, 0x64},                          // a cut header
      {0x00, 0x00, 0x21, 0x00},                    // not a request at all
  };
  // The frames arrive as if alice had sent them, and she already holds a match, so the count of
  // one afterwards shows that none of them cost her the link or added a match.
  for (const auto& bytes : garbage) ASSERT_TRUE(network.Inject("alice", "mm", bytes));
  // The condition is never true, which makes this a plain run of five frames.
  Pump([] { return false; }, {host.get()}, 5);
  EXPECT_EQ(server.directory().matchCount(), 1u);
  auto guest = Client("bob");
  bool done = false;
  guest->ListMatches(0, 10, "", true, 0, 7,
                     [&](bool ok, const std::string&, const std::vector<MatchDesc>&) { done = ok; });
  EXPECT_TRUE(Pump([&] { return done; }, {guest.get()}));
}

TEST_F(MatchMakerServerTest, NoServiceOrNoAnswerEndsInFailureNeverInSilence) {
  auto lost = std::make_unique<NetworkMatch>(
      std::make_unique<MatchServiceClient>(network.CreateTransport("dave"), "nobody:9010", 10));
  std::string why;
  // The text doubles as the done flag: a success stores "ok", so it too ends the wait and then
  // fails the comparison.
  lost->ListMatches(0, 10, "", true, 0, 7,
                    [&](bool ok, const std::string& info, const std::vector<MatchDesc>&) { why = ok ? "ok" : info; });
  ASSERT_TRUE(Pump([&] { return !why.empty(); }, {lost.get()}));
  EXPECT_EQ(why, "match maker unreachable");

  auto slow = Client("erin", 1.0);
  // With the service's traffic to erin held back, only the client's own 1 s timeout can end the
  // request.
  network.SetHold("mm", "erin", true);
  why.clear();
  slow->ListMatches(0, 10, "", true, 0, 7,
                    [&](bool ok, const std::string& info, const std::vector<MatchDesc>&) { why = ok ? "ok" : info; });
  ASSERT_TRUE(Pump([&] { return !why.empty(); }, {slow.get()}));
  EXPECT_EQ(why, "match maker request timed out");
  EXPECT_GE(now, 1.0);
}

TEST_F(MatchMakerServerTest, AHostileReplyIsAFailedAnswer) {
  // A fake service on its own port, whose list reply claims 1000 matches.
  auto listener = network.CreateTransport("evil");
  ASSERT_TRUE(listener->Listen(9010));
  auto victim = std::make_unique<NetworkMatch>(
      std::make_unique<MatchServiceClient>(network.CreateTransport("frank"), "evil:9010", 10));
  bool answered = false;
  // Starts out true, so the final check passes only if the callback really reported a failure.
  bool success = true;
  victim->ListMatches(0, 10, "", true, 0, 7, [&](bool ok, const std::string&, const std::vector<MatchDesc>& m) {
    answered = true;
    success = ok;
    EXPECT_TRUE(m.empty());
  });
  std::vector<TransportEvent> events;
  // Only the clock moves in this loop; now stays put, so the victim's 10 s timeout cannot elapse
  // and the failure has to come from the reply.
  for (int i = 0; i < 50 && !answered; ++i) {
    events.clear();
    listener->Poll(events);
    for (const auto& e : events)
      if (e.eKind == TransportEvent::Kind::Received)  // reply to request 1: success, "", count 1000
        listener->Send(e.nConn, std::vector<std::uint8_t>{0x06, 0x00, 0x65, 0x00, 0x01, 0x01, 0x00, 0x00, 0xE8, 0x03});
    victim->Poll(now);
    clock.Advance(1.0 / 32);
  }
  ASSERT_TRUE(answered);
  EXPECT_FALSE(success);
}

TEST_F(MatchMakerServerTest, ALinkThatStopsMatchMakingIsClosedWithItsMatchesKeepAlivesOrNot) {
  auto host = Client("alice");
  Create(*host, "Merryvale");
  const double created = now;
  RawLink idle(network, "mallory");
  // The frame below must wait until the link is open.
  ASSERT_TRUE(Pump(
      [&] {
        idle.Poll();
        return idle.open;
      },
      {host.get()}));
  idle.Send(CreateFrame(1));  // then nothing more
  ASSERT_TRUE(Pump(
      [&] {
        idle.Poll();
        return !idle.replies.empty();
      },
      {host.get()}));
  EXPECT_EQ(server.directory().matchCount(), 2u);

  // The host sends keep-alives all along (a fifth of the time-out apart), the raw link nothing:
  // neither lists, creates nor joins again, and both go at the time-out.
  const double heard = now;
  // 400 frames are 12.5 s, well past the 5 s time-out; the default 100 would stop short of it.
  ASSERT_TRUE(Pump(
      [&] {
        idle.Poll();
        return idle.closed;
      },
      {host.get()}, 400));
  EXPECT_GE(now - heard, kIdleTimeout) << "closed before its time";
  EXPECT_LT(now - heard, kIdleTimeout + 0.5);
  // Zero means the host went as well, although its keep-alives kept coming: they do not count as
  // match making.
  EXPECT_EQ(server.clientCount(), 0u);
  EXPECT_GE(now - created, kIdleTimeout);
  EXPECT_EQ(server.directory().matchCount(), 0u) << "the links' matches went with them";

  // A searcher that goes on listing stays.
  auto searcher = Client("bob");
  // Each round lists and then waits 80 frames, 2.5 s. Three rounds add up to more than 7.5 s, past
  // the time-out, yet no gap between listings reaches 5 s.
  for (int n = 0; n < 3; ++n) {
    List(*searcher);
    Pump([] { return false; }, {searcher.get()}, static_cast<int>(kIdleTimeout * 32 / 2));
  }
  // Counted before ServiceAnswers, which opens another link.
  EXPECT_EQ(server.clientCount(), 1u);
  EXPECT_TRUE(ServiceAnswers());
}

TEST_F(MatchMakerServerTest, OneLinkHoldsABoundedNumberOfMatches) {
  auto greedy = Client("alice");
  for (std::size_t i = 0; i < kMaxMatches; ++i) Create(*greedy, "Merryvale");
  std::vector<std::string> refusals;
  // All three requests are sent before any frame runs, so they are outstanding together and each
  // needs its own refusal.
  for (int i = 0; i < 3; ++i)
    greedy->CreateMatch("Merryvale", 2, true, "", "", "", 1000, 7,
                        [&](bool ok, const std::string& why, const MatchInfo& m) {
                          EXPECT_FALSE(ok);
                          EXPECT_EQ(m.networkId, 0u);
                          refusals.push_back(why);
                        });
  ASSERT_TRUE(Pump([&] { return refusals.size() == 3; }, {greedy.get()}));
  EXPECT_EQ(refusals, std::vector<std::string>(3, "too many matches"));
  EXPECT_EQ(server.directory().matchCount(), kMaxMatches);

  auto other = Client("bob");
  Create(*other, "Merryvale");  // the bound is the link's, not the service's
  EXPECT_EQ(server.directory().matchCount(), kMaxMatches + 1);
}

TEST_F(MatchMakerServerTest, AFloodOfBadFramesIsLoggedAtABoundedRate) {
  engine::Context device;
  engine::ContextScope scope(device);
  std::vector<std::string> lines;
  // Other parts may log to the same context, so only the match maker's lines are kept.
  device.log().onEntry().Add([&](const engine::LogEntry& e) {
    if (e.message.find("match maker:") != std::string::npos) lines.push_back(e.message);
  });
  auto host = Client("alice");
  Create(*host, "Merryvale");

  // One packet just under the transport's bound, every frame of it of a type nobody sends here,
  // then one of garbled requests, each answered as bad.
  std::vector<std::uint8_t> unexpected;
  while (unexpected.size() + 4 <= 127 * 1024) unexpected.insert(unexpected.end(), {0x00, 0x00, 0x21, 0x00});
  std::vector<std::uint8_t> garbled;
  // Six bytes a frame, 1000 frames in one packet.
  for (int i = 0; i < 1000; ++i) garbled.insert(garbled.end(), {0x02, 0x00, 0x64, 0x00, 0x01, 0x09});
  ASSERT_TRUE(network.Inject("alice", "mm", unexpected));
  ASSERT_TRUE(network.Inject("alice", "mm", garbled));
  // Two frames are 1/16 s, so both packets fall well within one second of the log limit.
  Pump([] { return false; }, {host.get()}, 2);
  // Both kinds of bad frame draw on the same allowance: ten lines in all, not ten each.
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kBadFrameLogs));

  // Once the second is over, one line counts the rest.
  Pump([] { return false; }, {host.get()}, 40);
  // The 40 frames just run are 1.25 s, enough to end the second; just one line is added, however
  // many frames were dropped.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kBadFrameLogs) + 1);
  // The first packet holds 127 * 1024 / 4 = 32512 frames; with the 1000 garbled ones and less the
  // 10 logged, the line reports 33502.
  EXPECT_EQ(lines.back(), "match maker: " + std::to_string(unexpected.size() / 4 + 1000 - kBadFrameLogs) +
                              " more bad frames not logged");
  // The flood came in under alice's name, and her match is still there: bad frames alone did not
  // close the link.
  EXPECT_EQ(server.directory().matchCount(), 1u);
  EXPECT_TRUE(ServiceAnswers());
}

}  // namespace
