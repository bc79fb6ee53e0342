/*
 * Pins down the helper functions of qvTools that need no files: parsing of booleans, time texts,
 * assertions with composite formatting, integer arithmetic, colours, angles, array resizing and
 * text replacement. Most tests run a table of inputs against exact results, and name the input
 * when a case fails. Only the Unix time test needs a device, because it sets and advances the
 * simulated clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/testing/Testing.h"
#include "toolkit/qvTools.h"

namespace {

TEST(qvToolsReadBoolTest, WordsAfterUpperCasing) {
  struct Case {
    const char* sText;
    bool bDefault;
    bool bExpected;
  };
  // Each recognised word is paired with the opposite default, so a word that fell through to the
  // default would fail its case. Unrecognised texts must return the default; spaces, a plus sign
  // or a missing letter are enough to make a word unrecognised.
  const Case cases[] = {
      {"true", false, true}, {"Yes", false, true},  {"on", false, true},    {"oN", false, true},
      {"1", false, true},    {"-1", false, true},   {"FALSE", true, false}, {"no", true, false},
      {"Off", true, false},  {"0", true, false},    {"", true, true},       {"", false, false},
      {" on", false, false}, {"on ", false, false}, {"maybe", true, true},  {"2", false, false},
      {"+1", false, false},  {"tru", true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(qvTools::ReadBool(c.sText, c.bDefault), c.bExpected) << '"' << c.sText << '"';
}

TEST(qvToolsTimeTest, TimeToStringCases) {
  struct Case {
    std::uint32_t nTime;
    bool bTrimHour;
    bool bSeconds;
    const char* sExpected;
  };
  // 3725 is 1 * 3600 + 2 * 60 + 5, hence 1:02:05. Trimming drops the hour only when it is zero, so
  // 3600 keeps it, and the leading unit is not padded. Hours do not roll over into days: 90000
  // gives 25:00.
  const Case cases[] = {
      {3725, false, true, "1:02:05"}, {3725, false, false, "1:02"},   {125, true, false, "2"},
      {125, true, true, "2:05"},      {90000, false, false, "25:00"}, {125, false, true, "0:02:05"},
      {0, true, true, "0:00"},        {3600, true, true, "1:00:00"},  {359999, false, true, "99:59:59"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qvTools::TimeToString(c.nTime, c.bTrimHour, c.bSeconds), c.sExpected) << c.nTime;
}

TEST(qvToolsTimeTest, TimeToStringWithDayCases) {
  struct Case {
    std::uint32_t nTime;
    bool bSeconds;
    const char* sExpected;
  };
  // 90061 is one day, one hour, one minute and one second. Leading units that are zero are left
  // out, but the smallest requested unit stays, so 5 without seconds gives 00m. The form without
  // seconds has two spaces after the day. Seconds left out are cut, not rounded: 1000000 ends in
  // 46 minutes and 40 seconds and shows 46m.
  const Case cases[] = {
      {90061, true, "1d 01h 01m 01s"},
      {90061, false, "1d  01h 01m"},
      {3725, true, "01h 02m 05s"},
      {3725, false, "01h 02m"},
      {65, true, "01m 05s"},
      {65, false, "01m"},
      {5, true, "05s"},
      {5, false, "00m"},
      {86400, true, "1d 00h 00m 00s"},
      {86399, true, "23h 59m 59s"},
      {0, true, "00s"},
      {3600, true, "01h 00m 00s"},
      {1000000, false, "11d  13h 46m"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qvTools::TimeToStringWithDay(c.nTime, "d", "h", "m", "s", c.bSeconds), c.sExpected) << c.nTime;
}

TEST(qvToolsTimeTest, UnitWordsAreWrittenAsTheyAre) {
  // Translated words may hold braces or percent signs; they must never be read as a format.
  EXPECT_EQ(qvTools::TimeToStringWithDay(3725, "{0}", " {h}", "%s", "{{", true), "01 {h} 02%s 05{{");
}

TEST(qvToolsTimeTest, ConvertTimeSplitsUnits) {
  // Starting at 9, a value none of the results has, reveals an output that was never written.
  std::uint32_t d = 9, h = 9, m = 9, s = 9;
  qvTools::ConvertTime(90061 + 86400, d, h, m, s);
  EXPECT_EQ(std::vector<std::uint32_t>({d, h, m, s}), std::vector<std::uint32_t>({2, 1, 1, 1}));
}

class qvToolsClockTest : public testing_support::DeviceTest {};

TEST_F(qvToolsClockTest, UnixTimeDropsTheFraction) {
  sim().clock().SetUtcSeconds(1);
  // The clock now stands at 1.9 seconds, which must read as 1 and not round up to 2.
  sim().clock().Advance(0.9);
  EXPECT_EQ(qvTools::GetTimeSinceUnixEpoch(false), 1u);
  sim().clock().SetLocalOffsetSeconds(3600);
  EXPECT_EQ(qvTools::GetTimeSinceUnixEpoch(true), 3601u);
  sim().clock().SetUtcSeconds(4000000000LL);
  EXPECT_EQ(qvTools::GetTimeSinceUnixEpoch(false), 4000000000u) << "unsigned 32-bit beyond 2038";
}

TEST(qvToolsAssertTest, RaisesWithPrefixedMessage) {
  EXPECT_NO_THROW(qvTools::Assert(true, "fine"));
  // Without a message a false condition raises nothing.
  EXPECT_NO_THROW(qvTools::Assert(false));
  try {
    qvTools::Assert(false, "broken");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "ASSERT: broken");
  }
  try {
    // Doubled braces come out as single ones, and a boolean is written with a capital letter.
    qvTools::AssertFormat(false, "{0} of {1} {{ok}} {2} {3}", 3, std::string("ten"), true, 1.5);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "ASSERT: 3 of ten {ok} True 1.5");
  }
  // Index 9 has no argument, yet nothing is raised because the condition holds.
  EXPECT_NO_THROW(qvTools::AssertFormat(true, "{9}"));
}

TEST(qvToolsAssertTest, MalformedFormatIsAFormatError) {
  // Only one argument is supplied, so {1} is well formed but out of range; the huge index and the
  // huge width are refused as well.
  for (const char* sFormat : {"{1}", "{", "}", "{x}", "{}", "{0", "{0,}", "{0,x}", "{0,-}", "{0:F2", "{0,1000000}",
                              "{0;5}", "{1000000}", "{0:F{1}}"})
    EXPECT_THROW(qvTools::FormatComposite(sFormat, std::vector<std::string>{"a"}), std::invalid_argument) << sFormat;
}

// Items with an alignment or a format string, as composite formatting has them; the message of
// the assertion is the formatted text.
TEST(qvToolsAssertTest, AlignmentsAndNumericFormats) {
  // Returns the message without its prefix. A format error is a std::invalid_argument, which is
  // not a std::runtime_error, so it passes this handler and fails the test instead of being taken
  // for text.
  const auto text = [](std::string_view sFormat, const auto&... arguments) {
    try {
      qvTools::AssertFormat(false, sFormat, arguments...);
    } catch (const std::runtime_error& e) {
      return std::string(e.what()).substr(std::string_view("ASSERT: ").size());
    }
    return std::string("no error");
  };
  // A positive width aligns right and a negative one left; text longer than its width is kept
  // whole.
  EXPECT_EQ(text("[{0,5}|{1,-5}|{2, 3 }]", 42, std::string("ab"), std::string("long text")), "[   42|ab   |long text]");
  // Exact ties go to the even digit: 2.5 gives 2 and -0.25 gives -0.2. The double nearest to 1.005
  // lies just below it, hence 1.00.
  EXPECT_EQ(text("{0:F2} {1:F0} {2:F3} {3:f1}", 1.005, 2.5, 7, -0.25), "1.00 2 7.000 -0.2");
  EXPECT_EQ(text("{0:F}", 3.14159), "3.14");
  EXPECT_EQ(text("{0:D4} {1:D} {2:d3}", 42, -7, std::uint64_t{18446744073709551615u}), "0042 -7 18446744073709551615");
  // A negative number shows the bits of its own type: -1 as an int gives eight digits, -2 as an
  // 8-bit integer gives two.
  EXPECT_EQ(text("{0:X} {1:x4} {2:X} {3:X2}", 255, 10, -1, std::int8_t{-2}), "FF 000a FFFFFFFF FE");
  // Rounding comes before grouping: 999.96 becomes 1000.0 and only then gains its separator.
  EXPECT_EQ(text("{0:N} {1:N0} {2:N1}", 1234567.891, -1234567, 999.96), "1,234,567.89 -1,234,567 1,000.0");
  EXPECT_EQ(text("{0:E} {1:E2} {2:e0}", 1234.5, -0.000123, 5.0), "1.234500E+003 -1.23E-004 5e+000");
  EXPECT_EQ(text("{0:G} {1:G3} {2:g2} {3:G}", 0.1, 123456.0, 0.000012345, 12), "0.1 1.23E+05 1.2e-05 12");
  // The width applies to the formatted text: 3.14 takes four characters, so four spaces precede
  // it.
  EXPECT_EQ(text("{0,8:F2}|{0,-8:F1}|", 3.14159), "    3.14|3.1     |");
  EXPECT_EQ(text("{0:F2} {1:D5} {2,4:X}", std::string("text"), true, 'c'), "text True    c")
      << "texts and booleans ignore the format";
  // D and X take integers only, so they are refused for 1.5.
  for (const char* sFormat : {"{0:Q}", "{0:F100}", "{0:D2}", "{0:X}", "{0:F2x}", "{0:0.00}"})
    EXPECT_THROW(qvTools::AssertFormat(false, sFormat, 1.5), std::invalid_argument) << sFormat;
}

TEST(qvToolsArithmeticTest, NearestPow2) {
  const std::pair<int, int> cases[] = {
      {0, 0}, {1, 1}, {2, 2}, {3, 4}, {1000, 1024}, {1025, 2048}, {(1 << 30) - 1, 1 << 30}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(qvTools::GetNearestPow2(n), expected) << n;
  for (int k = 0; k <= 30; ++k) EXPECT_EQ(qvTools::GetNearestPow2(1 << k), 1 << k) << "2^" << k;
  // Starts at k = 1 because 2^0 + 1 is itself a power of two, and stops before 30 because 2^30 + 1
  // is rejected: the next power, 2^31, does not fit an int.
  for (int k = 1; k < 30; ++k) EXPECT_EQ(qvTools::GetNearestPow2((1 << k) + 1), 1 << (k + 1)) << "2^" << k << "+1";
  EXPECT_THROW(qvTools::GetNearestPow2(-1), std::out_of_range);
  EXPECT_THROW(qvTools::GetNearestPow2((1 << 30) + 1), std::out_of_range);
}

TEST(qvToolsArithmeticTest, HexaToColorIgnoresTheTopByte) {
  const engine::Color c = qvTools::ConvertHexaToColor(0xFF8000);
  EXPECT_EQ(c, engine::Color(1, 128 / 255.0f, 0, 1));
  // With the top bit set the int is negative; the colour must still match the one without a top
  // byte.
  EXPECT_EQ(qvTools::ConvertHexaToColor(static_cast<int>(0xAAFF8000u)), c);
  EXPECT_EQ(qvTools::ConvertHexaToColor(0x0000FF), engine::Color(0, 0, 1, 1));
}

TEST(qvToolsArithmeticTest, AngleFromVector) {
  // Angles run counter-clockwise from the x axis within 0 to 360, so a vector pointing down and
  // right gives 315 and not -45.
  const std::pair<engine::Vector2, float> cases[] = {
      {{0, 1}, 90}, {{0, -1}, 270}, {{-1, 0}, 180}, {{1, 0}, 0}, {{0.70710677f, -0.70710677f}, 315}};
  for (const auto& [v, expected] : cases) EXPECT_NEAR(qvTools::ComputeAngleFromVector(v), expected, 1e-4) << v.x;
  // The vector must have length 1; it is not normalised, and a length of 2 yields NaN.
  EXPECT_TRUE(std::isnan(qvTools::ComputeAngleFromVector({2, 0})));
}

TEST(qvToolsArithmeticTest, DivisorsAndMultiples) {
  EXPECT_EQ(qvTools::ComputePGCD(12, 18), 6);
  EXPECT_EQ(qvTools::ComputePGCD(0, 7), 7);
  EXPECT_EQ(qvTools::ComputePGCD(7, 0), 7);
  EXPECT_EQ(qvTools::ComputePGCD(5, 5), 5);
  EXPECT_EQ(qvTools::ComputePGCD(0, 0), 0);
  EXPECT_EQ(qvTools::ComputePGCD(1, 2147483647), 1) << "no 2^31 subtractions";
  EXPECT_EQ(qvTools::ComputePPCM(4, 6), 12);
  EXPECT_EQ(qvTools::ComputePPCM(0, 6), 0);
  // Folded pairwise: 2 and 3 give 6, then 6 and 4 give 12.
  EXPECT_EQ(qvTools::ComputePPCM(std::vector<int>{2, 3, 4}), 12);
  EXPECT_THROW(qvTools::ComputePGCD(-4, 6), std::invalid_argument) << "would loop for ever";
  EXPECT_THROW(qvTools::ComputePPCM(0, 0), std::invalid_argument);
  // The two numbers share no divisor, so the result would be their product, 4295032832, beyond the
  // int limit of 2147483647.
  EXPECT_THROW(qvTools::ComputePPCM(65536, 65537), std::overflow_error);
  // A list needs at least two numbers.
  EXPECT_THROW(qvTools::ComputePPCM(std::vector<int>{4}), std::out_of_range);
}

TEST(qvToolsArrayTest, ResizeKeepsWhatFits) {
  std::vector<int> values{1, 2, 3};
  qvTools::Resize(values, 5);
  EXPECT_EQ(values, std::vector<int>({1, 2, 3, 0, 0}));
  EXPECT_EQ(qvTools::ResizeArray(values, 2), std::vector<int>({1, 2}));
  EXPECT_EQ(values.size(), 5u) << "ResizeArray leaves its argument alone";
  std::vector<std::string> empty;
  qvTools::Resize(empty, 2);
  EXPECT_EQ(empty, std::vector<std::string>({"", ""}));
  EXPECT_THROW(qvTools::ResizeArray(values, -1), std::out_of_range);
}

}  // namespace

TEST(qvToolsTextTest, ReplaceAllReplacesEveryOccurrenceOnceAndIgnoresAnEmptyToken) {
  struct Case {
    const char* sText;
    const char* sFrom;
    const char* sTo;
    const char* sExpected;
  } cases[] = {
      {"Round %VALUE% of %VALUE%", "%VALUE%", "3", "Round 3 of 3"},
      {"%VALUE%", "%VALUE%", "%VALUE%%VALUE%", "%VALUE%%VALUE%"},  // what it brings in stays
      {"aaa", "a", "", ""},
      {"no token", "%VALUE%", "3", "no token"},
      {"unchanged", "", "x", "unchanged"},  // an empty token would otherwise never end
  };
  for (const Case& c : cases) {
    // Copied into a std::string because ReplaceAll edits its argument in place.
    std::string sText = c.sText;
    qvTools::ReplaceAll(sText, c.sFrom, c.sTo);
    EXPECT_EQ(sText, c.sExpected) << c.sText;
  }
}
