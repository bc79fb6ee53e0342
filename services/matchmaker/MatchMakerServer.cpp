/*
 * Runs a match maker over a message transport: it admits links, reads their framed requests,
 * passes them to the match directory and sends back the replies. Poll drives everything and has to
 * be called regularly, since link timeouts and log summaries also depend on it. Each admitted link
 * has a Client entry tying its connection to a directory session, and the two are opened and
 * closed together. Limits on links, request rates and log lines bound what a client can use up.
 */
#include "services/matchmaker/MatchMakerServer.h"

#include <algorithm>
#include <iterator>

#include "engine/Log.h"
#include "engine/net/MatchProtocol.h"
#include "engine/net/NetworkMessage.h"

using engine::net::MatchProtocol;
using engine::net::NetworkReader;
using engine::net::NetworkWriter;
using engine::net::TransportConnId;
using engine::net::TransportEvent;

namespace matchmaker {

// Now() reads m_clock, so m_clock has to be declared ahead of the two log limits, whose first
// windows start at that time.
MatchMakerServer::MatchMakerServer(std::unique_ptr<engine::net::ITransport> transport,
                                   const engine::IClockSource& clock, MatchMakerSettings settings)
    : m_transport(std::move(transport)),
      m_clock(clock),
      m_settings(settings),
      m_directory(settings.nMaxMatchesPerLink, settings.fHoldSeconds),
      m_badFrames{"bad frames", true, Now()},
      m_closedLinks{"closed links", false, Now()} {}

bool MatchMakerServer::Listen(std::uint16_t port) { return m_transport->Listen(port); }

// Seconds from a monotonic clock, so changes to the wall clock don't disturb timeouts or rates:
// 2,500,000,000 ns gives 2.5.
double MatchMakerServer::Now() const { return static_cast<double>(m_clock.MonotonicNanos()) * 1e-9; }

void MatchMakerServer::Poll() {
  const double now = Now();
  m_events.clear();
  m_transport->Poll(m_events);
  for (auto& event : m_events) {
    switch (event.eKind) {
      case TransportEvent::Kind::Connected: {
        std::string host;
        std::uint16_t port = 0;
        engine::net::SplitAddress(event.sAddress, host, port);
        // An address that yields no host is used whole, so the per-host limit still has something
        // to compare.
        if (host.empty()) host = event.sAddress;
        if (!Admit(event.nConn, host)) break;
        Client client;
        client.nSession = m_directory.OpenSession();
        client.sPeerHost = host;
        client.fLastActive = now;
        // Both buckets start full, so a new link may spend its whole burst at once.
        client.lists = client.joins = RateBucket{m_settings.fRequestBurst, now};
        m_clients[event.nConn] = std::move(client);
        break;
      }
      case TransportEvent::Kind::Closed: {
        auto it = m_clients.find(event.nConn);
        // A link closed by this server has already lost its entry, so a later Closed event for it
        // finds nothing to do.
        if (it == m_clients.end()) break;
        m_directory.CloseSession(it->second.nSession);
        m_clients.erase(it);
        break;
      }
      case TransportEvent::Kind::Received: {
        auto it = m_clients.find(event.nConn);
        // Admit may have evicted this link earlier in the same batch of events; its remaining
        // messages are then ignored.
        if (it == m_clients.end()) break;
        Handle(event.nConn, it->second, event.vBytes);
        break;
      }
    }
  }
  CloseIdleLinks(now);
  CloseLogWindow(now);
  // Flushing comes last so that it covers the replies and closes of this whole round.
  m_transport->Flush();
}

bool MatchMakerServer::RateBucket::Take(double now, double perSecond, double burst) {
  // Refills for the time passed, up to the burst. At 2 per second with a burst of 5, a bucket
  // holding 1 token has min(5, 1 + 3) = 4 after 1.5 seconds, and 3 once one is taken. A time
  // earlier than the last adds nothing.
  fTokens = std::min(burst, fTokens + std::max(0.0, now - fAt) * perSecond);
  fAt = now;
  // A refusal costs nothing: the fraction gathered so far stays and keeps growing.
  if (fTokens < 1) return false;
  fTokens -= 1;
  return true;
}

void MatchMakerServer::CloseLink(std::map<TransportConnId, Client>::iterator it, const char* sWhy) {
  LogClosedLink(std::string("match maker: ") + sWhy + " link from " + it->second.sPeerHost + " closed");
  m_transport->Close(it->first);
  m_directory.CloseSession(it->second.nSession);
  // Erasing comes last because the lines above still read the entry. The caller's iterator is
  // invalid afterwards.
  m_clients.erase(it);
}

bool MatchMakerServer::Admit(TransportConnId conn, const std::string& sHost) {
  const auto fromHost = std::count_if(m_clients.begin(), m_clients.end(),
                                      [&sHost](const auto& entry) { return entry.second.sPeerHost == sHost; });
  // The new link isn't in m_clients yet, so with a limit of 4 the fifth link is the one closed.
  // Checking this before the total keeps a host at its own limit from pushing out somebody else's
  // link.
  if (static_cast<std::size_t>(fromHost) >= m_settings.nMaxLinksPerHost) {
    LogClosedLink("match maker: one link too many from " + sHost + " closed");
    m_transport->Close(conn);
    return false;
  }
  if (m_clients.size() < m_settings.nMaxLinks) return true;
  // Full: the link that has done nothing for the longest gives way, unless it hosts a match.
  auto oldest = m_clients.end();
  for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
    if (m_directory.MatchesOf(it->second.nSession) > 0) continue;
    if (oldest == m_clients.end() || it->second.fLastActive < oldest->second.fLastActive) oldest = it;
  }
  if (oldest == m_clients.end()) {
    LogClosedLink("match maker: full, a new link from " + sHost + " closed");
    m_transport->Close(conn);
    return false;
  }
  CloseLink(oldest, "inactive");
  return true;
}

