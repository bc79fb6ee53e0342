/*
 * Runs the host side of a session. Poll turns transport events into connections and frames: on an
 * active host a link enters the connection map at once, counts as connected after a valid Hello,
 * and receives objects once it is ready. Spawns, state updates and remote calls then go to the
 * ready connections, while the host's own client shares the objects and takes remote calls through
 * the system's local queue. The connected, ready and closing flags on each connection decide what
 * is accepted from it and sent to it.
 */
#include "engine/net/NetworkServer.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkMessage.h"
#include "engine/net/NetworkSystem.h"

namespace engine::net {

bool NetworkServer::Listen(std::uint16_t port) {
  StopListening();
  auto transport = m_system.settings().createTransport ? m_system.settings().createTransport() : nullptr;
  if (!transport || !transport->Listen(port)) return false;
  m_transport = std::move(transport);
  return true;
}

std::string NetworkServer::address() const { return m_transport ? m_transport->localAddress() : std::string(); }

// Clears the flags on the connection objects before letting go of them, because other holders of
// the shared pointers can still look at them. No disconnect notification is raised, and the local
// connection stays.
void NetworkServer::StopListening() {
  for (auto& [id, conn] : m_connections) {
    conn->m_bIsConnected = false;
    conn->m_bIsReady = false;
    if (m_transport) m_transport->Close(id);
  }
  m_connections.clear();
  if (!m_transport) return;
  m_transport->Flush();
  m_transport.reset();
}

void NetworkServer::Start() {
  m_bActive = true;
  // Ids start at 1 because 0 marks an object that is not spawned.
  m_nNextNetId = 1;
  m_localConnection = std::make_shared<NetworkConnection>(NetworkConnection::kLocalConnectionId, "local", true);
}

void NetworkServer::Stop() {
  StopListening();
  if (m_localConnection) {
    m_localConnection->m_bIsConnected = false;
    m_localConnection->m_bIsReady = false;
  }
  m_localConnection.reset();
  m_bActive = false;
  m_nNextNetId = 1;
}

std::vector<ConnectionPtr> NetworkServer::connections() const {
  std::vector<ConnectionPtr> out;
  for (const auto& [id, conn] : m_connections) out.push_back(conn);
  return out;
}

void NetworkServer::AcceptLocal(const ConnectionPtr& local) {
  // A queued join can outlive the host run it was meant for; only the present local connection of
  // an active host gets through.
  if (!m_bActive || local != m_localConnection) return;
  local->m_bIsConnected = true;
  m_system.Notify(
      "OnServerConnect", [&](NetworkManager& m) { m.OnServerConnect(local); }, [] {});
  m_system.client().HandleWelcome();
}

void NetworkServer::Poll() {
  DeliverTransportEvents(m_transport, m_system.m_nSession, m_events,
                         [this](TransportEvent& event) { HandleEvent(event); });
}

void NetworkServer::Flush() {
  if (m_transport) m_transport->Flush();
}

void NetworkServer::HandleEvent(TransportEvent& event) {
  using Kind = TransportEvent::Kind;
  if (event.eKind == Kind::Connected) {
    if (!m_bActive) {
      m_transport->Close(event.nConn);
      return;
    }
    auto conn = std::make_shared<NetworkConnection>(static_cast<int>(event.nConn), event.sAddress, false);
    conn->m_nTransportConn = event.nConn;
    conn->m_fLastHeardTime = m_system.context().time().realtimeSinceStartup();
    m_connections[event.nConn] = conn;  // its handshake comes next
    return;
  }
  auto it = m_connections.find(event.nConn);
  if (it == m_connections.end()) return;
  ConnectionPtr conn = it->second;
  if (event.eKind == Kind::Received) {
    conn->m_fLastHeardTime = m_system.context().time().realtimeSinceStartup();
    HandleMessage(conn, event.vBytes);
    return;
  }
  // What is neither Connected nor Received ends the link. A link that never finished its handshake
  // disappears without a notification, as the game was never told about it.
  m_connections.erase(it);
  if (conn->m_bIsConnected) Lose(conn);
}

// The flags fall before the game's handler runs, so the handler already sees the connection as
// gone.
void NetworkServer::Lose(const ConnectionPtr& conn) {
  m_connections.erase(conn->m_nTransportConn);
  conn->m_bIsConnected = false;
  conn->m_bIsReady = false;
  m_system.Notify(
      "OnServerDisconnect", [&](NetworkManager& m) { m.OnServerDisconnect(conn); },
      [&] { DestroyPlayersForConnection(conn); });
}

void NetworkServer::HandleMessage(const ConnectionPtr& conn, const std::vector<std::uint8_t>& bytes) {
  NetworkReader packet(bytes);
  std::uint16_t type = 0;
  NetworkReader body;
  while (NextFrame(packet, type, body)) {
    HandleFrame(conn, type, body);
    // The host's own remote calls sent while handling this message run before the next one.
    m_system.DrainLocal();
    // The frame may have closed or replaced this connection, so the entry is looked up again and
    // compared by pointer before the rest of the packet is read.
    auto it = m_connections.find(conn->m_nTransportConn);
    if (it == m_connections.end() || it->second != conn || conn->m_bIsClosing) return;
  }
  if (!packet.ok()) m_system.LogDropped(packet.error(), type, conn);
}

// Hello is the one type taken before the handshake is done; the others need the connected flag.
void NetworkServer::HandleFrame(const ConnectionPtr& conn, std::uint16_t type, NetworkReader& body) {
  if (type == ToWire(MsgType::Hello)) return HandleHello(conn, body);
  if (!conn->m_bIsConnected) return m_system.LogDropped("message before the handshake", type, conn);
  switch (static_cast<MsgType>(type)) {
    case MsgType::Ready:
      m_system.Notify(
          "OnServerReady", [&](NetworkManager& m) { m.OnServerReady(conn); }, [&] { SetClientReady(conn); });
      return;
    case MsgType::AddPlayer:
      m_system.Notify(
          "OnServerAddPlayer", [&](NetworkManager& m) { m.OnServerAddPlayer(conn); }, [] {});
      return;
    case MsgType::Command:
      return m_system.Dispatch(CallKind::Command, body, conn, m_bActive);
    case MsgType::Rpc:
      // Remote calls go from the host to its clients, never the other way.
      return m_system.Dispatch(CallKind::Rpc, body, conn, false);
    default:
      return m_system.LogDropped("unexpected message type for the host", type, conn);
  }
}

void NetworkServer::HandleHello(const ConnectionPtr& conn, NetworkReader& body) {
  const std::uint32_t version = body.ReadPackedUInt32();
  const std::uint32_t hash = body.ReadFixedUInt32();
  if (!body.ok() || !body.AtEnd() || conn->m_bIsConnected)
    return m_system.LogDropped(body.ok() ? "bad handshake" : body.error(), ToWire(MsgType::Hello), conn);
  std::string refusal;
  if (version != kProtocolVersion || hash != m_system.ConsistencyHash())
    refusal = "its protocol or networked classes differ from this host's";
  else if (ConnectedCount() >= m_nMaxConnections)
    refusal = "the session is full (" + std::to_string(m_nMaxConnections) + " connections)";
  if (!refusal.empty()) {
    LogWarning("connection " + std::to_string(conn->connectionId()) + " refused: " + refusal);
    // Removing the entry makes HandleMessage stop reading this packet; the caller's shared pointer
    // keeps the connection alive until then.
    m_connections.erase(conn->m_nTransportConn);
    m_transport->Close(conn->m_nTransportConn);
    return;
  }
  conn->m_bIsConnected = true;
  SendTo(*conn, BuildFrame(MsgType::Welcome, nullptr));
  m_system.Notify(
      "OnServerConnect", [&](NetworkManager& m) { m.OnServerConnect(conn); }, [] {});
}

// The local connection counts as soon as it exists, even before it joins. With a limit of 4, the
// own client and three connected remotes make 4, so HandleHello refuses the next; the applicant is
// not counted, as its flag is not yet set.
int NetworkServer::ConnectedCount() const {
  int count = m_localConnection ? 1 : 0;
  for (const auto& [id, conn] : m_connections) count += conn->m_bIsConnected ? 1 : 0;
  return count;
}

void NetworkServer::SendTo(const NetworkConnection& conn, const std::vector<std::uint8_t>& frame) {
  if (conn.m_bIsLocal || !m_transport || frame.empty() || conn.m_bIsClosing) return;
  m_transport->Send(conn.m_nTransportConn, frame);
}

void NetworkServer::SendToReady(const std::vector<std::uint8_t>& frame, const NetworkConnection* except) {
  for (const auto& [id, conn] : m_connections)
    if (conn->m_bIsReady && conn->m_bIsConnected && conn.get() != except) SendTo(*conn, frame);
}

bool NetworkServer::AnyReadyRemote() const {
  return std::any_of(m_connections.begin(), m_connections.end(), [](const auto& entry) {
    return entry.second->m_bIsReady && entry.second->m_bIsConnected && !entry.second->m_bIsClosing;
  });
}

std::vector<std::uint8_t> NetworkServer::BuildSpawn(NetworkIdentity& identity, bool forOwner) const {
  const auto behaviours = identity.behaviours();
  bool ok = true;
  auto frame = BuildFrame(MsgType::ObjectSpawn, [&](NetworkWriter& w) {
    w.WritePackedUInt32(identity.m_nNetId);
    w.WriteString(identity.assetId());
    w.WriteBool(forOwner);
    w.WritePackedUInt32(static_cast<std::uint32_t>(behaviours.size()));
    for (NetworkBehaviour* b : behaviours) {
      NetworkWriter part;
      Guarded("OnSerialize", [&] { b->OnSerialize(part, true); });
      // A bad part only sets the flag here. The frame is still written to its end and then thrown
      // away as a whole, so a length cut by the 16-bit cast never goes out.
      if (!part.ok() || part.size() > NetworkWriter::kMaxMessageBody) ok = false;
      w.WriteUInt16(static_cast<std::uint16_t>(part.size()));
      w.WriteBytes(part.bytes());
    }
  });
  if (!ok) {
    LogError("object " + std::to_string(identity.m_nNetId) + " ('" + identity.assetId() +
             "') not spawned on a client: its full state cannot be written");
    return {};
  }
  return frame;
}

// The checks come before the first change, so a refusal alters nothing on the object. A nonzero id
// is what marks it as spawned.
bool NetworkServer::Spawn(GameObject& object, const ConnectionPtr& owner) {
  if (!m_bActive) {
    LogError("Spawn: this device does not host");
    return false;
  }
  auto* identity = object.GetComponent<NetworkIdentity>();
  if (identity == nullptr) {
    LogError("Spawn: '" + object.name() + "' has no NetworkIdentity");
    return false;
  }
  if (identity->m_nNetId != 0) {
    LogWarning("Spawn: '" + object.name() + "' is already spawned");
    return false;
  }
  if (!m_system.IsSpawnable(object.prefabName())) {
    LogError("Spawn: '" + object.prefabName() + "' is not a registered network template");
    return false;
  }
  identity->m_nNetId = m_nNextNetId++;
  identity->m_bIsServer = true;
  identity->m_bIsClient = m_system.isLocalClientActive();
  identity->m_owner = owner;
  identity->m_toServer = identity->m_bIsClient ? m_localConnection : nullptr;
  // Without an owner the host has authority and there is no local player; with the own client as
  // owner both are true; with a remote owner both are false.
  identity->m_bIsLocalPlayer = owner && owner->m_bIsLocal;
  identity->m_bHasAuthority = !owner || owner->m_bIsLocal;
  m_system.Register(*identity);
  for (const auto& [id, conn] : m_connections)
    if (conn->m_bIsReady && conn->m_bIsConnected) SendTo(*conn, BuildSpawn(*identity, conn == owner));
  // Every client now holds the full state.
  for (NetworkBehaviour* b : identity->behaviours()) b->ClearAllDirtyBits();
  return true;
}

bool NetworkServer::AddPlayerForConnection(const ConnectionPtr& conn, GameObject& player) {
  if (!conn) return false;
  if (conn->m_playerObject) {
    LogError("connection " + std::to_string(conn->connectionId()) + " already has a player object");
    return false;
  }
  if (!Spawn(player, conn)) return false;
  conn->m_playerObject = player.GetComponent<NetworkIdentity>();
  return true;
}

void NetworkServer::BroadcastDestroy(std::uint32_t netId) {
  SendToReady(BuildFrame(MsgType::ObjectDestroy, [&](NetworkWriter& w) { w.WritePackedUInt32(netId); }));
}

void NetworkServer::Destroy(NetworkIdentity& identity) {
  // Read before the flag is set, since the flag itself would turn it off. The flag then keeps
  // OnIdentityDestroyed from broadcasting the same id again when the scene destroys the object.
  const bool propagate = m_bActive && identity.m_bIsServer && !identity.m_bIsDestroyHandled;
  identity.m_bIsDestroyHandled = true;
  if (identity.m_nNetId != 0) {
    m_system.Unregister(identity);
    if (propagate) BroadcastDestroy(identity.m_nNetId);
  }
  m_system.context().scene().Destroy(identity.gameObject());
}

void NetworkServer::DestroyPlayersForConnection(const ConnectionPtr& conn) {
  // Objects() returns a copy of the pointers, so Destroy can remove table entries during the loop.
  for (NetworkIdentity* identity : m_system.Objects())
    if (identity->m_owner == conn) Destroy(*identity);
  if (conn) conn->m_playerObject.Reset();
}

void NetworkServer::SetClientReady(const ConnectionPtr& conn) {
  if (!conn || conn->m_bIsReady) return;
  // The newcomer is not ready yet, so it misses these increments; the flush also clears the dirty
  // bits, and a later update does not repeat what its full states already contain.
  if (!conn->m_bIsLocal) FlushDirtyState(true);  // the others are current before the newcomer reads full states
  conn->m_bIsReady = true;
  if (conn->m_bIsLocal) return;  // the host's own client shares the host's objects
  for (NetworkIdentity* identity : m_system.Objects()) SendTo(*conn, BuildSpawn(*identity, identity->m_owner == conn));
}

// The closing flag stops sends and further frames at once, but the loss is deferred, so that
// OnServerDisconnect does not run inside the caller.
void NetworkServer::Disconnect(const ConnectionPtr& conn) {
  if (!conn) return;
  if (conn->m_bIsLocal) {
    LogWarning("Disconnect: the host's own connection has no link to close");
    return;
  }
  auto it = m_connections.find(conn->m_nTransportConn);
  if (it == m_connections.end() || it->second != conn || conn->m_bIsClosing) return;
  conn->m_bIsClosing = true;
  if (m_transport) m_transport->Close(conn->m_nTransportConn);
  m_system.Defer([this, conn] {
    auto found = m_connections.find(conn->m_nTransportConn);
    if (found == m_connections.end() || found->second != conn) return;
    if (conn->m_bIsConnected) {
      Lose(conn);
    } else {
      m_connections.erase(found);
    }
  });
}

void NetworkServer::SendRpc(NetworkIdentity& identity, std::uint32_t id, const NetworkBehaviour::ArgWriter& args) {
  auto frame = BuildFrame(MsgType::Rpc, [&](NetworkWriter& w) {
    w.WritePackedUInt32(id);
    w.WritePackedUInt32(identity.m_nNetId);
    if (args) args(w);
  });
  if (frame.empty()) return;  // the writer logged why
  // A reader must never see a remote call before a state change written earlier.
  FlushDirtyState(true);
  SendToReady(frame);
  // The own client gets the same bytes through the queue and handles them at a later drain, not
  // inside this call. The frame is moved only here because SendToReady still needed it.
  if (m_system.isLocalClientActive())
    m_system.QueueLocal([this, frame = std::move(frame)] { m_system.client().HandleMessage(frame); });
}

// Collects the dirty behaviours of each object into at most one UpdateVars frame. Without force, a
// behaviour last sent at 10.0 with an interval of 0.5 is skipped at 10.3 and keeps its bits until
// a pass at 10.5 or later.
void NetworkServer::FlushDirtyState(bool force) {
  const double now = m_system.context().time().realtimeSinceStartup();
  const bool anyReader = AnyReadyRemote();
  for (NetworkIdentity* identity : m_system.Objects()) {
    if (!identity->m_bIsServer) continue;
    const auto behaviours = identity->behaviours();
    std::vector<std::pair<std::uint32_t, NetworkWriter>> parts;
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
      NetworkBehaviour* b = behaviours[i];
      if (b->m_xSyncVarDirtyBits == 0) continue;
      if (!force && now - b->m_fLastSendTime < b->GetNetworkSendInterval()) continue;
      // With no ready remote the state is not written, yet the bits are cleared: a client that
      // becomes ready later gets the full state anyway.
      if (anyReader) {
        NetworkWriter part;
        bool changed = false;
        Guarded("OnSerialize", [&] { changed = b->OnSerialize(part, false); });
        if (changed && part.ok() && part.size() <= NetworkWriter::kMaxMessageBody)
          parts.emplace_back(static_cast<std::uint32_t>(i), std::move(part));
      }
      b->ClearAllDirtyBits();
      b->m_fLastSendTime = now;
    }
    if (parts.empty()) continue;
    SendToReady(BuildFrame(MsgType::UpdateVars, [&](NetworkWriter& w) {
      w.WritePackedUInt32(identity->m_nNetId);
      w.WritePackedUInt32(static_cast<std::uint32_t>(parts.size()));
      for (auto& [index, part] : parts) {
        w.WritePackedUInt32(index);
        w.WriteUInt16(static_cast<std::uint16_t>(part.size()));
        w.WriteBytes(part.bytes());
      }
    }));
  }
}

// The local connection starts connected and ready, without a join. Objects keep their ids, so
// numbering goes on above the highest: with 17 as highest the next is 18, with no objects it is 1.
// A negative port skips listening, and a failed Listen leaves the host active.
void NetworkServer::BecomeHostAfterMigration(int port) {
  StopListening();
  m_bActive = true;
  m_localConnection = std::make_shared<NetworkConnection>(NetworkConnection::kLocalConnectionId, "local", true);
  m_localConnection->m_bIsConnected = true;
  m_localConnection->m_bIsReady = true;
  std::uint32_t highest = 0;
  for (NetworkIdentity* identity : m_system.Objects()) highest = std::max(highest, identity->m_nNetId);
  m_nNextNetId = highest + 1;
  // Nobody else is left in the session: listening again only lets a newcomer in.
  if (port >= 0 && !Listen(m_system.ListenPort(port)))
    LogWarning("the new host does not listen on port " + std::to_string(port));
}

}  // namespace engine::net
