/*
 * Forwards the network calls to the shared Core, passing `this` as the endpoint key, and keeps
 * only the host name and the listening port itself.
 */
#include "engine/net/MemoryTransport.h"

#include "engine/net/MemoryNetworkCore.h"

namespace engine::net {

MemoryTransport::MemoryTransport(std::shared_ptr<MemoryNetwork::Core> core, std::string hostName)
    : m_core(std::move(core)), m_sHost(std::move(hostName)) {}

// The Core holds raw pointers to this object, so they must be removed before it goes.
MemoryTransport::~MemoryTransport() { m_core->Detach(this); }

bool MemoryTransport::Listen(std::uint16_t port) {
  // One port per transport: once listening, a second Listen fails, even for the same port.
  if (m_nPort != 0) return false;
  std::uint16_t chosen = 0;
  if (!m_core->Listen(this, m_sHost, port, chosen)) return false;
  m_nPort = chosen;
  return true;
}

std::string MemoryTransport::localAddress() const {
  return m_nPort != 0 ? m_sHost + ":" + std::to_string(m_nPort) : std::string();
}

TransportConnId MemoryTransport::Connect(const std::string& address) { return m_core->Connect(this, m_sHost, address); }

bool MemoryTransport::Send(TransportConnId conn, std::span<const std::uint8_t> bytes) {
  return m_core->Send(this, conn, bytes);
}

void MemoryTransport::Close(TransportConnId conn) { m_core->Close(this, conn); }

void MemoryTransport::Poll(std::vector<TransportEvent>& out) { m_core->Poll(this, out); }

}  // namespace engine::net
