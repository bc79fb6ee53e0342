#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/ITransport.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkReader.h"

namespace engine {
class GameObject;
}

namespace engine::net {

class NetworkIdentity;
class NetworkSystem;

// The host role of a device: its listening transport, its connections (its own client's local
// one among them), spawning with full state, and what clients send it.
class NetworkServer {
 public:
  explicit NetworkServer(NetworkSystem& system) : m_system(system) {}

  bool active() const { return m_bActive; }
  // Connections a session holds, the host's own client's included.
  void SetMaxConnections(int count) { m_nMaxConnections = count; }
  int maxConnections() const { return m_nMaxConnections; }

  // Opens the listening transport (replacing an earlier one). Port as given, 0 for a free one.
  bool Listen(std::uint16_t port);
  bool listening() const { return m_transport != nullptr; }
  std::string address() const;
  void StopListening();

  // Activates the host; with a local client, its connection joins at the next drain.
  void Start();
  // The host's own client joins (queued by the manager when the host starts).
  void AcceptLocal(const ConnectionPtr& local);
  const ConnectionPtr& localConnection() const { return m_localConnection; }
  std::vector<ConnectionPtr> connections() const;

  // Network id, full state on every ready client; the owner's copy becomes its local player.
  bool Spawn(GameObject& object, const ConnectionPtr& owner = nullptr);
  // The connection's one player object, spawned with it as owner.
  bool AddPlayerForConnection(const ConnectionPtr& conn, GameObject& player);
  // Destroys the object here and on every client.
  void Destroy(NetworkIdentity& identity);
  void DestroyPlayersForConnection(const ConnectionPtr& conn);
  // The connection receives every spawned object in full form from now on.
  void SetClientReady(const ConnectionPtr& conn);
  // Closes the link; the loss is reported at the next receive phase.
  void Disconnect(const ConnectionPtr& conn);

  void BroadcastDestroy(std::uint32_t netId);
  void SendRpc(NetworkIdentity& identity, std::uint32_t id, const NetworkBehaviour::ArgWriter& args);
  // Incremental state of dirty behaviours whose send interval has passed (all of them if forced).
  void FlushDirtyState(bool force);

 private:
  friend class NetworkSystem;
  friend class NetworkClient;

  void Stop();
  void Poll();
  void Flush();
  void HandleEvent(TransportEvent& event);
  void HandleMessage(const ConnectionPtr& conn, const std::vector<std::uint8_t>& bytes);
  void HandleFrame(const ConnectionPtr& conn, std::uint16_t type, NetworkReader& body);
  void HandleHello(const ConnectionPtr& conn, NetworkReader& body);
  void Lose(const ConnectionPtr& conn);
  int ConnectedCount() const;
  void SendTo(const NetworkConnection& conn, const std::vector<std::uint8_t>& frame);
  void SendToReady(const std::vector<std::uint8_t>& frame, const NetworkConnection* except = nullptr);
  bool AnyReadyRemote() const;
  std::vector<std::uint8_t> BuildSpawn(NetworkIdentity& identity, bool forOwner) const;
  void BecomeHostAfterMigration(int port);

  NetworkSystem& m_system;
  std::unique_ptr<ITransport> m_transport;
  std::map<TransportConnId, ConnectionPtr> m_connections;
  ConnectionPtr m_localConnection;
  bool m_bActive = false;
  int m_nMaxConnections = 4;
  std::uint32_t m_nNextNetId = 1;
  std::vector<TransportEvent> m_events;
};

}  // namespace engine::net
