#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/anim/AnimationCurve.h"
#include "minigames/framework/MiniGameData.h"
#include "toolkit/qvEnumTraits.h"

// The balloon drill's plain records, shared by its controller and its network configuration. The
// controller derives from this, so the records read as BD_BalloonDrill::BalloonDrillData.
struct BD_BalloonDrillTypes {
  // Only wind acts; random is accepted in the data and ignored.
  enum class DisruptiveElt : int { random = 0, wind = 1, count = 2 };

  static constexpr int DisruptiveBit(DisruptiveElt elt) { return 1 << (static_cast<int>(elt) % 32); }

  // The colour numbers the balloon sprites and colours are drawn for.
  static constexpr int COLOR_COUNT_MAX = 6;

  struct BalloonDrillDataSequence {
    float startTime = 0;  // seconds since the start of the warm-up
    int colorCount = 4;   // colours in play, the objective included
    int balloonBySecond = 0;
    int goodColorPercent = 0;
    engine::Vector2 speed{10, 100};  // min, max rising speed
    std::vector<DisruptiveElt> disruptiveElements;
    engine::Vector2 disruptiveElementSpeed{10, 100};  // the wind, world units per second

    int GetDisruptiveMask() const {
      int xMask = 0;
      for (DisruptiveElt elt : disruptiveElements) xMask |= DisruptiveBit(elt);
      return xMask;
    }
  };

  struct BalloonDrillData : MiniGameBalancingData {
    // In ascending order of start time, the first at 0.
    std::vector<BalloonDrillDataSequence> sequencesArray;
  };

  // Both curves take the play time normalised to the record's gameTime (0 to 1).
  struct BalloonDrillBootData : MiniGameBootData {
    engine::AnimationCurve clickBySecond;     // taps per second, above 0
    engine::AnimationCurve goodClickPercent;  // share of the taps on the objective colour, 0 to 1
  };

  // One scheduled launch.
  struct BalloonSpawn {
    float fSpawnerRatioPos = 0;  // across the launch band, [0, 1)
    float fSpeed = 0;
    int nColorId = 0;
    float fSpawnTime = 0;  // seconds since the configuration's start time
    float fDepth = 0;      // [0, 1), 0 nearest
    friend bool operator==(const BalloonSpawn&, const BalloonSpawn&) = default;
  };
};

QV_ENUM_TRAITS(BD_BalloonDrillTypes::DisruptiveElt, QV_ENUM_ENTRY(BD_BalloonDrillTypes::DisruptiveElt, random),
               QV_ENUM_ENTRY(BD_BalloonDrillTypes::DisruptiveElt, wind),
               QV_ENUM_ENTRY(BD_BalloonDrillTypes::DisruptiveElt, count));
