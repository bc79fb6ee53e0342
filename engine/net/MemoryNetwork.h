#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/net/IMatchService.h"
#include "engine/net/ITransport.h"
#include "engine/net/MatchDirectory.h"

namespace engine {
class Context;
}

namespace engine::net {

// The network between the devices of one process: no sockets, no threads. A message is
// delivered at the receiving device's next network phase once the latency has passed on the
// shared clock, in send order. Knobs for tests: latency, holding one direction of a link (the link
// stays alive but silent), killing links (a loss on both ends), a tap on what is sent and
// injection of raw bytes. It also holds the in-memory match maker that its devices share.
//
// Transports and match services made here may outlive this object; they then see a dead network.
class MemoryNetwork {
 public:
  using Tap =
      std::function<void(const std::string& fromHost, const std::string& toHost, std::span<const std::uint8_t> bytes)>;

  explicit MemoryNetwork(const IClockSource& clock);
  ~MemoryNetwork();
  MemoryNetwork(const MemoryNetwork&) = delete;
  MemoryNetwork& operator=(const MemoryNetwork&) = delete;

  // Points the device's transports and match maker at this network; its host name is its own.
  void Attach(Context& device);
  std::unique_ptr<ITransport> CreateTransport(const std::string& hostName);
  std::unique_ptr<IMatchService> CreateMatchService();
  MatchDirectory& matchDirectory();

  // One way, every message from now on; 0 delivers at the receiver's next network phase.
  void SetLatency(double seconds);
  // Each message's latency from now on varies by up to fraction of it (0..1) either way, drawn
  // from the seed: the same seed gives the same delays. Messages of one link still arrive in the
  // order they were sent, as on a reliable link.
  void SetJitter(double fraction, std::uint64_t seed);
  // That share of messages (0..0.9) is lost on the wire and sent again by the reliable link one
  // round trip later, drawn from the seed; nothing is lost for good.
  void SetLoss(double probability, std::uint64_t seed);
  // While held, nothing from fromHost reaches toHost; it arrives once released.
  void SetHold(const std::string& fromHost, const std::string& toHost, bool hold);
  // Cuts every link between the two hosts at once: both ends see the link closed, pending
  // messages are lost.
  void Kill(const std::string& hostA, const std::string& hostB);
  void SetMatchServiceReachable(bool reachable);

  void SetTap(Tap tap);
  // Delivers raw bytes from one host to the other over their open link, as if sent; false when
  // there is none.
  bool Inject(const std::string& fromHost, const std::string& toHost, std::vector<std::uint8_t> bytes);
  // Bytes a host has handed to its transports so far.
  std::uint64_t bytesSent(const std::string& host) const;

  struct Core;

 private:
  std::shared_ptr<Core> m_core;
};

}  // namespace engine::net
