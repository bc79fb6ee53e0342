/*
 * Checks the quest rules without a player or a backend: reading the table, applying one report to
 * one running quest, and building keys and texts. Table tests go through Quests::LoadXml and look
 * quests up by id. Progress and label tests build a QuestData directly with Definition, so they do
 * not depend on any table. The text tests load the English texts first and then compare a quest's
 * label with that of a level objective of the same type, mini-game and goal.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/progression/LevelUp.h"
#include "account/quests/QuestLabel.h"
#include "account/quests/Quests.h"
#include "tests/account/design/DesignTableFixture.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Type = Quests::QuestType;
using State = Quests::QuestState;
using MiniGames = MiniGames;
using design_testing::FailsNaming;

// As a quest's mini-game, ANY leaves the quest open to each of them; as a report's, it says the
// event belonged to none.
constexpr int ANY = -1;
constexpr int BALLOON = static_cast<int>(MiniGames::BalloonDrill);
constexpr int DRAW = static_cast<int>(MiniGames::DrawShape);
constexpr int PICKING = static_cast<int>(MiniGames::Picking);

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class QuestsTest : public design_testing::DesignTableTest {};

TEST_F(QuestsTest, ReadsEveryAttributeAndTheDefaults) {
  // "full" sits inside a GROUP to show that quests are found below nested elements too. It sets
  // each attribute to a value different from its default, so an attribute that was not read would
  // show.
  Quests::LoadXml(R"(<QUESTS><GROUP>
    <QUEST sId="full" eMiniGame="DrawShape" nGoalValue="40" questType="pointsWin" rewardType="Currency"
           rewardIndex="1" rewardValue="120" rewardAdditionalInfo="7" nEventId="3" nEventParam="9"/></GROUP>
    <QUEST sId="bare"/>
    <QUEST sId="none" eMiniGame="none"/>
    <QUEST sId="odd" eMiniGame="Pinball"/>
    <QUEST sId="" questType="gameWin"/>
    <QUEST questType="gameWin"/>
  </QUESTS>)");
  // Six elements, four quests: the one with an empty sId and the one without any are left out,
  // since neither could be looked up.
  EXPECT_EQ(Quests::QUESTS_DICTIONARY().Count(), 4u);
  const Quests::QuestDataPtr full = Quests::GetQuestData("full");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->m_nMiniGameId, DRAW);
  EXPECT_EQ(full->m_nGoalValue, 40);
  EXPECT_EQ(full->m_questType, Type::pointsWin);
  EXPECT_EQ(full->m_rewardType, GameItem::ItemType::Currency);
  EXPECT_EQ(full->m_nRewardIndex, 1);
  EXPECT_EQ(full->rewardValue(), 120);
  EXPECT_EQ(full->m_nRewardAdditionalInfo, 7);
  EXPECT_EQ(full->m_nEventId, 3);
  EXPECT_EQ(full->m_nEventParam, 9);

  const Quests::QuestDataPtr bare = Quests::GetQuestData("bare");
  ASSERT_NE(bare, nullptr);
  // The defaults differ by field: -1 stands for "none" in the mini-game, event and additional info
  // fields, while the goal, reward index and reward value start at 0.
  EXPECT_EQ(bare->m_nMiniGameId, ANY);
  EXPECT_EQ(bare->m_nGoalValue, 0);
  EXPECT_EQ(bare->m_questType, Type::gamePlayed);
  EXPECT_EQ(bare->m_rewardType, GameItem::ItemType::None);
  EXPECT_EQ(bare->m_nRewardIndex, 0);
  EXPECT_EQ(bare->rewardValue(), 0);
  EXPECT_EQ(bare->m_nRewardAdditionalInfo, -1);
  EXPECT_EQ(bare->m_nEventId, -1);
  EXPECT_EQ(bare->m_nEventParam, -1);

  EXPECT_EQ(Quests::GetQuestData("none")->m_nMiniGameId, ANY);
  // An unknown name does not raise and does not mean "any": the quest ends up tied to
  // BalloonDrill.
  EXPECT_EQ(Quests::GetQuestData("odd")->m_nMiniGameId, BALLOON);
  EXPECT_EQ(Quests::GetQuestData("missing"), nullptr);
}

TEST_F(QuestsTest, AMalformedTableRaisesNamingItAndKeepsThePreviousOne) {
  // This table must outlive each failed load below, which shows that a new table takes over only
  // once it was read in full.
  Quests::LoadXml(R"(<QUESTS><QUEST sId="kept"/></QUESTS>)");
  // Each text breaks one thing: an unknown quest type, an unknown reward type, a number that is a
  // word, a fraction where an integer is needed, and an id used twice. The second string is what
  // the error has to mention.
  const struct {
    const char* sXml;
    const char* sWhy;
  } cases[] = {
      {R"(<QUEST sId="a" questType="gameLost"/>)", "gameLost"}, {R"(<QUEST sId="a" rewardType="Gold"/>)", "Gold"},
      {R"(<QUEST sId="a" nGoalValue="three"/>)", "three"},      {R"(<QUEST sId="a" rewardValue="1.5"/>)", "1.5"},
      {R"(<QUEST sId="a"/><QUEST sId="a"/>)", "twice"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(FailsNaming([&] { Quests::LoadXml(c.sXml); }, Quests::RESOURCE_PATH, c.sWhy)) << c.sXml;
    EXPECT_NE(Quests::GetQuestData("kept"), nullptr) << c.sXml;
    // In the last case the first "a" is valid when it is read, yet it must not be found after the
    // second one fails the load.
    EXPECT_EQ(Quests::GetQuestData("a"), nullptr) << c.sXml;
  }
}

TEST_F(QuestsTest, AnEmptyTextGivesAnEmptyTable) {
  // Starts from a filled table, so that an empty one afterwards proves a replacement. Unlike
  // malformed text, an empty text is accepted and does not keep the previous quests.
  Quests::LoadXml(R"(<QUESTS><QUEST sId="a"/></QUESTS>)");
  Quests::LoadXml("");
  EXPECT_TRUE(Quests::QUESTS_DICTIONARY().Empty());
}

// Fields not given here, such as the id and the reward, keep the defaults of QuestData.
Quests::QuestData Definition(Type questType, int nMiniGameId, int nGoalValue) {
  Quests::QuestData data;
  data.m_questType = questType;
  data.m_nMiniGameId = nMiniGameId;
  data.m_nGoalValue = nGoalValue;
  return data;
}

// One report against one running quest.
struct ProgressCase {
  const char* sName;
  Type questType;
  int nQuestMiniGame;
  int nGoal;
  // Both the current and the old score start from this value.
  int nStart;
  State startState;
  Type reportType;
  int nReportMiniGame;
  int nAdd;
  // The expected return value: true only when this very report reaches the goal, so false for a
  // quest that was already finished.
  bool bFinished;
  int nScore;
  // The score before the report. If the report matches but does not beat a best, it equals the
  // current score; if the report is ignored, both stay at the start value.
  int nOldScore;
  State endState;
};

TEST_F(QuestsTest, CheckQuestCompleteSumsOrKeepsTheBestAndHonoursTiesAndState) {
  // Counting types add: 60 and 40 reach 100, and 1 and 5 give 6, as the sum is not cut at the goal
  // of 2. Scores, upgrades and streaks keep the larger value: 250 against 300 stays 300, 400
  // replaces it. A tied quest takes only its own mini-game, so a report with none is ignored too,
  // while an untied quest takes either. Finished and claimed quests no longer move.
  const ProgressCase cases[] = {
      {"sum", Type::gamePlayed, ANY, 3, 1, State::inProgress, Type::gamePlayed, BALLOON, 1, false, 2, 1,
       State::inProgress},
      {"sum reaches", Type::pointsWin, ANY, 100, 60, State::inProgress, Type::pointsWin, ANY, 40, true, 100, 60,
       State::finish},
      {"sum passes", Type::gameWin, ANY, 2, 1, State::inProgress, Type::gameWin, DRAW, 5, true, 6, 1, State::finish},
      {"best stays", Type::scoreReached, ANY, 1000, 300, State::inProgress, Type::scoreReached, DRAW, 250, false, 300,
       300, State::inProgress},
      {"best rises", Type::scoreReached, ANY, 1000, 300, State::inProgress, Type::scoreReached, DRAW, 400, false, 400,
       300, State::inProgress},
      {"best reaches", Type::gameUpgrade, ANY, 2, 1, State::inProgress, Type::gameUpgrade, PICKING, 2, true, 2, 1,
       State::finish},
      {"streak is a best", Type::winInRow, ANY, 5, 3, State::inProgress, Type::winInRow, ANY, 2, false, 3, 3,
       State::inProgress},
      {"joker sums", Type::jokerUse, ANY, 3, 1, State::inProgress, Type::jokerUse, ANY, 1, false, 2, 1,
       State::inProgress},
      {"tied takes its game", Type::gamePlayed, DRAW, 3, 0, State::inProgress, Type::gamePlayed, DRAW, 1, false, 1, 0,
       State::inProgress},
      {"tied ignores another", Type::gamePlayed, DRAW, 3, 0, State::inProgress, Type::gamePlayed, PICKING, 1, false, 0,
       0, State::inProgress},
      {"tied ignores none", Type::gamePlayed, DRAW, 3, 0, State::inProgress, Type::gamePlayed, ANY, 1, false, 0, 0,
       State::inProgress},
      {"untied takes none", Type::gamePlayed, ANY, 3, 0, State::inProgress, Type::gamePlayed, ANY, 1, false, 1, 0,
       State::inProgress},
      {"other type", Type::gameWin, ANY, 3, 0, State::inProgress, Type::gamePlayed, ANY, 1, false, 0, 0,
       State::inProgress},
      {"finished", Type::gamePlayed, ANY, 3, 3, State::finish, Type::gamePlayed, ANY, 1, false, 3, 3, State::finish},
      {"claimed", Type::gamePlayed, ANY, 3, 1, State::claimed, Type::gamePlayed, ANY, 5, false, 1, 1, State::claimed},
  };
  for (const ProgressCase& c : cases) {
    // A new quest for each case keeps one report from leaking into the next.
    Quests::QuestRunning quest(5, Definition(c.questType, c.nQuestMiniGame, c.nGoal), c.nStart, c.startState);
    EXPECT_EQ(quest.CheckQuestComplete(c.reportType, c.nReportMiniGame, c.nAdd), c.bFinished) << c.sName;
    EXPECT_EQ(quest.currentScore(), c.nScore) << c.sName;
    EXPECT_EQ(quest.oldScore(), c.nOldScore) << c.sName;
    EXPECT_EQ(quest.questState(), c.endState) << c.sName;
  }
}

TEST_F(QuestsTest, ProgressTextsAndTheSeenMark) {
  Quests::QuestRunning quest(7, Definition(Type::gamePlayed, ANY, 3), 1, State::inProgress);
  // Starting at 1 is not progress: old and current scores are equal until something changes them.
  EXPECT_FALSE(quest.bJustUpdate());
  EXPECT_FALSE(quest.bComplete());
  // UpdateInfo sets the state and score given to it, and the former score, 1, becomes the old one,
  // so the previous text reads 1/3.
  quest.UpdateInfo(State::finish, 3);
  EXPECT_TRUE(quest.bComplete());
  EXPECT_TRUE(quest.bJustUpdate());
  EXPECT_EQ(quest.GetQuestCurrentState(), "3/3");
  EXPECT_EQ(quest.GetQuestCurrentStateWithSpace(), "3 / 3");
  EXPECT_EQ(quest.GetQuestPreviousState(), "1/3");
  // Marking as updated again changes nothing here; clearing the mark below also brings the old
  // score up to the current one, so 1/3 turns into 3/3.
  quest.bJustUpdate(true);
  EXPECT_TRUE(quest.bJustUpdate());
  quest.bJustUpdate(false);
  EXPECT_FALSE(quest.bJustUpdate());
  EXPECT_EQ(quest.GetQuestPreviousState(), "3/3");
}

TEST_F(QuestsTest, LabelAndTitleKeys) {
  // A key is the type, then "_minigame" if tied, then "_single" if the shown value is 1. Good
  // actions name the mini-game itself instead. Upgrade goals count levels from 0 but are shown
  // from 1: goal 0 shows 1 and is single, goal 1 shows 2 and is not. Crest and title changes have
  // no single form, even at 1.
  const struct {
    Type questType;
    int nMiniGameId;
    int nGoal;
    const char* sKey;
    int nValue;
  } cases[] = {
      {Type::gamePlayed, ANY, 3, "str_quest_label_gamePlayed", 3},
      {Type::gamePlayed, ANY, 1, "str_quest_label_gamePlayed_single", 1},
      {Type::gamePlayed, DRAW, 2, "str_quest_label_gamePlayed_minigame", 2},
      {Type::pointsWin, DRAW, 1, "str_quest_label_pointsWin_minigame_single", 1},
      {Type::goodActionDone, PICKING, 25, "str_quest_label_goodActionDone_Picking", 25},
      {Type::goodActionDone, PICKING, 1, "str_quest_label_goodActionDone_Picking_single", 1},
      {Type::goodActionDone, ANY, 25, "str_quest_label_goodActionDone", 25},
      {Type::gameUpgrade, ANY, 0, "str_quest_label_gameUpgrade_single", 1},
      {Type::gameUpgrade, ANY, 1, "str_quest_label_gameUpgrade", 2},
      {Type::gameUpgrade, DRAW, 3, "str_quest_label_gameUpgrade_minigame", 4},
      {Type::blasonChange, ANY, 1, "str_quest_label_blasonChange", 1},
      {Type::titleChange, ANY, 1, "str_quest_label_titleChange", 1},
      {Type::jokerUse, ANY, 1, "str_quest_label_jokerUse_single", 1},
  };
  for (const auto& c : cases) {
    const QuestLabel::LabelKey key =
        QuestLabel::GetLabelKey(c.questType, c.nMiniGameId, c.nGoal, QuestLabel::Subject::quest);
    EXPECT_EQ(key.sKey, c.sKey);
    EXPECT_EQ(key.nValue, c.nValue) << c.sKey;
  }
  // A level objective's good actions do not name the mini-game; the rest reads as for quests.
  EXPECT_EQ(QuestLabel::GetLabelKey(Type::goodActionDone, PICKING, 25, QuestLabel::Subject::objective).sKey,
            "str_quest_label_goodActionDone_minigame");
  // Goal 0 is shown as 1, which gives both suffixes, in the order mini-game, then single.
  EXPECT_EQ(QuestLabel::GetLabelKey(Type::gameUpgrade, DRAW, 0, QuestLabel::Subject::objective).sKey,
            "str_quest_label_gameUpgrade_minigame_single");
  // Titles depend on the type and on whether a mini-game is tied, and take no goal, so they have
  // no single form.
  EXPECT_EQ(QuestLabel::GetTitleKey(Type::gameWin, ANY), "str_quest_title_gameWin");
  EXPECT_EQ(QuestLabel::GetTitleKey(Type::goodActionDone, BALLOON), "str_quest_title_goodActionDone_minigame");
  EXPECT_EQ(QuestLabel::GetMiniGameTitleKey(PICKING), "str_miniGameTitle_Picking");
}

// Quests and level objectives read the same texts in the same way.
TEST_F(QuestsTest, TextsReplaceTheValueAndTheMiniGameForQuestsAndObjectivesAlike) {
  // The file has to be added before the language is loaded, or the labels below would have no
  // texts to draw on.
  qvLanguageManager::instance()->AddTextFile("en-US", "en-US", "Texts");
  qvLanguageManager::instance()->SetAndLoadLanguage(0);
  const Quests::QuestData points = Definition(Type::pointsWin, BALLOON, 3000);
  EXPECT_EQ(points.GetQuestLabel(), "Win 3000 points in Balloon Drill");
  EXPECT_EQ(points.GetQuestTitle(), "Balloon Drill points");
  // Shows the shift by one in the finished text: a goal of 1 reads as level 2.
  EXPECT_EQ(Definition(Type::gameUpgrade, ANY, 1).GetQuestLabel(), "Upgrade a mini-game to level 2");
  EXPECT_EQ(Definition(Type::gameWin, ANY, 2).GetQuestTitle(), "Winner");

  // Good actions appear here only untied, because the tied form is worded differently for the two;
  // that case is checked after the loop.
  const struct {
    Type questType;
    int nMiniGameId;
    int nGoal;
  } shared[] = {{Type::pointsWin, BALLOON, 3000},
                {Type::goodActionDone, ANY, 25},
                {Type::gameWin, ANY, 1},
                {Type::blasonChange, ANY, 1}};
  for (const auto& s : shared) {
    LevelUp::ObjectiveModel objective;
    objective.m_questType = s.questType;
    objective.m_nMiniGameId = s.nMiniGameId;
    objective.m_nGoalValue = s.nGoal;
    const std::string sLabel = objective.GetObjectiveLabel();
    EXPECT_FALSE(sLabel.empty());
    EXPECT_EQ(sLabel, Definition(s.questType, s.nMiniGameId, s.nGoal).GetQuestLabel());
    // Two labels could agree and both still hold a raw placeholder, so equality alone is not
    // enough.
    EXPECT_EQ(sLabel.find('%'), std::string::npos) << sLabel;
  }
  LevelUp::ObjectiveModel tiedGoodActions;
  tiedGoodActions.m_questType = Type::goodActionDone;
  tiedGoodActions.m_nMiniGameId = PICKING;
  tiedGoodActions.m_nGoalValue = 25;
  // The objective uses the general mini-game text and fills in the name, where a quest has a text
  // written for Picking.
  EXPECT_EQ(tiedGoodActions.GetObjectiveLabel(), "Score 25 good actions in Picking");
  EXPECT_EQ(CountLogged(engine::LogType::Warning), 0u);
}

}  // namespace
