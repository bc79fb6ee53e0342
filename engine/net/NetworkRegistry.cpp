/*
 * Holds the shared call, class and prefab tables that registrars fill, and hashes the call table
 * so that two devices can compare theirs.
 */
#include "engine/net/NetworkRegistry.h"

#include <algorithm>
#include <cstdio>

namespace engine::net {

// Built on first use, so registrars in different source files can run in any order before main and
// still find it constructed.
NetworkRegistry& NetworkRegistry::Defaults() {
  static NetworkRegistry registry;
  return registry;
}

// An id may hold several entries, as long as name or kind differs.
void NetworkRegistry::Add(CallKind kind, std::uint32_t id, std::string name, Wrapped wrapped) {
  auto& entries = m_calls[id];
  // Registration runs before main, where only stderr can tell.
  for (const auto& e : entries) {
    if (e.sName == name && e.eKind == kind) {
      std::fprintf(stderr, "network: %s registered twice for id %08X; the second one is ignored\n", name.c_str(), id);
      return;
    }
  }
  entries.push_back(
      NetworkCallEntry{kind, id, std::move(name), std::move(wrapped.isInstance), std::move(wrapped.receiver)});
}

void NetworkRegistry::RegisterNetworkedClass(const std::string& name, int value) { m_classes[name] = value; }

void NetworkRegistry::RegisterSpawnablePrefab(const std::string& name) { m_prefabs.insert(name); }

const std::vector<NetworkCallEntry>* NetworkRegistry::FindCalls(std::uint32_t id) const {
  auto it = m_calls.find(id);
  return it == m_calls.end() ? nullptr : &it->second;
}

std::uint32_t HashText(std::uint32_t seed, std::string_view text) {
  std::uint32_t h = seed;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  // A separator, so that ("ab","c") and ("a","bc") differ.
  h ^= 0xFFu;
  h *= 16777619u;
  return h;
}

// Ids are hashed in map order, whatever order they were registered in; entries under one id count
// in registration order.
std::uint32_t NetworkRegistry::CallTableHash() const {
  std::uint32_t h = 2166136261u;
  for (const auto& [id, entries] : m_calls)
    for (const auto& e : entries)
      h = HashText(h, std::to_string(id) + (e.eKind == CallKind::Command ? ":cmd:" : ":rpc:") + e.sName);
  return h;
}

}  // namespace engine::net
