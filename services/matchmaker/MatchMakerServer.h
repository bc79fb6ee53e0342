#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/net/ITransport.h"
#include "engine/net/MatchDirectory.h"
#include "engine/net/MatchProtocol.h"
#include "engine/net/NetworkReader.h"

namespace matchmaker {

struct MatchMakerSettings {
  static constexpr std::size_t kDefaultMaxLinks = 1024;
  static constexpr std::size_t kDefaultMaxLinksPerHost = 16;
  // A game hosts one match at a time; a second covers a new one made before the old one's drop
  // arrived.
  static constexpr std::size_t kDefaultMaxMatchesPerLink = 2;

  // A link that has neither listed, created nor joined a match this long is closed and its
  // matches go, whatever keep-alives it sends: a game meets its opponent well within it.
  double fIdleTimeoutSeconds = engine::net::MatchProtocol::kDefaultIdleTimeoutSeconds;
  // Matches one link may hold at once; further creates are answered with a failure.
  std::size_t nMaxMatchesPerLink = kDefaultMaxMatchesPerLink;
  // Links served at once. Past it a new link pushes out the one that has done nothing for the
  // longest and hosts no match; with none such, the new link is closed.
  std::size_t nMaxLinks = kDefaultMaxLinks;
  // Links from one host at once; more are closed as they come.
  std::size_t nMaxLinksPerHost = kDefaultMaxLinksPerHost;
  // How long a match listed to one searcher is kept from the others.
  double fHoldSeconds = 3;
  // Lists and joins each link may ask for: this many a second on average, in bursts of at most
  // nRequestBurst; more are answered with a failure.
  double fListsPerSecond = 2;
  double fJoinsPerSecond = 1;
  double fRequestBurst = 4;
  // Bad frames are each dropped (or answered as bad) but logged at most this often a second;
  // the rest are counted in one line.
  int nBadFrameLogsPerSecond = 10;
  // Links closed (idle, pushed out, one too many) are logged as sparingly.
  int nClosedLinkLogsPerSecond = 10;
};

// The loopback match maker: the match directory of the devices of several processes, served over
// a transport (ENet in its own executable, the in-memory network in tests). One session per
// client link: when the link ends or falls idle, its matches go. A match is served where its host's
// link comes from, whatever address the host names, so that nobody can send searchers elsewhere.
// The links served at once, those of one host, and each link's lists and joins are bounded. Runs on
// the thread that polls it; time comes from the clock it is given.
class MatchMakerServer {
 public:
  MatchMakerServer(std::unique_ptr<engine::net::ITransport> transport, const engine::IClockSource& clock,
                   MatchMakerSettings settings = {});

  bool Listen(std::uint16_t port);
  std::uint16_t port() const { return m_transport->listeningPort(); }
  // Answers every request that arrived and closes the links that fell idle.
  void Poll();
  // Blocks up to timeoutMs for traffic, for the service's own loop.
  void Wait(int timeoutMs) { m_transport->WaitForTraffic(timeoutMs); }

  engine::net::MatchDirectory& directory() { return m_directory; }
  std::size_t clientCount() const { return m_clients.size(); }

 private:
  // Requests allowed now, refilled at a steady rate up to a burst.
  struct RateBucket {
    double fTokens = 0;
    double fAt = 0;
    bool Take(double now, double perSecond, double burst);
  };
  struct Client {
    engine::net::MatchDirectory::SessionId nSession = 0;
    std::string sPeerHost;
    // The last list, create or join (the link's opening before any).
    double fLastActive = 0;
    RateBucket lists;
    RateBucket joins;
  };
  // Takes in a new link, or closes it; false when it was closed.
  bool Admit(engine::net::TransportConnId conn, const std::string& sHost);
  void CloseLink(std::map<engine::net::TransportConnId, Client>::iterator it, const char* sWhy);
  double Now() const;
  void Handle(engine::net::TransportConnId conn, Client& client, const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> Answer(Client& client, engine::net::NetworkReader& body);
  std::string ServedAddress(const Client& client, const std::string& given) const;
  void CloseIdleLinks(double now);
  // Lines of one kind, at most a number a second; the rest counted in one line.
  struct LogLimit {
    const char* sWhat = "";
    bool bError = true;
    double fStart = 0;
    int nLogged = 0;
    std::uint64_t nUnlogged = 0;
    void Log(const std::string& line, double now, int perSecond);
    void CloseWindow(double now);
  };
  void LogBadFrame(const std::string& line);
  void LogClosedLink(const std::string& line);
  void CloseLogWindow(double now);

  std::unique_ptr<engine::net::ITransport> m_transport;
  const engine::IClockSource& m_clock;
  MatchMakerSettings m_settings;
  engine::net::MatchDirectory m_directory;
  std::map<engine::net::TransportConnId, Client> m_clients;
  std::vector<engine::net::TransportEvent> m_events;
  LogLimit m_badFrames{"bad frames", true};
  LogLimit m_closedLinks{"closed links", false};
};

}  // namespace matchmaker
