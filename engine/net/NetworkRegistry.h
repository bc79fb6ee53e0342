#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkReader.h"

namespace engine::net {

enum class CallKind { Command, Rpc };

// What a receiver gives back once it has read its arguments: the body, run only when the whole
// message decoded cleanly.
using NetworkCall = std::function<void()>;

struct NetworkCallEntry {
  CallKind eKind = CallKind::Command;
  std::uint32_t nId = 0;
  std::string sName;
  std::function<bool(NetworkBehaviour&)> isInstance;
  std::function<NetworkCall(NetworkBehaviour&, NetworkReader&)> receiver;
};

// The tables both ends of a session must agree on: commands and remote calls by 32-bit id and
// class, the networked classes of the consistency check, and the templates a client may create
// for the host. Filled before main by registrars (the game's classes register when first used),
// read-only once devices run.
class NetworkRegistry {
 public:
  static NetworkRegistry& Defaults();

  template <class T>
  void RegisterCommand(std::uint32_t id, std::string name, std::function<NetworkCall(T&, NetworkReader&)> receiver) {
    Add(CallKind::Command, id, std::move(name), Wrap<T>(std::move(receiver)));
  }
  template <class T>
  void RegisterRpc(std::uint32_t id, std::string name, std::function<NetworkCall(T&, NetworkReader&)> receiver) {
    Add(CallKind::Rpc, id, std::move(name), Wrap<T>(std::move(receiver)));
  }
  void RegisterNetworkedClass(const std::string& name, int value);
  void RegisterSpawnablePrefab(const std::string& name);

  // Every entry with this id (one per class that registered it), in registration order.
  const std::vector<NetworkCallEntry>* FindCalls(std::uint32_t id) const;
  const std::map<std::string, int>& networkedClasses() const { return m_classes; }
  const std::set<std::string>& spawnablePrefabs() const { return m_prefabs; }
  // Of the call table (ids, kinds, names): devices of different builds refuse each other.
  std::uint32_t CallTableHash() const;

 private:
  struct Wrapped {
    std::function<bool(NetworkBehaviour&)> isInstance;
    std::function<NetworkCall(NetworkBehaviour&, NetworkReader&)> receiver;
  };
  template <class T>
  static Wrapped Wrap(std::function<NetworkCall(T&, NetworkReader&)> receiver) {
    return {[](NetworkBehaviour& b) { return dynamic_cast<T*>(&b) != nullptr; },
            [receiver = std::move(receiver)](NetworkBehaviour& b, NetworkReader& r) {
              return receiver(dynamic_cast<T&>(b), r);
            }};
  }
  void Add(CallKind kind, std::uint32_t id, std::string name, Wrapped wrapped);

  std::map<std::uint32_t, std::vector<NetworkCallEntry>> m_calls;
  std::map<std::string, int> m_classes;
  std::set<std::string> m_prefabs;
};

// Registration at static initialisation: `static const NetworkRegistrar s_r([](NetworkRegistry& r) {...});`
struct NetworkRegistrar {
  explicit NetworkRegistrar(const std::function<void(NetworkRegistry&)>& fill) { fill(NetworkRegistry::Defaults()); }
};

// FNV-1a, for the consistency hashes.
std::uint32_t HashText(std::uint32_t seed, std::string_view text);

}  // namespace engine::net
