/*
 * Checks the reader of the level-up table and the running state of a player's level.
 * LevelUp::LoadXml fills one shared dictionary from which LevelInfos takes its objective models,
 * so the fixture loads TABLE before each test and a test may replace it freely. The state tests
 * build a LevelInfos, attach counters with Watch, feed it a level number or backend JSON, and read
 * back objectives, scores and the completion flag. Setup calls stay silent, whereas a new level or
 * progress notifies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "tests/account/design/DesignTableFixture.h"
#include "toolkit/json/qvJSON.h"

namespace {

using Type = Quests::QuestType;
using design_testing::FailsNaming;
// An objective carries this mini game id when its eMiniGame is absent or "none".
constexpr int ANY = -1;
// Also the id that an unknown mini game name such as "Pinball" falls back to.
constexpr int BALLOON = static_cast<int>(MiniGames::BalloonDrill);
constexpr int PICKING = static_cast<int>(MiniGames::Picking);

// The levels stand out of numeric order, 0, 4, 1, and level 4 sits inside a GROUP, so the tests
// can tell file order from sorting and see that nesting and unknown elements such as NOTE are
// passed over.
constexpr const char* TABLE = R"(<LEVELUP>
 <LEVEL nLevel="0">
  <OBJECTIVE sId="L0_play" questType="gamePlayed" nGoalValue="2"/>
  <GET eType="Currency" eIndex="Virtual" nValue="200"/>
  <NOTE text="skipped"/>
  <OBJECTIVE sId="L0_win" questType="gameWin" nGoalValue="1" eMiniGame="Picking"/>
 </LEVEL>
 <GROUP>
  <LEVEL nLevel="4"><GET eType="Custom" eIndex="QuestSpot" nValue="1"/>
   <OBJECTIVE sId="L4_none" eMiniGame="none"/><OBJECTIVE sId="L4_odd" eMiniGame="Pinball"/></LEVEL>
 </GROUP>
 <LEVEL nLevel="1"><OBJECTIVE sId="L1_score" questType="scoreReached" nGoalValue="500"/></LEVEL>
</LEVELUP>)";

// Keeps the order of the running objectives, so comparisons check order as well as content.
std::vector<std::string> ObjectiveIds(const LevelUp::LevelInfos& infos) {
  std::vector<std::string> ids;
  for (const LevelUp::ObjectiveRunning& objective : infos.currentObjective()) ids.push_back(objective.sModelId());
  return ids;
}

qvJsonListPtr List(const std::string& sJson) { return qvJSON::Deserialize(sJson).AsList(); }

class LevelUpTest : public design_testing::DesignTableTest {
 protected:
  // The base class is constructed first, then the table is loaded, so a test body can already
  // build a LevelInfos from it.
  LevelUpTest() { LevelUp::LoadXml(TABLE); }

  // Counts the notifications of infos.
  void Watch(LevelUp::LevelInfos& infos) {
    infos.addNewLevelDlg([this] { ++m_nNewLevels; });
    // The flag is read inside the callback because its value at that moment shows whether it is
    // stored before or after the notification. infos is captured by reference, so it must stay
    // where it is once watched.
    infos.addProgressionDlg([this, &infos] {
      ++m_nProgressions;
      m_bFlagDuringProgression = infos.bLevelComplete();
    });
  }

  int m_nNewLevels = 0;
  int m_nProgressions = 0;
  bool m_bFlagDuringProgression = false;
};

TEST_F(LevelUpTest, ReadsLevelsInFileOrderWithTheirRewardsAndObjectives) {
  const LevelUp::LevelList& levels = LevelUp::LEVELUP_DICTIONARY();
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[1].first, 4);
  const LevelUp::LevelUpModelPtr level0 = LevelUp::GetLevelUpModel(0);
  ASSERT_NE(level0, nullptr);
  ASSERT_EQ(level0->itemsGet().size(), 1u);
  EXPECT_EQ(level0->itemsGet()[0].eType(), GameItem::ItemType::Currency);
  EXPECT_EQ(level0->itemsGet()[0].nValue(), 200);
  ASSERT_EQ(level0->objectives().size(), 2u);
  const LevelUp::ObjectiveModel* win = level0->GetObjectiveModel("L0_win");
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->m_questType, Type::gameWin);
  EXPECT_EQ(win->m_nGoalValue, 1);
  EXPECT_EQ(win->m_nMiniGameId, PICKING);
  EXPECT_EQ(level0->GetObjectiveModel("L0_play")->m_nMiniGameId, ANY);
  EXPECT_EQ(level0->GetObjectiveModel("L4_none"), nullptr);
  EXPECT_FALSE(level0->HasQuestSlot());

  const LevelUp::LevelUpModelPtr level4 = LevelUp::GetLevelUpModel(4);
  EXPECT_TRUE(level4->HasQuestSlot());
  EXPECT_EQ(level4->GetObjectiveModel("L4_none")->m_nMiniGameId, ANY);
  // Without a questType an objective counts played games, and without nGoalValue its goal is 0.
  EXPECT_EQ(level4->GetObjectiveModel("L4_none")->m_questType, Type::gamePlayed);
  EXPECT_EQ(level4->GetObjectiveModel("L4_none")->m_nGoalValue, 0);
  EXPECT_EQ(level4->GetObjectiveModel("L4_odd")->m_nMiniGameId, BALLOON);
  EXPECT_EQ(LevelUp::GetLevelUpModel(2), nullptr);
  // The 0 is there even for an empty table, as a later test shows. Level 4 gives a QuestSpot and
  // is listed as 4 + 1 = 5.
  EXPECT_EQ(LevelUp::GetLevelQuestSpot(), (std::vector<int>{0, 5}));
}

TEST_F(LevelUpTest, AnEmptyElementLevelTakesTheChildrenThatFollowIt) {
  // Level 0 has no end tag of its own, so it stays open until the first </LEVEL>. It takes
  // objective "a", and level 1 never becomes an entry. Level 2 starts after that end tag and is
  // read normally.
  LevelUp::LoadXml(R"(<LEVELUP><LEVEL nLevel="0"/><LEVEL nLevel="1"><OBJECTIVE sId="a"/></LEVEL>
    <LEVEL nLevel="2"><OBJECTIVE sId="b"/></LEVEL></LEVELUP>)");
  EXPECT_NE(LevelUp::GetLevelUpModel(0)->GetObjectiveModel("a"), nullptr);
  EXPECT_EQ(LevelUp::GetLevelUpModel(1), nullptr);
  EXPECT_NE(LevelUp::GetLevelUpModel(2), nullptr);
}

TEST_F(LevelUpTest, AMalformedTableRaisesNamingItAndKeepsThePreviousOne) {
  const struct {
    const char* sXml;
    const char* sWhy;
  } cases[] = {
      {R"(<LEVEL nLevel="3"></LEVEL><LEVEL nLevel="3"></LEVEL>)", "twice"},
      {R"(<LEVEL></LEVEL><LEVEL nLevel=""></LEVEL>)", "twice"},
      {R"(<LEVEL nLevel="two"></LEVEL>)", "two"},
      {R"(<LEVEL nLevel="3"><OBJECTIVE sId="a" nGoalValue="x"/></LEVEL>)", "x"},
      {R"(<LEVEL nLevel="3"><OBJECTIVE sId="a" questType="gameLost"/></LEVEL>)", "gameLost"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(FailsNaming([&] { LevelUp::LoadXml(c.sXml); }, LevelUp::RESOURCE_PATH, c.sWhy)) << c.sXml;
    // The size stays that of TABLE after each failure, so a load replaces the dictionary as a
    // whole or not at all.
    EXPECT_EQ(LevelUp::LEVELUP_DICTIONARY().size(), 3u) << c.sXml;
  }
  // Empty text is a valid table without levels, not an error, and does replace the previous one.
  LevelUp::LoadXml("");
  EXPECT_TRUE(LevelUp::LEVELUP_DICTIONARY().empty());
  EXPECT_EQ(LevelUp::GetLevelQuestSpot(), std::vector<int>{0});
}

TEST_F(LevelUpTest, ANewPlayerStartsAtLevelZeroWithItsFreshObjectives) {
  const LevelUp::LevelInfos& infos = PlayerData::instance()->levelInfos();
  EXPECT_EQ(infos.nLevel(), 0);
  EXPECT_FALSE(infos.bLevelComplete());
  EXPECT_EQ(ObjectiveIds(infos), (std::vector<std::string>{"L0_play", "L0_win"}));
  EXPECT_EQ(infos.currentObjective()[0].nCurrentScore(), 0);
  EXPECT_EQ(infos.currentObjective()[0].objModel()->m_nGoalValue, 2);
}

TEST_F(LevelUpTest, SetupFromALevelNumberKeepsTheObjectivesOfALevelNotInTheTable) {
  LevelUp::LevelInfos infos = LevelUp::LevelInfos::AtLevel(1);
  Watch(infos);
  EXPECT_EQ(ObjectiveIds(infos), std::vector<std::string>{"L1_score"});
  // Level 7 has no model to take objectives from, so the number changes while those of level 1
  // stay.
  infos.SetupLevel(7);
  EXPECT_EQ(infos.nLevel(), 7);
  EXPECT_EQ(ObjectiveIds(infos), std::vector<std::string>{"L1_score"});
  EXPECT_EQ(m_nNewLevels + m_nProgressions, 0);
}

TEST_F(LevelUpTest, SetupFromTheLoginReplyTakesTheBackendsObjectives) {
  LevelUp::LevelInfos infos = LevelUp::LevelInfos::AtLevel(1);
  Watch(infos);
  // The reply's list replaces the table's objectives, in its own order. An id the table does not
  // know is kept without a model and cannot be complete, and a missing id becomes an empty one.
  infos.SetupLevel(qvJSON::Deserialize(R"({"level":0,"bLevelComplete":true,"objectives":[
      {"sObjectiveId":"L0_win","nCurrentValue":1},{"sObjectiveId":"retired"},{"nCurrentValue":4}]})")
                       .AsObject());
  EXPECT_EQ(infos.nLevel(), 0);
  EXPECT_TRUE(infos.bLevelComplete());
  EXPECT_EQ(ObjectiveIds(infos), (std::vector<std::string>{"L0_win", "retired", ""}));
  const LevelUp::ObjectiveRunning& win = infos.currentObjective()[0];
  EXPECT_EQ(win.nCurrentScore(), 1);
  // The first score received counts as already seen, so a login does not present old progress as
  // new.
  EXPECT_FALSE(win.bJustUpdate());
  EXPECT_TRUE(win.IsComplete());
  EXPECT_FALSE(infos.currentObjective()[1].objModel().has_value());
  EXPECT_FALSE(infos.currentObjective()[1].IsComplete());
  EXPECT_EQ(infos.currentObjective()[2].nCurrentScore(), 4);

  // Without a list the three objectives stay, but a missing bLevelComplete clears the flag. A null
  // reply further down means level 0.
  infos.SetupLevel(qvJSON::Deserialize(R"({"level":4})").AsObject());
  EXPECT_EQ(infos.nLevel(), 4);
  EXPECT_FALSE(infos.bLevelComplete());
  EXPECT_EQ(infos.currentObjective().size(), 3u);
  infos.SetupLevel(qvJsonObjectPtr());
  EXPECT_EQ(infos.nLevel(), 0);
  EXPECT_EQ(m_nNewLevels + m_nProgressions, 0);
}

TEST_F(LevelUpTest, ANewLevelFromTheClaimOrLocallyClearsTheFlagAndNotifies) {
  LevelUp::LevelInfos infos = LevelUp::LevelInfos::AtLevel(0);
  Watch(infos);
  // Sets the completion flag first, so that clearing it on the new level can be observed.
  infos.UpdateProgression(List(R"([{"sObjectiveId":"L0_play","nScore":2}])"), true);
  infos.UpdateNewLevelInfosLocaly(1);
  EXPECT_EQ(m_nNewLevels, 1);
  EXPECT_FALSE(infos.bLevelComplete());
  EXPECT_EQ(infos.nLevel(), 1);
  EXPECT_EQ(ObjectiveIds(infos), std::vector<std::string>{"L1_score"});

  infos.UpdateNewLevelInfos(4, List(R"([{"sObjectiveId":"L4_odd","nCurrentValue":2}])"));
  EXPECT_EQ(m_nNewLevels, 2);
  EXPECT_EQ(ObjectiveIds(infos), std::vector<std::string>{"L4_odd"});
  EXPECT_TRUE(infos.currentObjective()[0].objModel().has_value());

  // Unlike SetupLevel, a claim without a list empties the objectives instead of keeping the old
  // ones.
  infos.UpdateNewLevelInfos(5, nullptr);
  EXPECT_TRUE(infos.currentObjective().empty());
  infos.UpdateNewLevelInfosLocaly(6);
  EXPECT_TRUE(infos.currentObjective().empty());
  // Each of the four updates notified once, including those to levels 5 and 6, which the table
  // lacks.
  EXPECT_EQ(m_nNewLevels, 4);
}

TEST_F(LevelUpTest, ProgressUpdatesScoresThenNotifiesThenStoresTheFlag) {
  LevelUp::LevelInfos infos = LevelUp::LevelInfos::AtLevel(0);
  Watch(infos);
  std::vector<int> seen;
  infos.currentObjective()[1].m_onScoreChange = [&seen](int nScore) { seen.push_back(nScore); };
  // One call covers three cases: a known objective with a score, an id that is not running and is
  // ignored, and a known one without nScore, which keeps its 0. The whole list raises a single
  // progression notification.
  infos.UpdateProgression(
      List(R"([{"sObjectiveId":"L0_win","nScore":1},{"sObjectiveId":"other","nScore":5},{"sObjectiveId":"L0_play"}])"),
      true);
  EXPECT_EQ(m_nProgressions, 1);
  // Listeners still see the old flag while being notified; the new one is stored after they
  // return.
  EXPECT_FALSE(m_bFlagDuringProgression);
  EXPECT_TRUE(infos.bLevelComplete());
  EXPECT_EQ(seen, std::vector<int>{1});
  const LevelUp::ObjectiveRunning& win = infos.currentObjective()[1];
  EXPECT_EQ(win.nCurrentScore(), 1);
  EXPECT_EQ(win.nPreviousScore(), 0);
  EXPECT_EQ(infos.currentObjective()[0].nCurrentScore(), 0);
}

TEST_F(LevelUpTest, AnEmptyProgressChangesNothingNotEvenTheFlag) {
  LevelUp::LevelInfos infos = LevelUp::LevelInfos::AtLevel(0);
  Watch(infos);
  infos.UpdateProgression(List("[]"), true);
  infos.UpdateProgression(nullptr, true);
  EXPECT_FALSE(infos.bLevelComplete());
  EXPECT_EQ(m_nProgressions, 0);
}

TEST_F(LevelUpTest, AScoreStaysJustUpdatedUntilMarkedSeen) {
  LevelUp::ObjectiveRunning objective("L0_play", 1, *LevelUp::GetLevelUpModel(0)->GetObjectiveModel("L0_play"));
  // The score is already 1, so nothing counts as new. The move to 2 then leaves 1 as the previous
  // score and reaches the goal of 2.
  objective.UpdateScore(1);
  EXPECT_FALSE(objective.bJustUpdate());
  objective.UpdateScore(2);
  EXPECT_TRUE(objective.bJustUpdate());
  EXPECT_TRUE(objective.IsComplete());
  // Passing true changes nothing here, while false marks the score as seen by bringing the
  // previous score up to the current 2.
  objective.bJustUpdate(true);
  EXPECT_TRUE(objective.bJustUpdate());
  objective.bJustUpdate(false);
  EXPECT_FALSE(objective.bJustUpdate());
  EXPECT_EQ(objective.nPreviousScore(), 2);
}

}  // namespace
