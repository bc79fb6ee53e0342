/*
 * Declares a transport that stands for one named host and keeps its links in a Core shared with
 * the other hosts of its network.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/net/ITransport.h"
#include "engine/net/MemoryNetwork.h"

namespace engine::net {

// One device's end of a MemoryNetwork (made by MemoryNetwork::CreateTransport).
class MemoryTransport final : public ITransport {
 public:
  MemoryTransport(std::shared_ptr<MemoryNetwork::Core> core, std::string hostName);
  ~MemoryTransport() override;

  bool Listen(std::uint16_t port) override;
  std::uint16_t listeningPort() const override { return m_nPort; }
  std::string localAddress() const override;
  TransportConnId Connect(const std::string& address) override;
  bool Send(TransportConnId conn, std::span<const std::uint8_t> bytes) override;
  void Close(TransportConnId conn) override;
  void Poll(std::vector<TransportEvent>& out) override;

  const std::string& hostName() const { return m_sHost; }

 private:
  // Shared ownership: the Core stays valid for Detach even after the MemoryNetwork is destroyed.
  std::shared_ptr<MemoryNetwork::Core> m_core;
  std::string m_sHost;
  // 0 until Listen succeeds.
  std::uint16_t m_nPort = 0;
};

}  // namespace engine::net
