/*
 * Checks conversion between UTF-8 and UTF-16 and the trimming of Unicode white space, with
 * malformed input covered as closely as valid text. One table feeds both the conversion and the
 * unit count, so the two must agree on every entry.
 */
#include <gtest/gtest.h>

#include "toolkit/qvUtf16.h"

namespace {

struct Utf8Case {
  std::string sBytes;
  std::u16string sUnits;
};

class qvUtf16Test : public ::testing::TestWithParam<Utf8Case> {};

// Units are not characters: U+1F600 takes four bytes and counts as two units. In malformed input
// each rejected byte yields its own U+FFFD, so ED A0 80 counts as three.
TEST_P(qvUtf16Test, ConvertsAndCountsUnits) {
  EXPECT_EQ(qvUtf16::FromUtf8(GetParam().sBytes), GetParam().sUnits);
  EXPECT_EQ(qvUtf16::CountUnits(GetParam().sBytes), GetParam().sUnits.size());
}

// Malformed bytes, overlong forms, encoded surrogates and values beyond U+10FFFF become U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Texts, qvUtf16Test,
    ::testing::Values(Utf8Case{"abc", u"abc"}, Utf8Case{"\xC3\xA9", u"\u00E9"}, Utf8Case{"\xE2\x82\xAC", u"\u20AC"},
                      Utf8Case{"\xF0\x9F\x98\x80", u"\U0001F600"},
                      Utf8Case{"\xFF"
                               "a",
                               u"\uFFFDa"},
                      Utf8Case{"\xC0\xAF", u"\uFFFD\uFFFD"}, Utf8Case{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, Utf8Case{"\xE2\x82", u"\uFFFD\uFFFD"},
                      Utf8Case{std::string("a\0b", 3), std::u16string(u"a\0b", 3)}));

TEST(qvUtf16Test, LoneSurrogatesBecomeTheReplacementCharacter) {
  EXPECT_EQ(qvUtf16::ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // Only the unpaired half is replaced; the x after it must not be swallowed.
  EXPECT_EQ(qvUtf16::ToUtf8(std::u16string(1, char16_t(0xD83D)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(qvUtf16::ToUtf8(std::u16string(1, char16_t(0xDE00))), "\xEF\xBF\xBD");
  // Both halves are present but in the wrong order, so they form no pair and are replaced one by
  // one.
  std::u16string sReversed = {char16_t(0xDE00), char16_t(0xD83D)};
  EXPECT_EQ(qvUtf16::ToUtf8(sReversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(qvUtf16Test, TrimsUnicodeWhiteSpace) {
  // U+00A0 and U+3000 take two and three bytes in UTF-8, so trimming has to work on characters.
  // The blank between a and b stays.
  EXPECT_EQ(qvUtf16::TrimWhiteSpace("\xC2\xA0 a b\t\xE3\x80\x80"), "a b");
  EXPECT_EQ(qvUtf16::TrimWhiteSpace(" \n"), "");
  EXPECT_EQ(qvUtf16::TrimWhiteSpace("\xC3\xA9"), "\xC3\xA9");
}

}  // namespace
