#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Simulation.h"
#include "engine/net/MemoryNetwork.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkMigrationManager.h"
#include "engine/net/NetworkSystem.h"

namespace net_test {

using namespace engine::net;
using engine::GameObject;

std::vector<std::uint8_t> Bytes(std::string_view hex);
std::string Hex(std::span<const std::uint8_t> bytes);
bool Contains(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle);

// A player object shaped like the game's: four synchronised variables with fixed bits (name,
// level, total and ready, the last three packed), hooks that write through the same path, and a
// few commands and remote calls with the game's ids. Every body and hook it runs is noted.
class TestPlayer : public NetworkBehaviour {
 public:
  static constexpr std::uint32_t kCmdSetReady = 0xDEA38635;
  static constexpr std::uint32_t kCmdAsk = 0x7E570001;    // its body sends RpcEcho
  static constexpr std::uint32_t kCmdCheck = 0x7E570002;  // notes whether RpcEcho already ran here
  static constexpr std::uint32_t kCmdPick = 0x7E570003;   // a byte below 8, range-checked
  static constexpr std::uint32_t kRpcSelectMiniGame = 0x3FFE302F;
  static constexpr std::uint32_t kRpcSetBattleInfo = 0xCB2EB41E;
  static constexpr std::uint32_t kRpcEcho = 0x7E570101;   // notes the total it sees
  static constexpr std::uint32_t kRpcGreet = 0x7E570102;  // a string argument

  std::string m_sName;
  std::uint32_t m_nLevel = 0;
  std::uint32_t m_nTotal = 0;
  std::uint32_t m_nReady = 0;
  std::vector<std::string> m_vNotes;
  int m_nStarts = 0;

  void WriteName(const std::string& v) {
    SetSyncVar(m_sName, v, 0x01, [this](const std::string& s) { UpdateName(s); });
  }
  void WriteLevel(std::uint32_t v) { WriteNumber(m_nLevel, v, 0x02, "level", &TestPlayer::WriteLevel); }
  void WriteTotal(std::uint32_t v) { WriteNumber(m_nTotal, v, 0x04, "total", &TestPlayer::WriteTotal); }
  void WriteReady(std::uint32_t v) { WriteNumber(m_nReady, v, 0x08, "ready", &TestPlayer::WriteReady); }
  void UpdateName(const std::string& s) {
    Note("name:" + s);
    WriteName(s);
  }

  void CallCmdSetReady(std::uint32_t state);
  void CallCmd(std::uint32_t id, std::string_view name);
  void CallCmdPick(std::uint32_t value);
  void CallRpcSelectMiniGame(std::uint32_t game);
  void CallRpcSetBattleInfo(std::int32_t battle, std::int32_t rounds);
  void CallRpcEcho();
  void CallRpcGreet(const std::string& text);

  void Note(std::string note) { m_vNotes.push_back(std::move(note)); }
  bool Noted(const std::string& note) const;
  int CountNoted(const std::string& note) const;

  bool OnSerialize(NetworkWriter& writer, bool initialState) override;
  // Hooks as the game writes them: note, then write again through the same path.
  void WriteNumber(std::uint32_t& field, std::uint32_t v, std::uint32_t bit, const char* what,
                   void (TestPlayer::*write)(std::uint32_t)) {
    SetSyncVar(field, v, bit, [=, this](std::uint32_t n) {
      Note(std::string(what) + ":" + std::to_string(n));
      (this->*write)(n);
    });
  }
  void OnDeserialize(NetworkReader& reader, bool initialState) override;

 protected:
  void Start() override { ++m_nStarts; }
};

// A second networked class, carried by objects that are no player (a mini-game configuration).
class TestConfig : public NetworkBehaviour {
 public:
  static constexpr std::uint32_t kRpcConfigure = 0x7E570201;
  std::vector<std::string> m_vNotes;
  void CallRpcConfigure(std::uint32_t seed);
};

// The manager of a test device: notes every event, then runs the default handling.
class RecordingManager : public NetworkManager {
 public:
  std::vector<std::string> m_vEvents;
  std::vector<ConnectionPtr> m_lost;

  void OnServerConnect(const ConnectionPtr& c) override {
    Record("ServerConnect", c);
    NetworkManager::OnServerConnect(c);
  }
  void OnServerDisconnect(const ConnectionPtr& c) override {
    Record("ServerDisconnect", c);
    m_lost.push_back(c);
    NetworkManager::OnServerDisconnect(c);
  }
  void OnServerReady(const ConnectionPtr& c) override {
    Record("ServerReady", c);
    NetworkManager::OnServerReady(c);
  }
  void OnServerAddPlayer(const ConnectionPtr& c) override {
    Record("ServerAddPlayer", c);
    NetworkManager::OnServerAddPlayer(c);
  }
  void OnClientConnect(const ConnectionPtr& c) override {
    Record("ClientConnect", c);
    NetworkManager::OnClientConnect(c);
  }
  void OnClientDisconnect(const ConnectionPtr& c) override {
    Record("ClientDisconnect", c);
    NetworkManager::OnClientDisconnect(c);
  }
  void OnStartHost() override { m_vEvents.push_back("StartHost"); }
  void OnStartClient() override { m_vEvents.push_back("StartClient"); }
  void OnStopServer() override { m_vEvents.push_back("StopServer"); }
  void OnStopHost() override { m_vEvents.push_back("StopHost"); }
  int Count(const std::string& prefix) const;

 private:
  void Record(const char* name, const ConnectionPtr& c) {
    m_vEvents.push_back(std::string(name) + (c && c->isLocal() ? "(local)" : ""));
  }
};

// Stays in the scene on a lost host and, when asked, becomes the new host at once.
class TestMigration : public NetworkMigrationManager {
 public:
  bool m_bBecomeHost = true;
  int m_nLosses = 0;
  bool m_bBecameHost = false;
  void OnClientDisconnectedFromHost(const ConnectionPtr& conn, SceneChangeOption& sceneChange) override;
};

// Devices in one process over a MemoryNetwork, each with a recording manager whose player
// template is "TestPlayer"; "TestBot" (a player without owner) and "TestConfig" can be spawned.
// Needs no test framework, so that the fuzz targets drive the same session.
class NetSession {
 public:
  explicit NetSession(int devices = 2);
  ~NetSession();
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  engine::Context& device(int i) { return m_sim.device(i); }
  engine::Context& host() { return device(0); }
  engine::Context& client() { return device(1); }
  RecordingManager& manager(int i) { return *m_managers.at(static_cast<std::size_t>(i)); }
  NetworkSystem& net(int i) { return NetworkSystem::Of(device(i)); }
  engine::Simulation& sim() { return m_sim; }
  MemoryNetwork& wire() { return m_wire; }

  // Host: match created, listening, host started; nothing when a step failed.
  std::optional<MatchInfo> HostMatch();
  bool JoinAndStart(int index, const MatchInfo& match);
  // The host's match joined by that client, and run until both devices hold both player objects.
  bool Connect(int clientIndex = 1);
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 200) { return m_sim.RunUntil(done, maxFrames); }
  void Step(int frames = 1) { m_sim.Steps(frames); }

  TestPlayer* Player(int deviceIndex, std::uint32_t netId);
  GameObject* SpawnOnHost(const std::string& prefab);
  std::size_t Logged(int deviceIndex, engine::LogType type, const std::string& part = {});
  std::vector<std::string> Sent(const std::string& fromHost);

  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> m_sent;  // (from host, bytes) via the tap

 private:
  engine::Simulation m_sim;
  MemoryNetwork m_wire;
  std::vector<RecordingManager*> m_managers;
};

}  // namespace net_test
