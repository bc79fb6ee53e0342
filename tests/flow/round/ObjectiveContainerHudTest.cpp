/*
 * Checks the list of objectives and daily quests, both after a battle and while a match is
 * searched. The objectives come from a small level table, and the tests set scores on PlayerData
 * and then advance them. Setup(true) lists what has advanced since it was last shown, at its old
 * value with the new one waiting, and uses that advance up. Setup(false) lists what is still open
 * at its current value. Rows exist as soon as Setup returns but become active one after the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "account/quests/Quests.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/MatchMakingHud.h"
#include "flow/round/ObjectiveContainerHud.h"
#include "tests/flow/round/RoundTestSupport.h"
#include "toolkit/json/qvJSON.h"

namespace {

using round_test::RoundTest;
using Type = ObjectiveItem::ObjectiveType;

// Level 0 stands for a beginner, level 1 has objectives but no daily quests in the list, and level
// 2 has both. The goals are the totals the tests expect on screen, so "play" reads as "0/3" at the
// start.
constexpr const char* kLevels = R"(<LEVELUP>
 <LEVEL nLevel="0"><OBJECTIVE sId="o0" questType="gamePlayed" nGoalValue="1"/></LEVEL>
 <LEVEL nLevel="1">
  <OBJECTIVE sId="play" questType="gamePlayed" nGoalValue="3"/>
  <OBJECTIVE sId="win" questType="gameWin" nGoalValue="2"/>
  <OBJECTIVE sId="upgrade" questType="gameUpgrade" nGoalValue="2" eMiniGame="BalloonDrill"/>
  <OBJECTIVE sId="play5" questType="gamePlayed" nGoalValue="5"/>
  <OBJECTIVE sId="win4" questType="gameWin" nGoalValue="4"/>
 </LEVEL>
 <LEVEL nLevel="2">
  <OBJECTIVE sId="play" questType="gamePlayed" nGoalValue="3"/>
  <OBJECTIVE sId="win" questType="gameWin" nGoalValue="2"/>
 </LEVEL>
</LEVELUP>)";

qvJsonObjectPtr Object(const std::string& sJson) { return qvJSON::Deserialize(sJson).AsObject(); }
// For texts with a list at the top; Object is for those with an object there.
qvJsonListPtr Json(const std::string& sJson) { return qvJSON::Deserialize(sJson).AsList(); }

class ObjectivesTest : public RoundTest {
 protected:
  void SetUp() override {
    RoundTest::SetUp();
    // The level table and the quests are loaded before a test sets a level or a quest that refers
    // to them by id.
    LevelUp::LoadXml(kLevels);
    Quests::Init();
  }
  // The level with its objectives at these scores (none advanced yet).
  void Level(int nLevel, const std::string& sObjectives) {
    // The argument is a comma-separated run of objects without brackets, which are added here.
    // Calling this again starts the objectives afresh at the given scores.
    PlayerData::instance()->levelInfos().SetupLevel(
        Object(R"({"level":)" + std::to_string(nLevel) + R"(,"objectives":[)" + sObjectives + "]}"));
  }
  void Advance(const std::string& sUpdates) {
    // Call Level first: the updates name objectives by id, and those must belong to the current
    // level.
    PlayerData::instance()->levelInfos().UpdateProgression(Json("[" + sUpdates + "]"), false);
  }
  // One daily quest "play 3 games" at 1, then advanced to 2.
  void AdvancedQuest() {
    PlayerData::instance()->SetupQuests(Json(R"([{"sQuestId":"Q_PLAY_3","nState":0,"nQuestId":7,"nCurrentValue":1}])"),
                                        100);
    // The update finds the quest by nQuestId, so the 7 has to match the one set up above.
    PlayerData::instance()->UpdateQuests(Json(R"([{"nQuestId":7,"eState":0,"nScore":2}])"));
  }
  ObjectiveContainerHud& List() {
    engine::GameObject* object = device().scene().Instantiate(ObjectiveContainerHud::kTemplate, nullptr, true);
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<ObjectiveContainerHud>();
  }
  // Takes the rows in list order, including those not yet active, so the texts can be compared
  // right after Setup without waiting for the rows to appear.
  static std::vector<std::string> Values(const ObjectiveContainerHud& list) {
    std::vector<std::string> values;
    for (const auto& item : list.items()) values.push_back(item->value()->text());
    return values;
  }
  static int Daily(const ObjectiveContainerHud& list) {
    int n = 0;
    for (const auto& item : list.items()) n += item->type() == Type::daily ? 1 : 0;
    return n;
  }
};

TEST_F(ObjectivesTest, AfterABattleOnlyWhatItAdvancedIsListedAndDailyQuestsFromLevelTwo) {
  // Three objectives are open but two advance, so "upgrade" must be missing from the list. The
  // quest advances too, and is left out because the level is 1.
  Level(1, R"({"sObjectiveId":"play","nCurrentValue":0},{"sObjectiveId":"win","nCurrentValue":0},
              {"sObjectiveId":"upgrade","nCurrentValue":0})");
  Advance(R"({"sObjectiveId":"play","nScore":1},{"sObjectiveId":"win","nScore":1})");
  AdvancedQuest();
  ObjectiveContainerHud& list = List();
  list.Setup(true);
  EXPECT_EQ(list.nObjectivesCount(), 2);
  EXPECT_EQ(Daily(list), 0);
  // Each shows its old progress first and the new one after its update animation.
  EXPECT_EQ(Values(list), (std::vector<std::string>{"0/3", "0/2"}));
  EXPECT_EQ(list.items()[0]->sUpdateString(), "1/3");

  // At level 2 one objective and the quest advance, which gives two rows again. The same list
  // object is reused, so a count of 2 also shows that the earlier rows were cleared.
  Level(2, R"({"sObjectiveId":"play","nCurrentValue":0},{"sObjectiveId":"win","nCurrentValue":0})");
  Advance(R"({"sObjectiveId":"play","nScore":2})");
  AdvancedQuest();
  list.Setup(true);
  EXPECT_EQ(list.nObjectivesCount(), 2);
  EXPECT_EQ(Daily(list), 1);
  // The quest comes after the objectives, hence index 1.
  EXPECT_EQ(list.items()[1]->sUpdateString(), PlayerData::instance()->quests()[0].GetQuestCurrentState());
}

TEST_F(ObjectivesTest, SettingTheListUpAgainMarksNothingTwice) {
  Level(1, R"({"sObjectiveId":"play","nCurrentValue":0},{"sObjectiveId":"win","nCurrentValue":0})");
  Advance(R"({"sObjectiveId":"play","nScore":1})");
  ObjectiveContainerHud& list = List();
  list.Setup(true);
  EXPECT_EQ(list.nObjectivesCount(), 1);
  // The first Setup has used the advance up, so the same call now finds nothing to show.
  list.Setup(true);
  EXPECT_EQ(list.nObjectivesCount(), 0);
  // The match-making screen's list: every open objective at its current progress, none moving.
  list.Setup(false);
  EXPECT_EQ(Values(list), (std::vector<std::string>{"1/3", "0/2"}));
  // An empty update string means that the row has no new value to move to.
  EXPECT_TRUE(list.items()[0]->sUpdateString().empty());
}

TEST_F(ObjectivesTest, AMiniGameUpgradeCountsItsLevelsFromOne) {
  Level(1, R"({"sObjectiveId":"upgrade","nCurrentValue":1})");
  ObjectiveContainerHud& list = List();
  list.Setup(false);
  // Both numbers are raised by one, because mini-game levels are stored from 0: value 1 of goal 2
  // reads as "2/3". The other objectives show their numbers unchanged.
  EXPECT_EQ(Values(list), (std::vector<std::string>{"2/3"}));
  EXPECT_EQ(list.items()[0]->type(), Type::progression);
}

TEST_F(ObjectivesTest, ABeginnerSeesNoObjectivesUnlessTheTutorialStepAsks) {
  Level(0, R"({"sObjectiveId":"o0","nCurrentValue":0})");
  // The objective does advance, so the empty list comes from the beginner level and not from a
  // lack of progress.
  Advance(R"({"sObjectiveId":"o0","nScore":1})");
  ObjectiveContainerHud& list = List();
  list.Setup(true);
  EXPECT_EQ(list.nObjectivesCount(), 0);
}

TEST_F(ObjectivesTest, RowsAppearEveryEightTenthsOfASecondAndPlayTheirUpdateAndCompletion) {
  Level(1, R"({"sObjectiveId":"play","nCurrentValue":0},{"sObjectiveId":"win","nCurrentValue":0},
              {"sObjectiveId":"upgrade","nCurrentValue":0},{"sObjectiveId":"play5","nCurrentValue":0},
              {"sObjectiveId":"win4","nCurrentValue":0})");
  // All five advance so that all get a row, but "play" alone reaches its goal, 3 of 3. It is the
  // completed row below, and "win" at 1 of 2 is the partial one.
  Advance(R"({"sObjectiveId":"play","nScore":3},{"sObjectiveId":"win","nScore":1},{"sObjectiveId":"upgrade","nScore":1},
             {"sObjectiveId":"play5","nScore":1},{"sObjectiveId":"win4","nScore":1})");
  ObjectiveContainerHud& list = List();
  // Taken before Setup, because the first row is expected at time 0.
  const double fStart = Now();
  list.Setup(true);
  ASSERT_EQ(list.nObjectivesCount(), 5);
  // -1 marks a row not seen yet, so only its first active step is recorded.
  std::vector<double> shown(5, -1);
  ASSERT_TRUE(Until(
      [&] {
        for (std::size_t n = 0; n < 5; ++n)
          if (shown[n] < 0 && list.items()[n]->gameObject().activeSelf()) shown[n] = Now() - fStart;
        return shown[4] >= 0;
      },
      400));
  // The rows are expected at 0, 0.8, 1.6, 2.4 and 3.2 seconds, with a small margin because they
  // are sampled once per step.
  for (std::size_t n = 0; n < 5; ++n) EXPECT_NEAR(shown[n], 0.8 * static_cast<double>(n), 0.05) << n;

  const ObjectiveItem& complete = *list.items()[0];
  EXPECT_TRUE(complete.bComplete());
  ASSERT_TRUE(Until([&] { return complete.value()->text() == "3/3"; }, 200));
  // Looks in the history, since an animation may have come and gone between two checks.
  auto entered = [](const ObjectiveItem& item, const char* sState) {
    const auto& history = item.animator()->history();
    return std::find(history.begin(), history.end(), std::string("Enter ") + sState) != history.end();
  };
  ASSERT_TRUE(Until([&] { return entered(complete, "Complete"); }, 200));
  const ObjectiveItem& partial = *list.items()[1];
  ASSERT_TRUE(Until([&] { return partial.value()->text() == "1/2"; }, 200));
  // Gives a completion animation time to start, so that its absence below means something.
  sim().RunFor(2);
  EXPECT_TRUE(entered(partial, "Update"));
  EXPECT_FALSE(entered(partial, "Complete"));
}

// While a match is searched, the screen lists every objective and quest still open, at its
// progress, with nothing moving; a finished one is not listed.
TEST_F(ObjectivesTest, TheMatchMakingScreenListsEveryOpenObjectiveAndQuest) {
  // "play" stands at 2 of 3 and is open, while "win" at 2 of 2 is finished. Nothing is advanced,
  // so a row here cannot depend on recent progress.
  Level(2, R"({"sObjectiveId":"play","nCurrentValue":2},{"sObjectiveId":"win","nCurrentValue":2})");
  PlayerData::instance()->SetupQuests(Json(R"([{"sQuestId":"Q_PLAY_3","nState":0,"nQuestId":7,"nCurrentValue":1}])"),
                                      100);
  // The screen's template has to be registered before ShowHud can build it.
  device().catalogue().RegisterPrefab(HudManager::HudTemplateName(GameHudType::matchMaking), &MatchMakingHud::Build);
  Hud().ShowHud(GameHudType::matchMaking);
  MatchMakingHud* screen = Hud().GetHud<MatchMakingHud>(GameHudType::matchMaking);
  ASSERT_NE(screen, nullptr);
  screen->Setup(BattleType::normal);
  const ObjectiveContainerHud* list = screen->objectivesContainer();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->nObjectivesCount(), 2) << "the open objective and the quest; the won one is done";
  EXPECT_EQ(Values(*list),
            (std::vector<std::string>{"2/3", PlayerData::instance()->quests()[0].GetQuestCurrentState()}));
  for (const auto& item : list->items()) EXPECT_TRUE(item->sUpdateString().empty());
  EXPECT_EQ(Daily(*list), 1);
  EXPECT_TRUE(list->items()[0]->gameObject().activeSelf()) << "the first row at once";
  EXPECT_FALSE(list->items()[1]->gameObject().activeSelf());
  // Enough steps to pass the 0.8 seconds between two rows.
  Step(60);
  EXPECT_TRUE(list->items()[1]->gameObject().activeSelf());
  // A friendly duel lists them too.
  screen->Setup(BattleType::friendly, 42);
  // Still 2 and not 4: a second Setup replaces the rows.
  EXPECT_EQ(screen->objectivesContainer()->nObjectivesCount(), 2);
}

}  // namespace
