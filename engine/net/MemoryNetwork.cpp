/*
 * Simulates links between named hosts in one process, timed by a clock instead of sockets. A link
 * has two sides, each with an inbox: Connect and Send stamp an item with a sequence number and a
 * due time and queue it, and Poll hands an endpoint whatever has come due in its own inboxes.
 * MemoryNetwork's settings and its transports act on one shared Core, so a new latency applies to
 * every transport's next message. A side is found by endpoint pointer and connection id, so an
 * endpoint must call Detach before it is destroyed.
 */
#include "engine/net/MemoryNetwork.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/net/MemoryMatchService.h"
#include "engine/net/MemoryNetworkCore.h"
#include "engine/net/MemoryTransport.h"
#include "engine/net/NetworkSystem.h"

namespace engine::net {

using Core = MemoryNetwork::Core;

// The top 53 bits scaled by 2^-53 fit a double exactly, so the result can be 0 but never 1.
double Core::NextRandom() {
  // splitmix64: the same numbers on every platform and standard library.
  std::uint64_t z = (nRandomState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// With a latency of 0.1 s and a jitter of 0.5, a draw of 0.75 gives 0.1 * 1.25 = 0.125 s; each
// loss then adds 0.2 s, at most 16 times. Zero latency stays zero whatever the jitter and loss. No
// number is drawn while both are off.
std::int64_t Core::Due() {
  double fDelay = fLatency;
  if (fJitter > 0) fDelay *= 1.0 + fJitter * (2.0 * NextRandom() - 1.0);
  if (fLoss > 0)
    for (int nResends = 0; nResends < 16 && NextRandom() < fLoss; ++nResends) fDelay += 2.0 * fLatency;
  return Now() + static_cast<std::int64_t>(std::max(0.0, fDelay) * 1e9);
}

bool Core::Listen(const MemoryTransport* endpoint, const std::string& host, std::uint16_t port, std::uint16_t& chosen) {
  auto key = [&host](std::uint16_t p) { return host + ":" + std::to_string(p); };
  if (port == 0) {
    // Ephemeral ports, as an operating system hands them out.
    for (int tries = 0; tries < 16384 && port == 0; ++tries) {
      const std::uint16_t candidate = nNextEphemeralPort;
      // Wraps within 49152..65535, which is 16384 ports, so the loop tries each one once before
      // giving up.
      nNextEphemeralPort = nNextEphemeralPort == 65535 ? 49152 : nNextEphemeralPort + 1;
      if (listeners.count(key(candidate)) == 0) port = candidate;
    }
    if (port == 0) return false;
  }
  // Ports are taken per host name, so two hosts can listen on the same number.
  if (listeners.count(key(port)) != 0) return false;
  listeners[key(port)] = endpoint;
  chosen = port;
  return true;
}

// Returns 0 only for an address that does not parse. A well-formed one nobody listens on still
// gets an id, and its Closed event comes from a later Poll, so callers must wait for an event to
// know the outcome.
TransportConnId Core::Connect(const MemoryTransport* endpoint, const std::string& host, const std::string& address) {
  std::string targetHost;
  std::uint16_t port = 0;
  if (!SplitAddress(address, targetHost, port)) return 0;
  const TransportConnId conn = NewConn(endpoint);
  auto it = listeners.find(targetHost + ":" + std::to_string(port));
  if (it == listeners.end()) {
    failures.emplace_back(endpoint, MakeItem(targetHost, {TransportEvent::Kind::Closed, conn, {}, {}}, Due()));
    return conn;
  }
  auto link = std::make_unique<Link>();
  Side& mine = link->sides[0];
  Side& theirs = link->sides[1];
  mine.endpoint = endpoint;
  mine.sHost = host;
  mine.nConn = conn;
  theirs.endpoint = it->second;
  theirs.sHost = targetHost;
  theirs.nConn = NewConn(it->second);
  // Both Connected items go in before the link is visible to Send, so each side hears of the
  // connection before any message on it.
  const std::int64_t due = Due();
  theirs.inbox.push_back(MakeItem(host, {TransportEvent::Kind::Connected, theirs.nConn, host, {}}, due));
  mine.inbox.push_back(MakeItem(targetHost, {TransportEvent::Kind::Connected, conn, address, {}}, due));
  links.push_back(std::move(link));
  return conn;
}

Core::Link* Core::Find(const MemoryTransport* endpoint, TransportConnId conn, int& side) {
  for (auto& link : links) {
    for (int s = 0; s < 2; ++s) {
      if (link->sides[s].endpoint == endpoint && link->sides[s].nConn == conn) {
        side = s;
        return link.get();
      }
    }
  }
  return nullptr;
}

// True means the sender's side is open, not that the bytes will arrive: they are counted and
// tapped even when the far side has closed.
bool Core::Send(const MemoryTransport* endpoint, TransportConnId conn, std::span<const std::uint8_t> bytes) {
  int s = 0;
  Link* link = Find(endpoint, conn, s);
  if (link == nullptr || !link->sides[s].bOpen) return false;
  Side& mine = link->sides[s];
  Side& other = link->sides[1 - s];
  bytesSent[mine.sHost] += bytes.size();
  if (tap) tap(mine.sHost, other.sHost, bytes);
  if (!other.bOpen || other.endpoint == nullptr) return true;  // lost in flight, as on a wire
  TransportEvent event{TransportEvent::Kind::Received, other.nConn, {}, {bytes.begin(), bytes.end()}};
  other.inbox.push_back(MakeItem(mine.sHost, std::move(event), Due()));
  return true;
}

// Only the closing side goes down here; it loses what it had not polled yet and gets no event. The
// other side stays open until it polls the Closed item.
void Core::CloseSide(Link& link, int s) {
  Side& mine = link.sides[s];
  Side& other = link.sides[1 - s];
  mine.bOpen = false;
  mine.inbox.clear();
  // After what was already sent, as a graceful close goes.
  if (other.bOpen && other.endpoint != nullptr)
    other.inbox.push_back(MakeItem(mine.sHost, {TransportEvent::Kind::Closed, other.nConn, {}, {}}, Due()));
}

void Core::Close(const MemoryTransport* endpoint, TransportConnId conn) {
  int s = 0;
  Link* link = Find(endpoint, conn, s);
  if (link == nullptr || !link->sides[s].bOpen) return;
  CloseSide(*link, s);
  Prune();
}

void Core::Poll(const MemoryTransport* endpoint, std::vector<TransportEvent>& out) {
  const std::int64_t now = Now();
  for (auto it = failures.begin(); it != failures.end();) {
    if (it->first == endpoint && it->second.nDue <= now) {
      out.push_back(std::move(it->second.event));
      it = failures.erase(it);
    } else {
      ++it;
    }
  }
  // Across this endpoint's links, in the order things were sent.
  for (;;) {
    // Only inbox heads compete, and the lowest sequence number wins. If message 5 is due at 120 ms
    // and message 6 behind it at 90 ms, both come out at 120 ms, in order; a held head blocks its
    // inbox the same way.
    Side* best = nullptr;
    for (auto& link : links) {
      for (Side& side : link->sides) {
        if (side.endpoint != endpoint || !side.bOpen || side.inbox.empty()) continue;
        const Item& front = side.inbox.front();
        if (front.nDue > now || (!front.bIgnoresHold && holds.count({front.sFrom, side.sHost}) != 0)) continue;
        if (best == nullptr || front.nSeq < best->inbox.front().nSeq) best = &side;
      }
    }
    if (best == nullptr) break;
    Item item = std::move(best->inbox.front());
    best->inbox.pop_front();
    if (item.event.eKind == TransportEvent::Kind::Closed) {
      best->bOpen = false;
      best->inbox.clear();
    }
    out.push_back(std::move(item.event));
  }
  Prune();
}

void Core::Detach(const MemoryTransport* endpoint) {
  for (auto& link : links) {
    for (int s = 0; s < 2; ++s) {
      Side& side = link->sides[s];
      if (side.endpoint != endpoint) continue;
      if (side.bOpen) CloseSide(*link, s);
      // Cleared after CloseSide, so that Kill, Inject and a later close queue nothing for a
      // transport that is gone.
      side.endpoint = nullptr;
    }
  }
  std::erase_if(listeners, [endpoint](const auto& entry) { return entry.second == endpoint; });
  std::erase_if(failures, [endpoint](const auto& entry) { return entry.first == endpoint; });
  nextConn.erase(endpoint);
  Prune();
}

// Destroys links, so it runs last in its callers, when no Link or Side pointer is used again.
void Core::Prune() {
  std::erase_if(links,
                [](const std::unique_ptr<Link>& link) { return !link->sides[0].bOpen && !link->sides[1].bOpen; });
}

MemoryNetwork::MemoryNetwork(const IClockSource& clock) : m_core(std::make_shared<Core>()) { m_core->clock = &clock; }

MemoryNetwork::~MemoryNetwork() {
  // Transports may outlive this object, not necessarily the clock it was given.
  m_core->clock = nullptr;
}

void MemoryNetwork::Attach(Context& device) {
  NetworkSettings& settings = NetworkSystem::Of(device).settings();
  settings.createTransport = [core = m_core, host = device.name()] {
    return std::make_unique<MemoryTransport>(core, host);
  };
  settings.createMatchService = [core = m_core] {
    // Weak, so a match service does not keep the network state alive; once the Core is gone it
    // reads as unreachable.
    std::weak_ptr<Core> weak = core;
    return std::make_unique<MemoryMatchService>(core->directory, [weak] {
      auto alive = weak.lock();
      return alive && alive->bMatchReachable;
    });
  };
}

std::unique_ptr<ITransport> MemoryNetwork::CreateTransport(const std::string& hostName) {
  return std::make_unique<MemoryTransport>(m_core, hostName);
}

std::unique_ptr<IMatchService> MemoryNetwork::CreateMatchService() {
  std::weak_ptr<Core> weak = m_core;
  return std::make_unique<MemoryMatchService>(m_core->directory, [weak] {
    auto alive = weak.lock();
    return alive && alive->bMatchReachable;
  });
}

MatchDirectory& MemoryNetwork::matchDirectory() { return *m_core->directory; }

void MemoryNetwork::SetLatency(double seconds) { m_core->fLatency = std::max(0.0, seconds); }

// Jitter and loss draw from the same state, so the later of SetJitter and SetLoss sets the seed
// for both.
void MemoryNetwork::SetJitter(double fraction, std::uint64_t seed) {
  m_core->fJitter = std::clamp(fraction, 0.0, 1.0);
  m_core->nRandomState = seed;
}

void MemoryNetwork::SetLoss(double probability, std::uint64_t seed) {
  m_core->fLoss = std::clamp(probability, 0.0, 0.9);
  m_core->nRandomState = seed;
}

void MemoryNetwork::SetHold(const std::string& fromHost, const std::string& toHost, bool hold) {
  if (hold)
    m_core->holds.insert({fromHost, toHost});
  else
    m_core->holds.erase({fromHost, toHost});
}

void MemoryNetwork::Kill(const std::string& hostA, const std::string& hostB) {
  const std::int64_t now = m_core->Now();
  for (auto& link : m_core->links) {
    auto& [a, b] = link->sides;
    const bool between = (a.sHost == hostA && b.sHost == hostB) || (a.sHost == hostB && b.sHost == hostA);
    if (!between) continue;
    for (int s = 0; s < 2; ++s) {
      Core::Side& side = link->sides[s];
      // Pending items go first, so Closed is at the head and due now, without latency. Anything
      // sent before the next poll lands behind it and is discarded there.
      side.inbox.clear();
      if (!side.bOpen || side.endpoint == nullptr) continue;
      Core::Item item =
          m_core->MakeItem(link->sides[1 - s].sHost, {TransportEvent::Kind::Closed, side.nConn, {}, {}}, now);
      item.bIgnoresHold = true;
      side.inbox.push_back(std::move(item));
    }
  }
}

void MemoryNetwork::SetMatchServiceReachable(bool reachable) { m_core->bMatchReachable = reachable; }

void MemoryNetwork::SetTap(Tap tap) { m_core->tap = std::move(tap); }

bool MemoryNetwork::Inject(const std::string& fromHost, const std::string& toHost, std::vector<std::uint8_t> bytes) {
  // Newest link first, when the hosts share several. The bytes take the usual delay and can be
  // held, but bypass the tap and the byte count.
  for (auto it = m_core->links.rbegin(); it != m_core->links.rend(); ++it) {
    for (int s = 0; s < 2; ++s) {
      Core::Side& side = (*it)->sides[s];
      if (side.sHost != toHost || (*it)->sides[1 - s].sHost != fromHost || !side.bOpen || side.endpoint == nullptr)
        continue;
      TransportEvent event{TransportEvent::Kind::Received, side.nConn, {}, std::move(bytes)};
      side.inbox.push_back(m_core->MakeItem(fromHost, std::move(event), m_core->Due()));
      return true;
    }
  }
  return false;
}

std::uint64_t MemoryNetwork::bytesSent(const std::string& host) const {
  auto it = m_core->bytesSent.find(host);
  return it == m_core->bytesSent.end() ? 0 : it->second;
}

}  // namespace engine::net
