#pragma once

#include <cstdint>

namespace engine {

// Object layers (GameObject::layer) as bits of a 32-bit mask, numbered as in the engines the game
// was written for. A layer outside 0..31 belongs to no mask, so a stray value never shifts out of
// range and never matches anything.
namespace LayerMask {

constexpr int kLayerCount = 32;
constexpr int kDefaultLayer = 0;
// Objects on this layer are left out of ray casts that use the default mask.
constexpr int kIgnoreRaycastLayer = 2;

constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr std::uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);

constexpr bool IsValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
constexpr std::uint32_t Bit(int layer) { return IsValidLayer(layer) ? 1u << layer : 0u; }
constexpr bool Contains(std::uint32_t mask, int layer) { return (mask & Bit(layer)) != 0; }

}  // namespace LayerMask

}  // namespace engine
