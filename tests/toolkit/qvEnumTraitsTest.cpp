/*
 * Checks lookups between enum names and values, using an enum in which two names share the value
 * 1.
 */
#include <gtest/gtest.h>

#include "toolkit/qvEnumTraits.h"

namespace {
enum class Colour { Red = 1, Green = 2, Blue = 4, Crimson = 1 };
}  // namespace

QV_ENUM_TRAITS(Colour, QV_ENUM_ENTRY(Colour, Red), QV_ENUM_ENTRY(Colour, Green), QV_ENUM_ENTRY(Colour, Blue),
               QV_ENUM_ENTRY(Colour, Crimson));

namespace {

TEST(qvEnumTraitsTest, NamesAndValuesFollowTheTable) {
  // Entries count names, not distinct values, so the alias adds a fourth.
  EXPECT_EQ(qvEnumEntries<Colour>().size(), 4u);
  EXPECT_EQ(qvEnumName(Colour::Crimson), "Red") << "an alias reads as the first declared name";
  EXPECT_EQ(qvEnumFromName<Colour>("Crimson"), Colour::Red);
  EXPECT_EQ(qvEnumFromName<Colour>("red"), std::nullopt) << "names are case-sensitive";
  EXPECT_TRUE(qvEnumIsDefined<Colour>(4));
  // 3 would be Red | Green, but only declared values count as defined, and its name is empty.
  EXPECT_FALSE(qvEnumIsDefined<Colour>(3));
  EXPECT_EQ(qvEnumName(static_cast<Colour>(3)), "");
  EXPECT_FALSE(qvEnumIsFlags<Colour>());
}

}  // namespace
