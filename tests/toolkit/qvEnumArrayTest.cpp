/*
 * Checks an array that has one slot per declared enum entry and can be indexed by enum value or by
 * position. The three enums differ in how values relate to positions: equal to them, spread out,
 * or unordered with a negative and a repeated value. Slots follow the sorted table of entries that
 * the traits macros supply, so an enum value is looked up in that table, not used as an offset.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "toolkit/qvEnumArray.h"

namespace {
enum class Lane { Left = 0, Middle = 1, Right = 2 };
// Values differ from positions here: One, Two and Four sit at 0, 1 and 2, so code that used the
// value as an index would hit the wrong slot or none.
enum class Bits { One = 1, Two = 2, Four = 4 };
// Declared out of order, with a negative value and an alias.
enum class Mixed : int { High = 9, Negative = -1, Low = 0, Alias = 9 };
}  // namespace

QV_ENUM_TRAITS(Lane, QV_ENUM_ENTRY(Lane, Left), QV_ENUM_ENTRY(Lane, Middle), QV_ENUM_ENTRY(Lane, Right));
QV_ENUM_TRAITS(Bits, QV_ENUM_ENTRY(Bits, One), QV_ENUM_ENTRY(Bits, Two), QV_ENUM_ENTRY(Bits, Four));
// Sorted as unsigned, -1 becomes the largest value, so the order is Low (0), High (9), Alias (9),
// Negative: positions 0, 1, 2 and 3.
QV_ENUM_TRAITS(Mixed, QV_ENUM_ENTRY(Mixed, High), QV_ENUM_ENTRY(Mixed, Negative), QV_ENUM_ENTRY(Mixed, Low),
               QV_ENUM_ENTRY(Mixed, Alias));

namespace {

// As the game's holders declare them.
struct LaneColor : qvEnumArray<Lane, engine::Color> {};

TEST(qvEnumArrayTest, NewArrayHasOneDefaultSlotPerDeclaredValue) {
  qvEnumArray<Lane, engine::Ref<engine::GameObject>> objects;
  qvEnumArray<Lane, bool> flags;
  qvEnumArray<Lane, int> counts;
  qvEnumArray<Lane, float> sizes;
  LaneColor colours;
  qvEnumArray<Mixed, int> mixed;
  EXPECT_EQ(objects.nLength(), 3);
  EXPECT_EQ(mixed.nLength(), 4) << "one slot per declared name, aliases included";
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(objects[i]);
    EXPECT_FALSE(flags[i]);
    EXPECT_EQ(counts[i], 0);
    EXPECT_EQ(sizes[i], 0.0f);
    EXPECT_EQ(colours[i], engine::Color::Clear()) << "the zero colour, alpha included";
  }
}

// The position at which a write by value lands.
template <class E>
int PositionWritten(E value) {
  // The array starts with zeros, so after the write by value a single slot holds 1, and the scan
  // by position finds it.
  qvEnumArray<E, int> array;
  array[value] = 1;
  for (int i = 0; i < array.nLength(); ++i)
    if (array[i] == 1) return i;
  // No valid position is negative, so a write that cannot be read back fails each comparison.
  return -1;
}

TEST(qvEnumArrayTest, SlotsFollowTheValueListSortedAsUnsigned) {
  struct Case {
    const char* what;
    int position;
    int expected;
  };
  const Case cases[] = {
      {"values 0,1,2: value 2 is position 2", PositionWritten(Lane::Right), 2},
      {"values 1,2,4: value 4 is position 2", PositionWritten(Bits::Four), 2},
      {"0 comes first", PositionWritten(Mixed::Low), 0},
      {"an alias reaches the first of its entries", PositionWritten(Mixed::Alias), 1},
      {"negative values come after all others", PositionWritten(Mixed::Negative), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.position, c.expected) << c.what;
}

TEST(qvEnumArrayTest, ValueAndPositionReachTheSameSlot) {
  qvEnumArray<Bits, std::string> names;
  names[Bits::Two] = "two";
  // A plain int is a position, not a value: slot 2 belongs to Four, although the number 2 is also
  // the value of Two.
  names[2] = "four";
  EXPECT_EQ(names[1], "two");
  EXPECT_EQ(names[Bits::Four], "four");
  std::vector<std::string> inOrder(names.begin(), names.end());
  EXPECT_EQ(inOrder, (std::vector<std::string>{"", "two", "four"}));
}

TEST(qvEnumArrayTest, CopiesAreIndependent) {
  qvEnumArray<Lane, int> source;
  source[Lane::Left] = 1;
  qvEnumArray<Lane, int> copy(source);
  auto snapshot = source.ToArray();
  // The write comes after both copies were taken; either would show 2 if it shared storage with
  // the source.
  source[Lane::Left] = 2;
  EXPECT_EQ(copy[Lane::Left], 1);
  EXPECT_EQ(snapshot[0], 1);
}

TEST(qvEnumArrayTest, UndeclaredValuesAndOutsidePositionsRaiseAnIndexError) {
  qvEnumArray<Bits, int> bits;
  // The const reference selects the read-only indexing, which has to refuse bad indexes as well.
  const qvEnumArray<Bits, int>& readOnly = bits;
  // 3 equals One | Two but is not a declared value, and combinations have no slot.
  EXPECT_THROW(bits[static_cast<Bits>(3)], std::out_of_range);
  // 0 is a valid position but no declared value of this enum, so the cast to the enum type decides
  // the outcome.
  EXPECT_THROW(readOnly[static_cast<Bits>(0)], std::out_of_range);
  EXPECT_THROW(bits[3], std::out_of_range);
  EXPECT_THROW(readOnly[-1], std::out_of_range);
}

}  // namespace
