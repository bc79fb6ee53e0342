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
  // A link that has sent nothing this long is closed and its matches go; clients keep theirs
  // alive well within it.
  double fIdleTimeoutSeconds = engine::net::MatchProtocol::kDefaultIdleTimeoutSeconds;
  // Matches one link may hold at once; further creates are answered with a failure.
  std::size_t nMaxMatchesPerLink = engine::net::MatchDirectory::kDefaultMaxMatchesPerSession;
  // Bad frames are each dropped (or answered as bad) but logged at most this often a second;
  // the rest are counted in one line.
  int nBadFrameLogsPerSecond = 10;
};

// The loopback match maker: the match directory of the devices of several processes, served over
// a transport (ENet in its own executable, the in-memory network in tests). One session per
// client link: when the link ends or falls idle, its matches go. Runs on the thread that polls it;
// time comes from the clock it is given.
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
  struct Client {
    engine::net::MatchDirectory::SessionId nSession = 0;
    std::string sPeerHost;
    double fLastHeard = 0;
  };
  double Now() const;
  void Handle(engine::net::TransportConnId conn, Client& client, const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> Answer(Client& client, engine::net::NetworkReader& body);
  std::string ServedAddress(const Client& client, const std::string& given) const;
  void CloseIdleLinks(double now);
  void LogBadFrame(const std::string& line);
  void CloseLogWindow(double now);

  std::unique_ptr<engine::net::ITransport> m_transport;
  const engine::IClockSource& m_clock;
  MatchMakerSettings m_settings;
  engine::net::MatchDirectory m_directory;
  std::map<engine::net::TransportConnId, Client> m_clients;
  std::vector<engine::net::TransportEvent> m_events;
  double m_fLogWindowStart = 0;
  int m_nLoggedInWindow = 0;
  std::uint64_t m_nUnlogged = 0;
};

}  // namespace matchmaker
