#pragma once

#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/net/ITransport.h"

namespace engine::net {

class NetworkIdentity;

// One link of a session: on the host, one per client (the host's own client included, as the
// local connection); on a client, its link to the host. Shared, because the game keeps a lost
// connection for a while (a substitution routine ends with it).
class NetworkConnection {
 public:
  static constexpr int kLocalConnectionId = 0;

  NetworkConnection(int connectionId, std::string address, bool isLocal)
      : m_nConnectionId(connectionId), m_sAddress(std::move(address)), m_bIsLocal(isLocal) {}

  int connectionId() const { return m_nConnectionId; }
  const std::string& address() const { return m_sAddress; }
  bool isLocal() const { return m_bIsLocal; }
  // The handshake is done and the link has not ended.
  bool isConnected() const { return m_bIsConnected; }
  // It receives the spawned objects and their state.
  bool isReady() const { return m_bIsReady; }
  NetworkIdentity* playerObject() const { return m_playerObject.Get(); }
  // Real time since start-up when the link last brought something from the other end (its
  // opening counts); -1 before that. A slow link still shows life by it, a dead one does not.
  double lastHeardTime() const { return m_fLastHeardTime; }

 private:
  friend class NetworkServer;
  friend class NetworkClient;
  friend class NetworkSystem;

  int m_nConnectionId;
  std::string m_sAddress;
  bool m_bIsLocal;
  bool m_bIsConnected = false;
  bool m_bIsReady = false;
  bool m_bIsClosing = false;  // closed by this side; its loss is reported at the next receive phase
  double m_fLastHeardTime = -1;
  TransportConnId m_nTransportConn = 0;
  Ref<NetworkIdentity> m_playerObject;
};

using ConnectionPtr = std::shared_ptr<NetworkConnection>;

}  // namespace engine::net
