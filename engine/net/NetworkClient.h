#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/ITransport.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkReader.h"

namespace engine::net {

class NetworkIdentity;
class NetworkSystem;

// The client role of a device: its link to the host (a local one on the host itself), the
// objects the host spawns, their state, and the remote calls it runs.
class NetworkClient {
 public:
  enum class State {
    Inactive,
    Connecting,  // link or handshake under way
    Connected,
    Lost,  // the host went away; the session is kept for a migration
  };

  explicit NetworkClient(NetworkSystem& system) : m_system(system) {}

  State state() const { return m_eState; }
  bool active() const { return m_eState != State::Inactive; }
  bool isLocal() const { return m_bIsLocal; }
  bool isConnected() const { return m_eState == State::Connected; }
  const ConnectionPtr& connection() const { return m_connection; }

  bool ConnectRemote(const std::string& address);
  void ConnectLocal(const ConnectionPtr& local);
  // Tells the host this device takes spawned objects; then asks for its player object.
  void Ready();
  void AddPlayer();
  // Closes the link to the host; the loss is reported at the next receive phase.
  void Disconnect();

  void SendCommand(NetworkIdentity& identity, std::uint32_t id, std::string_view name,
                   const NetworkBehaviour::ArgWriter& args);

 private:
  friend class NetworkSystem;
  friend class NetworkServer;

  void Stop();
  void Poll();
  void Flush();
  void HandleEvent(TransportEvent& event);
  void HandleMessage(const std::vector<std::uint8_t>& bytes);
  void HandleFrame(std::uint16_t type, NetworkReader& body);
  void HandleWelcome();
  void HandleSpawn(NetworkReader& body);
  // Reads each behaviour's full state; the reason when it does not decode cleanly.
  static std::string ReadFullState(const std::vector<NetworkBehaviour*>& behaviours, NetworkReader& body);
  void HandleDestroy(NetworkReader& body);
  void HandleUpdateVars(NetworkReader& body);
  void LoseHost();
  void ConnectFailed();
  void Send(const std::vector<std::uint8_t>& frame);
  void BecomeLocalAfterMigration(const ConnectionPtr& local);

  NetworkSystem& m_system;
  std::unique_ptr<ITransport> m_transport;
  ConnectionPtr m_connection;
  State m_eState = State::Inactive;
  bool m_bIsLocal = false;
  std::vector<TransportEvent> m_events;
};

}  // namespace engine::net
