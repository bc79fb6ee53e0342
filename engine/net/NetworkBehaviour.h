#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "engine/Component.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkWriter.h"

namespace engine::net {

class NetworkIdentity;
class NetworkSystem;

// Base of the game's networked components: roles of this copy, the dirty mask of its
// synchronised variables with the hook guard, its serialisation hooks, and the senders of its
// commands (client to host) and remote calls (host to every client, the host's own included).
class NetworkBehaviour : public Component {
 public:
  using ArgWriter = std::function<void(NetworkWriter&)>;

  NetworkIdentity* identity() const;
  std::uint32_t netId() const;
  bool isServer() const;
  bool isClient() const;
  bool isLocalPlayer() const;
  bool hasAuthority() const;
  ConnectionPtr connectionToClient() const;
  ConnectionPtr connectionToServer() const;

  std::uint32_t syncVarDirtyBits() const { return m_xSyncVarDirtyBits; }
  void SetDirtyBit(std::uint32_t bits) { m_xSyncVarDirtyBits |= bits; }
  void ClearAllDirtyBits() { m_xSyncVarDirtyBits = 0; }
  bool syncVarHookGuard() const { return m_bSyncVarHookGuard; }
  void SetSyncVarHookGuard(bool guard) { m_bSyncVarHookGuard = guard; }

  // Writes the synchronised state: the full form when the object is created on another device,
  // else the incremental one. Returns whether anything was written.
  virtual bool OnSerialize(NetworkWriter& /*writer*/, bool /*initialState*/) { return false; }
  virtual void OnDeserialize(NetworkReader& /*reader*/, bool /*initialState*/) {}
  // On a client, after the object's full state was read and before it wakes.
  virtual void PreStartClient() {}
  // Real seconds between two incremental states of this behaviour.
  virtual float GetNetworkSendInterval() const { return 0.1f; }

  // Writing a synchronised variable, on any device: when this device hosts with its own client
  // running, the hook runs first (the guard stops the hook's own write from running it again);
  // then the value is stored and, only when it changed, its bit is set.
  template <class T, class Hook>
  void SetSyncVar(T& field, T value, std::uint32_t bit, Hook&& hook) {
    if (HooksRunOnWrite() && !m_bSyncVarHookGuard) {
      m_bSyncVarHookGuard = true;
      struct Reset {
        bool& guard;
        ~Reset() { guard = false; }
      } reset{m_bSyncVarHookGuard};
      std::forward<Hook>(hook)(value);
    }
    SetSyncVar(field, std::move(value), bit);
  }
  template <class T>
  void SetSyncVar(T& field, T value, std::uint32_t bit) {
    if (field == value) return;
    field = std::move(value);
    SetDirtyBit(bit);
  }

  // Sender of a command: with no client running here it logs "Command function <name> called on
  // server." and stops; on the host's copy it runs `runHere` at once, without a message;
  // otherwise it sends the frame to the host.
  void SendCommand(std::uint32_t id, std::string_view name, const ArgWriter& args,
                   const std::function<void()>& runHere);
  // Sender of a remote call: on a device that does not host it logs "RPC Function <name> called
  // on client." and stops; otherwise every client that has the object gets the frame, the host's
  // own later, never inside this call.
  void SendRpc(std::uint32_t id, std::string_view name, const ArgWriter& args);

 private:
  friend class NetworkServer;

  bool HooksRunOnWrite() const;
  NetworkSystem* System() const;

  std::uint32_t m_xSyncVarDirtyBits = 0;
  bool m_bSyncVarHookGuard = false;
  double m_fLastSendTime = -1e9;
};

}  // namespace engine::net
