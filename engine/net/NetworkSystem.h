#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Guard.h"
#include "engine/Object.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkMatch.h"
#include "engine/net/NetworkRegistry.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSettings.h"

namespace engine {
class Context;
class GameObject;
}  // namespace engine

namespace engine::net {

class NetworkIdentity;
class NetworkManager;

// One device's network session: its host and client roles, its networked objects by id, its
// match maker, and the two frame steps that move everything.
//
// Receive phase: the host's own queued remote calls are delivered, then the losses this device
// caused itself, then every inbound message in arrival order - each one followed by the host's
// own queued remote calls - then the match maker's answers.
// Send phase: incremental state of dirty objects (each behaviour at its send interval), then the
// host's own queued remote calls, then the transports push out what is queued.
class NetworkSystem {
 public:
  // Lives in the device's registry; binds to the current device.
  NetworkSystem();
  ~NetworkSystem();
  NetworkSystem(const NetworkSystem&) = delete;
  NetworkSystem& operator=(const NetworkSystem&) = delete;

  static NetworkSystem& Current();
  static NetworkSystem& Of(Context& device);
  // Null when the device never used the network.
  static NetworkSystem* Find(Context& device);

  Context& context() const { return *m_context; }
  NetworkSettings& settings() { return m_settings; }
  NetworkServer& server() { return m_server; }
  NetworkClient& client() { return m_client; }

  bool isHosting() const { return m_server.active(); }
  bool isClientActive() const { return m_client.active(); }
  // A host whose own client runs.
  bool isLocalClientActive() const { return m_server.active() && m_client.active() && m_client.isLocal(); }

  // Templates a client may create for the host: the registry's, plus this device's own.
  void RegisterSpawnablePrefab(const std::string& name) { m_spawnable.insert(name); }
  bool IsSpawnable(const std::string& name) const { return m_spawnable.count(name) != 0; }
  void RegisterNetworkedClass(const std::string& name, int value) { m_classes[name] = value; }
  std::uint32_t ConsistencyHash() const;

  NetworkIdentity* FindObject(std::uint32_t netId) const;
  // Every registered object, by rising network id.
  std::vector<NetworkIdentity*> Objects() const;

  NetworkManager* manager() const { return m_manager.Get(); }
  void SetManager(NetworkManager* manager);

  NetworkMatch* matchMaker() const { return m_matchMaker.get(); }
  void StartMatchMaker();
  void StopMatchMaker();

  // The latest lastHeardTime of this device's links to other devices; -1 without any.
  double LastHeardFromPeers() const;

  // Ends every role without reporting anything: links closed, objects destroyed, queues dropped.
  void StopSession();
  // After the host was lost: this device hosts the session it keeps (objects, ids, scene).
  bool BecomeNewHost(int port);

  // Runs at the next drain of the host's own queue, never inside the caller.
  void QueueLocal(std::function<void()> step);
  void DrainLocal();
  // Runs at the next receive phase, unless the session stops first.
  void Defer(std::function<void()> event);

  // The listening port for a port the game asks for.
  std::uint16_t ListenPort(int requested) const;

  // Calls a manager event, guarded; with no manager, the layer's default handling.
  template <class F, class D>
  void Notify(const char* what, F&& event, D&& fallback) {
    if (NetworkManager* m = manager()) {
      Guarded(what, [&] { event(*m); });
    } else {
      Guarded(what, fallback);
    }
  }

 private:
  friend class NetworkServer;
  friend class NetworkClient;
  friend class NetworkIdentity;

  void Receive();
  void Send();
  void Register(NetworkIdentity& identity);
  void Unregister(NetworkIdentity& identity);
  void OnIdentityDestroyed(NetworkIdentity& identity);
  // Unregisters and destroys every networked object of this device.
  void DestroyAllObjects();
  // Decodes and runs one command or remote call frame. `roleOk`: this device may run it.
  void Dispatch(CallKind kind, NetworkReader& body, const ConnectionPtr& from, bool roleOk);
  void RunCall(const NetworkCallEntry& entry, NetworkBehaviour& target, NetworkReader& body, std::uint16_t type,
               const ConnectionPtr& from);
  // The entry whose class one of the object's behaviours is, and that behaviour.
  static const NetworkCallEntry* FindReceiver(const std::vector<NetworkCallEntry>& entries, CallKind kind,
                                              NetworkIdentity& identity, NetworkBehaviour*& target);
  void LogDropped(const std::string& reason, std::uint16_t type, const ConnectionPtr& from) const;

  Context* m_context;
  NetworkSettings m_settings;
  NetworkServer m_server;
  NetworkClient m_client;
  std::map<std::uint32_t, Ref<NetworkIdentity>> m_objects;
  std::set<std::string> m_spawnable;
  std::map<std::string, int> m_classes;
  Ref<NetworkManager> m_manager;
  std::unique_ptr<NetworkMatch> m_matchMaker;
  // Stopped match makers live until their poll has returned.
  std::vector<std::unique_ptr<NetworkMatch>> m_retiredMatchMakers;
  std::deque<std::function<void()>> m_localQueue;
  bool m_bDraining = false;
  std::vector<std::function<void()>> m_deferred;
  std::uint64_t m_nSession = 1;
  EventToken m_receiveStep;
  EventToken m_sendStep;
};

}  // namespace engine::net
