#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace engine {

// The engine's ordinary random source, distinct from the game's seeded generator: nothing drawn
// here is reproduced across devices. Seedable, and scriptable for tests.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5EED) : m_engine(seed) {}

  void Seed(std::uint64_t seed) { m_engine.seed(seed); }
  // The next uniform values returned by Value() (and used by the ranges), in order, before the
  // generator is drawn again. Values are clamped to [0, 1].
  void Script(std::initializer_list<double> values);

  // Uniform in [0, 1], both ends included.
  float Value();
  // [min, max), integer; max <= min gives min.
  int Range(int min, int max);
  // [min, max], both ends included.
  float Range(float min, float max);

 private:
  double NextUnit(bool closed);
  std::mt19937_64 m_engine;
  std::deque<double> m_script;
};

}  // namespace engine
