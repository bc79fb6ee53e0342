#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimationCurve.h"
#include "flow/SceneData.h"

// The round screen's designer numbers: clip lengths, event times, positions, the joker phase's
// length and the roulette's rotation curve.
inline constexpr std::string_view kRoundHudSceneData = "SceneData/RoundHud";

// A length of time in seconds (never below 0).
inline float RoundHudDuration(std::string_view sId, float fDefault) {
  return SceneData::Of(kRoundHudSceneData).Duration(sId, fDefault);
}
// Any other number (positions, sizes, angles).
inline float RoundHudFloat(std::string_view sId, float fDefault) {
  return SceneData::Of(kRoundHudSceneData).Float(sId, fDefault);
}

namespace engine::ui {
class Sprite;
}
using RoundSpritePtr = std::shared_ptr<const engine::ui::Sprite>;
// A picture by resource path, or a plain stand-in of that size in a build without it.
RoundSpritePtr RoundSprite(const std::string& sPath, int nWidth, int nHeight);

// The roulette's rotation in degrees over the seconds of a spin: the keys
// "Roulette.Rotation.Key<i>.Time" / ".Value" / ".InTangent" / ".OutTangent" for i = 0, 1, ...
// as long as a time is given; without any, an ease-in-out from 0 to 1800 degrees over 4 s.
engine::AnimationCurve RouletteRotationCurve();
