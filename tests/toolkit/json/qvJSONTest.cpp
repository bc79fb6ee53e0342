#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "toolkit/json/qvJSON.h"
#include "toolkit/qvConvertTools.h"

namespace {

enum class Mood { Happy = 1, Grumpy = 2 };
enum class Side { None = 0, Left = 1, Right = 2, Top = 4 };

}  // namespace

QV_ENUM_TRAITS(Mood, QV_ENUM_ENTRY(Mood, Happy), QV_ENUM_ENTRY(Mood, Grumpy));
QV_FLAGS_ENUM_TRAITS(Side, QV_ENUM_ENTRY(Side, None), QV_ENUM_ENTRY(Side, Left), QV_ENUM_ENTRY(Side, Right),
                     QV_ENUM_ENTRY(Side, Top));

namespace {

// The decoded value written back compactly: a fixed text for comparing trees. Floating values
// are marked with a trailing 'd' so "2" and "2.0" stay apart.
std::string Shape(const qvJsonValue& value) {
  if (value.AsFloating() != nullptr) return qvJSON::Serialize(value) + "d";
  if (const qvJsonListPtr list = value.AsList()) {
    std::string s = "[";
    for (std::size_t i = 0; i < list->size(); ++i) s += (i ? "," : "") + Shape((*list)[i]);
    return s + "]";
  }
  if (const qvJsonObjectPtr object = value.AsObject()) {
    std::string s = "{";
    bool bFirst = true;
    for (const auto& [key, member] : *object) {
      s += (bFirst ? "" : ",") + qvJSON::Serialize(key) + ":" + Shape(member);
      bFirst = false;
    }
    return s + "}";
  }
  return qvJSON::Serialize(value);
}

struct ReadCase {
  std::string sJSON;
  std::string sShape;
};

class qvJSONReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(qvJSONReadTest, Decodes) { EXPECT_EQ(Shape(qvJSON::Deserialize(GetParam().sJSON)), GetParam().sShape); }

INSTANTIATE_TEST_SUITE_P(
    Texts, qvJSONReadTest,
    ::testing::Values(
        ReadCase{"", "null"}, ReadCase{" \t\r\n ", "null"}, ReadCase{" 42 ", "42"}, ReadCase{"-0", "0"},
        ReadCase{"2.50", "2.5d"}, ReadCase{"12.0", "12d"}, ReadCase{"1.5e3", "1500d"},
        // Exponent forms and integers beyond 64 bits read as doubles, not as 0.
        ReadCase{"1e5", "100000d"}, ReadCase{"1E-05", "1E-05d"}, ReadCase{"-2E+3", "-2000d"},
        ReadCase{"9223372036854775807", "9223372036854775807"},
        ReadCase{"-9223372036854775808", "-9223372036854775808"},
        ReadCase{"9223372036854775808", "9.223372036854776E+18d"}, ReadCase{"1e400", "0d"}, ReadCase{"-1e-400", "0d"},
        ReadCase{"12abc", "0"}, ReadCase{"-", "0"}, ReadCase{"1.2.3", "0d"}, ReadCase{"-inf", "0"},
        ReadCase{"-nan", "0"}, ReadCase{"+1", "null"}, ReadCase{".5", "null"}, ReadCase{"trueX", "null"},
        ReadCase{"true", "true"}, ReadCase{"false", "false"}, ReadCase{"null", "null"}, ReadCase{"{} trailing ]", "{}"},
        ReadCase{"[1,,2,]", "[1,2]"}, ReadCase{R"({"a":1 "b":2})", R"({"a":1,"b":2})"},
        ReadCase{R"({,"a":1,,})", R"({"a":1})"}, ReadCase{"[1,2", "null"}, ReadCase{R"({"a":1)", "null"},
        ReadCase{R"({"a" 1})", "null"}, ReadCase{"[:]", "null"}, ReadCase{"[1, foo]", "null"},
        ReadCase{R"({"a":[1,2)", "null"},  // The broken object ends before the 2, so the array goes on from there.
        ReadCase{R"({"a":[1,{"b" 2}],"c":3})", R"({"a":[1,null,2,null],"c":3})"},
        ReadCase{R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"}, ReadCase{R"({:a":1})", R"({"a":1})"},
        ReadCase{R"({'a':1})", "null"}, ReadCase{R"("\u00e9")", "\"\\u00e9\""}, ReadCase{R"("a\xb")", "\"ab\""},
        ReadCase{R"("\/")", "\"/\""}, ReadCase{R"("\"\\\b\f\n\r\t")", R"("\"\\\b\f\n\r\t")"},
        ReadCase{R"("\ud83d\ude00")", "\"\\ud83d\\ude00\""}, ReadCase{R"("\ud83d!")", "\"\\ufffd!\""},
        ReadCase{R"("\u12")", "\"12\""}, ReadCase{R"("\uzzzz")", "\"zzzz\""}, ReadCase{R"("open)", "\"open\""},
        ReadCase{"\"end\\", "\"end\""},
        ReadCase{"\xC2\xA0[\xE3\x80\x80"
                 "1\xE2\x80\xA8]",
                 "[1]"},
        ReadCase{"\"\xC3\xA9\xF0\x9F\x98\x80\"", "\"\\u00e9\\ud83d\\ude00\""}, ReadCase{"\"\xFF\"", "\"\\ufffd\""}));

TEST(qvJSONTest, ObjectsKeepReadOrder) {
  const qvJsonObjectPtr dic = qvJSON::Deserialize(R"({"z":1,"a":2,"m":3,"a":4})").AsObject();
  ASSERT_TRUE(dic);
  std::vector<std::string> keys;
  for (const auto& member : *dic) keys.push_back(member.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_EQ(*dic->Find("a")->AsInteger(), 4);
}

std::string NestedArrays(int nDepth, const std::string& sInner = "1") {
  return std::string(static_cast<std::size_t>(nDepth), '[') + sInner +
         std::string(static_cast<std::size_t>(nDepth), ']');
}

TEST(qvJSONTest, NestingDeeperThan256LevelsReadsAsNull) {
  EXPECT_EQ(Shape(qvJSON::Deserialize(NestedArrays(256))), NestedArrays(256)) << "256 levels still read";
  EXPECT_EQ(Shape(qvJSON::Deserialize(NestedArrays(257))), NestedArrays(256, "null"));
  EXPECT_TRUE(qvJSON::Deserialize(std::string(1000000, '[')).IsNull()) << "cut short, and no recursion that deep";
  const std::string sDeepMember = R"({"deep":)" + NestedArrays(300, R"({"s":"]]]\"]"})") + R"(,"after":7})";
  const qvJsonObjectPtr dic = qvJSON::Deserialize(sDeepMember).AsObject();
  ASSERT_TRUE(dic) << "the text of a skipped container is consumed, strings included";
  EXPECT_EQ(*dic->Find("after")->AsInteger(), 7);
  std::string sObjects;
  for (int i = 0; i < 100000; ++i) sObjects += R"({"a":)";
  EXPECT_TRUE(qvJSON::Deserialize(sObjects).IsNull());
}

