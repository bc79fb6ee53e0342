#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

// How an asset shows in tools and whether it is saved; values as the game's tools compare them.
enum class HideFlags : std::uint32_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};

constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

class AssetList;
struct AssetListState;

// A loaded resource of a device (texture, mesh...): what the developer overlays list with its
// memory size. An asset made while a device is current joins that device's AssetList for its
// lifetime; one made outside any device is listed nowhere.
class Asset : public Object {
 public:
  ~Asset() override;

  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  HideFlags hideFlags() const { return m_hideFlags; }
  void SetHideFlags(HideFlags flags) { m_hideFlags = flags; }
  // Unique among the assets of one device, in creation order; 0 when listed nowhere.
  std::int64_t instanceId() const { return m_instanceId; }

  // The bytes the asset holds at run time, as a profiler would report them.
  virtual std::int64_t RuntimeMemorySize() const = 0;

 protected:
  explicit Asset(std::string name = {});

 private:
  friend class AssetList;
  std::string m_name;
  HideFlags m_hideFlags = HideFlags::None;
  std::int64_t m_instanceId = 0;
  std::weak_ptr<AssetListState> m_list;
};

struct AssetListState {
  std::vector<Asset*> assets;
  std::int64_t nextId = 1;
};

// The assets loaded on one device, in load order; lives in the device's registry. Assets may
// outlive the list (or the list them) in either order at device shutdown.
class AssetList {
 public:
  AssetList() : m_state(std::make_shared<AssetListState>()) {}

  // The list of the current device; none outside a device.
  static AssetList* Current();

  std::size_t Count() const { return m_state->assets.size(); }
  const std::vector<Asset*>& All() const { return m_state->assets; }

  // Every loaded asset of type T, hidden ones included, in load order.
  template <class T>
  std::vector<T*> FindObjectsOfTypeAll() const {
    std::vector<T*> out;
    for (Asset* asset : m_state->assets)
      if (auto* t = dynamic_cast<T*>(asset)) out.push_back(t);
    return out;
  }

 private:
  friend class Asset;
  void Add(Asset& asset);
  std::shared_ptr<AssetListState> m_state;
};

}  // namespace engine
