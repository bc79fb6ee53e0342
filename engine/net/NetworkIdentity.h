#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/net/NetworkConnection.h"

namespace engine::net {

class NetworkBehaviour;

// What makes a scene object networked: its network id, the template it is created from on the
// other devices (its prefab), the roles of this copy and its owner. The layer sets everything;
// the game only reads.
class NetworkIdentity : public Component {
 public:
  std::uint32_t netId() const { return m_nNetId; }
  const std::string& assetId() const;
  // This copy is the host's.
  bool isServer() const { return m_bIsServer; }
  // A client runs on this device for this copy (the host's own client counts).
  bool isClient() const { return m_bIsClient; }
  // The player object of this device's own connection.
  bool isLocalPlayer() const { return m_bIsLocalPlayer; }
  // This copy decides: the host for objects without an owner, the owner's device for a player.
  bool hasAuthority() const { return m_bHasAuthority; }
  // On the host: the connection that owns the object (null for bots and other host objects).
  const ConnectionPtr& connectionToClient() const { return m_owner; }
  // On a client: its connection to the host.
  const ConnectionPtr& connectionToServer() const { return m_toServer; }

  // The networked behaviours of this object, in component order (the same on every device).
  std::vector<NetworkBehaviour*> behaviours() const;

 protected:
  void OnDestroy() override;

 private:
  friend class NetworkServer;
  friend class NetworkClient;
  friend class NetworkSystem;

  std::uint32_t m_nNetId = 0;
  bool m_bIsServer = false;
  bool m_bIsClient = false;
  bool m_bIsLocalPlayer = false;
  bool m_bHasAuthority = false;
  // Set when the layer itself destroys the object, so that its end sends nothing more.
  bool m_bIsDestroyHandled = false;
  ConnectionPtr m_owner;
  ConnectionPtr m_toServer;
};

}  // namespace engine::net
