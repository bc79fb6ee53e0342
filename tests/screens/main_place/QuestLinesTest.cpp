/*
 * Checks the quest lines on the hub: three slots that show the progress of the player's quests, or
 * stay hidden when the level is too low or a slot has no quest. Quests and level are set on the
 * player before a set of lines is made, because the lines read them as they are built. Quests that
 * arrive later reach existing lines through the player, and the slots are then built anew.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/player/PlayerData.h"
#include "account/quests/Quests.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "screens/main_place/QuestMainPlaceButton.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/json/qvJSON.h"

namespace {

class QuestLinesTest : public screen_testing::ScreenTest {
 protected:
  QuestLinesTest() {
    // The goals defined here are the right-hand numbers of the labels: 3 for "play" and 2 for
    // "win".
    Quests::LoadXml(
        R"(<QUESTS><QUEST sId="play" nGoalValue="3"/><QUEST sId="win" questType="gameWin" nGoalValue="2"/></QUESTS>)");
  }
  static qvJsonListPtr QuestList(const std::string& sJson) { return qvJSON::Deserialize(sJson).AsList(); }
  void AtLevel(int nLevel) { PlayerData::instance()->levelInfos() = LevelUp::LevelInfos::AtLevel(nLevel); }
  QuestMainPlaceButton& Make() {
    return *scene()
                .Instantiate(QuestMainPlaceButton::kTemplateName, &Hud().transform())
                ->GetComponent<QuestMainPlaceButton>();
  }
  // A slot without anything to show is not removed; its animator carries a flag that hides it.
  static bool Hidden(const QuestMainPlaceItem& item) { return item.animator()->GetBool(QuestMainPlaceItem::kNoneBool); }
};

TEST_F(QuestLinesTest, LinesShowEachQuestsProgressFromLevelTwoAndAreRebuiltOnNewQuests) {
  PlayerData::instance()->SetupQuests(QuestList(R"([{"sQuestId":"play","nQuestId":1,"nCurrentValue":1,"nState":0},)"
                                                R"({"sQuestId":"win","nQuestId":2,"nCurrentValue":2,"nState":1}])"),
                                      600);
  struct Case {
    int nLevel;
    bool bShown;
  } cases[] = {{0, false}, {1, false}, {2, true}, {5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nLevel);
    AtLevel(c.nLevel);
    QuestMainPlaceButton& lines = Make();
    // The number of slots is fixed, so three items exist even with two quests or at a level that
    // hides them.
    ASSERT_EQ(lines.questItems().size(), 3u);
    const QuestMainPlaceItem& first = *lines.questItems()[0];
    const QuestMainPlaceItem& second = *lines.questItems()[1];
    const QuestMainPlaceItem& third = *lines.questItems()[2];
    EXPECT_EQ(Hidden(first), !c.bShown);
    EXPECT_EQ(Hidden(second), !c.bShown);
    EXPECT_TRUE(Hidden(third)) << "no quest in the third slot";
    if (c.bShown) {
      EXPECT_EQ(first.label()->text(), "1 / 3");
      EXPECT_EQ(second.label()->text(), "2 / 2");
      // The trigger is looked up in the history because a trigger, unlike a bool, does not stay
      // set once it is used.
      const auto& history = second.animator()->history();
      EXPECT_NE(std::find(history.begin(), history.end(), "SetTrigger QuestInfo_complete"), history.end());
    }
    scene().Destroy(lines.gameObject());
    Step();
  }
  // New quests arrive: the lines are made again, the old ones destroyed.
  AtLevel(2);
  QuestMainPlaceButton& lines = Make();
  // A Ref becomes empty when its object is destroyed, which is how the test sees that the old line
  // is gone.
  engine::Ref<QuestMainPlaceItem> old = lines.questItems()[2].Get();
  PlayerData::instance()->AddNewQuests(QuestList(R"([{"sQuestId":"play","nQuestId":3,"nCurrentValue":0,"nState":0}])"),
                                       600);
  // Destroyed objects go away with the step, so the old line is checked after it.
  Step();
  EXPECT_FALSE(old);
  ASSERT_EQ(lines.questItems().size(), 3u);
  // The two earlier quests remain, so the new one fills the third slot, which was hidden before.
  EXPECT_FALSE(Hidden(*lines.questItems()[2]));
  EXPECT_EQ(lines.questItems()[2]->label()->text(), "0 / 3");
}

}  // namespace