struct WriteCase {
  qvJsonValue value;
  std::string sJSON;
};

class qvJSONWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(qvJSONWriteTest, Encodes) { EXPECT_EQ(qvJSON::Serialize(GetParam().value), GetParam().sJSON); }

INSTANTIATE_TEST_SUITE_P(
    Values, qvJSONWriteTest,
    ::testing::Values(
        WriteCase{qvJsonValue(), "null"}, WriteCase{true, "true"}, WriteCase{std::int64_t{-5}, "-5"},
        WriteCase{std::uint64_t{18446744073709551615u}, "18446744073709551615"}, WriteCase{std::uint8_t{200}, "200"},
        WriteCase{5.0, "5"}, WriteCase{0.00001, "1E-05"}, WriteCase{0.1, "0.1"}, WriteCase{1e15, "1E+15"},
        WriteCase{1e14, "100000000000000"}, WriteCase{1e20, "1E+20"}, WriteCase{-0.0, "-0"},
        WriteCase{0.1 + 0.2, "0.30000000000000004"}, WriteCase{1e7f, "1E+07"}, WriteCase{16777216.0f, "16777216"},
        WriteCase{0.1f, "0.1"}, WriteCase{3.4028235e38f, "3.4028235E+38"}, WriteCase{std::nan(""), "null"},
        // The fewest digits that read back: 16 where 15 are not enough, 8 for such a float.
        WriteCase{0.1 + 0.7, "0.7999999999999999"}, WriteCase{1.0f + 0x1p-23f, "1.0000001"},
        WriteCase{5e-324, "5E-324"}, WriteCase{-1.5e-7, "-1.5E-07"}, WriteCase{123456.789, "123456.789"},
        WriteCase{1234567890123456.8, "1234567890123456.8"}, WriteCase{0.000123, "0.000123"},
        WriteCase{std::numeric_limits<double>::infinity(), "null"}, WriteCase{"\xC3\xA9", R"("\u00e9")"},
        WriteCase{"\t/", R"("\t/")"}, WriteCase{"\x7F", R"("\u007f")"},
        WriteCase{"\x01\"\\\b\f\n\r", R"("\u0001\"\\\b\f\n\r")"}, WriteCase{"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        WriteCase{u'\u00e9', R"("\u00e9")"}, WriteCase{'x', R"("x")"}, WriteCase{Mood::Grumpy, R"("Grumpy")"},
        WriteCase{static_cast<Mood>(9), R"("9")"}, WriteCase{static_cast<Side>(5), R"("Left, Top")"},
        WriteCase{Side::None, R"("None")"}, WriteCase{static_cast<Side>(9), R"("9")"},
        WriteCase{std::vector<int>{1, 2, 3}, "[1,2,3]"}, WriteCase{std::vector<Mood>{Mood::Happy}, R"(["Happy"])"},
        WriteCase{std::map<int, bool>{{7, false}, {3, true}}, R"({"3":true,"7":false})"},
        WriteCase{std::map<Mood, std::string>{{Mood::Happy, "h"}}, R"({"Happy":"h"})"},
        WriteCase{std::vector<std::vector<double>>{{1.5}, {}}, "[[1.5],[]]"}));

