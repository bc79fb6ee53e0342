// The loopback match maker under a crowd of hostile links, on the in-memory network and a clock
// the test holds: 2,000 links in all, of which idle ones, squatters that only send keep-alives and
// poisoners that advertise matches pointing elsewhere, while real pairs search with the game's
// own client. Every pair meets within 5 s.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/net/MatchProtocol.h"
#include "engine/net/MatchServiceClient.h"
#include "engine/net/MemoryNetwork.h"
#include "engine/net/NetworkMatch.h"
#include "services/matchmaker/MatchMakerServer.h"

namespace {

using namespace engine::net;

constexpr int kDomain = 7;
constexpr double kTick = 1.0 / 32;
constexpr int kPairs = 20;
constexpr int kIdleLinks = 1000;
constexpr int kLateIdleLinks = 850;
constexpr int kSquatters = 100;
constexpr int kPoisoners = 10;
constexpr int kLinksPerAttackingHost = 10;
constexpr double kMeetWithin = 5;

// A link held with the bare transport, as an attacker holds it.
struct RawLink {
  std::unique_ptr<ITransport> transport;
  TransportConnId conn = 0;
  bool open = false;
  bool closed = false;
  int replies = 0;

  RawLink(MemoryNetwork& network, const std::string& host) : transport(network.CreateTransport(host)) {
    conn = transport->Connect("mm:9010");
  }
  void Poll() {
    std::vector<TransportEvent> events;
    transport->Poll(events);
    for (const auto& e : events) {
      open = open || e.eKind == TransportEvent::Kind::Connected;
      closed = closed || e.eKind == TransportEvent::Kind::Closed;
      replies += e.eKind == TransportEvent::Kind::Received ? 1 : 0;
    }
  }
  void Send(const std::vector<std::uint8_t>& frame) { transport->Send(conn, frame); }
};

std::string Host(const char* sKind, int n) { return std::string(sKind) + std::to_string(n / kLinksPerAttackingHost); }

// The rating each pair meets at: far enough apart that a guest's window holds only its own band.
int Elo(int nPair) { return 1000 + 200 * nPair; }

class MatchMakerCrowdTest : public ::testing::Test {
 protected:
  engine::ManualClock clock;
  MemoryNetwork network{clock};
  matchmaker::MatchMakerServer server{network.CreateTransport("mm"), clock};
  double now = 0;
  std::vector<std::unique_ptr<RawLink>> attackers;

  void SetUp() override { ASSERT_TRUE(server.Listen(9010)); }

