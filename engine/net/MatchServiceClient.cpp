/*
 * Sends match-making requests over one link and hands each outcome to its callback. The public
 * calls number and encode a request and pass it to Queue, which stores it in m_pending and opens
 * the link if needed. Poll does the rest: it takes transport events, sends what waited for the
 * link, matches replies by id and expires old requests. Callbacks run only inside Poll, so nothing
 * completes unless it is called regularly. An entry leaves m_pending through Finish, which answers
 * it once.
 */
#include "engine/net/MatchServiceClient.h"

#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/net/MatchProtocol.h"
#include "engine/net/NetworkMessage.h"

namespace engine::net {

MatchServiceClient::MatchServiceClient(std::unique_ptr<ITransport> transport, std::string serviceAddress,
                                       double requestTimeoutSeconds, double keepAliveSeconds)
    : m_transport(std::move(transport)),
      m_sServiceAddress(std::move(serviceAddress)),
      m_fRequestTimeout(requestTimeoutSeconds),
      m_fKeepAlive(keepAliveSeconds) {}

// Requests still pending are not answered; their callbacks are destroyed uncalled.
MatchServiceClient::~MatchServiceClient() {
  // Closing the link ends the session: the service drops this client's matches.
  if (m_nConn != 0) m_transport->Close(m_nConn);
  m_transport->Flush();
}

void MatchServiceClient::Queue(std::uint32_t id, std::vector<std::uint8_t> frame, Answer answer) {
  if (frame.empty()) {
    // The request itself could not be encoded (the writer logged why).
    m_pending[id] = Pending{{}, std::move(answer), -1, true, "match maker request could not be encoded"};
    return;
  }
  m_pending[id] = Pending{std::move(frame), std::move(answer), -1, false, {}};
  if (m_eLink == LinkState::Idle) {
    m_nConn = m_transport->Connect(m_sServiceAddress);
    // Connect returning 0 leaves the link Idle: the request stays pending until it times out, and
    // the next request tries to connect again. If that works, SendWaiting sends both.
    m_eLink = m_nConn != 0 ? LinkState::Connecting : LinkState::Idle;
    if (m_nConn == 0) LogWarning("match maker address unusable: " + m_sServiceAddress);
  }
  if (m_eLink == LinkState::Open) SendWaiting();
}

void MatchServiceClient::SendWaiting() {
  for (auto& [id, pending] : m_pending) {
    if (pending.bSent) continue;
    // A frame is sent once and not repeated on a later link, because a closed link fails
    // everything pending. The map's order sends requests by ascending id.
    pending.bSent = true;
    m_transport->Send(m_nConn, pending.vFrame);
    m_bSentSinceKeepAlive = true;
  }
  m_transport->Flush();
}

void MatchServiceClient::KeepAlive(double nowSeconds) {
  if (m_eLink != LinkState::Open) {
    // Forgets the old due time, so a new link starts with a full interval.
    m_fKeepAliveDue = -1;
    return;
  }
  // SendWaiting knows no clock, so it only sets the flag and the next poll moves the due time.
  // With an interval of 15, a poll at 100 sets 115; a request sent before the poll at 110 moves it
  // to 125; with no more requests, the poll at 125 sends a keep-alive and sets 140.
  if (m_fKeepAliveDue < 0 || m_bSentSinceKeepAlive) {
    m_fKeepAliveDue = nowSeconds + m_fKeepAlive;
    m_bSentSinceKeepAlive = false;
    return;
  }
  if (nowSeconds < m_fKeepAliveDue) return;
  m_transport->Send(m_nConn, MatchProtocol::BuildKeepAlive());
  m_transport->Flush();
  m_fKeepAliveDue = nowSeconds + m_fKeepAlive;
}

void MatchServiceClient::List(const MatchQuery& query, ListMatchesCallback done) {
  const std::uint32_t id = m_nNextRequest++;
  auto frame = MatchProtocol::BuildRequest(id, MatchProtocol::Request::List,
                                           [&](NetworkWriter& w) { MatchProtocol::WriteQuery(w, query); });
  Queue(id, std::move(frame), [done = std::move(done)](bool ok, const std::string& info, NetworkReader* r) {
    std::vector<MatchDesc> matches;
    // The fields are read only on success, since a refusal need not carry any. `r` is null when
    // the failure arose on this side, such as a time-out.
    if (ok && r != nullptr) matches = MatchProtocol::ReadDescs(*r);
    // A reply that claims success but cannot be read becomes a failure, and the entries read so
    // far are dropped.
    if (r != nullptr && !r->ok()) {
      LogError("match maker reply malformed: " + r->error());
      ok = false;
      matches.clear();
    }
    if (done) done(ok, r != nullptr && !r->ok() ? r->error() : info, matches);
  });
}

namespace {

// Create and Join answer with a MatchInfo: one reader serves both.
auto InfoAnswer(MatchInfoCallback done) {
  return [done = std::move(done)](bool ok, const std::string& info, NetworkReader* r) {
    MatchInfo match;
    if (ok && r != nullptr) match = MatchProtocol::ReadInfo(*r);
    // The caller gets a blank MatchInfo here, not a half-read one with perhaps an id but no
    // address.
    if (r != nullptr && !r->ok()) {
      LogError("match maker reply malformed: " + r->error());
      if (done) done(false, r->error(), MatchInfo{});
      return;
    }
    if (done) done(ok, info, match);
  };
}

// Drop and SetAddress are answered by the reply's head alone, so the reader is ignored.
auto BasicAnswer(BasicMatchCallback done) {
  return [done = std::move(done)](bool ok, const std::string& info, NetworkReader*) {
    if (done) done(ok, info);
  };
}

}  // namespace

void MatchServiceClient::Create(const MatchCreateRequest& request, MatchInfoCallback done) {
  const std::uint32_t id = m_nNextRequest++;
  // The field writer runs before BuildRequest returns, so capturing `request` by reference does
  // not outlive the call.
  Queue(id,
        MatchProtocol::BuildRequest(id, MatchProtocol::Request::Create,
                                    [&](NetworkWriter& w) { MatchProtocol::WriteCreate(w, request); }),
        InfoAnswer(std::move(done)));
}

void MatchServiceClient::Join(const MatchJoinRequest& request, MatchInfoCallback done) {
  const std::uint32_t id = m_nNextRequest++;
  Queue(id,
        MatchProtocol::BuildRequest(id, MatchProtocol::Request::Join,
                                    [&](NetworkWriter& w) { MatchProtocol::WriteJoin(w, request); }),
        InfoAnswer(std::move(done)));
}

void MatchServiceClient::Drop(MatchId match, BasicMatchCallback done) {
  const std::uint32_t id = m_nNextRequest++;
  Queue(id,
        MatchProtocol::BuildRequest(id, MatchProtocol::Request::Drop,
                                    [&](NetworkWriter& w) { MatchProtocol::WriteMatchId(w, match); }),
        BasicAnswer(std::move(done)));
}

void MatchServiceClient::SetAddress(MatchId match, const std::string& address, BasicMatchCallback done) {
  const std::uint32_t id = m_nNextRequest++;
  Queue(id,
        MatchProtocol::BuildRequest(id, MatchProtocol::Request::SetAddress,
                                    [&](NetworkWriter& w) {
                                      MatchProtocol::WriteMatchId(w, match);
                                      w.WriteString(address);
                                    }),
        BasicAnswer(std::move(done)));
}

void MatchServiceClient::Finish(std::uint32_t id, bool success, const std::string& info, NetworkReader* fields) {
  auto it = m_pending.find(id);
  // An unknown id is normal: the reply may come after its request timed out.
  if (it == m_pending.end()) return;
  // The answer is taken out and the entry erased before the call, because the callback may make a
  // new request and so change m_pending.
  Answer answer = std::move(it->second.answer);
  m_pending.erase(it);
  Guarded("Match maker callback", [&] { answer(success, info, fields); });
}

void MatchServiceClient::FailAll(const std::string& reason) {
  // The ids are copied first, as Finish erases entries while this runs. Requests made by the
  // callbacks are not in the copy and stay pending.
  std::vector<std::uint32_t> ids;
  for (auto& [id, pending] : m_pending) ids.push_back(id);
  for (std::uint32_t id : ids) Finish(id, false, reason, nullptr);
}

void MatchServiceClient::HandleReply(const std::vector<std::uint8_t>& bytes) {
  NetworkReader packet(bytes);
  std::uint16_t type = 0;
  NetworkReader body;
  while (NextFrame(packet, type, body)) {
    if (type != ToWire(MsgType::MatchReply)) {
      LogError("match maker sent an unexpected message type " + std::to_string(type));
      // Only this frame is skipped; others in the same packet are still handled.
      continue;
    }
    const std::uint32_t id = body.ReadPackedUInt32();
    const bool success = body.ReadBool();
    const std::string info = body.ReadString();
    if (!body.ok()) {
      LogError("match maker reply dropped: " + body.error());
      // The id cannot be relied on here, so no request is answered; the one meant runs into its
      // time-out.
      continue;
    }
    // `body` now stands at the first field after the head. It is a local, so an answer must not
    // keep the pointer.
    Finish(id, success, info, &body);
  }
  if (!packet.ok()) LogError("match maker reply dropped: " + packet.error());
}

void MatchServiceClient::Poll(double nowSeconds) {
  m_events.clear();
  m_transport->Poll(m_events);
  for (auto& event : m_events) {
    // Skips events of a link already given up, including any that follow its Closed event in this
    // batch.
    if (event.nConn != m_nConn) continue;
    switch (event.eKind) {
      case TransportEvent::Kind::Connected:
        m_eLink = LinkState::Open;
        SendWaiting();
        break;
      case TransportEvent::Kind::Received:
        HandleReply(event.vBytes);
        break;
      case TransportEvent::Kind::Closed:
        // The link is reset before the callbacks run, so a request made from one of them opens a
        // new connection.
        m_eLink = LinkState::Idle;
        m_nConn = 0;
        FailAll(kMatchMakerUnreachable);
        break;
    }
  }
  KeepAlive(nowSeconds);
  std::vector<std::pair<std::uint32_t, std::string>> done;
  for (auto& [id, pending] : m_pending) {
    // The public calls are given no time, so the deadline counts from the first poll that sees the
    // request: with a time-out of 10, first seen at 50, it fails at the first poll from 60 on. A
    // reply in that same poll still wins, as events are handled above.
    if (pending.fDeadline < 0) pending.fDeadline = nowSeconds + m_fRequestTimeout;
    if (!pending.sFailure.empty())
      done.emplace_back(id, pending.sFailure);
    else if (nowSeconds >= pending.fDeadline)
      done.emplace_back(id, "match maker request timed out");
  }
  // Finish changes m_pending, so the expired ids were gathered first and are answered outside the
  // loop over the map.
  for (auto& [id, reason] : done) Finish(id, false, reason, nullptr);
}

}  // namespace engine::net
