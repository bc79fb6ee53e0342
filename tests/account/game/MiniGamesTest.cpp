/*
 * Checks the mini-game enumeration, the availability mask and the packing of levels into ints. A
 * mini-game's value serves as its bit in the mask and as its byte in the packed levels, so
 * renumbering the enumeration changes the meaning of both. The functions are static and called
 * without a fixture, so the tests share no state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "account/game/MiniGames.h"

namespace {

using MG = MiniGames;

TEST(MiniGameCatalogueTest, EnumerationNamesAndValues) {
  EXPECT_EQ(MiniGameCatalogue::miniGameCount, 8);
  EXPECT_EQ(static_cast<int>(MG::GreatClimbing), 2);
  EXPECT_EQ(static_cast<int>(MG::SnowArena), 7);
  EXPECT_EQ(MiniGameCatalogue::GetMiniGameName(MG::TrickOrTreat), "TrickOrTreat");
  // 8 is one past the last value; it gives an empty name instead of reading beyond the names.
  EXPECT_EQ(MiniGameCatalogue::GetMiniGameName(static_cast<MG>(8)), "");
  EXPECT_EQ(qvEnumFromName<MG>("DrawShape"), MG::DrawShape);
  EXPECT_FALSE(MiniGameCatalogue::IsMiniGame(-1));
  EXPECT_FALSE(MiniGameCatalogue::IsMiniGame(8));
}

// Bit n stands for the mini-game of value n, and the result is in ascending order: 63 has bits 0
// to 5 set and gives the first six, 0x81 has bits 0 and 7.
TEST(MiniGameCatalogueTest, AvailableMiniGamesFollowTheMaskBits) {
  struct Case {
    int xMask;
    std::vector<MG> expected;
  };
  const Case cases[] = {
      {0, {}},
      {63, {MG::BalloonDrill, MG::ConveyorBelt, MG::GreatClimbing, MG::DrawShape, MG::Picking, MG::Expressions}},
      {0x81, {MG::BalloonDrill, MG::SnowArena}},
      // Bits above the eighth name no mini-game; an all-ones mask still gives the eight.
      {0x100, {}},
      {-1,
       {MG::BalloonDrill, MG::ConveyorBelt, MG::GreatClimbing, MG::DrawShape, MG::Picking, MG::Expressions,
        MG::TrickOrTreat, MG::SnowArena}},
  };
  for (const Case& c : cases) EXPECT_EQ(MiniGameCatalogue::ComputeAvailableMiniGame(c.xMask), c.expected) << c.xMask;
}

TEST(MiniGameCatalogueTest, FlagOfAValueOutsideTheEightIsEmpty) {
  EXPECT_EQ(MiniGameCatalogue::GetMiniGameFlag(MG::SnowArena), 0x80);
  EXPECT_EQ(MiniGameCatalogue::GetMiniGameFlag(static_cast<MG>(40)), 0) << "no shift past the word";
  EXPECT_EQ(MiniGameCatalogue::GetMiniGameFlag(static_cast<MG>(-3)), 0);
  // On a 32-bit word a shift by 33 may act like a shift by 1, which the all-ones mask would then
  // accept.
  EXPECT_FALSE(MiniGameCatalogue::IsMiniGameInMask(-1, static_cast<MG>(33)));
}

// Value n sits in int n / 4 at byte n % 4, lowest byte first: levels 1, 2, 3, 4 become 0x04030201
// and the fifth, 5, opens the second int.
TEST(MiniGameCatalogueTest, LevelsPackOneBytePerMiniGame) {
  const std::vector<int> levels = {1, 2, 3, 4, 5, 0, 0, 0};
  const std::vector<int> packed = MiniGameCatalogue::PackMiniGameLevels(levels);
  ASSERT_EQ(packed.size(), 2u);
  EXPECT_EQ(packed[0], 0x04030201);
  EXPECT_EQ(packed[1], 5);
  for (int m = 0; m < MiniGameCatalogue::miniGameCount; ++m)
    EXPECT_EQ(MiniGameCatalogue::GetPackedMiniGameLevel(packed, static_cast<MG>(m)), levels[m]) << m;
}

TEST(MiniGameCatalogueTest, LevelsOutOfTheByteAreClampedAndNeverSpill) {
  // Each level is held to 0..255 before packing: 300 and 256 become 255, -4 becomes 0. Unclamped,
  // 300 would carry a bit into the neighbour's byte.
  const std::vector<int> levels = {300, 7, -4, 255, 0, 0, 0, 256};
  const std::vector<int> packed = MiniGameCatalogue::PackMiniGameLevels(levels);
  EXPECT_EQ(MiniGameCatalogue::GetPackedMiniGameLevel(packed, MG::BalloonDrill), 255);
  EXPECT_EQ(MiniGameCatalogue::GetPackedMiniGameLevel(packed, MG::ConveyorBelt), 7) << "the neighbour keeps its level";
  EXPECT_EQ(MiniGameCatalogue::GetPackedMiniGameLevel(packed, MG::GreatClimbing), 0);
  EXPECT_EQ(MiniGameCatalogue::GetPackedMiniGameLevel(packed, MG::DrawShape), 255);
  EXPECT_EQ(MiniGameCatalogue::GetPackedMiniGameLevel(packed, MG::SnowArena), 255);
  // Value 7 is the top byte of the second int, so 255 there makes the int negative; reading it
  // back must still give 255 and not a sign-extended -1.
  EXPECT_LT(packed[1], 0) << "a full top byte travels in the sign bit";
}

TEST(MiniGameCatalogueTest, ShortOrMissingPackedLevelsReadAsZero) {
  // Byte 1 holds 0x0A, so value 1 reads 10. Value 5 would need a second int, which this array
  // lacks.
  const std::vector<int> shortArray = {0x00000A00};
  EXPECT_EQ(MiniGameCatalogue::GetPackedMiniGameLevel(shortArray, MG::ConveyorBelt), 10);
  EXPECT_EQ(MiniGameCatalogue::GetPackedMiniGameLevel(shortArray, MG::Expressions), 0);
  EXPECT_EQ(MiniGameCatalogue::GetPackedMiniGameLevel({}, MG::BalloonDrill), 0);
  EXPECT_EQ(MiniGameCatalogue::GetPackedMiniGameLevel(shortArray, static_cast<MG>(-1)), 0);
  const std::vector<int> fewLevels = {9};
  // The output has two ints however few levels come in, and the absent ones count as 0.
  EXPECT_EQ(MiniGameCatalogue::PackMiniGameLevels(fewLevels), (std::vector<int>{9, 0}));
}

}  // namespace
