#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/ITransport.h"
#include "engine/net/MatchDirectory.h"
#include "engine/net/NetworkReader.h"

namespace matchmaker {

// The loopback match maker: the match directory of the devices of several processes, served over
// a transport (ENet in its own executable, the in-memory network in tests). One session per
// client link: when the link ends, its matches go. Runs on the thread that polls it.
class MatchMakerServer {
 public:
  explicit MatchMakerServer(std::unique_ptr<engine::net::ITransport> transport);

  bool Listen(std::uint16_t port);
  std::uint16_t port() const { return m_transport->listeningPort(); }
  // Answers every request that arrived.
  void Poll();
  // Blocks up to timeoutMs for traffic, for the service's own loop.
  void Wait(int timeoutMs) { m_transport->WaitForTraffic(timeoutMs); }

  engine::net::MatchDirectory& directory() { return m_directory; }
  std::size_t clientCount() const { return m_clients.size(); }

 private:
  struct Client {
    engine::net::MatchDirectory::SessionId nSession = 0;
    std::string sPeerHost;
  };
  void Handle(engine::net::TransportConnId conn, Client& client, const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> Answer(Client& client, engine::net::NetworkReader& body);
  std::string ServedAddress(const Client& client, const std::string& given) const;

  std::unique_ptr<engine::net::ITransport> m_transport;
  engine::net::MatchDirectory m_directory;
  std::map<engine::net::TransportConnId, Client> m_clients;
  std::vector<engine::net::TransportEvent> m_events;
};

}  // namespace matchmaker
