#pragma once

// Inside of MemoryNetwork, shared with MemoryTransport; not for the game.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/net/MemoryNetwork.h"

namespace engine::net {

class MemoryTransport;

struct MemoryNetwork::Core {
  struct Item {
    std::uint64_t nSeq = 0;
    std::int64_t nDue = 0;
    std::string sFrom;
    TransportEvent event;
    bool bIgnoresHold = false;  // a cut link is noticed even while held
  };
  // One end of a link: the messages waiting for it.
  struct Side {
    const MemoryTransport* endpoint = nullptr;
    std::string sHost;
    TransportConnId nConn = 0;
    bool bOpen = true;
    std::deque<Item> inbox;
  };
  struct Link {
    Side sides[2];
  };

  const IClockSource* clock = nullptr;
  double fLatency = 0;
  // Each message's latency varies by up to this share of it, either way.
  double fJitter = 0;
  // The share of messages lost on the wire: the reliable link sends them again, a round trip
  // later (and again, while they keep being lost).
  double fLoss = 0;
  // The seeded draws of the jitter and the losses: the same seed, the same delays.
  std::uint64_t nRandomState = 1;
  std::uint64_t nNextSeq = 1;
  std::uint16_t nNextEphemeralPort = 49152;
  std::map<std::string, const MemoryTransport*> listeners;
  std::map<const MemoryTransport*, TransportConnId> nextConn;
  std::vector<std::unique_ptr<Link>> links;
  // Failed connection attempts, waiting to be told.
  std::vector<std::pair<const MemoryTransport*, Item>> failures;
  std::set<std::pair<std::string, std::string>> holds;
  bool bMatchReachable = true;
  std::shared_ptr<MatchDirectory> directory = std::make_shared<MatchDirectory>();
  Tap tap;
  std::map<std::string, std::uint64_t> bytesSent;

  std::int64_t Now() const { return clock != nullptr ? clock->MonotonicNanos() : 0; }
  // A message's arrival time; messages on one side still arrive in send order, since a side's
  // inbox is delivered from its head only.
  std::int64_t Due();
  // In [0, 1), from the seeded state.
  double NextRandom();
  Item MakeItem(std::string from, TransportEvent event, std::int64_t due) {
    return Item{nNextSeq++, due, std::move(from), std::move(event)};
  }
  TransportConnId NewConn(const MemoryTransport* endpoint) { return ++nextConn[endpoint]; }

  bool Listen(const MemoryTransport* endpoint, const std::string& host, std::uint16_t port, std::uint16_t& chosen);
  TransportConnId Connect(const MemoryTransport* endpoint, const std::string& host, const std::string& address);
  bool Send(const MemoryTransport* endpoint, TransportConnId conn, std::span<const std::uint8_t> bytes);
  void Close(const MemoryTransport* endpoint, TransportConnId conn);
  void CloseSide(Link& link, int side);
  void Poll(const MemoryTransport* endpoint, std::vector<TransportEvent>& out);
  // The transport is going: its links close as if it had closed each one.
  void Detach(const MemoryTransport* endpoint);

  // The link and side index of an endpoint's connection; null when unknown.
  Link* Find(const MemoryTransport* endpoint, TransportConnId conn, int& side);
  void Prune();
};

}  // namespace engine::net
