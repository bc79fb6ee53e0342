/*
 * Drives the device's NetworkSystem: starts and stops its sessions, and supplies the default
 * reactions to their events. A host start first secures a listener for the match, unless it is
 * local, then starts the server, links the device's own client to it and queues that client's
 * acceptance. The id of the match listened for is kept in the manager, so that a stop can also
 * withdraw the match from the match maker. Each start refuses while a host or client is active, so
 * a running session must be stopped first.
 */
#include "engine/net/NetworkManager.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/net/NetworkMatch.h"
#include "engine/net/NetworkMigrationManager.h"
#include "engine/net/NetworkSystem.h"

namespace engine::net {

NetworkManager* NetworkManager::Current() {
  Context* device = Context::Current();
  NetworkSystem* system = device != nullptr ? NetworkSystem::Find(*device) : nullptr;
  return system != nullptr ? system->manager() : nullptr;
}

NetworkSystem& NetworkManager::System() const { return NetworkSystem::Of(context()); }

void NetworkManager::Awake() {
  NetworkSystem& system = System();
  // The first manager to register stays. A later one is left out, and the same test in OnDestroy
  // keeps its end from stopping a session it does not run.
  if (system.manager() != nullptr && system.manager() != this) {
    LogWarning("a second NetworkManager on this device is ignored");
    return;
  }
  system.SetManager(this);
}

void NetworkManager::OnDestroy() {
  NetworkSystem* system = NetworkSystem::Find(context());
  if (system == nullptr || system->manager() != this) return;
  system->StopSession();
  system->StopMatchMaker();
  // Unregistered last, so that the manager can still be found while the session and the match
  // maker stop.
  system->SetManager(nullptr);
}

void NetworkManager::SetPlayerPrefab(std::string prefab) {
  m_sPlayerPrefab = std::move(prefab);
  if (!m_sPlayerPrefab.empty()) System().RegisterSpawnablePrefab(m_sPlayerPrefab);
}

bool NetworkManager::isNetworkActive() const {
  const NetworkSystem& system = System();
  return system.isHosting() || system.isClientActive();
}

bool NetworkManager::ResetServerAndListen(const MatchInfo& match, int port) {
  NetworkSystem& system = System();
  if (system.isHosting()) {
    LogWarning("ResetServerAndListen: the running host is stopped first");
    StopHost();
  }
  if (!system.server().Listen(system.ListenPort(port))) {
    LogError("cannot listen for match " + std::to_string(match.networkId) + " on port " + std::to_string(port));
    return false;
  }
  // Recorded only once listening succeeded: Advertise sends this id, and StartHost compares it
  // with its own match to decide whether the listener can stay.
  m_nHostedMatch = match.networkId;
  Advertise();
  return true;
}

void NetworkManager::Advertise() {
  NetworkMatch* match = matchMaker();
  if (match == nullptr) {
    LogWarning("no match maker runs: clients cannot find match " + std::to_string(m_nHostedMatch));
    return;
  }
  match->SetMatchAddress(m_nHostedMatch, System().server().address(), [](bool success, const std::string& info) {
    if (!success) LogWarning("the match maker did not take the host's address: " + info);
  });
}

void NetworkManager::DropHostedMatch() {
  // An id of 0 means that no match is hosted, so a repeated call sends nothing. The id is cleared
  // even when no match maker runs, and nobody waits for the answer.
  if (m_nHostedMatch != 0 && matchMaker() != nullptr) matchMaker()->DestroyMatch(m_nHostedMatch, nullptr);
  m_nHostedMatch = 0;
}

void NetworkManager::StartOwnHost() {
  NetworkSystem& system = System();
  system.server().Start();
  Guarded("OnStartHost", [this] { OnStartHost(); });
  // Fetched after the server's start and shared by both ends: the client links to it now, and the
  // queued call holds its own reference until the server accepts it.
  const ConnectionPtr local = system.server().localConnection();
  system.client().ConnectLocal(local);
  Guarded("OnStartClient", [this] { OnStartClient(); });
  // The host's own client joins like any other, later, never inside the call that started it.
  system.QueueLocal([&system, local] { system.server().AcceptLocal(local); });
}

bool NetworkManager::StartHost(const MatchInfo& match) {
  NetworkSystem& system = System();
  if (isNetworkActive()) {
    LogWarning("StartHost: a session is running");
    return false;
  }
  // A listener is reused only for the same match. After ResetServerAndListen for match 7 on port
  // 9500, StartHost for 7 keeps that listener, while StartHost for 8 listens again with the match
  // port, 9000 by default.
  if ((!system.server().listening() || m_nHostedMatch != match.networkId) && !ResetServerAndListen(match, m_nMatchPort))
    return false;
  StartOwnHost();
  return true;
}

bool NetworkManager::StartLocalHost() {
  NetworkSystem& system = System();
  if (isNetworkActive()) {
    LogWarning("StartLocalHost: a session is running");
    return false;
  }
  // A listener and its match can exist before any session runs, so the active check above does not
  // rule them out; both go before the local start.
  DropHostedMatch();
  system.server().StopListening();
  StartOwnHost();
  return true;
}

bool NetworkManager::StartClient(const MatchInfo& match) {
  if (isNetworkActive()) {
    LogWarning("StartClient: a session is running");
    return false;
  }
  if (match.address.empty()) {
    LogError("StartClient: match " + std::to_string(match.networkId) + " has no host address");
    return false;
  }
  if (!System().client().ConnectRemote(match.address)) return false;
  Guarded("OnStartClient", [this] { OnStartClient(); });
  return true;
}

void NetworkManager::StopHost() {
  NetworkSystem& system = System();
  // The hooks run while the session still stands. Without a host they are skipped, but a hosted
  // match is still dropped and a client still stopped.
  if (system.isHosting()) {
    Guarded("OnStopHost", [this] { OnStopHost(); });
    Guarded("OnStopServer", [this] { OnStopServer(); });
  }
  DropHostedMatch();
  system.StopSession();
}

void NetworkManager::StopClient() {
  NetworkSystem& system = System();
  if (system.isHosting()) {
    LogWarning("StopClient: this device hosts; StopHost ends its session");
    return;
  }
  system.StopSession();
}

void NetworkManager::SetMaxConnections(int count) { System().server().SetMaxConnections(count); }
int NetworkManager::maxConnections() const { return System().server().maxConnections(); }

void NetworkManager::StartMatchMaker() { System().StartMatchMaker(); }
void NetworkManager::StopMatchMaker() { System().StopMatchMaker(); }
NetworkMatch* NetworkManager::matchMaker() const { return System().matchMaker(); }

void NetworkManager::SetupMigrationManager(NetworkMigrationManager& migration) { m_migration = &migration; }

void NetworkManager::OnServerConnect(const ConnectionPtr& /*conn*/) {}

void NetworkManager::OnServerDisconnect(const ConnectionPtr& conn) {
  System().server().DestroyPlayersForConnection(conn);
}

void NetworkManager::OnServerReady(const ConnectionPtr& conn) { System().server().SetClientReady(conn); }

void NetworkManager::OnServerAddPlayer(const ConnectionPtr& conn) {
  if (m_sPlayerPrefab.empty()) {
    LogError("no player template: connection " + std::to_string(conn->connectionId()) + " gets no player object");
    return;
  }
  GameObject* player = context().scene().Instantiate(m_sPlayerPrefab);
  if (player == nullptr) return;
  // When the server refuses the new object, it is destroyed here; otherwise it would stay in the
  // scene as nobody's player.
  if (!System().server().AddPlayerForConnection(conn, *player)) context().scene().Destroy(*player);
}

void NetworkManager::OnClientConnect(const ConnectionPtr& /*conn*/) {
  NetworkClient& client = System().client();
  client.Ready();
  // With automatic creation off, the client is ready but has no player until the game calls
  // AddPlayer itself.
  if (m_bAutoCreatePlayer) client.AddPlayer();
}

void NetworkManager::OnClientDisconnect(const ConnectionPtr& /*conn*/) { StopClient(); }

void NetworkManager::OnStartHost() {}
void NetworkManager::OnStartClient() {}
void NetworkManager::OnStopServer() {}
void NetworkManager::OnStopHost() {}

}  // namespace engine::net
