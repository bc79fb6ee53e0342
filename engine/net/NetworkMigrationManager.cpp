/*
 * Answers a lost host with a switch to the offline scene by default, and hands a request to become
 * the new host to the device's network system.
 */
#include "engine/net/NetworkMigrationManager.h"

#include "engine/net/NetworkSystem.h"

namespace engine::net {

void NetworkMigrationManager::OnClientDisconnectedFromHost(const ConnectionPtr& /*conn*/,
                                                           SceneChangeOption& sceneChange) {
  sceneChange = SceneChangeOption::SwitchToOfflineScene;
}

bool NetworkMigrationManager::BecomeNewHost(int port) { return NetworkSystem::Of(context()).BecomeNewHost(port); }

}  // namespace engine::net