TEST(qvJSONTest, EnvelopeIsWrittenInInsertionOrder) {
  const qvJsonObjectPtr params = qvMakeJsonObject();
  const qvJsonObjectPtr envelope = qvMakeJsonObject();
  envelope->Set("sMethod", "user.login");
  envelope->Set("oParams", params);
  params->Set("sVersion", "17");  // filled after it went in: the envelope shares it
  params->Set("nUserId", 0);
  params->Set("eSource", 1);
  EXPECT_EQ(qvJSON::Serialize(envelope),
            R"({"sMethod":"user.login","oParams":{"sVersion":"17","nUserId":0,"eSource":1}})");
  envelope->Set("sMethod", "user.other");
  EXPECT_EQ(qvJSON::Serialize(envelope).find(R"({"sMethod":"user.other")"), 0u) << "replacing keeps the first place";
}

TEST(qvJSONTest, PrettyLayout) {
  EXPECT_EQ(qvJSON::Serialize(qvMakeJsonObject(), true), "\n{\n\n}");
  const qvJsonObjectPtr inner = qvMakeJsonObject();
  inner->Set("b", std::vector<int>{1, 2});
  const qvJsonObjectPtr outer = qvMakeJsonObject();
  outer->Set("a", 1);
  outer->Set("o", inner);
  const qvJsonListPtr list = qvMakeJsonList();
  list->push_back(inner);
  outer->Set("l", list);
  EXPECT_EQ(qvJSON::Serialize(outer, true),
            "\n{\n\t\"a\":1,\n\t\"o\":\n\t{\n\t\t\"b\":[1,2]\n\t},\n\t\"l\":[\n\t{\n\t\t\"b\":[1,2]\n\t}]\n}");
  EXPECT_EQ(qvJSON::Serialize(outer, false), R"({"a":1,"o":{"b":[1,2]},"l":[{"b":[1,2]}]})");
}

