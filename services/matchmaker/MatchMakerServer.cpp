#include "services/matchmaker/MatchMakerServer.h"

#include "engine/Log.h"
#include "engine/net/MatchProtocol.h"
#include "engine/net/NetworkMessage.h"

using engine::net::MatchProtocol;
using engine::net::NetworkReader;
using engine::net::NetworkWriter;
using engine::net::TransportConnId;
using engine::net::TransportEvent;

namespace matchmaker {

MatchMakerServer::MatchMakerServer(std::unique_ptr<engine::net::ITransport> transport,
                                   const engine::IClockSource& clock, MatchMakerSettings settings)
    : m_transport(std::move(transport)),
      m_clock(clock),
      m_settings(settings),
      m_directory(settings.nMaxMatchesPerLink),
      m_fLogWindowStart(Now()) {}

bool MatchMakerServer::Listen(std::uint16_t port) { return m_transport->Listen(port); }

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
        m_clients[event.nConn] = Client{m_directory.OpenSession(), host.empty() ? event.sAddress : host, now};
        break;
      }
      case TransportEvent::Kind::Closed: {
        auto it = m_clients.find(event.nConn);
        if (it == m_clients.end()) break;
        m_directory.CloseSession(it->second.nSession);
        m_clients.erase(it);
        break;
      }
      case TransportEvent::Kind::Received: {
        auto it = m_clients.find(event.nConn);
        if (it == m_clients.end()) break;
        it->second.fLastHeard = now;
        Handle(event.nConn, it->second, event.vBytes);
        break;
      }
    }
  }
  CloseIdleLinks(now);
  CloseLogWindow(now);
  m_transport->Flush();
}

void MatchMakerServer::CloseIdleLinks(double now) {
  // A link that only holds its place would lock others out once the transport is full.
  for (auto it = m_clients.begin(); it != m_clients.end();) {
    if (now - it->second.fLastHeard < m_settings.fIdleTimeoutSeconds) {
      ++it;
      continue;
    }
    engine::LogInfo("match maker: idle link from " + it->second.sPeerHost + " closed");
    m_transport->Close(it->first);
    m_directory.CloseSession(it->second.nSession);
    it = m_clients.erase(it);
  }
}

void MatchMakerServer::LogBadFrame(const std::string& line) {
  CloseLogWindow(Now());
  if (m_nLoggedInWindow < m_settings.nBadFrameLogsPerSecond) {
    ++m_nLoggedInWindow;
    engine::LogError(line);
  } else {
    ++m_nUnlogged;
  }
}

void MatchMakerServer::CloseLogWindow(double now) {
  if (now - m_fLogWindowStart < 1.0) return;
  if (m_nUnlogged > 0) engine::LogError("match maker: " + std::to_string(m_nUnlogged) + " more bad frames not logged");
  m_fLogWindowStart = now;
  m_nLoggedInWindow = 0;
  m_nUnlogged = 0;
}

void MatchMakerServer::Handle(TransportConnId conn, Client& client, const std::vector<std::uint8_t>& bytes) {
  NetworkReader packet(bytes);
  std::uint16_t type = 0;
  NetworkReader body;
  while (engine::net::NextFrame(packet, type, body)) {
    if (type != engine::net::ToWire(engine::net::MsgType::MatchRequest)) {
      LogBadFrame("match maker: unexpected message type " + std::to_string(type) + " dropped");
      continue;
    }
    auto reply = Answer(client, body);
    if (!reply.empty()) m_transport->Send(conn, reply);
  }
  if (!packet.ok()) LogBadFrame("match maker: request dropped: " + packet.error());
}

std::string MatchMakerServer::ServedAddress(const Client& client, const std::string& given) const {
  // A host bound to every interface gives no usable host part: its clients reach it where this
  // service saw it.
  std::string host;
  std::uint16_t port = 0;
  if (!engine::net::SplitAddress(given, host, port)) return given;
  if (host == "0.0.0.0" || host.empty()) return client.sPeerHost + ":" + std::to_string(port);
  return given;
}

std::vector<std::uint8_t> MatchMakerServer::Answer(Client& client, NetworkReader& body) {
  using Request = MatchProtocol::Request;
  const std::uint32_t id = body.ReadPackedUInt32();
  const auto kind = static_cast<Request>(body.ReadPackedUInt32());
  auto bad = [&](const std::string& why) {
    LogBadFrame("match maker: request " + std::to_string(id) + " dropped: " + why);
    return MatchProtocol::BuildReply(id, false, "bad request", nullptr);
  };
  if (!body.ok()) return bad(body.error());
  switch (kind) {
    case Request::List: {
      const auto query = MatchProtocol::ReadQuery(body);
      if (!body.ok() || !body.AtEnd()) return bad(body.ok() ? "trailing bytes" : body.error());
      auto result = m_directory.List(query);
      return MatchProtocol::BuildReply(id, result.bSuccess, result.sInfo,
                                       [&](NetworkWriter& w) { MatchProtocol::WriteDescs(w, result.matches); });
    }
    case Request::Create:
    case Request::Join: {
      engine::net::MatchResult result;
      if (kind == Request::Create) {
        const auto request = MatchProtocol::ReadCreate(body);
        if (!body.ok() || !body.AtEnd()) return bad(body.ok() ? "trailing bytes" : body.error());
        result = m_directory.Create(client.nSession, request);
      } else {
        const auto request = MatchProtocol::ReadJoin(body);
        if (!body.ok() || !body.AtEnd()) return bad(body.ok() ? "trailing bytes" : body.error());
        result = m_directory.Join(client.nSession, request);
      }
      return MatchProtocol::BuildReply(id, result.bSuccess, result.sInfo,
                                       [&](NetworkWriter& w) { MatchProtocol::WriteInfo(w, result.match); });
    }
    case Request::Drop:
    case Request::SetAddress: {
      const engine::net::MatchId match = MatchProtocol::ReadMatchId(body);
      const std::string address = kind == Request::SetAddress ? body.ReadString() : std::string();
      if (!body.ok() || !body.AtEnd()) return bad(body.ok() ? "trailing bytes" : body.error());
      auto result = kind == Request::Drop
                        ? m_directory.Drop(client.nSession, match)
                        : m_directory.SetAddress(client.nSession, match, ServedAddress(client, address));
      return MatchProtocol::BuildReply(id, result.bSuccess, result.sInfo, nullptr);
    }
    case Request::KeepAlive:
      // Hearing it was the point; it has no reply.
      if (!body.AtEnd()) return bad("trailing bytes");
      return {};
  }
  return bad("unknown request kind " + std::to_string(static_cast<std::uint32_t>(kind)));
}

}  // namespace matchmaker
