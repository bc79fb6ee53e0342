/*
 * Checks the statistics popup in three ways: its number format alone, its rows for four
 * mini-games, and its opening from the collection. RowsOf flattens a board into label, value and
 * colour index, so each mini-game can be compared with a plain table. One popup is set up several
 * times in a row, which also shows that rows from the previous mini-game do not remain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/collection/CollectionMiniGameRoulette.h"
#include "screens/collection/MiniGameStatsPopup.h"
#include "tests/screens/collection/CollectionScreenFixture.h"

namespace {

using collection_testing::CollectionScreenTest;
using MiniGameStatsPopupTest = CollectionScreenTest;
using Board = MiniGameStatsPopup::StatsBoard;

// A board line as the player sees it. The expected tables hold the language key in sKey, while
// RowsOf fills it with the translated label.
struct Row {
  std::string sKey;
  std::string sValue;
  int nColor;
};

// Reads the lines in board order. The colour is an index into the line's own colorArray, which
// keeps the tables free of actual colour values.
std::vector<Row> RowsOf(const MiniGameStatsPopup& popup, Board eBoard) {
  std::vector<Row> rows;
  for (const StatsLine* line : popup.Lines(eBoard)) {
    // Stays -1 when the label's colour is not in the array or the value has a different one, so a
    // line in two colours matches no expected row.
    int nColor = -1;
    for (std::size_t n = 0; n < line->colorArray().size(); ++n)
      if (line->colorArray()[n] == line->label()->color() && line->value()->color() == line->label()->color())
        nColor = static_cast<int>(n);
    rows.push_back({line->label()->text(), line->value()->text(), nColor});
  }
  return rows;
}

// Only a lone zero before the point is dropped: 0.5 gives ".50", while 1.5 keeps its 1. The third
// decimal is rounded, so 0.005 gives ".01", and large values get no separators or exponent.
TEST(MiniGameStatsFormatTest, ScaledCountersReadWithTwoDecimalsAndNoLeadingZero) {
  struct Case {
    double fValue;
    const char* sText;
  } cases[] = {{1.5, "1.50"},      {0.5, ".50"},    {0.05, ".05"},  {0, ".00"},
               {123.45, "123.45"}, {-1.5, "-1.50"}, {0.005, ".01"}, {2000000.0, "2000000.00"}};
  for (const Case& c : cases) EXPECT_EQ(MiniGameStatsPopup::FormatScaled(c.fValue), c.sText) << c.fValue;
}

// The rows of each mini-game in order: the global counters, then each of its own counters'
// total, with the best single game right after the first.
TEST_F(MiniGameStatsPopupTest, EachMiniGameListsItsRowsInOrderWithTheirColours) {
  // The position in the list is the mini-game's index. The second entry is empty and the last
  // mini-game tested lies beyond the three entries, so both must read 0 in each row instead of
  // failing.
  Player().SetupMiniGameStats(qvJSON::Deserialize(R"([
      {"gamePlayed":4,"gameWon":3,"bestScoreNormal":210,"0":{"total":40,"best":12},"1":{"total":6,"best":2}},
      {},
      {"gamePlayed":2,"gameWon":1,"bestScoreNormal":90,"0":{"total":150,"best":50},"1":{"total":5,"best":5},
       "2":{"total":7,"best":3}}])")
                                  .AsList());
  // The first row uses colour 1 and the others colour 0. Scaling belongs to single counters: the
  // climb's 150 reads "1.50" and its 5 reads ".05", while the flower count in the same list stays
  // a plain "7". A best on a later counter, such as the drill's 2, gets no row.
  struct Case {
    MiniGames eGame;
    std::vector<Row> stats;
    std::string sRecord;
  } cases[] = {
      {MiniGames::BalloonDrill,
       {{"str_statsGlobal_gamePlayed", "4", 1},
        {"str_statsGlobal_gameWon", "3", 0},
        {"str_statsBalloonDrill_goodBalloonsDrills_total", "40", 0},
        {"str_statsBalloonDrill_goodBalloonsDrills_best", "12", 0},
        {"str_statsBalloonDrill_badBalloonsDrills_total", "6", 0}},
       "210"},
      {MiniGames::ConveyorBelt,
       {{"str_statsGlobal_gamePlayed", "0", 1},
        {"str_statsGlobal_gameWon", "0", 0},
        {"str_statsConveyorBelt_goodMeals_total", "0", 0},
        {"str_statsConveyorBelt_goodMeals_best", "0", 0},
        {"str_statsConveyorBelt_badMeals_total", "0", 0}},
       "0"},
      // The climbing counts centimetres and shows metres.
      {MiniGames::GreatClimbing,
       {{"str_statsGlobal_gamePlayed", "2", 1},
        {"str_statsGlobal_gameWon", "1", 0},
        {"str_statsGreatClimbing_centimetersClimb_total", "1.50", 0},
        {"str_statsGreatClimbing_centimetersClimb_best", ".50", 0},
        {"str_statsGreatClimbing_centimetersFalls_total", ".05", 0},
        {"str_statsGreatClimbing_flowerKill_total", "7", 0}},
       "90"},
      {MiniGames::SnowArena,
       {{"str_statsGlobal_gamePlayed", "0", 1},
        {"str_statsGlobal_gameWon", "0", 0},
        {"str_statsSnowArena_goodChoice_total", "0", 0},
        {"str_statsSnowArena_goodChoice_best", "0", 0},
        {"str_statsSnowArena_BadChoice_total", "0", 0}},
       "0"},
  };
  // Instantiated straight from its template, so the rows are tested without going through the
  // collection popup.
  engine::GameObject* object = scene().Instantiate(MiniGameStatsPopup::kTemplateName, &Hud().transform());
  ASSERT_NE(object, nullptr);
  auto* popup = object->GetComponent<MiniGameStatsPopup>();
  for (const Case& c : cases) {
    SCOPED_TRACE(qvEnumName(c.eGame));
    // The same object is set up for each mini-game in turn, so the row counts below would include
    // lines left from the one before.
    popup->Setup(c.eGame, nullptr);
    EXPECT_EQ(popup->title()->text(), Text("str_miniGameTitle_" + std::string(qvEnumName(c.eGame))));
    const std::vector<Row> rows = RowsOf(*popup, Board::statsBoard);
    // Must stop the test on a mismatch, because the loop indexes both lists with the same n.
    ASSERT_EQ(rows.size(), c.stats.size());
    for (std::size_t n = 0; n < rows.size(); ++n) {
      SCOPED_TRACE(c.stats[n].sKey);
      EXPECT_EQ(rows[n].sKey, Text(c.stats[n].sKey));
      // If a lookup of an unknown key returned the key itself, the comparison above could pass on
      // a missing translation.
      EXPECT_NE(rows[n].sKey, c.stats[n].sKey) << "every row's label is in the language file";
      EXPECT_EQ(rows[n].sValue, c.stats[n].sValue);
      EXPECT_EQ(rows[n].nColor, c.stats[n].nColor);
    }
    const std::vector<Row> records = RowsOf(*popup, Board::recordBoard);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].sKey, Text("str_statsGlobal_bestScoreNormal"));
    EXPECT_EQ(records[0].sValue, c.sRecord);
    Step();
  }
}

// Covers the popup's life inside the collection: created by the first press, hidden by its back
// button, then used again for another mini-game.
TEST_F(MiniGameStatsPopupTest, TheStatisticsButtonOpensThePopupOverTheCollectionAndBackHidesIt) {
  CollectionPopup* collection = Open();
  ASSERT_NE(collection, nullptr);
  ASSERT_TRUE(FinishAnimations());
  collection->SelectMiniGame(2);
  ASSERT_TRUE(Press(collection->recordButton()));
  MiniGameStatsPopup* popup = collection->miniGamesStatsPopup();
  ASSERT_NE(popup, nullptr);
  // Being a child of the collection popup puts it over that screen.
  EXPECT_EQ(&popup->transform().parent()->gameObject(), &collection->gameObject());
  EXPECT_TRUE(popup->gameObject().activeSelf());
  // The state is read after a step, once the animator has had a frame to enter it.
  Step();
  EXPECT_TRUE(popup->animator()->IsInState(MiniGameStatsPopup::kOpenState));
  EXPECT_EQ(popup->title()->text(), Text("str_miniGameTitle_GreatClimbing"));
  // The picture comes from the carousel's card for the same index, so both screens show the same
  // mini-game.
  EXPECT_EQ(popup->miniCardFrame()->sprite(), collection->roulette()->GetMiniGameSprite(2));
  ASSERT_TRUE(FinishAnimations());
  ASSERT_TRUE(Tap(engine::ui::EventSystem::PathOf(popup->gameObject()) + "/Window/BackButton"));
  EXPECT_TRUE(popup->gameObject().activeSelf()) << "hidden at the end of its animation";
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(popup->gameObject().activeSelf());

  // Another mini-game later: the same popup, its boards rebuilt.
  collection->SelectMiniGame(0);
  ASSERT_TRUE(Press(collection->recordButton()));
  // The collection keeps its first statistics popup and opens it again rather than creating a
  // second.
  EXPECT_EQ(collection->miniGamesStatsPopup(), popup);
  Step();
  // The drill has five rows: two global ones, a total and a best for its first counter, and a
  // total for its second. The climbing shown before had six, so a leftover row would change the
  // count.
  EXPECT_EQ(popup->Lines(Board::statsBoard).size(), 5u);
  EXPECT_EQ(popup->title()->text(), Text("str_miniGameTitle_BalloonDrill"));
}

}  // namespace