TEST(qvJSONTest, WhatTheWriterWritesReadsBack) {
  const qvJsonObjectPtr dic = qvMakeJsonObject();
  dic->Set("text", "line\nquote\" back\\ tab\t \xC3\xA9 \xF0\x9F\x98\x80 nul\x01");
  dic->Set("big", std::int64_t{-9007199254740993});
  dic->Set("small", 0.00001);
  dic->Set("huge", 1e300);
  dic->Set("third", 1.0 / 3);
  dic->Set("list", std::vector<bool>{true, false});
  dic->Set("empty", qvMakeJsonObject());
  dic->Set("nothing", nullptr);
  for (const bool bPretty : {false, true}) {
    const qvJsonValue back = qvJSON::Deserialize(qvJSON::Serialize(dic, bPretty));
    EXPECT_EQ(back, qvJsonValue(dic)) << qvJSON::Serialize(dic, bPretty);
  }
}

// Any finite value, of either width, reads back exactly with no more digits than the shortest
// form that does.
TEST(qvJSONTest, NumbersReadBackExactlyWithTheFewestDigits) {
  const auto digits = [](const std::string& sText) {
    const std::string sMantissa = sText.substr(0, sText.find('E'));
    std::string sSignificant;
    for (const char c : sMantissa)
      if (c >= '0' && c <= '9') sSignificant += c;
    sSignificant.erase(0, std::min(sSignificant.find_first_not_of('0'), sSignificant.size()));
    while (!sSignificant.empty() && sSignificant.back() == '0') sSignificant.pop_back();
    return sSignificant.size();
  };
  // Whole values are written as integers and read back as such.
  const auto readBack = [](const std::string& sText) {
    return qvConvertTools::ToDouble(qvJSON::Deserialize(sText), std::numeric_limits<double>::quiet_NaN());
  };
  std::uint64_t nState = 0x9E3779B97F4A7C15u;
  for (int n = 0; n < 20000; ++n) {
    nState = nState * 6364136223846793005u + 1442695040888963407u;
    const double fDouble = std::bit_cast<double>(nState);
    const float fSingle = std::bit_cast<float>(static_cast<std::uint32_t>(nState >> 32));
    if (std::isfinite(fDouble)) {
      const std::string sText = qvJSON::Serialize(fDouble);
      EXPECT_EQ(readBack(sText), fDouble) << sText;
      char shortest[64];
      const auto end = std::to_chars(shortest, shortest + 64, fDouble, std::chars_format::scientific).ptr;
      EXPECT_LE(digits(sText), digits(std::string(shortest, end))) << sText;
    }
    if (std::isfinite(fSingle)) {
      const std::string sText = qvJSON::Serialize(fSingle);
      EXPECT_EQ(static_cast<float>(readBack(sText)), fSingle) << sText;
      EXPECT_LE(digits(sText), 9u) << sText;
    }
  }
}

// Cut and scrambled replies: each reads to some value without failing, and reading a valid
// prefix never takes longer than the text.
TEST(qvJSONTest, MalformedInputNeverFails) {
  const std::string sReply =
      R"({"sMethod":"user.login","nError":0,"oParams":{"PHPSESSID":"ab\u00e9","list":[1,2.5,-3e2,true,null,)"
      R"({"k":"v\n"}],"n":-0.0}})";
  for (std::size_t n = 0; n <= sReply.size(); ++n) {
    qvJSON::Deserialize(sReply.substr(0, n));
    qvJSON::Deserialize(sReply.substr(n));
    std::string sBroken = sReply;
    sBroken[n % sReply.size()] = "{}[],:\"\\"[n % 8];
    qvJSON::Deserialize(sBroken);
  }
  qvJSON::Deserialize(std::string(100000, '"'));
  qvJSON::Deserialize(std::string(100000, '\\'));
  qvJSON::Deserialize(std::string(100000, ','));
  qvJSON::Deserialize("[" + std::string(100000, '9') + "]");
  qvJSON::Deserialize("[" + std::string(100000, '9') + ".5e99999999999999999999]");
  qvJSON::Deserialize(std::string("{\"\0\":\0}", 7));
  std::string sManyKeys = "{";
  for (int i = 0; i < 50000; ++i) sManyKeys += "\"k" + std::to_string(i % 1000) + "\":" + std::to_string(i) + ",";
  const qvJsonObjectPtr dic = qvJSON::Deserialize(sManyKeys + "}").AsObject();
  ASSERT_TRUE(dic);
  EXPECT_EQ(dic->Size(), 1000u);
  EXPECT_EQ(*dic->Find("k999")->AsInteger(), 49999);
}

}  // namespace
