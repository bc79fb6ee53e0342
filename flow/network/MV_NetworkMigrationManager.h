#pragma once

#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkMigrationManager.h"

// Keeps a running battle alive when this client loses its host: the device stays in its scene,
// becomes the host of what it kept, tells the backend, and a bot takes the former host's place
// with its identity and scores. Outside a running battle, a lost host is only left.
class MV_NetworkMigrationManager : public engine::net::NetworkMigrationManager {
 public:
  void OnClientDisconnectedFromHost(const engine::net::ConnectionPtr& conn, SceneChangeOption& sceneChange) override;
  // The substitution's end: the former host's object goes, once the bot has taken it over.
  void OnSubstitudeDone(const engine::net::ConnectionPtr& conn);
};
