/*
 * Checks the conversion of loosely typed JSON values to numbers, booleans, characters and text. A
 * null value yields the fallback passed by the caller. For present values that do not fit, the
 * numeric conversions throw, std::invalid_argument for the wrong kind or form and
 * std::overflow_error for the range, whereas the boolean and character conversions return the
 * fallback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "toolkit/qvConvertTools.h"

namespace {

qvJsonValue List() { return qvJsonValue(qvMakeJsonList()); }
qvJsonValue Object() { return qvJsonValue(qvMakeJsonObject()); }

TEST(qvConvertToolsTest, ToInt32ByKind) {
  // The fallback 9 differs from the other expected results, so a conversion that wrongly fell back
  // would show.
  EXPECT_EQ(qvConvertTools::ToInt32(qvJsonValue(), 9), 9);
  EXPECT_EQ(qvConvertTools::ToInt32(qvJsonValue(std::int64_t{-12}), 9), -12);
  EXPECT_EQ(qvConvertTools::ToInt32(qvJsonValue(2.5), 9), 2) << "halves go to the even neighbour";
  EXPECT_EQ(qvConvertTools::ToInt32(qvJsonValue(3.5), 9), 4);
  EXPECT_EQ(qvConvertTools::ToInt32(qvJsonValue(-2.5), 9), -2);
  // Rounding comes before the range check: the fraction .4 is dropped and the largest 32-bit value
  // still fits.
  EXPECT_EQ(qvConvertTools::ToInt32(qvJsonValue(2147483647.4), 9), 2147483647);
  EXPECT_EQ(qvConvertTools::ToInt32(qvJsonValue(true), 9), 1);
  EXPECT_EQ(qvConvertTools::ToInt32(qvJsonValue(" -42 "), 9), -42);
  EXPECT_EQ(qvConvertTools::ToInt32(qvJsonValue(2.5f), 9), 2);
}

TEST(qvConvertToolsTest, ToInt32RaisesForPresentValuesItCannotConvert) {
  EXPECT_THROW(qvConvertTools::ToInt32(qvJsonValue(std::int64_t{1} << 31), 0), std::overflow_error);
  // A half goes to the even neighbour, here 2147483648, which is one too many.
  EXPECT_THROW(qvConvertTools::ToInt32(qvJsonValue(2147483647.5), 0), std::overflow_error);
  EXPECT_THROW(qvConvertTools::ToInt32(qvJsonValue(std::nan("")), 0), std::overflow_error);
  EXPECT_THROW(qvConvertTools::ToInt32(qvJsonValue("abc"), 0), std::invalid_argument);
  // Text is not rounded as doubles are; a fraction in the string makes it invalid for an integer.
  EXPECT_THROW(qvConvertTools::ToInt32(qvJsonValue("1.5"), 0), std::invalid_argument);
  EXPECT_THROW(qvConvertTools::ToInt32(qvJsonValue(""), 0), std::invalid_argument);
  EXPECT_THROW(qvConvertTools::ToInt32(qvJsonValue("99999999999"), 0), std::overflow_error);
  EXPECT_THROW(qvConvertTools::ToInt32(List(), 0), std::invalid_argument);
  EXPECT_THROW(qvConvertTools::ToInt32(Object(), 0), std::invalid_argument);
  EXPECT_THROW(qvConvertTools::ToUInt32(qvJsonValue(std::int64_t{-1}), 0), std::overflow_error);
  // Rounds to -1 and is out of range, while the -0.4 below rounds to 0 and is accepted.
  EXPECT_THROW(qvConvertTools::ToUInt32(qvJsonValue(-0.6), 0), std::overflow_error);
  EXPECT_EQ(qvConvertTools::ToUInt32(qvJsonValue(-0.4), 7), 0u);
  EXPECT_EQ(qvConvertTools::ToUInt32(qvJsonValue(std::int64_t{4294967295}), 7), 4294967295u);
  EXPECT_THROW(qvConvertTools::ToUInt32(qvJsonValue(std::uint64_t{1} << 63), 0), std::overflow_error);
}

TEST(qvConvertToolsTest, ToFloatAndDouble) {
  EXPECT_EQ(qvConvertTools::ToFloat(qvJsonValue(), 0.5f), 0.5f);
  // A float has 24 significant bits, so 2^24 + 1 cannot be held and rounds to 2^24.
  EXPECT_EQ(qvConvertTools::ToFloat(qvJsonValue(std::int64_t{16777217}), 0), 16777216.0f);
  EXPECT_EQ(qvConvertTools::ToFloat(qvJsonValue(0.1), 0), 0.1f);
  EXPECT_EQ(qvConvertTools::ToFloat(qvJsonValue(1e300), 0), std::numeric_limits<float>::infinity())
      << "no range error, as a narrowing cast would give";
  EXPECT_EQ(qvConvertTools::ToFloat(qvJsonValue(-1e300), 0), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(qvConvertTools::ToFloat(qvJsonValue(3.4028235e38), 0), std::numeric_limits<float>::max());
  EXPECT_EQ(qvConvertTools::ToDouble(qvJsonValue(false), 5), 0.0);
  // Commas as thousands separators are accepted in text, as are surrounding spaces and an
  // exponent.
  EXPECT_EQ(qvConvertTools::ToDouble(qvJsonValue("1,000.25"), 5), 1000.25);
  EXPECT_EQ(qvConvertTools::ToDouble(qvJsonValue(" -2.5E-1 "), 5), -0.25);
  EXPECT_THROW(qvConvertTools::ToDouble(qvJsonValue("1.5x"), 5), std::invalid_argument);
  // Text beyond the float range throws, although the number 1e300 above becomes infinity.
  EXPECT_THROW(qvConvertTools::ToFloat(qvJsonValue("1e39"), 5), std::overflow_error);
  EXPECT_THROW(qvConvertTools::ToDouble(List(), 5), std::invalid_argument);
}

// Where the value should decide, the fallback is the opposite of the expected result. Unknown
// words, lists, objects and null give the fallback back, which "yes" shows with both fallbacks.
TEST(qvConvertToolsTest, ToBoolNeverRaises) {
  EXPECT_TRUE(qvConvertTools::ToBool(qvJsonValue("1"), false));
  EXPECT_TRUE(qvConvertTools::ToBool(qvJsonValue(" TRUE "), false));
  EXPECT_FALSE(qvConvertTools::ToBool(qvJsonValue("false"), true));
  EXPECT_FALSE(qvConvertTools::ToBool(qvJsonValue("0"), true));
  EXPECT_TRUE(qvConvertTools::ToBool(qvJsonValue("yes"), true));
  EXPECT_FALSE(qvConvertTools::ToBool(qvJsonValue("yes"), false));
  EXPECT_TRUE(qvConvertTools::ToBool(qvJsonValue(std::int64_t{-3}), false));
  EXPECT_FALSE(qvConvertTools::ToBool(qvJsonValue(0.0), true));
  EXPECT_TRUE(qvConvertTools::ToBool(List(), true));
  EXPECT_FALSE(qvConvertTools::ToBool(Object(), false));
  EXPECT_TRUE(qvConvertTools::ToBool(qvJsonValue(), true));
}

TEST(qvConvertToolsTest, ToCharTakesOneUnit) {
  EXPECT_EQ(qvConvertTools::ToChar(qvJsonValue(std::int64_t{65}), u'?'), u'A');
  // One unit has 16 bits, so 65535 is the largest code accepted from an integer; 65536 and
  // negative values give the fallback.
  EXPECT_EQ(qvConvertTools::ToChar(qvJsonValue(std::int64_t{65536}), u'?'), u'?');
  EXPECT_EQ(qvConvertTools::ToChar(qvJsonValue(std::int64_t{-1}), u'?'), u'?');
  // Two bytes of UTF-8 but a single UTF-16 unit, so it converts. The four-byte character below
  // needs a surrogate pair and does not.
  EXPECT_EQ(qvConvertTools::ToChar(qvJsonValue("\xC3\xA9"), u'?'), u'\u00E9');
  EXPECT_EQ(qvConvertTools::ToChar(qvJsonValue("ab"), u'?'), u'?');
  EXPECT_EQ(qvConvertTools::ToChar(qvJsonValue("\xF0\x9F\x98\x80"), u'?'), u'?') << "two units";
  // Doubles and booleans are refused even when their value would be a valid code.
  EXPECT_EQ(qvConvertTools::ToChar(qvJsonValue(65.0), u'?'), u'?');
  EXPECT_EQ(qvConvertTools::ToChar(qvJsonValue(true), u'?'), u'?');
}

TEST(qvConvertToolsTest, ToStringTextForms) {
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue(std::int64_t{12}), "d"), "12");
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue(std::int64_t{-12}), "d"), "-12");
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue(0.1), "d"), "0.1");
  // Doubles are written with at most 15 significant digits, which also turns 0.1 into "0.1" rather
  // than its longer binary expansion.
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue(1.0 / 3), "d"), "0.333333333333333");
  // Large and small magnitudes switch to an exponent with a sign and at least two digits.
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue(1e15), "d"), "1E+15");
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue(0.00001), "d"), "1E-05");
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue(std::nan("")), "d"), "NaN");
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue(true), "d"), "True");
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue(false), "d"), "False");
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue("text"), "d"), "text");
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue(), "d"), "d");
  // Without a fallback, null gives an empty optional, so callers can tell it from a present
  // string.
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue()), std::nullopt);
  EXPECT_EQ(qvConvertTools::ToString(qvJsonValue("")), "");
}

}  // namespace
