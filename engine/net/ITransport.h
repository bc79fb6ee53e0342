#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::net {

// A transport's own number for one link; 0 is never a link.
using TransportConnId = std::uint32_t;

struct TransportEvent {
  enum class Kind {
    Connected,  // an outgoing connection completed, or an incoming one was accepted
    Closed,     // the link ended from the other side or by loss; also a connection attempt that failed
    Received,   // one whole message, in send order
  };
  Kind eKind = Kind::Received;
  TransportConnId nConn = 0;
  std::string sAddress;  // the peer's address, with Connected
  std::vector<std::uint8_t> vBytes;
};

// Moves whole messages over reliable, ordered links (channel 0 of the layer). Everything runs on
// the game thread: Poll hands over what arrived since the last call. Links closed by this side
// raise no event here.
class ITransport {
 public:
  virtual ~ITransport() = default;

  // Port 0 picks a free one; listeningPort() then tells which.
  virtual bool Listen(std::uint16_t port) = 0;
  virtual std::uint16_t listeningPort() const = 0;
  // The address a peer reaches this transport at ("host:port"), once listening.
  virtual std::string localAddress() const = 0;
  // Starts a connection to "host:port"; 0 when the address is unusable. The outcome comes as a
  // Connected or Closed event.
  virtual TransportConnId Connect(const std::string& address) = 0;
  virtual bool Send(TransportConnId conn, std::span<const std::uint8_t> bytes) = 0;
  virtual void Close(TransportConnId conn) = 0;
  virtual void Poll(std::vector<TransportEvent>& out) = 0;
  // Pushes queued messages onto the wire now, where the transport batches them.
  virtual void Flush() {}
  // Blocks up to timeoutMs until something may have arrived; for service loops, never the game.
  virtual void WaitForTraffic(int /*timeoutMs*/) {}
};

// Hands each event of one poll to `handle`, stopping as soon as a handler stops or restarts the
// session (what is left belongs to the old one). `transport` and `session` are read live.
template <class Handle>
void DeliverTransportEvents(const std::unique_ptr<ITransport>& transport, const std::uint64_t& session,
                            std::vector<TransportEvent>& events, Handle&& handle) {
  if (!transport) return;
  ITransport* const polled = transport.get();
  const std::uint64_t polledSession = session;
  events.clear();
  polled->Poll(events);
  for (auto& event : events) {
    if (transport.get() != polled || session != polledSession) break;
    handle(event);
  }
}

// "host:port" split; false when the port is missing or not a number in 0..65535.
bool SplitAddress(const std::string& address, std::string& host, std::uint16_t& port);

}  // namespace engine::net
