/*
 * Compares the static helpers of MV_Tools with fixed tables of inputs and results, or with what
 * qvTools and the language manager return for the same input. The tests share a fixture that loads
 * the English texts first, because the rank and time texts end in strings of the current language.
 * No test depends on the outcome of another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flow/network/MV_Tools.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

// The game's texts of the current language (the unit letters d, h, m and s).
class MV_ToolsTest : public testing_support::DeviceTest {
 protected:
  // The text file is added before language 0 is set and loaded; the rank and time tests need its
  // strings.
  MV_ToolsTest() {
    qvLanguageManager::instance()->AddTextFile("en-US", "en-US", "Texts");
    qvLanguageManager::instance()->SetAndLoadLanguage(0);
  }
};

TEST_F(MV_ToolsTest, ColoursFromHexadecimalNumbers) {
  struct Case {
    int nHexa;
    engine::Color color;
  };
  // The low 24 bits hold red, green and blue in that order: 0xFF8000 gives 255/255, 128/255 and 0.
  // Alpha is 1 whatever the top byte holds, and -1, with all its bits set, gives white.
  const Case cases[] = {
      {0xFF8000, {1, 128 / 255.0f, 0, 1}},
      {0x000000, {0, 0, 0, 1}},
      {0x0000FF, {0, 0, 1, 1}},
      {static_cast<int>(0x7F00FF00), {0, 1, 0, 1}},  // bits above 23 are ignored
      {-1, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(MV_Tools::ConvertHexaToColor(c.nHexa), c.color) << std::hex << c.nHexa;
}

TEST_F(MV_ToolsTest, RankTextsCountFromOne) {
  const auto language = qvLanguageManager::instance();
  // Ranks are zero-based. The first three have a suffix of their own, and the rest share one, also
  // -1, which prints as 0.
  const std::pair<int, const char*> cases[] = {{0, "str_rank_pos1"},      {1, "str_rank_pos2"},
                                               {2, "str_rank_pos3"},      {3, "str_rank_posOther"},
                                               {41, "str_rank_posOther"}, {-1, "str_rank_posOther"}};
  for (const auto& [nRank, sKey] : cases)
    EXPECT_EQ(MV_Tools::GetPositionText(nRank), std::to_string(nRank + 1) + language->GetString(sKey)) << nRank;
  // Adding one to the largest int must be done in a wider type, or the text would show a negative
  // number.
  EXPECT_EQ(MV_Tools::GetPositionText(2147483647), "2147483648" + language->GetString("str_rank_posOther"));
}

TEST_F(MV_ToolsTest, PointsOnALineAndAVerticalSegment) {
  struct Case {
    engine::Vector3 vA, vB;
    float fX;
    engine::Vector3 expected;
  };
  // The first line climbs (5 - 1) / (2 - 0) = 2 per unit: x = 1 gives y = 3, and x = -2, outside
  // the segment, gives 1 - 4 = -3. The z is that of the first point, never interpolated.
  const Case cases[] = {
      {{0, 1, 5}, {2, 5, 9}, 1, {1, 3, 5}},
      {{0, 1, 5}, {2, 5, 9}, -2, {-2, -3, 5}},
      {{4, 2, 0}, {0, 2, 1}, 7, {7, 2, 0}},
      // No point of that abscissa on a vertical line: taken as flat, never a division by zero.
      {{3, 1, 2}, {3, 8, 0}, 5, {5, 1, 2}},
  };
  for (const Case& c : cases) {
    const engine::Vector3 v = MV_Tools::ComputeVectorWithSegmentAndAbcisse(c.vA, c.vB, c.fX);
    EXPECT_TRUE(std::isfinite(v.y));
    EXPECT_EQ(v, c.expected) << c.fX;
  }
}

TEST_F(MV_ToolsTest, RemainingTimesDropTheSmallestUnitBeyondADay) {
  struct Case {
    std::uint32_t nSeconds;
    bool bSecond;
  };
  // Exactly one day, 86400, still gives the full text; the cut starts one second later.
  for (const Case& c : {Case{59, true}, Case{3661, true}, Case{86400, true}, Case{86400, false}}) {
    EXPECT_EQ(MV_Tools::GetTimeString(c.nSeconds, c.bSecond),
              qvTools::TimeToStringWithDay(c.nSeconds, "d", "h", "m", "s", c.bSecond))
        << c.nSeconds;
  }
  // 90061 is 86400 + 3600 + 60 + 1: the last second is dropped, and the blank after the minutes
  // stays.
  EXPECT_EQ(MV_Tools::GetTimeString(90061, true), "1d 01h 01m ");
  const std::string sFull = qvTools::TimeToStringWithDay(86401, "d", "h", "m", "s", false);
  EXPECT_EQ(MV_Tools::GetTimeString(86401, false), sFull.substr(0, sFull.size() - 3));
}

TEST_F(MV_ToolsTest, DatesCountSecondsFromTheUnixEpoch) {
  EXPECT_EQ(MV_Tools::ComputeDateTimeFromSecond(0).time_since_epoch().count(), 0);
  // The largest unsigned 32-bit count must not turn negative on its way into the time point.
  EXPECT_EQ(MV_Tools::ComputeDateTimeFromSecond(4294967295u).time_since_epoch().count(), 4294967295LL);
  const std::chrono::year_month_day day{
      std::chrono::floor<std::chrono::days>(MV_Tools::ComputeDateTimeFromSecond(86400 * 366))};
  // 1970 has 365 days, so day 366 counted from zero is the second of January 1971.
  EXPECT_EQ(day, std::chrono::year{1971} / 1 / 2);
}

}  // namespace
