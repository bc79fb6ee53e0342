/*
 * Checks a set of enum values packed one bit per declared value into bytes. The bit number is the
 * value's position in the sorted list, so access by value, access by position, iteration and the
 * raw bit helpers must agree. The enum has nine values, which leaves seven spare bits in the
 * second byte; equality and hashing depend on those staying clear.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "toolkit/qvEnumFlag.h"

namespace {
// Nine values, so the set spans two bytes; declared out of order.
enum class Tile { I = 8, A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6, H = 7 };
}  // namespace

QV_ENUM_TRAITS(Tile, QV_ENUM_ENTRY(Tile, I), QV_ENUM_ENTRY(Tile, A), QV_ENUM_ENTRY(Tile, B), QV_ENUM_ENTRY(Tile, C),
               QV_ENUM_ENTRY(Tile, D), QV_ENUM_ENTRY(Tile, E), QV_ENUM_ENTRY(Tile, F), QV_ENUM_ENTRY(Tile, G),
               QV_ENUM_ENTRY(Tile, H));

namespace {

using Tiles = qvEnumFlag<Tile>;

TEST(qvEnumFlagTest, FlagsByValueAndByPositionShareTheBits) {
  EXPECT_EQ(Tiles::COUNT, 9);
  EXPECT_EQ(Tiles::ARRAY_LENGTH, 2);
  Tiles tiles(std::array{Tile::B, Tile::I});
  EXPECT_TRUE(tiles[1]);
  EXPECT_TRUE(tiles[8]) << "positions follow the sorted value list";
  tiles.Set(Tile::B, false);
  tiles.Set(0, true);
  EXPECT_EQ(tiles.ToFlags(), (std::vector<Tile>{Tile::A, Tile::I}));
  // The second byte has room for bit 9, but the set accepts only positions 0 to 8.
  EXPECT_THROW(tiles.Set(9, true), std::out_of_range);
  EXPECT_THROW((void)tiles[static_cast<Tile>(20)], std::out_of_range);
}

TEST(qvEnumFlagTest, SetOperationsKeepUnusedBitsClear) {
  const Tiles none;
  const Tiles all(true);
  // Plain inversion of the bytes would also set the seven spare bits, and the result would then
  // differ from the full set.
  EXPECT_EQ(~none, all) << "complement sets only declared positions";
  EXPECT_EQ(~all, none);
  Tiles ab(std::array{Tile::A, Tile::B});
  Tiles bc(std::array{Tile::B, Tile::C});
  EXPECT_EQ((ab & bc).ToFlags(), std::vector<Tile>{Tile::B});
  EXPECT_EQ((ab | bc).ToFlags(), (std::vector<Tile>{Tile::A, Tile::B, Tile::C}));
  EXPECT_NE(ab, bc);

  // The same two values are given in opposite order. The hash set merges them only if both the
  // hash and the comparison agree.
  std::unordered_set<Tiles> seen = {ab, Tiles(std::array{Tile::B, Tile::A})};
  EXPECT_EQ(seen.size(), 1u) << "equal sets hash alike";
}

TEST(qvEnumFlagTest, EnumerationAndArrayFollowPositions) {
  Tiles tiles(std::array{Tile::H});
  std::vector<std::pair<Tile, bool>> pairs;
  for (auto pair : tiles) pairs.push_back(pair);
  // Iteration visits unset positions too, so one set flag still gives nine pairs.
  ASSERT_EQ(pairs.size(), 9u);
  EXPECT_EQ(pairs[7], std::make_pair(Tile::H, true));
  EXPECT_EQ(pairs[8], std::make_pair(Tile::I, false));
  const auto flags = tiles.ToArray();
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 1);
  EXPECT_TRUE(flags[7]);
}

TEST(qvEnumFlagTest, BitHelpersUseLeastSignificantBitFirst) {
  std::array<std::uint8_t, 2> bytes{};
  // Index 9 is byte 9 / 8 = 1, bit 9 % 8 = 1, hence 0x02 in the second byte.
  Tiles::SetFlagValue(bytes, 9, true);
  Tiles::SetFlagValue(bytes, 0, true);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0x02);
  EXPECT_TRUE(Tiles::GetFlagValue(bytes, 9));
  Tiles::SetFlagValue(bytes, 9, false);
  EXPECT_EQ(bytes[1], 0x00);
  // The helpers are bounded by the 16 bits of the two bytes, not by the nine declared values:
  // index 9 passes above, while Set(9) on a set raises.
  EXPECT_THROW(Tiles::GetFlagValue(bytes, 16), std::out_of_range);
  EXPECT_THROW(Tiles::SetFlagValue(bytes, -1, true), std::out_of_range);
}

}  // namespace
