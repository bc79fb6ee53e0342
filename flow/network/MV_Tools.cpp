/*
 * Stateless conversions from raw numbers to colours, rank labels, dates, line points and countdown
 * texts; the two text helpers get their words from the localisation and game-constant code.
 */
#include "flow/network/MV_Tools.h"

#include "account/game/GameConstants.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvUtf16.h"

engine::Color MV_Tools::ConvertHexaToColor(int hexaColor) {
  const auto x = static_cast<std::uint32_t>(hexaColor);
  return engine::Color::FromBytes(static_cast<int>((x >> 16) & 0xFF), static_cast<int>((x >> 8) & 0xFF),
                                  static_cast<int>(x & 0xFF));
}

std::string MV_Tools::GetPositionText(int nRank) {
  static constexpr const char* kSuffixes[] = {"str_rank_pos1", "str_rank_pos2", "str_rank_pos3"};
  const char* sKey = nRank >= 0 && nRank < 3 ? kSuffixes[nRank] : "str_rank_posOther";
  // Widened before adding 1, so the largest int cannot overflow. Rank 0 gives "1" plus the first
  // suffix; a negative rank takes the "other" suffix.
  return std::to_string(static_cast<long long>(nRank) + 1) + qvLanguageManager::instance()->GetString(sKey);
}

std::chrono::sys_seconds MV_Tools::ComputeDateTimeFromSecond(std::uint32_t nSeconds) {
  return std::chrono::sys_seconds{std::chrono::seconds{nSeconds}};
}

engine::Vector3 MV_Tools::ComputeVectorWithSegmentAndAbcisse(engine::Vector3 vA, engine::Vector3 vB, float fX) {
  const float fRun = vB.x - vA.x;
  const float fSlope = fRun != 0 ? (vB.y - vA.y) / fRun : 0.0f;
  // From (0, 10) to (10, 30) the slope is 2, so fX = 5 gives y = 20. fX is not clamped: outside
  // the segment the line is extended.
  return {fX, fSlope * fX + vA.y - fSlope * vA.x, vA.z};
}

std::string MV_Tools::GetTimeString(std::uint32_t remainTime, bool bSecond) {
  std::string sText = GameConstants::TimeToStringWithDay(remainTime, bSecond);
  if (remainTime < 86401) return sText;
  // Characters, not bytes: a unit word of another script takes several bytes.
  std::u16string sUnits = qvUtf16::FromUtf8(sText);
  // The size check keeps a text under three characters from wrapping the unsigned subtraction; it
  // becomes empty.
  sUnits.resize(sUnits.size() >= 3 ? sUnits.size() - 3 : 0);
  return qvUtf16::ToUtf8(sUnits);
}
