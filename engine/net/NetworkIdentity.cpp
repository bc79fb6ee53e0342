/*
 * Reads the asset id and the behaviour list from the game object on each call, and reports the
 * identity's destruction to the device's network system if one exists.
 */
#include "engine/net/NetworkIdentity.h"

#include "engine/GameObject.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkSystem.h"

namespace engine::net {

const std::string& NetworkIdentity::assetId() const { return gameObject().prefabName(); }

std::vector<NetworkBehaviour*> NetworkIdentity::behaviours() const {
  return gameObject().GetComponents<NetworkBehaviour>();
}

void NetworkIdentity::OnDestroy() {
  if (NetworkSystem* system = NetworkSystem::Find(context())) system->OnIdentityDestroyed(*this);
}

}  // namespace engine::net
