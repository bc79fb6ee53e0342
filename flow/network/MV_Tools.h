#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/Math.h"

// Small helpers shared by the meta-game screens, the event data and a mini-game.
class MV_Tools {
 public:
  MV_Tools() = delete;

  // Red from bits 16 to 23, green 8 to 15, blue 0 to 7, alpha 1; higher bits are ignored.
  static engine::Color ConvertHexaToColor(int hexaColor);
  // nRank + 1 followed by the text of "str_rank_pos1", "str_rank_pos2", "str_rank_pos3" or
  // "str_rank_posOther".
  static std::string GetPositionText(int nRank);
  // The Unix epoch plus nSeconds.
  static std::chrono::sys_seconds ComputeDateTimeFromSecond(std::uint32_t nSeconds);
  // The point of abscissa fX on the line through vA and vB in the x-y plane, with vA's z. A
  // vertical segment has no such point: it is taken as flat, at vA's height.
  static engine::Vector3 ComputeVectorWithSegmentAndAbcisse(engine::Vector3 vA, engine::Vector3 vB, float fX);
  // The time text with days in the localised unit letters; from 86401 seconds on, its last three
  // characters (the smallest unit) are dropped.
  static std::string GetTimeString(std::uint32_t remainTime, bool bSecond);
};
