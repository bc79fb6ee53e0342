#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/json/qvJsonValue.h"

namespace {

std::vector<std::string> Keys(const qvJsonObject& object) {
  std::vector<std::string> keys;
  for (const auto& member : object) keys.push_back(member.first);
  return keys;
}

TEST(qvJsonValueTest, ProgramValuesTakeTheirKinds) {
  using Kind = qvJsonValue::Kind;
  EXPECT_EQ(qvJsonValue(nullptr).GetKind(), Kind::Null);
  EXPECT_EQ(qvJsonValue(static_cast<const char*>(nullptr)).GetKind(), Kind::Null);
  EXPECT_EQ(qvJsonValue("text").GetKind(), Kind::String) << "a literal is a text, not a boolean";
  EXPECT_EQ(qvJsonValue(std::uint32_t{4000000000u}).GetKind(), Kind::Integer);
  EXPECT_EQ(qvJsonValue(std::uint64_t{1} << 63).GetKind(), Kind::UnsignedInteger);
  EXPECT_EQ(qvJsonValue(std::int16_t{-3}).GetKind(), Kind::Integer);
  EXPECT_EQ(qvJsonValue(1.5f).GetKind(), Kind::Single);
  EXPECT_EQ(qvJsonValue(false).GetKind(), Kind::Boolean);
  EXPECT_EQ(qvJsonValue(qvJsonListPtr()).GetKind(), Kind::Null) << "a missing list is null";
  EXPECT_EQ(qvJsonValue(qvJsonObjectPtr()).GetKind(), Kind::Null);
  EXPECT_EQ(qvJsonValue(qvMakeJsonObject()).GetKind(), Kind::Object);
  EXPECT_EQ(qvJsonValue(std::vector<std::string>{"a"}).GetKind(), Kind::List);
}

TEST(qvJsonValueTest, ObjectKeepsFirstPlaceOnReplace) {
  qvJsonObject object;
  object.Set("b", 1);
  object.Set("a", 2);
  object.Set("b", 3);
  EXPECT_EQ(Keys(object), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(*object.Find("b")->AsInteger(), 3);
  EXPECT_EQ(object.Find("c"), nullptr);
  EXPECT_TRUE(object.Remove("b"));
  EXPECT_FALSE(object.Remove("b"));
  EXPECT_EQ(Keys(object), std::vector<std::string>{"a"});
}

// Larger objects switch to an index; order, replacement and removal must not change with it.
TEST(qvJsonValueTest, LargeObjectsBehaveTheSame) {
  qvJsonObject object;
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    object.Set("k" + std::to_string(i), i);
    expected.push_back("k" + std::to_string(i));
  }
  object.Set("k3", 300);
  EXPECT_EQ(Keys(object), expected);
  EXPECT_EQ(*object.Find("k3")->AsInteger(), 300);
  for (int i = 0; i < 35; ++i) ASSERT_TRUE(object.Remove("k" + std::to_string(i)));
  expected.erase(expected.begin(), expected.begin() + 35);
  EXPECT_EQ(Keys(object), expected);
  for (int i = 35; i < 40; ++i) EXPECT_EQ(*object.Find("k" + std::to_string(i))->AsInteger(), i);
  EXPECT_FALSE(object.Contains("k3"));
}

TEST(qvJsonValueTest, ContainersAreSharedAndCompareByContent) {
  const qvJsonListPtr list = qvMakeJsonList();
  const qvJsonValue a(list);
  const qvJsonValue b = a;
  list->emplace_back(1);
  EXPECT_EQ(b.AsList()->size(), 1u) << "copies share the list";
  EXPECT_EQ(qvJsonValue(std::vector<int>{1}), a) << "equal contents are equal";
  EXPECT_NE(qvJsonValue(std::vector<int>{2}), a);
  EXPECT_NE(qvJsonValue(std::int64_t{1}), qvJsonValue(1.0)) << "kinds differ";
}

}  // namespace
