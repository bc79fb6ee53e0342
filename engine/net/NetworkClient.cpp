/*
 * Runs the client end of a session, either over a transport to a remote host or, on the host
 * itself, over a local connection. ConnectRemote and ConnectLocal enter Connecting; a remote
 * link's Connected event is answered with Hello, and Welcome moves the state to Connected. Poll
 * feeds transport events to HandleEvent, and received packets are split into frames that spawn,
 * update or destroy scene objects or are dispatched as calls. A frame that fails its checks is
 * logged and dropped. A closed link ends in LoseHost, or in ConnectFailed if Welcome never came,
 * and Stop returns everything to Inactive.
 */
#include "engine/net/NetworkClient.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkMessage.h"
#include "engine/net/NetworkMigrationManager.h"
#include "engine/net/NetworkSystem.h"

namespace engine::net {

// Members change only after both checks pass, so a failed attempt leaves the client as it was.
// True means the attempt has begun: the state stays Connecting until the host's Welcome.
bool NetworkClient::ConnectRemote(const std::string& address) {
  auto transport = m_system.settings().createTransport ? m_system.settings().createTransport() : nullptr;
  if (!transport) {
    LogError("StartClient: this device has no network transport");
    return false;
  }
  const TransportConnId id = transport->Connect(address);
  if (id == 0) {
    LogError("StartClient: cannot reach '" + address + "'");
    return false;
  }
  m_transport = std::move(transport);
  m_connection = std::make_shared<NetworkConnection>(static_cast<int>(id), address, false);
  m_connection->m_nTransportConn = id;
  m_eState = State::Connecting;
  m_bIsLocal = false;
  return true;
}

// There is no transport here, so Send drops every frame of a local client; Ready and AddPlayer
// call the host's handlers directly instead.
void NetworkClient::ConnectLocal(const ConnectionPtr& local) {
  m_transport.reset();
  m_connection = local;
  m_eState = State::Connecting;
  m_bIsLocal = true;
}

void NetworkClient::Stop() {
  if (m_transport) {
    // A link that is already closing or lost must not be closed a second time.
    if (m_connection && !m_connection->m_bIsClosing && m_eState != State::Lost)
      m_transport->Close(m_connection->m_nTransportConn);
    m_transport->Flush();
    m_transport.reset();
  }
  // The connection is shared, so its flags are cleared for whoever still holds it after the reset
  // below.
  if (m_connection) {
    m_connection->m_bIsConnected = false;
    m_connection->m_bIsReady = false;
  }
  m_connection.reset();
  m_eState = State::Inactive;
  m_bIsLocal = false;
}

void NetworkClient::Ready() {
  if (!m_connection || m_eState != State::Connected) return;
  if (m_bIsLocal) {
    // Held by copy, so the connection survives a handler that stops the session and resets
    // m_connection.
    ConnectionPtr conn = m_connection;
    NetworkServer& server = m_system.server();
    m_system.Notify(
        "OnServerReady", [&](NetworkManager& m) { m.OnServerReady(conn); }, [&] { server.SetClientReady(conn); });
    return;
  }
  Send(BuildFrame(MsgType::Ready, nullptr));
}

void NetworkClient::AddPlayer() {
  if (!m_connection || m_eState != State::Connected) return;
  if (m_bIsLocal) {
    ConnectionPtr conn = m_connection;
    m_system.Notify(
        "OnServerAddPlayer", [&](NetworkManager& m) { m.OnServerAddPlayer(conn); }, [] {});
    return;
  }
  Send(BuildFrame(MsgType::AddPlayer, nullptr));
}

void NetworkClient::Disconnect() {
  if (m_bIsLocal) {
    LogWarning("Disconnect: the host's own client has no link to close");
    return;
  }
  if (!m_connection || m_connection->m_bIsClosing || (m_eState != State::Connected && m_eState != State::Connecting))
    return;
  // From here Send and HandleEvent ignore this connection, so no Closed event will report the end;
  // the deferred call does that.
  m_connection->m_bIsClosing = true;
  if (m_transport) m_transport->Close(m_connection->m_nTransportConn);
  // The state is read when the deferred call runs: if Stop came first it is Inactive and nothing
  // more is reported.
  m_system.Defer([this] {
    if (m_eState == State::Connected)
      LoseHost();
    else if (m_eState == State::Connecting)
      ConnectFailed();
  });
}

void NetworkClient::SendCommand(NetworkIdentity& identity, std::uint32_t id, std::string_view name,
                                const NetworkBehaviour::ArgWriter& args) {
  if (m_bIsLocal || m_eState != State::Connected || m_connection->m_bIsClosing) {
    LogWarning("Command " + std::string(name) + " not sent: no link to the host");
    return;
  }
  // The body is the command id, the object's id, then the arguments as args writes them.
  Send(BuildFrame(MsgType::Command, [&](NetworkWriter& w) {
    w.WritePackedUInt32(id);
    w.WritePackedUInt32(identity.netId());
    if (args) args(w);
  }));
}

void NetworkClient::Send(const std::vector<std::uint8_t>& frame) {
  if (frame.empty() || !m_transport || !m_connection || m_connection->m_bIsClosing) return;
  m_transport->Send(m_connection->m_nTransportConn, frame);
}

void NetworkClient::Flush() {
  if (m_transport) m_transport->Flush();
}

void NetworkClient::Poll() {
  DeliverTransportEvents(m_transport, m_system.m_nSession, m_events,
                         [this](TransportEvent& event) { HandleEvent(event); });
}

void NetworkClient::HandleEvent(TransportEvent& event) {
  // Events of an earlier connection, or those arriving after this side closed, must not touch the
  // current state.
  if (!m_connection || event.nConn != m_connection->m_nTransportConn || m_connection->m_bIsClosing) return;
  if (event.eKind != TransportEvent::Kind::Closed)
    m_connection->m_fLastHeardTime = m_system.context().time().realtimeSinceStartup();
  switch (event.eKind) {
    case TransportEvent::Kind::Connected:
      Send(BuildFrame(MsgType::Hello, [this](NetworkWriter& w) {
        w.WritePackedUInt32(kProtocolVersion);
        w.WriteFixedUInt32(m_system.ConsistencyHash());
      }));
      return;
    case TransportEvent::Kind::Received:
      HandleMessage(event.vBytes);
      return;
    case TransportEvent::Kind::Closed:
      if (m_eState == State::Connected)
        LoseHost();
      else if (m_eState == State::Connecting)
        ConnectFailed();
      return;
  }
}

void NetworkClient::HandleMessage(const std::vector<std::uint8_t>& bytes) {
  NetworkReader packet(bytes);
  std::uint16_t type = 0;
  NetworkReader body;
  // A handler can stop the session or start another in the middle of a packet. The session number
  // is compared to catch a restart, active() to catch a stop, and the remaining frames are then
  // left unread.
  const std::uint64_t session = m_system.m_nSession;
  while (NextFrame(packet, type, body)) {
    HandleFrame(type, body);
    m_system.DrainLocal();
    if (m_system.m_nSession != session || !active()) return;
  }
  // Frames before the bad one have already taken effect.
  if (!packet.ok()) m_system.LogDropped(packet.error(), type, m_connection);
}

void NetworkClient::HandleFrame(std::uint16_t type, NetworkReader& body) {
  // Until Welcome, anything else from a remote host is dropped. The local client is exempt from
  // this test.
  if (!m_bIsLocal && m_eState == State::Connecting && type != ToWire(MsgType::Welcome))
    return m_system.LogDropped("message before the handshake", type, m_connection);
  switch (static_cast<MsgType>(type)) {
    case MsgType::Welcome:
      if (m_eState != State::Connecting || !body.AtEnd())
        return m_system.LogDropped("unexpected handshake", type, m_connection);
      return HandleWelcome();
    case MsgType::ObjectSpawn:
      return HandleSpawn(body);
    case MsgType::ObjectDestroy:
      return HandleDestroy(body);
    case MsgType::UpdateVars:
      return HandleUpdateVars(body);
    case MsgType::Rpc:
      return m_system.Dispatch(CallKind::Rpc, body, m_connection, active());
    case MsgType::Command:
      // Commands go to the host; one that reaches a client is misrouted.
      return m_system.Dispatch(CallKind::Command, body, m_connection, false);
    default:
      return m_system.LogDropped("unexpected message type for a client", type, m_connection);
  }
}

void NetworkClient::HandleWelcome() {
  if (m_eState != State::Connecting) return;
  // Set before Notify, since Ready and AddPlayer return at once in any other state.
  m_eState = State::Connected;
  ConnectionPtr conn = m_connection;
  conn->m_bIsConnected = true;
  m_system.Notify(
      "OnClientConnect", [&](NetworkManager& m) { m.OnClientConnect(conn); },
      [this] {
        Ready();
        AddPlayer();
      });
}

void NetworkClient::HandleSpawn(NetworkReader& body) {
  const std::uint16_t type = ToWire(MsgType::ObjectSpawn);
  const std::uint32_t netId = body.ReadPackedUInt32();
  const std::string assetId = body.ReadString();
  const bool isOwner = body.ReadBool();
  const std::uint32_t count = body.ReadPackedUInt32();
  if (!body.ok()) return m_system.LogDropped(body.error(), type, m_connection);
  // 0 stands for no object, and a second object under a used id would make later updates
  // ambiguous.
  if (netId == 0 || m_system.FindObject(netId) != nullptr)
    return m_system.LogDropped("spawn of object " + std::to_string(netId) + ": the id is taken", type, m_connection);
  if (!m_system.IsSpawnable(assetId))
    return m_system.LogDropped("spawn of '" + assetId + "': not a registered network template", type, m_connection);

  Scene& scene = m_system.context().scene();
  GameObject* object = scene.Instantiate(assetId, nullptr, false);
  if (object == nullptr) return m_system.LogDropped("spawn of '" + assetId + "' failed", type, m_connection);
  auto* identity = object->GetComponent<NetworkIdentity>();
  // The full state holds one part per behaviour in list order, without an index, so the counts
  // must agree or parts would reach the wrong behaviour.
  const auto behaviours = identity != nullptr ? identity->behaviours() : std::vector<NetworkBehaviour*>{};
  std::string problem;
  if (identity == nullptr)
    problem = "the template has no NetworkIdentity";
  else if (count != behaviours.size())
    problem = "the template's networked behaviours differ";
  else
    problem = ReadFullState(behaviours, body);
  // Nothing is registered yet, so destroying the half-read object undoes the spawn.
  if (!problem.empty()) {
    scene.DestroyImmediate(*object);
    return m_system.LogDropped("spawn of '" + assetId + "': " + problem, type, m_connection);
  }
  // The id and roles are set after OnDeserialize but before PreStartClient, which can rely on
  // them.
  identity->m_nNetId = netId;
  identity->m_bIsClient = true;
  identity->m_bIsLocalPlayer = isOwner;
  identity->m_bHasAuthority = isOwner;
  identity->m_toServer = m_connection;
  if (isOwner) m_connection->m_playerObject = identity;
  m_system.Register(*identity);
  for (NetworkBehaviour* b : behaviours) Guarded("PreStartClient", [&] { b->PreStartClient(); });
  // Last, so the object wakes with its state, roles and id in place.
  object->SetActive(true);
}

// Returns an empty string on success, else the reason. Each part is prefixed with its length and
// read through its own sub-reader, so a behaviour cannot run into the next one's bytes. A part of
// 8 bytes of which 6 are read fails with "2 bytes left in a full state".
std::string NetworkClient::ReadFullState(const std::vector<NetworkBehaviour*>& behaviours, NetworkReader& body) {
  for (NetworkBehaviour* behaviour : behaviours) {
    NetworkReader part = body.ReadSubReader(body.ReadUInt16());
    if (!body.ok()) return body.error();
    Guarded("OnDeserialize", [&] { behaviour->OnDeserialize(part, true); });
    if (!part.ok()) return part.error();
    if (!part.AtEnd()) return std::to_string(part.remaining()) + " bytes left in a full state";
  }
  return body.AtEnd() ? std::string() : std::string("bytes after the full state");
}

void NetworkClient::HandleDestroy(NetworkReader& body) {
  const std::uint32_t netId = body.ReadPackedUInt32();
  if (!body.ok() || !body.AtEnd())
    return m_system.LogDropped(body.ok() ? "bytes after a destroy" : body.error(), ToWire(MsgType::ObjectDestroy),
                               m_connection);
  NetworkIdentity* identity = m_system.FindObject(netId);
  if (identity == nullptr) return;  // this device let it go already
  // Marked and unregistered before the destroy, so the id is free for a spawn later in the same
  // packet.
  identity->m_bIsDestroyHandled = true;
  m_system.Unregister(*identity);
  m_system.context().scene().Destroy(identity->gameObject());
}

void NetworkClient::HandleUpdateVars(NetworkReader& body) {
  const std::uint16_t type = ToWire(MsgType::UpdateVars);
  const std::uint32_t netId = body.ReadPackedUInt32();
  const std::uint32_t count = body.ReadPackedUInt32();
  if (!body.ok()) return m_system.LogDropped(body.error(), type, m_connection);
  NetworkIdentity* identity = m_system.FindObject(netId);
  if (identity == nullptr) {
    LogWarning("state for unknown object " + std::to_string(netId) + " dropped");
    return;
  }
  const auto behaviours = identity->behaviours();
  // Only the listed behaviours are updated, each named by its index: with 3 behaviours, 0 to 2 are
  // valid and 3 drops the rest of the message. Parts applied before an error stay applied.
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t index = body.ReadPackedUInt32();
    NetworkReader part = body.ReadSubReader(body.ReadUInt16());
    if (!body.ok()) return m_system.LogDropped(body.error(), type, m_connection);
    if (index >= behaviours.size())
      return m_system.LogDropped("state for behaviour " + std::to_string(index) + " of object " +
                                     std::to_string(netId) + ", which has " + std::to_string(behaviours.size()),
                                 type, m_connection);
    Guarded("OnDeserialize", [&] { behaviours[index]->OnDeserialize(part, false); });
    if (!part.ok()) return m_system.LogDropped(part.error(), type, m_connection);
    if (!part.AtEnd())
      return m_system.LogDropped(std::to_string(part.remaining()) + " bytes left in a state update", type,
                                 m_connection);
  }
  if (!body.AtEnd()) m_system.LogDropped("bytes after a state update", type, m_connection);
}

