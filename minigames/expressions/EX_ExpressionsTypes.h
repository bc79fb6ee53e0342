#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/anim/AnimationCurve.h"
#include "minigames/framework/MiniGameData.h"
#include "toolkit/qvEnumTraits.h"

// The expressions game's plain records and numbers, shared by its controller, its network
// configuration and its balancing. The controller derives from this, so the records read as
// EX_Expressions::ExpressionsData.
struct EX_ExpressionsTypes {
  // The four sprites of a face, in the order of the character's renderers.
  enum class CharacterPart : int { body = 0, leftEye = 1, rightEye = 2, mouth = 3 };
  static constexpr int CHARACTER_PART_COUNT = 4;

  // A face packs into 16 bits: 4 for each eye, 8 for the mouth.
  static constexpr int EYE_VARIANT_MAX = 16;
  static constexpr int MOUTH_VARIANT_MAX = 256;
  // The variants the game's sprites are drawn for; a record may put fewer in play.
  static constexpr int EYE_SPRITE_COUNT = 6;
  static constexpr int MOUTH_SPRITE_COUNT = 6;

  static constexpr std::uint16_t MakeMask(int nLeft, int nRight, int nMouth) {
    return static_cast<std::uint16_t>(nLeft + 16 * nRight + 256 * nMouth);
  }
  static constexpr int LeftEyeOf(std::uint16_t nMask) { return nMask & 15; }
  static constexpr int RightEyeOf(std::uint16_t nMask) { return (nMask >> 4) & 15; }
  static constexpr int MouthOf(std::uint16_t nMask) { return nMask >> 8; }

  // One phase of a round; a range is (x = low, y = high).
  struct ExpressionsDataSequence {
    float startTime = 0;  // seconds since the warm-up began; the first phase's is never read
    engine::Vector2 apparitionTime{1, 1};
    engine::Vector2 idleTime{1, 1};
    engine::Vector2 disappearTime{0.1f, 0.5f};
    engine::Vector2 timebetweenSpawn{1, 2};
    engine::Vector2 goodInRow{1, 1};
    engine::Vector2 badInRow{1, 1};
    int goodExpressionPercent = 0;
    int nEyeDifferentSpriteCount = 3;
    int nMouthDifferentSpriteCount = 3;
  };

  struct ExpressionsData : MiniGameBalancingData {
    int nPlayerChoiceCount = 3;
    // In order of start time; one default phase, so that a record read from nothing still plays.
    std::vector<ExpressionsDataSequence> sequencesArray{ExpressionsDataSequence{}};
  };

  // The curves take the round's progress, 0 to 1.
  struct ExpressionsDataBotData : MiniGameBootData {
    engine::AnimationCurve characterAnimationRatioReactionTime;  // share of a character's visible time
    float fRandomGapForReactionTime = 0;
    engine::AnimationCurve goodReactionPercentWithGoodElement;  // chance to take a wanted face
    engine::AnimationCurve goodReactionPercentWithBadElement;   // chance to leave a decoy alone
  };

  enum class ApparitionCurveType : int { linear = 0, rebound = 1, jump = 2, hesitation = 3 };
  struct ApparitionAnimationData {
    ApparitionCurveType m_curveType = ApparitionCurveType::linear;
    // Position factor, 0 hidden to 1 out, over the arrival time normalised to 0..1; it may
    // leave 0..1 to overshoot.
    engine::AnimationCurve m_translationCurve;
  };
};

QV_ENUM_TRAITS(EX_ExpressionsTypes::ApparitionCurveType,
               QV_ENUM_ENTRY(EX_ExpressionsTypes::ApparitionCurveType, linear),
               QV_ENUM_ENTRY(EX_ExpressionsTypes::ApparitionCurveType, rebound),
               QV_ENUM_ENTRY(EX_ExpressionsTypes::ApparitionCurveType, jump),
               QV_ENUM_ENTRY(EX_ExpressionsTypes::ApparitionCurveType, hesitation));
