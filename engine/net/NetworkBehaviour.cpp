/*
 * Answers questions about a networked component by asking the NetworkIdentity on the same object,
 * and routes its commands and remote calls to the client or server of the device's NetworkSystem.
 * Without an identity the roles read false, the id 0 and the connections null. The senders check
 * the device's role first, and need an object with a network id before anything goes out as a
 * message; a refused call is logged and goes no further.
 */
#include "engine/net/NetworkBehaviour.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"

namespace engine::net {

NetworkIdentity* NetworkBehaviour::identity() const { return GetComponent<NetworkIdentity>(); }

std::uint32_t NetworkBehaviour::netId() const {
  const NetworkIdentity* id = identity();
  return id != nullptr ? id->netId() : 0;
}

bool NetworkBehaviour::isServer() const {
  const NetworkIdentity* id = identity();
  return id != nullptr && id->isServer();
}

bool NetworkBehaviour::isClient() const {
  const NetworkIdentity* id = identity();
  return id != nullptr && id->isClient();
}

bool NetworkBehaviour::isLocalPlayer() const {
  const NetworkIdentity* id = identity();
  return id != nullptr && id->isLocalPlayer();
}

bool NetworkBehaviour::hasAuthority() const {
  const NetworkIdentity* id = identity();
  return id != nullptr && id->hasAuthority();
}

ConnectionPtr NetworkBehaviour::connectionToClient() const {
  const NetworkIdentity* id = identity();
  return id != nullptr ? id->connectionToClient() : nullptr;
}

ConnectionPtr NetworkBehaviour::connectionToServer() const {
  const NetworkIdentity* id = identity();
  return id != nullptr ? id->connectionToServer() : nullptr;
}

NetworkSystem* NetworkBehaviour::System() const { return &NetworkSystem::Of(context()); }

// Uses Find and accepts null, so a synchronised variable can be written where no network system
// exists; the hook is then skipped.
bool NetworkBehaviour::HooksRunOnWrite() const {
  const NetworkSystem* system = NetworkSystem::Find(context());
  return system != nullptr && system->isLocalClientActive();
}

void NetworkBehaviour::SendCommand(std::uint32_t id, std::string_view name, const ArgWriter& args,
                                   const std::function<void()>& runHere) {
  NetworkSystem* system = System();
  if (!system->isClientActive()) {
    LogError("Command function " + std::string(name) + " called on server.");
    return;
  }
  // Decided before the id check below, as a direct run needs no id on the wire; an empty runHere
  // is just skipped.
  if (isServer()) {
    if (runHere) runHere();
    return;
  }
  NetworkIdentity* ident = identity();
  if (ident == nullptr || ident->netId() == 0) {
    LogWarning("Command " + std::string(name) + " not sent: the object is not networked");
    return;
  }
  system->client().SendCommand(*ident, id, name, args);
}

void NetworkBehaviour::SendRpc(std::uint32_t id, std::string_view name, const ArgWriter& args) {
  NetworkSystem* system = System();
  if (!system->isHosting()) {
    LogError("RPC Function " + std::string(name) + " called on client.");
    return;
  }
  NetworkIdentity* ident = identity();
  // An id of 0 means not spawned, so clients would have no object to match the call to.
  if (ident == nullptr || ident->netId() == 0) {
    LogWarning("RPC " + std::string(name) + " not sent: the object is not spawned");
    return;
  }
  system->server().SendRpc(*ident, id, args);
}

}  // namespace engine::net
