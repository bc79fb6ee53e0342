/*
 * Checks two tables keyed by mini-game: the player level that unlocks each one, and the points and
 * prices of its upgrade levels. Tests load XML built by hand or by MiniGameLevelsXml, which
 * supplies one level for the mini-games a test doesn't define, because the levels table refuses to
 * load if one has none. The lookups take plain ints and must answer out-of-range ids with a
 * neutral value. The final test collects the texts that have to fail, with the table and the cause
 * in the error.
 */
#include <gtest/gtest.h>

#include "account/design/MiniGameInfos.h"
#include "account/design/MiniGameLevels.h"
#include "tests/account/design/DesignTableFixture.h"

namespace {

using design_testing::FailsNaming;
using design_testing::MiniGameLevelsXml;
using MiniGames = MiniGames;

class MiniGameTablesTest : public design_testing::DesignTableTest {};

TEST_F(MiniGameTablesTest, UnlockLevelsDefaultToZeroWhenUnnamedAndMinusOneWithoutLevel) {
  MiniGameInfos::LoadXml(R"(<MINIGAMEINFOS>
    <MINIGAME gameId="ConveyorBelt" unlockLvl="3"/><MINIGAME gameId="Picking"/>
    <MINIGAME gameId="SnowArena" unlockLvl="5"/><MINIGAME gameId="SnowArena" unlockLvl="7"/>
    <MINIGAME unlockLvl="2"/>
  </MINIGAMEINFOS>)");
  EXPECT_EQ(MiniGameInfos::GetMinigameUnlockLevel(0), 2);  // no gameId reads as the balloon drill
  EXPECT_EQ(MiniGameInfos::GetMinigameUnlockLevel(1), 3);
  // Picking is listed without unlockLvl and gets 0, while mini-game 4 is not listed at all and
  // gets -1. Callers can tell the two cases apart.
  EXPECT_EQ(MiniGameInfos::GetMinigameUnlockLevel(2), 0);
  EXPECT_EQ(MiniGameInfos::GetMinigameUnlockLevel(4), -1);
  EXPECT_EQ(MiniGameInfos::GetMinigameUnlockLevel(7), 7);  // the later element wins
  // Ids outside the catalogue, above or below, give the same -1 as an unlisted mini-game.
  EXPECT_EQ(MiniGameInfos::GetMinigameUnlockLevel(8), -1);
  EXPECT_EQ(MiniGameInfos::GetMinigameUnlockLevel(-1), -1);
}

TEST_F(MiniGameTablesTest, CountsTheMiniGamesThatALevelUnlocks) {
  // The position is the mini-game's id. Level 3 appears three times and level 0 twice.
  const int levels[] = {0, 0, 3, 3, 5, -1, 3, 7};
  std::string sXml;
  for (int n = 0; n < MiniGameCatalogue::miniGameCount; ++n)
    sXml += "<MINIGAME gameId=\"" + std::string(MiniGameCatalogue::GetMiniGameName(static_cast<MiniGames>(n))) +
            "\" unlockLvl=\"" + std::to_string(levels[n]) + "\"/>";
  MiniGameInfos::LoadXml(sXml);
  EXPECT_EQ(MiniGameInfos::GetMinigameUnlockInLevel(3), 3);
  EXPECT_EQ(MiniGameInfos::GetMinigameUnlockInLevel(0), 2);
  // The count is of exact matches: five mini-games have an unlock level from 0 to 3, yet level 4
  // gives 0.
  EXPECT_EQ(MiniGameInfos::GetMinigameUnlockInLevel(4), 0);
}

TEST_F(MiniGameTablesTest, LevelsAppendInOrderWithTheDefaultPrice) {
  // Picking is split over two elements to show that levels are appended, unlike the unlock table,
  // where a later element replaces the earlier one.
  MiniGameLevels::LoadXml(MiniGameLevelsXml(R"(
    <MINIGAME gameId="Picking"><LEVEL nPoints="10"/><LEVEL nPoints="15" nPrice="500"/></MINIGAME>
    <MINIGAME gameId="Picking"><LEVEL nPoints="25" nPrice="2000"/></MINIGAME>)",
                                            {MiniGames::Picking}));
  const auto& picking = MiniGameLevels::GetLevels(static_cast<int>(MiniGames::Picking));
  ASSERT_EQ(picking.size(), 3u);
  // A level without nPrice costs 1000.
  EXPECT_EQ(picking[0].nPrice, 1000);
  EXPECT_EQ(picking[1].nPrice, 500);
  EXPECT_EQ(picking[2].nPoints, 25);
  // The balloon drill was not defined by the test, so it holds just the one level that the helper
  // adds.
  EXPECT_EQ(MiniGameLevels::MINIGAME_LEVELS_ARRAY()[0].size(), 1u);
}