void MatchMakerServer::CloseIdleLinks(double now) {
  // A link that only holds its place, keep-alives or not, would lock others out once all places
  // are taken.
  for (auto it = m_clients.begin(); it != m_clients.end();) {
    // The successor is taken first because CloseLink erases the current entry.
    auto next = std::next(it);
    // Hosting a match gives no exemption here, unlike in Admit. List, Create and Join requests are
    // what renew fLastActive.
    if (now - it->second.fLastActive >= m_settings.fIdleTimeoutSeconds) CloseLink(it, "idle");
    it = next;
  }
}

void MatchMakerServer::LogLimit::Log(const std::string& line, double now, int perSecond) {
  // An expired window is closed first, so its summary comes before this line and the line counts
  // towards the new second.
  CloseWindow(now);
  // With a limit of 5, eight lines in one window give five logged and three counted, reported
  // later as "3 more ... not logged".
  if (nLogged >= perSecond) {
    ++nUnlogged;
    return;
  }
  ++nLogged;
  if (bError)
    engine::LogError(line);
  else
    engine::LogInfo(line);
}

void MatchMakerServer::LogLimit::CloseWindow(double now) {
  if (now - fStart < 1.0) return;
  if (nUnlogged > 0) {
    const std::string line = "match maker: " + std::to_string(nUnlogged) + " more " + sWhat + " not logged";
    if (bError)
      engine::LogError(line);
    else
      engine::LogInfo(line);
  }
  // The next window runs from the moment of closing, not from a fixed one-second grid, so quiet
  // stretches need no catching up.
  fStart = now;
  nLogged = 0;
  nUnlogged = 0;
}

void MatchMakerServer::LogBadFrame(const std::string& line) {
  m_badFrames.Log(line, Now(), m_settings.nBadFrameLogsPerSecond);
}

void MatchMakerServer::LogClosedLink(const std::string& line) {
  m_closedLinks.Log(line, Now(), m_settings.nClosedLinkLogsPerSecond);
}

void MatchMakerServer::CloseLogWindow(double now) {
  // Called from every Poll, so the count of unlogged lines comes out even when no further line
  // arrives to trigger it.
  m_badFrames.CloseWindow(now);
  m_closedLinks.CloseWindow(now);
}

void MatchMakerServer::Handle(TransportConnId conn, Client& client, const std::vector<std::uint8_t>& bytes) {
  NetworkReader packet(bytes);
  std::uint16_t type = 0;
  NetworkReader body;
  // One packet may carry several frames. Each request gets its own reply, and an unexpected type
  // drops that frame alone.
  while (engine::net::NextFrame(packet, type, body)) {
    if (type != engine::net::ToWire(engine::net::MsgType::MatchRequest)) {
      LogBadFrame("match maker: unexpected message type " + std::to_string(type) + " dropped");
      continue;
    }
    auto reply = Answer(client, body);
    if (!reply.empty()) m_transport->Send(conn, reply);
  }
  // Frames ahead of the broken one have already been answered by now.
  if (!packet.ok()) LogBadFrame("match maker: request dropped: " + packet.error());
}

