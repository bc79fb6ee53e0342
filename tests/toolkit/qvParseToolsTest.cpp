/*
 * Checks the text parsers for integers, reals, booleans and enums. The "Safe" functions return the
 * caller's default when a text is unreadable or out of range, so a failure cannot be told from a
 * text that spells the default; the tests choose defaults with that in mind. The ReadInteger and
 * ReadReal functions report the reason as a status and take a style that limits the accepted
 * notation. Integer cases run as a parameterised table, the others as plain tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "toolkit/qvParseTools.h"

namespace {

// The gaps between the values matter: 4 lies inside the range but belongs to no member and has to
// be refused.
enum class Shape { Circle = 0, Square = 3, Triangle = 7 };
enum class Layer : std::uint8_t { None = 0, Ground = 1, Water = 2, Air = 4 };

}  // namespace

QV_ENUM_TRAITS(Shape, QV_ENUM_ENTRY(Shape, Circle), QV_ENUM_ENTRY(Shape, Square), QV_ENUM_ENTRY(Shape, Triangle));
// Registered as a flags enum, which lets a comma-separated list of names combine into a value that
// no member has.
QV_FLAGS_ENUM_TRAITS(Layer, QV_ENUM_ENTRY(Layer, None), QV_ENUM_ENTRY(Layer, Ground), QV_ENUM_ENTRY(Layer, Water),
                     QV_ENUM_ENTRY(Layer, Air));

namespace {

// No readable text in the table means -77, so a fallback cannot pass for a parsed result.
constexpr int kDefault = -77;

struct IntCase {
  const char* sText;
  int nExpected;
};

class qvParseToolsIntTest : public ::testing::TestWithParam<IntCase> {};

// The text is added to the failure message, since the generated test names carry only an index.
TEST_P(qvParseToolsIntTest, ReadsAnyNumberStyle) {
  EXPECT_EQ(qvParseTools::ParseIntSafe(GetParam().sText, kDefault), GetParam().nExpected) << GetParam().sText;
}

// A sign may lead or trail but not both, and parentheses mean negative. Commas are skipped after
// the first digit without regard to group size. An exponent or decimals are fine if the value is
// whole: 2.50e1 is 25, while 1.5e-1 is 0.15 and fails. The bytes C2 A4 are the UTF-8 currency
// sign; the literal is split after them because a hex escape would swallow the digits "12". The
// smallest int is written as a subtraction because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Texts, qvParseToolsIntTest,
    ::testing::Values(IntCase{"42", 42}, IntCase{"  -17\t", -17}, IntCase{"+5", 5}, IntCase{"5-", -5},
                      IntCase{"5 +", 5}, IntCase{" (1,234) ", -1234}, IntCase{"1,2,3,4", 1234}, IntCase{"2.50e1", 25},
                      IntCase{"1e3", 1000}, IntCase{"1.0", 1}, IntCase{"1.000e0", 1}, IntCase{"0.0001e4", 1},
                      IntCase{"\xC2\xA4"
                              "12",
                              12},
                      IntCase{"12\xC2\xA4", 12}, IntCase{"-0", 0}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", -2147483647 - 1}, IntCase{"0e999999999999", 0}, IntCase{".5e1", 5},
                      // failures give the default
                      IntCase{"12abc", kDefault}, IntCase{"2.5", kDefault}, IntCase{"", kDefault},
                      IntCase{"   ", kDefault}, IntCase{"2147483648", kDefault}, IntCase{"-2147483649", kDefault},
                      IntCase{"--5", kDefault}, IntCase{"-5-", kDefault}, IntCase{"(5", kDefault},
                      IntCase{"-(5)", kDefault}, IntCase{",5", kDefault}, IntCase{"1e", kDefault},
                      IntCase{"1e400", kDefault}, IntCase{"1 000", kDefault}, IntCase{"0x10", kDefault},
                      IntCase{"NaN", kDefault}, IntCase{"\xC2\xA4", kDefault},
                      IntCase{"99999999999999999999999", kDefault}, IntCase{"1.5e-1", kDefault}));

TEST(qvParseToolsTest, OtherIntegerWidthsKeepTheirRanges) {
  EXPECT_EQ(qvParseTools::ParseUIntSafe("4294967295", 7), 4294967295u);
  EXPECT_EQ(qvParseTools::ParseUIntSafe("4294967296", 7), 7u);
  // A negative number is refused, not wrapped to 4294967295; "-0" passes because its value is
  // zero.
  EXPECT_EQ(qvParseTools::ParseUIntSafe("-1", 7), 7u);
  EXPECT_EQ(qvParseTools::ParseUIntSafe("-0", 7), 0u);
  EXPECT_EQ(qvParseTools::ParseLongSafe("9223372036854775807", 7), INT64_MAX);
  EXPECT_EQ(qvParseTools::ParseLongSafe("-9,223,372,036,854,775,808", 7), INT64_MIN);
  EXPECT_EQ(qvParseTools::ParseLongSafe("9223372036854775808", 7), 7);
  // The exponent form must give the exact integer; 1e18 is below the 64-bit limit of about
  // 9.22e18.
  EXPECT_EQ(qvParseTools::ParseLongSafe("1e18", 7), 1000000000000000000);
}

TEST(qvParseToolsTest, FloatsReadInvariantlyWithGroupsAndSpecialWords) {
  EXPECT_EQ(qvParseTools::ParseFloatSafe("1,5", 0.0f), 15.0f) << "',' groups digits on every device";
  EXPECT_EQ(qvParseTools::ParseFloatSafe(" 0.25 ", 0.0f), 0.25f);
  EXPECT_EQ(qvParseTools::ParseFloatSafe("-1.5e2", 0.0f), -150.0f);
  EXPECT_EQ(qvParseTools::ParseFloatSafe("0.1", 0.0f), 0.1f) << "rounded once, straight to single";
  EXPECT_TRUE(std::isnan(qvParseTools::ParseFloatSafe("NaN", 0.0f)));
  EXPECT_EQ(qvParseTools::ParseFloatSafe("Infinity", 0.0f), std::numeric_limits<float>::infinity());
  EXPECT_EQ(qvParseTools::ParseDoubleSafe("-Infinity", 0.0), -std::numeric_limits<double>::infinity());
  // The largest float is about 3.4e38, so 1e39 gives the default here, while the same text is an
  // ordinary double below.
  EXPECT_EQ(qvParseTools::ParseFloatSafe("1e39", 3.0f), 3.0f) << "finite but beyond a single";
  EXPECT_EQ(qvParseTools::ParseDoubleSafe("1e39", 3.0), 1e39);
  EXPECT_EQ(qvParseTools::ParseDoubleSafe("1e309", 3.0), 3.0);
  EXPECT_EQ(qvParseTools::ParseDoubleSafe("1e-400", 3.0), 0.0) << "too small reads as zero";
  // The special words are case-sensitive: "NaN" is read above, "nan" falls back to the default.
  EXPECT_EQ(qvParseTools::ParseDoubleSafe("nan", 3.0), 3.0);
  EXPECT_EQ(qvParseTools::ParseDoubleSafe("abc", 3.0), 3.0);
  EXPECT_EQ(qvParseTools::ParseDoubleSafe("", 3.0), 3.0);
  // 5000 nines scaled by 1e-4990 leave ten digits before the point, 9999999999.999..., which
  // rounds to the double 1e10. The shorter text rounds to the same value. Cutting off the digits,
  // or applying the exponent to a rounded or overflowed intermediate, could miss it.
  EXPECT_EQ(qvParseTools::ParseDoubleSafe(std::string(5000, '9') + ".5e-4990", 3.0),
            qvParseTools::ParseDoubleSafe("9.99999999999999999e9", 0.0))
      << "long digit runs are read exactly";
}

TEST(qvParseToolsTest, BoolsAreOnlyTheTwoWords) {
  EXPECT_TRUE(qvParseTools::ParseBoolSafe("  true ", false));
  EXPECT_TRUE(qvParseTools::ParseBoolSafe("TRUE", false));
  EXPECT_FALSE(qvParseTools::ParseBoolSafe("False", true));
  // The same text is tried with both defaults and returns whichever was passed, which proves it
  // was not parsed.
  EXPECT_TRUE(qvParseTools::ParseBoolSafe("1", true));
  EXPECT_FALSE(qvParseTools::ParseBoolSafe("1", false)) << "\"1\" is no boolean word here";
  EXPECT_FALSE(qvParseTools::ParseBoolSafe("yes", false));
  EXPECT_FALSE(qvParseTools::ParseBoolSafe("", false));
}

TEST(qvParseToolsTest, EnumsByExactNamesCombinedNamesAndMemberNumbers) {
  EXPECT_EQ(qvParseTools::ParseEnumSafe(" Square ", Shape::Circle), Shape::Square);
  EXPECT_EQ(qvParseTools::ParseEnumSafe("square", Shape::Triangle), Shape::Triangle) << "case counts";
  EXPECT_EQ(qvParseTools::ParseEnumSafe("3", Shape::Circle), Shape::Square);
  EXPECT_EQ(qvParseTools::ParseEnumSafe("+7", Shape::Circle), Shape::Triangle);
  // The default is Triangle, so neither a cast to the undeclared value 4 nor a fall back to zero
  // would pass.
  EXPECT_EQ(qvParseTools::ParseEnumSafe("4", Shape::Triangle), Shape::Triangle)
      << "a number that no member has is refused";
  EXPECT_EQ(qvParseTools::ParseEnumSafe("-1", Shape::Triangle), Shape::Triangle);
  EXPECT_EQ(qvParseTools::ParseEnumSafe("3x", Shape::Triangle), Shape::Triangle);
  EXPECT_EQ(qvParseTools::ParseEnumSafe("99999999999999999999", Shape::Triangle), Shape::Triangle);
  // Ground is 1 and Air is 4, so the names combine to 5. The space after the comma is ignored.
  EXPECT_EQ(qvParseTools::ParseEnumSafe("Ground, Air", Layer::None), static_cast<Layer>(5));
  // A trailing comma leaves an empty name and the whole text is refused; one unknown name does the
  // same below. No partial result such as Ground is returned.
  EXPECT_EQ(qvParseTools::ParseEnumSafe("Ground,", Layer::Water), Layer::Water);
  EXPECT_EQ(qvParseTools::ParseEnumSafe("Ground,Fire", Layer::Water), Layer::Water);
  EXPECT_EQ(qvParseTools::ParseEnumSafe("", Layer::Water), Layer::Water);
}

TEST(qvParseToolsTest, TryParseEnumSetsZeroOnFailure) {
  Shape eShape = Shape::Triangle;
  EXPECT_FALSE(qvParseTools::TryParseEnum("Hexagon", eShape));
  // On failure the output is overwritten with the zero value, here Circle, and does not keep its
  // earlier Triangle. Callers that want their own fallback need ParseEnumSafe.
  EXPECT_EQ(eShape, Shape::Circle);
  eShape = Shape::Triangle;
  EXPECT_TRUE(qvParseTools::TryParseEnum("Square", eShape));
  EXPECT_EQ(eShape, Shape::Square);
}

TEST(qvParseToolsTest, SharedReaderTellsFormatFromRange) {
  using Status = qvParseTools::NumberStatus;
  using Style = qvParseTools::NumberStyle;
  int n = 0;
  EXPECT_EQ(qvParseTools::ReadInteger(" -12 ", Style::Integer, n), Status::Ok);
  EXPECT_EQ(n, -12);
  // ParseIntSafe accepts group commas and a trailing sign; this style refuses both.
  EXPECT_EQ(qvParseTools::ReadInteger("1,000", Style::Integer, n), Status::Unreadable) << "no groups in this style";
  EXPECT_EQ(qvParseTools::ReadInteger("12-", Style::Integer, n), Status::Unreadable);
  // Well formed but above 2147483647, so the status differs from that of a malformed text.
  EXPECT_EQ(qvParseTools::ReadInteger("3000000000", Style::Integer, n), Status::OutOfRange);
  float f = 0;
  EXPECT_EQ(qvParseTools::ReadReal("1,000.5", Style::Float, f), Status::Ok);
  EXPECT_EQ(f, 1000.5f);
  // The Float style allows groups, as "1,000.5" shows, but not parentheses for negatives.
  EXPECT_EQ(qvParseTools::ReadReal("(1)", Style::Float, f), Status::Unreadable);
  EXPECT_EQ(qvParseTools::ReadReal("1e40", Style::Float, f), Status::OutOfRange);
}

}  // namespace