void NetworkClient::LoseHost() {
  // Lost tells Stop that there is no link left to close.
  m_eState = State::Lost;
  ConnectionPtr conn = m_connection;
  conn->m_bIsConnected = false;
  conn->m_bIsReady = false;
  Ref<NetworkManager> manager = m_system.manager();
  if (manager && manager->migrationManager()) {
    // The value used if the handler leaves it alone. With StayInOnlineScene this method returns
    // without reporting a disconnect or stopping the session, which leaves room for
    // BecomeLocalAfterMigration.
    auto option = NetworkMigrationManager::SceneChangeOption::SwitchToOfflineScene;
    Guarded("OnClientDisconnectedFromHost",
            [&] { manager->migrationManager()->OnClientDisconnectedFromHost(conn, option); });
    if (option == NetworkMigrationManager::SceneChangeOption::StayInOnlineScene) return;
    if (manager && !manager->m_sOfflineScene.empty()) m_system.context().scene().LoadScene(manager->m_sOfflineScene);
  }
  if (m_eState != State::Lost) return;  // the handler settled the session itself
  m_system.Notify(
      "OnClientDisconnect", [&](NetworkManager& m) { m.OnClientDisconnect(conn); }, [this] { m_system.StopSession(); });
}

void NetworkClient::ConnectFailed() {
  // Never part of a session: nothing to migrate, no loss to report.
  LogWarning("connecting to the host at '" + (m_connection ? m_connection->address() : std::string()) + "' failed");
  m_system.StopSession();
}

// Goes straight to Connected, so no Welcome is awaited and OnClientConnect does not run. The old
// transport is dropped without a call to Close, and the connection's own flags are left as they
// are.
void NetworkClient::BecomeLocalAfterMigration(const ConnectionPtr& local) {
  m_transport.reset();
  m_connection = local;
  m_bIsLocal = true;
  m_eState = State::Connected;
}

}  // namespace engine::net
