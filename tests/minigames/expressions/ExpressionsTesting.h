#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "minigames/expressions/EX_NetworkConfig.h"

// What the expressions tests share: records made in code, and a digest of a built round.
namespace expressions_testing {

using Data = EX_ExpressionsTypes::ExpressionsData;
using Sequence = EX_ExpressionsTypes::ExpressionsDataSequence;
using Spawn = EX_NetworkConfig::ItemSpawnInfo;

// A phase whose ranges are all fixed: characters every fTbs seconds, visible fVisible seconds.
inline Sequence FixedPhase(float fStart, float fTbs, float fVisible, engine::Vector2 vGood, engine::Vector2 vBad,
                           int nPercent, int nEye = 6, int nMouth = 6) {
  Sequence s;
  s.startTime = fStart;
  s.timebetweenSpawn = {fTbs, fTbs};
  s.apparitionTime = {fVisible / 4, fVisible / 4};
  s.idleTime = {fVisible / 2, fVisible / 2};
  s.disappearTime = {fVisible / 4, fVisible / 4};
  s.goodInRow = vGood;
  s.badInRow = vBad;
  s.goodExpressionPercent = nPercent;
  s.nEyeDifferentSpriteCount = nEye;
  s.nMouthDifferentSpriteCount = nMouth;
  return s;
}

inline Data Record(int nGameTime, int nChoices, std::vector<Sequence> phases) {
  Data data;
  data.gameTime = nGameTime;
  data.nPlayerChoiceCount = nChoices;
  data.sequencesArray = std::move(phases);
  return data;
}

// Every field of the wanted faces and of every scheduled character, bit for bit.
inline std::uint64_t Digest(const std::vector<std::uint16_t>& wanted, const std::deque<Spawn>& queue) {
  std::uint64_t nHash = 1469598103934665603ull;
  auto add = [&](const void* p, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) nHash = (nHash ^ bytes[i]) * 1099511628211ull;
  };
  for (std::uint16_t nMask : wanted) add(&nMask, sizeof nMask);
  for (const Spawn& s : queue) {
    add(&s.fSpawnTime, sizeof s.fSpawnTime);
    add(&s.nComeInCurve, sizeof s.nComeInCurve);
    add(&s.nSpotId, sizeof s.nSpotId);
    add(&s.nExpressionMask, sizeof s.nExpressionMask);
    add(&s.fAppearTime, sizeof s.fAppearTime);
    add(&s.fIdleTime, sizeof s.fIdleTime);
    add(&s.fDisAppearTime, sizeof s.fDisAppearTime);
  }
  return nHash;
}
inline std::uint64_t Digest(const EX_NetworkConfig& config) {
  return Digest(config.goodExpressionArray(), config.itemSpawnQueue());
}

// Generator steps from one state to another (the Park-Miller step, counted).
inline int StepsBetween(std::uint32_t nFrom, std::uint32_t nTo) {
  std::uint64_t n = nFrom;
  for (int nSteps = 0; nSteps < 200000; ++nSteps) {
    if (n == nTo) return nSteps;
    n = n * 16807 % 2147483647;
  }
  return -1;
}

}  // namespace expressions_testing
