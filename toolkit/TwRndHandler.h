#pragma once

#include <cstdint>

// The seeded Park-Miller generator (state = state x 16807 mod 2147483647) that both devices of a
// battle draw their levels from. Every result is specified to the bit, so the same seed and the
// same calls give the same numbers on every device. The state belongs to the current device.
class TwRndHandler {
 public:
  static void RndSeed(std::uint32_t nSeed);
  static std::uint32_t GetSeed();
  // Seeds from the device's unseeded generator, never with a state that stays 0 forever.
  static void Init();
  // A seed for the host to share: 1 to 2147483646, none of which dies.
  static std::uint32_t DrawSeed();

  // Strictly between 0 and 1.
  static double Rnd();
  // nMin up to nMax - 1 for nMin <= nMax <= 2147483648.
  static std::uint32_t RndRange(std::uint32_t nMin, std::uint32_t nMax);
  // Between the bounds, truncated toward zero: nMax is never returned.
  static int RndRange(int nMin, int nMax);
  // fMin to fMax; rounding can return fMax itself.
  static float RndRange(float fMin, float fMax);

  // The device's state, in its registry.
  struct State {
    std::uint32_t m_nSeed = 0;
  };
};
