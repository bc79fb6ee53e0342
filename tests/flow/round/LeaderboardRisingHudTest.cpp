/*
 * Checks the three leaderboard rows that show a player's climb: the player in the middle, one
 * neighbour above and one below. Each test builds the hud from its template. Setup then fills the
 * rows with the ranks from before the change, and OnRankChange, called directly or reached through
 * the animation, puts the new ones in. The text of a row therefore has to be read between these
 * two steps to see the old rank. Ranks count from 0 in the code and from 1 on screen, and -1 shows
 * as a dash.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "flow/round/LeaderboardRisingHud.h"
#include "tests/flow/round/RoundTestSupport.h"
#include "toolkit/json/qvJSON.h"

namespace {

using round_test::RoundTest;

// A leaderboard of n entries named "P0", "P1", ...
qvJsonListPtr Board(int nCount) {
  // The comma goes before each entry but the first, so a count of 0 gives "[]", a valid empty
  // list.
  std::string sJson = "[";
  for (int n = 0; n < nCount; ++n)
    sJson += std::string(n > 0 ? "," : "") + R"({"sPlayerName":"P)" + std::to_string(n) + R"(","sBlasonId":"bls_001"})";
  return qvJSON::Deserialize(sJson + "]").AsList();
}

// What one row shows before and after the rank change: "" for a hidden row.
struct Row {
  std::string sName, sBefore, sAfter;
};

class LeaderboardRisingTest : public RoundTest {
 protected:
  LeaderboardRisingHud& Make() {
    engine::GameObject* object = device().scene().Instantiate(LeaderboardRisingHud::kTemplate, nullptr, true);
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<LeaderboardRisingHud>();
  }
  // The third field stays empty because this reads the rows before the rank change; the new rank
  // is compared separately. A hidden row gives three empty strings, whatever text it still holds.
  static Row Shown(const LeaderboardRisingHud& hud, int n) {
    const LeaderBoardRisingPlayer* row = hud.row(n);
    if (!row->gameObject().activeSelf()) return {};
    return {row->playerName()->text(), row->rankText()->text(), ""};
  }
};

TEST_F(LeaderboardRisingTest, RowsShowTheOvertakenTheClimbAndBelowAndHideWhatTheListLacks) {
  struct Case {
    const char* sWhat;
    int nPrev, nRank, nCount;
    bool bNothing;
    Row rows[3];
  };
  // On a climb the top row is the entry just after the new rank. From 5 to 3 that is P4, pushed
  // from "4" to "5", the player's row goes from "6" to "4", and the bottom row is the entry after
  // the old rank, P6. Without a climb the rows are the plain neighbours and keep their numbers.
  const Case cases[] = {
      {"first stays first", 0, 0, 10, true, {{}, {"P0", "1", "1"}, {"P1", "2", "2"}}},
      {"5 to 3 in 10", 5, 3, 10, false, {{"P4", "4", "5"}, {"P3", "6", "4"}, {"P6", "7", "7"}}},
      {"not ranked", -1, -1, 10, true, {{"P9", "10", "10"}, {"Me", "-", "-"}, {}}},
      {"last stays last", 9, 9, 10, true, {{"P8", "9", "9"}, {"P9", "10", "10"}, {}}},
      {"climbs to first", 3, 0, 10, false, {{"P1", "1", "2"}, {"P0", "4", "1"}, {"P4", "5", "5"}}},
      {"enters ranked", -1, 4, 10, false, {{"P5", "5", "6"}, {"P4", "-", "5"}, {}}},
      // Fewer than two entries: no row at all.
      {"one entry", 0, 0, 1, true, {{}, {}, {}}},
      {"empty list", -1, -1, 0, true, {{}, {}, {}}},
      // A list shorter than the ranks: nothing is read past its end.
      {"ranks past the list", 7, 5, 3, true, {{"P4", "", ""}, {"Me", "8", "6"}, {}}},
      {"previous at the end", 2, 1, 3, false, {{"P2", "2", "3"}, {"P1", "3", "2"}, {}}},
  };
  PlayerData::instance()->SetName("Me");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sWhat);
    LeaderboardRisingHud& hud = Make();
    hud.Setup(c.nPrev, c.nRank, Board(c.nCount));
    // The flag is also set for 7 to 5 in a list of three: the rank improves, but the list has no
    // overtaken entry to show.
    EXPECT_EQ(hud.animator()->GetBool("WinRanks_Nothing"), c.bNothing);
    for (int n = 0; n < 3; ++n) {
      Row want = c.rows[n];
      if (want.sName == "Me") want.sName = PlayerData::instance()->playerName();
      const Row got = Shown(hud, n);
      // P4 with no rank text is the table's mark for the entry that a list of three lacks, so the
      // row is checked for being hidden instead of for that name.
      if (want.sName == "P4" && want.sBefore.empty()) {
        // The entry above a rank past the list's end does not exist: the row is hidden.
        EXPECT_EQ(got.sName, "") << n;
        continue;
      }
      EXPECT_EQ(got.sName, want.sName) << n;
      EXPECT_EQ(got.sBefore, want.sBefore) << n;
    }
    hud.OnRankChange();
    for (int n = 0; n < 3; ++n) {
      const Row& want = c.rows[n];
      // Skips the hidden rows and the marked P4 row, whose rank text means nothing.
      if (want.sName.empty() || want.sBefore.empty()) continue;
      EXPECT_EQ(hud.row(n)->rankText()->text(), want.sAfter) << n;
    }
  }
}

TEST_F(LeaderboardRisingTest, ThePodiumShowsForTheFirstThreeRanksOnly) {
  LeaderboardRisingHud& hud = Make();
  LeaderBoardRisingPlayer& row = *hud.row(1);
  // The values sit on both sides of the limit: 2 is third place and still has the podium, 3 is
  // fourth and has none.
  const std::pair<int, bool> cases[] = {{0, true}, {2, true}, {3, false}, {12, false}};
  for (const auto& [nRank, bPodium] : cases) {
    row.SetRank(nRank);
    EXPECT_EQ(row.podiumRoot()->activeSelf(), bPodium) << nRank;
    EXPECT_EQ(row.rankText()->text(), std::to_string(nRank + 1));
  }
  row.SetRank(-1);
  EXPECT_EQ(row.rankText()->text(), "-");
  EXPECT_FALSE(row.podiumRoot()->activeSelf());  // left as it was
}

TEST_F(LeaderboardRisingTest, TheRisingAnimationSwitchesTheRanks) {
  LeaderboardRisingHud& hud = Make();
  // OnRankChange is not called here, so the switch from "6" to "4" has to come from the animation
  // that Setup starts.
  hud.Setup(5, 3, Board(10));
  EXPECT_EQ(hud.row(1)->rankText()->text(), "6");
  ASSERT_TRUE(Until([&] { return hud.row(1)->rankText()->text() == "4"; }, 200));
  // The overtaken row is read right after the wait, which shows that both rows switch together.
  EXPECT_EQ(hud.row(0)->rankText()->text(), "5");
}

}  // namespace