  void Step(const std::vector<NetworkMatch*>& clients) {
    server.Poll();
    for (NetworkMatch* c : clients) c->Poll(now);
    clock.Advance(kTick);
    now += kTick;
  }
  void Open(const char* sKind, int nCount, int nFirst = 0) {
    for (int n = nFirst; n < nFirst + nCount; ++n)
      attackers.push_back(std::make_unique<RawLink>(network, Host(sKind, n)));
  }
};

// One real player: the host creates the game's match and serves it; the guest lists as the game
// does and joins the first match in its rating window, and searches again when the host it was
// given is not its partner (a poisoned match leads nowhere) or the service turned it away.
struct Pair {
  int nIndex = 0;
  std::unique_ptr<NetworkMatch> host;
  std::unique_ptr<NetworkMatch> guest;
  std::string sHostAddress;
  bool bServed = false;
  bool bBusy = false;
  double fNextSearch = 0;
  double fMetAt = -1;
  int nSearches = 0;
};

TEST_F(MatchMakerCrowdTest, EveryRealPairMeetsWithinFiveSecondsThroughIdleSquattingAndPoisoningLinks) {
  // The crowd comes first: idle links, squatters and poisoners, each attacking host with ten.
  Open("idle", kIdleLinks);
  Open("squat", kSquatters);
  std::vector<RawLink*> squatters;
  for (std::size_t i = kIdleLinks; i < attackers.size(); ++i) squatters.push_back(attackers[i].get());
  std::vector<std::unique_ptr<RawLink>> poisoners;
  for (int n = 0; n < kPoisoners; ++n)
    poisoners.push_back(std::make_unique<RawLink>(network, "poison" + std::to_string(n)));
  for (int i = 0; i < 4; ++i) Step({});
  for (auto& link : attackers) link->Poll();

  // Each poisoner asks for 16 matches of 64 places at the pairs' ratings, served at 127.0.0.1:1.
  std::uint32_t nRequest = 1;
  for (int p = 0; p < kPoisoners; ++p) {
    poisoners[p]->Poll();
    for (int m = 0; m < 16; ++m) {
      const int nElo = Elo((p * 16 + m) % kPairs);
      poisoners[p]->Send(MatchProtocol::BuildRequest(nRequest++, MatchProtocol::Request::Create, [&](NetworkWriter& w) {
        MatchProtocol::WriteCreate(w, {"Merryvale", 64, true, "", "", "", nElo, kDomain});
      }));
    }
  }
  for (int i = 0; i < 4; ++i) Step({});
  // They serve whatever matches they were given (ids are the directory's, counted from 1).
  for (int p = 0; p < kPoisoners; ++p) {
    for (MatchId id = 1; id <= static_cast<MatchId>(kPoisoners * 16); ++id) {
      poisoners[p]->Send(
          MatchProtocol::BuildRequest(nRequest++, MatchProtocol::Request::SetAddress, [&](NetworkWriter& w) {
            MatchProtocol::WriteMatchId(w, id);
            w.WriteString("127.0.0.1:1");
          }));
    }
  }
  for (int i = 0; i < 4; ++i) Step({});
  const std::size_t nPoisonMatches = server.directory().matchCount();
  EXPECT_LE(nPoisonMatches, kPoisoners * matchmaker::MatchMakerSettings::kDefaultMaxMatchesPerLink);
  EXPECT_GT(nPoisonMatches, 0u);

  // Then the real players, each on its own device.
  std::vector<Pair> pairs(kPairs);
  std::vector<NetworkMatch*> clients;
  for (int i = 0; i < kPairs; ++i) {
    Pair& pair = pairs[static_cast<std::size_t>(i)];
    pair.nIndex = i;
    const auto make = [&](const std::string& sHost) {
      return std::make_unique<NetworkMatch>(std::make_unique<MatchServiceClient>(
          network.CreateTransport(sHost), "mm:9010", 10.0, MatchProtocol::kKeepAliveSeconds));
    };
    pair.host = make("host" + std::to_string(i));
    pair.guest = make("guest" + std::to_string(i));
    clients.push_back(pair.host.get());
    clients.push_back(pair.guest.get());
    pair.host->CreateMatch("Merryvale", 2, true, "", "", "", Elo(i), kDomain,
                           [&pair](bool ok, const std::string& why, const MatchInfo& info) {
                             ASSERT_TRUE(ok) << why;
                             pair.host->SetMatchAddress(
                                 info.networkId, "0.0.0.0:7777",
                                 [&pair](bool served, const std::string&) { pair.bServed = served; });
                           });
    pair.sHostAddress = "host" + std::to_string(i) + ":7777";
    pair.fNextSearch = 0.25;
  }

  const double start = now;
  int nLate = 0;
  int nMet = 0;
  std::vector<std::string> misled;
  while (nMet < kPairs && now - start <= kMeetWithin) {
    // More links keep arriving while the pairs search, until 2,000 links have come.
    if (nLate < kLateIdleLinks) {
      Open("late", 50, nLate);
      nLate += 50;
    }
    // The squatters hold their links with keep-alives alone.
    for (RawLink* squatter : squatters)
      if (static_cast<int>(now / kTick) % 16 == 0) squatter->Send(MatchProtocol::BuildKeepAlive());
    for (Pair& pair : pairs) {
      if (pair.fMetAt >= 0 || pair.bBusy || now < pair.fNextSearch) continue;
      pair.bBusy = true;
      ++pair.nSearches;
      const int nElo = Elo(pair.nIndex);
      pair.guest->ListMatches(
          0, 10, "Merryvale", true, nElo, kDomain,
          [this, &pair, &nMet, &misled, nElo](bool ok, const std::string&, const std::vector<MatchDesc>& matches) {
            const auto retry = [this, &pair] {
              pair.bBusy = false;
              pair.fNextSearch = now + 0.5;
            };
            const MatchDesc* chosen = nullptr;
            for (const MatchDesc& desc : matches)
              if (ok && desc.averageEloScore >= nElo - 50 && desc.averageEloScore <= nElo + 50) {
                chosen = &desc;
                break;
              }
            if (chosen == nullptr) return retry();
            pair.guest->JoinMatch(
                chosen->networkId, "", "", "", nElo, kDomain,
                [this, &pair, &nMet, &misled, retry](bool joined, const std::string&, const MatchInfo& info) {
                  if (joined && info.address == pair.sHostAddress) {
                    pair.fMetAt = now;
                    ++nMet;
                    return;
                  }
                  if (joined) misled.push_back(info.address);
                  // Nobody the guest can play answers there: it searches again.
                  retry();
                });
          });
    }
    Step(clients);
  }

  for (const Pair& pair : pairs) {
    EXPECT_TRUE(pair.bServed) << "pair " << pair.nIndex;
    EXPECT_GE(pair.fMetAt, 0) << "pair " << pair.nIndex << " never met (" << pair.nSearches << " searches)";
    if (pair.fMetAt >= 0) {
      EXPECT_LE(pair.fMetAt - start, kMeetWithin) << "pair " << pair.nIndex;
    }
  }
  EXPECT_EQ(nMet, kPairs);
  EXPECT_EQ(kIdleLinks + kSquatters + kPoisoners + 2 * kPairs + nLate, 2000);
  // The service never serves more links than its places.
  EXPECT_LE(server.clientCount(), matchmaker::MatchMakerSettings::kDefaultMaxLinks);
  // A poisoned match leads its guest to the poisoner itself, never to the address it named.
  for (const std::string& sAddress : misled) EXPECT_EQ(sAddress.rfind("poison", 0), 0u) << sAddress;
}

TEST_F(MatchMakerCrowdTest, OneHostHoldsABoundedShareOfTheLinksAndASnipingLinkOneSeat) {
  // Links from one host past its share are closed as they come.
  std::vector<std::unique_ptr<RawLink>> crowd;
  for (std::size_t n = 0; n < matchmaker::MatchMakerSettings::kDefaultMaxLinksPerHost + 5; ++n)
    crowd.push_back(std::make_unique<RawLink>(network, "crowd"));
  for (int i = 0; i < 4; ++i) Step({});
  int nClosed = 0;
  for (auto& link : crowd) {
    link->Poll();
    nClosed += link->closed ? 1 : 0;
  }
  EXPECT_EQ(nClosed, 5);
  EXPECT_EQ(server.clientCount(), matchmaker::MatchMakerSettings::kDefaultMaxLinksPerHost);

  // A link that joins every match it is shown keeps one seat: each join gives the last one back.
  const auto make = [&](const std::string& sHost) {
    return std::make_unique<NetworkMatch>(
        std::make_unique<MatchServiceClient>(network.CreateTransport(sHost), "mm:9010", 10.0, 1.0));
  };
  std::vector<std::unique_ptr<NetworkMatch>> hosts;
  std::vector<NetworkMatch*> clients;
  for (int i = 0; i < 3; ++i) {
    hosts.push_back(make("host" + std::to_string(i)));
    clients.push_back(hosts.back().get());
    NetworkMatch* host = hosts.back().get();
    host->CreateMatch("Merryvale", 2, true, "", "", "", 1000, kDomain,
                      [host](bool ok, const std::string&, const MatchInfo& info) {
                        if (ok) host->SetMatchAddress(info.networkId, "0.0.0.0:7777", [](bool, const std::string&) {});
                      });
  }
  for (int i = 0; i < 8; ++i) Step(clients);
  auto sniper = make("sniper");
  clients.push_back(sniper.get());
  std::vector<MatchDesc> shown;
  sniper->ListMatches(0, 10, "", true, 1000, kDomain,
                      [&](bool, const std::string&, const std::vector<MatchDesc>& m) { shown = m; });
  for (int i = 0; i < 8; ++i) Step(clients);
  ASSERT_EQ(shown.size(), 3u);
  int nJoined = 0;
  for (const MatchDesc& desc : shown)
    sniper->JoinMatch(desc.networkId, "", "", "", 1000, kDomain,
                      [&](bool ok, const std::string&, const MatchInfo&) { nJoined += ok ? 1 : 0; });
  for (int i = 0; i < 8; ++i) Step(clients);
  EXPECT_EQ(nJoined, 3);

  // The one it was shown first is held for it a moment; then another searcher finds the two it left.
  auto searcher = make("searcher");
  clients.push_back(searcher.get());
  std::vector<MatchDesc> found;
  bool listed = false;
  searcher->ListMatches(0, 10, "", true, 1000, kDomain, [&](bool, const std::string&, const std::vector<MatchDesc>& m) {
    found = m;
    listed = true;
  });
  for (int i = 0; i < 8; ++i) Step(clients);
  ASSERT_TRUE(listed);
  EXPECT_EQ(found.size(), 1u) << "the first held for the searcher it was shown to";
  for (int i = 0; i < 4 * 32; ++i) Step(clients);
  listed = false;
  searcher->ListMatches(0, 10, "", true, 1000, kDomain, [&](bool, const std::string&, const std::vector<MatchDesc>& m) {
    found = m;
    listed = true;
  });
  for (int i = 0; i < 8; ++i) Step(clients);
  ASSERT_TRUE(listed);
  EXPECT_EQ(found.size(), 2u);
}

}  // namespace
