#pragma once

#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/anim/AnimationCurve.h"

class qvXmlReader;

// Pieces of the mini-games' design tables that every game reads alike. Errors raise
// DesignTableError, naming what does not read.
namespace mini_game_design {

// "min|max", both numbers; the default when the attribute is missing. sForm is how the error
// spells the two numbers' roles.
engine::Vector2 ReadPair(const qvXmlReader& xr, std::string_view sAttr, engine::Vector2 vDefault,
                         std::string_view sForm = "min|max");
// The reader stands on the end tag of that element.
bool IsEnd(const qvXmlReader& xr, std::string_view sName);
// The KEY elements (time, value, inTangent, outTangent) up to the end tag sEnd (the curve's).
engine::AnimationCurve ReadCurve(qvXmlReader& xr, std::string_view sEnd = "CURVE");
// A curve of sOwner (a record's name) with keys, whose value over the normalised play time 0..1
// stays inside [fMin, fMax], or above fMin itself when bMinExclusive; sampled finely.
void CheckCurve(const engine::AnimationCurve& curve, const std::string& sOwner, std::string_view sCurve, float fMin,
                float fMax, bool bMinExclusive = false);

}  // namespace mini_game_design
