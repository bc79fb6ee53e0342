/*
 * Carries whole messages over ENet and maps its peers to connection ids. One host, created by
 * Listen or by the first Connect, serves both incoming and outgoing links. Each adopted peer is
 * recorded twice: the map leads from id to peer for Send and Close, and the peer's data pointer
 * leads back to the id for Poll. Clearing that pointer is how a link is disowned, so that its
 * remaining events are swallowed.
 */
#include "engine/net/EnetTransport.h"

#include <enet/enet.h>

#include <cstdint>
#include <map>

#include "engine/Log.h"

namespace engine::net {

namespace {

// Our frames are at most 64 KiB; a peer may not make us buffer more than this.
constexpr std::size_t kMaxPacketBytes = 128 * 1024;
constexpr std::size_t kMaxWaitingBytes = 4 * 1024 * 1024;

TransportConnId IdOf(const ENetPeer* peer) {
  // The data pointer holds the id itself and not an address; null reads as 0, meaning no link.
  return static_cast<TransportConnId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

std::string AddressText(const ENetAddress& address) {
  char host[64] = {};
  if (enet_address_get_host_ip(&address, host, sizeof host) != 0) return {};
  return std::string(host) + ":" + std::to_string(address.port);
}

}  // namespace

struct EnetTransport::Impl {
  EnetOptions options;
  ENetHost* host = nullptr;
  bool bListening = false;
  std::uint16_t nPort = 0;
  TransportConnId nNextConn = 1;
  std::map<TransportConnId, ENetPeer*> peers;

  bool CreateHost(const ENetAddress* address) {
    host = enet_host_create(address, options.nMaxPeers, 1, 0, 0);
    if (host == nullptr) return false;
    host->maximumPacketSize = kMaxPacketBytes;
    host->maximumWaitingData = kMaxWaitingBytes;
    return true;
  }

  TransportConnId Adopt(ENetPeer* peer) {
    // Ids start at 1 and count up, so a reused ENet peer slot still gets a new id.
    const TransportConnId id = nNextConn++;
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    peers[id] = peer;
    // The 0 leaves ENet's own retry limit in place; just the minimum and maximum times are set.
    enet_peer_timeout(peer, 0, options.nTimeoutMinimumMs, options.nTimeoutMaximumMs);
    return id;
  }
};

EnetTransport::EnetTransport(EnetOptions options) : m_impl(std::make_unique<Impl>()) {
  m_impl->options = std::move(options);
  if (enet_initialize() != 0) LogError("ENet could not be initialised");
}

EnetTransport::~EnetTransport() {
  if (m_impl->host == nullptr) return;
  // Tell every peer now: the host is gone once this returns.
  for (auto& [id, peer] : m_impl->peers) {
    peer->data = nullptr;
    enet_peer_disconnect(peer, 0);
  }
  // Disconnecting only queues the notice, so it has to be flushed before the host is destroyed.
  enet_host_flush(m_impl->host);
  enet_host_destroy(m_impl->host);
}

bool EnetTransport::Listen(std::uint16_t port) {
  if (m_impl->host != nullptr) return false;
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, m_impl->options.sBindHost.c_str()) != 0) {
    LogError("ENet: bad bind address '" + m_impl->options.sBindHost + "'");
    return false;
  }
  address.port = port;
  if (!m_impl->CreateHost(&address)) return false;
  ENetAddress bound{};
  // With port 0 the system picks one, so the real number is read back from the socket.
  m_impl->nPort = enet_socket_get_address(m_impl->host->socket, &bound) == 0 ? bound.port : port;
  m_impl->bListening = true;
  return true;
}

std::uint16_t EnetTransport::listeningPort() const { return m_impl->bListening ? m_impl->nPort : 0; }

std::string EnetTransport::localAddress() const {
  if (!m_impl->bListening) return {};
  return m_impl->options.sBindHost + ":" + std::to_string(m_impl->nPort);
}

TransportConnId EnetTransport::Connect(const std::string& address) {
  std::string hostText;
  std::uint16_t port = 0;
  ENetAddress target{};
  if (!SplitAddress(address, hostText, port) || enet_address_set_host_ip(&target, hostText.c_str()) != 0) return 0;
  target.port = port;
  // Without a listening host, one is made with no bound address. Listen refuses once any host
  // exists, so a transport that needs both must listen first.
  if (m_impl->host == nullptr && !m_impl->CreateHost(nullptr)) return 0;
  ENetPeer* peer = enet_host_connect(m_impl->host, &target, 1, 0);
  if (peer == nullptr) return 0;
  return m_impl->Adopt(peer);
}

bool EnetTransport::Send(TransportConnId conn, std::span<const std::uint8_t> bytes) {
  auto it = m_impl->peers.find(conn);
  if (it == m_impl->peers.end()) return false;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet == nullptr) return false;
  // ENet takes over the packet only when the send succeeds; after a failure it still has to be
  // destroyed here.
  if (enet_peer_send(it->second, 0, packet) < 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void EnetTransport::Close(TransportConnId conn) {
  auto it = m_impl->peers.find(conn);
  if (it == m_impl->peers.end()) return;
  // Its later events belong to nobody: this side raises none for a link it closed.
  it->second->data = nullptr;
  enet_peer_disconnect(it->second, 0);
  m_impl->peers.erase(it);
}

void EnetTransport::Poll(std::vector<TransportEvent>& out) {
  if (m_impl->host == nullptr) return;
  ENetEvent event;
  while (enet_host_service(m_impl->host, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        TransportConnId id = IdOf(event.peer);
        // A peer made by Connect already has its id, so 0 means an incoming link. Without
        // listening it is reset at once, which raises no event.
        if (id == 0) {
          if (!m_impl->bListening) {
            enet_peer_reset(event.peer);
            break;
          }
          id = m_impl->Adopt(event.peer);
        }
        out.push_back({TransportEvent::Kind::Connected, id, AddressText(event.peer->address), {}});
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const TransportConnId id = IdOf(event.peer);
        if (id != 0 && event.channelID == 0) {
          const auto* data = event.packet->data;
          // Copies the bytes, since the packet is destroyed just below.
          out.push_back({TransportEvent::Kind::Received, id, {}, {data, data + event.packet->dataLength}});
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const TransportConnId id = IdOf(event.peer);
        event.peer->data = nullptr;
        // Links ended by Close have no id any more and raise nothing; a failed Connect still has
        // one and is reported as Closed.
        if (id != 0 && m_impl->peers.erase(id) != 0) out.push_back({TransportEvent::Kind::Closed, id, {}, {}});
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
}

void EnetTransport::Flush() {
  if (m_impl->host != nullptr) enet_host_flush(m_impl->host);
}

void EnetTransport::WaitForTraffic(int timeoutMs) {
  if (m_impl->host == nullptr || timeoutMs <= 0) return;
  // Waits without reading anything; the next Poll picks up what arrived.
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
  enet_socket_wait(m_impl->host->socket, &condition, static_cast<enet_uint32>(timeoutMs));
}

}  // namespace engine::net
