#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/net/MatchTypes.h"
#include "engine/net/NetworkConnection.h"

namespace engine::net {

class NetworkMatch;
class NetworkMigrationManager;
class NetworkSystem;

// The device's network manager (one scene component per device; the game derives its own):
// starts and stops host and client sessions, holds the player template and the match port,
// runs the match maker, and reports the session's events. Each event's base implementation is
// the layer's default handling, which an override may call.
//
// A stop is never reported as a loss. A lost client is reported on the host when its link ends
// for any other cause; a lost host on a client, where the migration manager is consulted first.
class NetworkManager : public Component {
 public:
  static constexpr int kDefaultMatchPort = 9000;

  // The device's manager, or null.
  static NetworkManager* Current();

  void SetPlayerPrefab(std::string prefab);
  const std::string& playerPrefab() const { return m_sPlayerPrefab; }
  void SetAutoCreatePlayer(bool create) { m_bAutoCreatePlayer = create; }
  bool autoCreatePlayer() const { return m_bAutoCreatePlayer; }
  void SetMatchPort(int port) { m_nMatchPort = port; }
  int matchPort() const { return m_nMatchPort; }
  // Loaded when a lost host sends this client to the offline scene; none when empty.
  void SetOfflineScene(std::string scene) { m_sOfflineScene = std::move(scene); }

  // A host with its own client, for a listed match; listens on the match port unless
  // ResetServerAndListen already did.
  bool StartHost(const MatchInfo& match);
  // A host with its own client and no match (solo and bot battles): nothing listens.
  bool StartLocalHost();
  bool StartClient(const MatchInfo& match);
  // Stops the host, its own client and any client; reports no loss.
  void StopHost();
  void StopClient();
  // Connections the host accepts, its own client's included.
  void SetMaxConnections(int count);
  int maxConnections() const;
  // Resets the host's listener and listens for this match on the port; the match maker learns
  // where clients reach it.
  bool ResetServerAndListen(const MatchInfo& match, int port);
  bool isNetworkActive() const;

  void StartMatchMaker();
  void StopMatchMaker();
  NetworkMatch* matchMaker() const;

  void SetupMigrationManager(NetworkMigrationManager& migration);
  // A lost host is then only left, as without a migration component.
  void ClearMigrationManager() { m_migration = nullptr; }
  NetworkMigrationManager* migrationManager() const { return m_migration.Get(); }

  // Host side: a client completed its handshake.
  virtual void OnServerConnect(const ConnectionPtr& conn);
  // Host side: a client's link ended (its own Disconnect included). Default: destroys the
  // connection's objects.
  virtual void OnServerDisconnect(const ConnectionPtr& conn);
  // Host side: a client takes spawned objects. Default: it receives every object in full.
  virtual void OnServerReady(const ConnectionPtr& conn);
  // Host side: a client asks for its player. Default: the player template, owned by it.
  virtual void OnServerAddPlayer(const ConnectionPtr& conn);
  // Client side: the host accepted this device. Default: ready, then ask for the player object.
  virtual void OnClientConnect(const ConnectionPtr& conn);
  // Client side: the host was lost. Default: the client stops.
  virtual void OnClientDisconnect(const ConnectionPtr& conn);
  virtual void OnStartHost();
  virtual void OnStartClient();
  virtual void OnStopServer();
  virtual void OnStopHost();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  NetworkSystem& System() const;
  void StartOwnHost();
  void Advertise();
  void DropHostedMatch();

  std::string m_sPlayerPrefab;
  bool m_bAutoCreatePlayer = true;
  int m_nMatchPort = kDefaultMatchPort;
  std::string m_sOfflineScene;
  MatchId m_nHostedMatch = 0;
  Ref<NetworkMigrationManager> m_migration;

  friend class NetworkClient;
};

}  // namespace engine::net
