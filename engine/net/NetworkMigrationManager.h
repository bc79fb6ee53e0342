#pragma once

#include "engine/Component.h"
#include "engine/net/NetworkConnection.h"

namespace engine::net {

// What the manager of a client that lost its host consults (the game derives its own). Staying
// keeps the session's scene, objects and ids, so that the device can become the new host.
class NetworkMigrationManager : public Component {
 public:
  enum class SceneChangeOption { StayInOnlineScene = 0, SwitchToOfflineScene = 1 };

  // The host of this client was lost. Default: leave the session, as without migration.
  virtual void OnClientDisconnectedFromHost(const ConnectionPtr& conn, SceneChangeOption& sceneChange);

  // In place: the local player's copy becomes the host's, with authority and a running own
  // client; the other objects stay until the game destroys them; new objects can be spawned and
  // remote calls sent. Listens on the port when it can (0: a free one, negative: not at all).
  bool BecomeNewHost(int port);
};

}  // namespace engine::net