TEST_F(MiniGameTablesTest, ValueAddIsTheNextLevelsGainAndZeroOutsideTheLevels) {
  MiniGameLevels::LoadXml(MiniGameLevelsXml(
      R"(<MINIGAME gameId="BalloonDrill"><LEVEL nPoints="10"/><LEVEL nPoints="15"/><LEVEL nPoints="25"/></MINIGAME>)",
      {MiniGames::BalloonDrill}));
  struct Case {
    int nMiniGame, nLevel, nAdd;
  };
  // The points are 10, 15 and 25, so level 0 gains 5 and level 1 gains 10. Level 2 is the top and
  // has no next level to gain from. Mini-game 1 has a single level, which makes its level 0 the
  // top too. Bad levels and ids give 0 rather than an error.
  for (const Case& c : {Case{0, 0, 5}, Case{0, 1, 10}, Case{0, 2, 0}, Case{0, 9, 0}, Case{0, -1, 0}, Case{1, 0, 0},
                        Case{8, 0, 0}, Case{-2, 0, 0}})
    EXPECT_EQ(MiniGameLevels::GetValueAdd(c.nMiniGame, c.nLevel), c.nAdd) << c.nMiniGame << " " << c.nLevel;
}

// The nested reading is a container's: an empty-element MINIGAME runs on to the next end tag.
TEST_F(MiniGameTablesTest, AnEmptyElementMiniGameTakesTheLevelsThatFollow) {
  MiniGameLevels::LoadXml(MiniGameLevelsXml(R"(<MINIGAME gameId="SnowArena"/>
    <MINIGAME gameId="TrickOrTreat"><LEVEL nPoints="7"/><LEVEL nPoints="8"/></MINIGAME>
    <MINIGAME gameId="TrickOrTreat"><LEVEL nPoints="9"/></MINIGAME>)",
                                            {MiniGames::SnowArena, MiniGames::TrickOrTreat}));
  // SnowArena reads on to the first end tag and so takes the levels worth 7 and 8, swallowing the
  // first TrickOrTreat start tag on the way. Only the level worth 9 is left for TrickOrTreat.
  EXPECT_EQ(MiniGameLevels::GetLevels(static_cast<int>(MiniGames::SnowArena)).size(), 2u);
  EXPECT_EQ(MiniGameLevels::GetLevels(static_cast<int>(MiniGames::TrickOrTreat)).size(), 1u);
}

TEST_F(MiniGameTablesTest, MalformedTablesAreLoadErrorsNamingTheTable) {
  // The name differs from BalloonDrill only in the case of one letter, so names must match
  // exactly.
  EXPECT_TRUE(FailsNaming([] { MiniGameInfos::LoadXml(R"(<MINIGAME gameId="Balloondrill"/>)"); },
                          MiniGameInfos::RESOURCE_PATH, "Balloondrill"));
  EXPECT_TRUE(FailsNaming([] { MiniGameInfos::LoadXml(R"(<MINIGAME gameId="Picking" unlockLvl="two"/>)"); },
                          MiniGameInfos::RESOURCE_PATH, "two"));
  const auto failsLevels = [](const std::string& sXml, std::string_view sWhy) {
    return FailsNaming([&] { MiniGameLevels::LoadXml(sXml); }, MiniGameLevels::RESOURCE_PATH, sWhy);
  };
  // No mini-game is excluded from the filler levels, which leaves the unknown name as the only
  // thing wrong with the table.
  EXPECT_TRUE(failsLevels(MiniGameLevelsXml(R"(<MINIGAME gameId="Tetris"></MINIGAME>)", {}), "Tetris"));
  EXPECT_TRUE(failsLevels(
      MiniGameLevelsXml(R"(<MINIGAME gameId="Picking"><LEVEL nPoints="1x"/></MINIGAME>)", {MiniGames::Picking}), "1x"));
  // The price is well-formed but too large for a 32-bit int, and must be refused rather than cut
  // down.
  EXPECT_TRUE(failsLevels(
      MiniGameLevelsXml(R"(<MINIGAME gameId="Picking"><LEVEL nPrice="99999999999"/></MINIGAME>)", {MiniGames::Picking}),
      "99999999999"));
  // Level 0 divides the level coefficient and the top level caps bots: both must be there.
  EXPECT_TRUE(failsLevels(MiniGameLevelsXml("", {MiniGames::DrawShape}), "DrawShape has no level"));
  EXPECT_TRUE(failsLevels(
      MiniGameLevelsXml(R"(<MINIGAME gameId="DrawShape"><LEVEL nPoints="0"/></MINIGAME>)", {MiniGames::DrawShape}),
      "DrawShape level 0 earns no points"));
  // With no elements at all, the error names the first mini-game in id order.
  EXPECT_TRUE(failsLevels("", "BalloonDrill has no level"));
}

}  // namespace
