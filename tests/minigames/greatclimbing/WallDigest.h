#pragma once

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "minigames/greatclimbing/GC_GreatClimbingTypes.h"
#include "toolkit/TwRndHandler.h"

// What both devices must agree on in a grown wall, folded into one number.
namespace wall_digest {

using Types = GC_GreatClimbingTypes;

class Digest {
 public:
  void Add(std::uint32_t n) {
    for (int i = 0; i < 4; ++i) {
      m_nHash ^= (n >> (8 * i)) & 0xFF;
      m_nHash *= 1099511628211ull;
    }
  }
  void Add(int n) { Add(static_cast<std::uint32_t>(n)); }
  void Add(float f) { Add(std::bit_cast<std::uint32_t>(f)); }
  std::uint64_t value() const { return m_nHash; }

 private:
  std::uint64_t m_nHash = 14695981039346656037ull;
};

// The cells by key, grips and all; foliage is each device's own and stays out.
inline std::uint64_t OfCells(const std::map<std::string, Types::WallEltPtr>& cells) {
  Digest digest;
  for (const auto& [sKey, cell] : cells) {
    digest.Add(cell->nX);
    digest.Add(cell->nY);
    digest.Add(cell->wallEltId);
    digest.Add(static_cast<int>(cell->gripsArray.size()));
    for (const Types::GripData& grip : cell->gripsArray) {
      digest.Add(grip.nGripId);
      digest.Add(grip.nObstacleLife);
      digest.Add(grip.vPos.x);
      digest.Add(grip.vPos.y);
    }
  }
  return digest.value();
}

// Steps of the seeded generator from one state to another (each draw is one step); -1 when the
// second is not reached within nMax steps.
inline int StepsBetween(std::uint32_t nFrom, std::uint32_t nTo, int nMax = 1000000) {
  std::uint64_t n = nFrom;
  for (int i = 0; i <= nMax; ++i) {
    if (n == nTo) return i;
    n = n * 16807 % 2147483647;
  }
  return -1;
}

}  // namespace wall_digest