std::string MatchMakerServer::ServedAddress(const Client& client, const std::string& given) const {
  // Only the port is the host's to name: its guests reach it where this service sees its link,
  // so that no link can send searchers to an address that is not its own.
  std::string host;
  std::uint16_t port = 0;
  // The empty result tells Answer to refuse the address. Otherwise the named host is replaced:
  // "a:7777" from a link seen at b becomes "b:7777".
  if (!engine::net::SplitAddress(given, host, port)) return {};
  return client.sPeerHost + ":" + std::to_string(port);
}

std::vector<std::uint8_t> MatchMakerServer::Answer(Client& client, NetworkReader& body) {
  using Request = MatchProtocol::Request;
  static constexpr const char* kTooOften = "too many requests";
  const double now = Now();
  // The id is read before anything else so that even a refused request can be answered under it.
  const std::uint32_t id = body.ReadPackedUInt32();
  const auto kind = static_cast<Request>(body.ReadPackedUInt32());
  // The reason goes to the log, while the client is told just "bad request".
  auto bad = [&](const std::string& why) {
    LogBadFrame("match maker: request " + std::to_string(id) + " dropped: " + why);
    return MatchProtocol::BuildReply(id, false, "bad request", nullptr);
  };
  if (!body.ok()) return bad(body.error());
  switch (kind) {
    case Request::List: {
      const auto query = MatchProtocol::ReadQuery(body);
      // Bytes left over mean the client and server disagree on the format, so the request is
      // refused before it has any effect.
      if (!body.ok() || !body.AtEnd()) return bad(body.ok() ? "trailing bytes" : body.error());
      // Set before the rate check, so a request refused as too frequent still counts as activity.
      client.fLastActive = now;
      if (!client.lists.Take(now, m_settings.fListsPerSecond, m_settings.fRequestBurst))
        return MatchProtocol::BuildReply(id, false, kTooOften, nullptr);
      auto result = m_directory.List(query, client.nSession, now);
      return MatchProtocol::BuildReply(id, result.bSuccess, result.sInfo,
                                       [&](NetworkWriter& w) { MatchProtocol::WriteDescs(w, result.matches); });
    }
    case Request::Create:
    case Request::Join: {
      engine::net::MatchResult result;
      if (kind == Request::Create) {
        const auto request = MatchProtocol::ReadCreate(body);
        if (!body.ok() || !body.AtEnd()) return bad(body.ok() ? "trailing bytes" : body.error());
        client.fLastActive = now;
        // Create takes no token from a bucket; the limit on matches per link was handed to
        // m_directory in the constructor.
        result = m_directory.Create(client.nSession, request);
      } else {
        const auto request = MatchProtocol::ReadJoin(body);
        if (!body.ok() || !body.AtEnd()) return bad(body.ok() ? "trailing bytes" : body.error());
        client.fLastActive = now;
        // Replies to Create and Join carry a MatchInfo even on failure, so this refusal writes an
        // empty one to keep the same layout.
        if (!client.joins.Take(now, m_settings.fJoinsPerSecond, m_settings.fRequestBurst))
          return MatchProtocol::BuildReply(
              id, false, kTooOften, [](NetworkWriter& w) { MatchProtocol::WriteInfo(w, engine::net::MatchInfo{}); });
        result = m_directory.Join(client.nSession, request, now);
      }
      return MatchProtocol::BuildReply(id, result.bSuccess, result.sInfo,
                                       [&](NetworkWriter& w) { MatchProtocol::WriteInfo(w, result.match); });
    }
    case Request::Drop:
    case Request::SetAddress: {
      const engine::net::MatchId match = MatchProtocol::ReadMatchId(body);
      // Drop carries a match id alone; trying to read an address for it would run past the end of
      // the request.
      const std::string address = kind == Request::SetAddress ? body.ReadString() : std::string();
      if (!body.ok() || !body.AtEnd()) return bad(body.ok() ? "trailing bytes" : body.error());
      const std::string served = kind == Request::SetAddress ? ServedAddress(client, address) : std::string();
      if (kind == Request::SetAddress && served.empty())
        return MatchProtocol::BuildReply(id, false, "not an address", nullptr);
      auto result = kind == Request::Drop ? m_directory.Drop(client.nSession, match)
                                          : m_directory.SetAddress(client.nSession, match, served);
      return MatchProtocol::BuildReply(id, result.bSuccess, result.sInfo, nullptr);
    }
    case Request::KeepAlive:
      // Hearing it was the point; it has no reply.
      if (!body.AtEnd()) return bad("trailing bytes");
      return {};
  }
  // The cast above accepts any number, so kinds without a case end up here.
  return bad("unknown request kind " + std::to_string(static_cast<std::uint32_t>(kind)));
}

}  // namespace matchmaker
