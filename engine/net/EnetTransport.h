#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/ITransport.h"

namespace engine::net {

struct EnetOptions {
  // Only this machine by default; a LAN session needs "0.0.0.0" on purpose.
  std::string sBindHost = "127.0.0.1";
  // Links at once (ENet's peer slots); a game needs a few, a match maker one per game.
  static constexpr std::size_t kDefaultMaxPeers = 16;
  // The most ENet can number.
  static constexpr std::size_t kMostPeers = 4095;
  std::size_t nMaxPeers = kDefaultMaxPeers;
  // A silent peer counts as lost after this long (ENet's own pings keep a live one going).
  std::uint32_t nTimeoutMinimumMs = 3000;
  std::uint32_t nTimeoutMaximumMs = 10000;
};

// Separate processes over ENet: reliable, ordered channel 0 carries every message. ENet's own
// pings and time-outs tell a lost peer. Numeric IPv4 addresses only, so that nothing blocks on a
// name lookup.
class EnetTransport final : public ITransport {
 public:
  explicit EnetTransport(EnetOptions options = {});
  ~EnetTransport() override;

  bool Listen(std::uint16_t port) override;
  std::uint16_t listeningPort() const override;
  std::string localAddress() const override;
  TransportConnId Connect(const std::string& address) override;
  bool Send(TransportConnId conn, std::span<const std::uint8_t> bytes) override;
  void Close(TransportConnId conn) override;
  void Poll(std::vector<TransportEvent>& out) override;
  void Flush() override;
  void WaitForTraffic(int timeoutMs) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine::net
