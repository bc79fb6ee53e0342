/*
 * Tests the progression popup, with its objectives and reward cells, and the level-up popup that
 * follows a completed level. A test puts the player at a level with SetLevel(), opens a popup, and
 * moves game time on with Step() or Wait() to catch the timed sequence between its stages. The
 * sequence runs from the cells sliding out, through the next-level button and the claim, to the
 * new level's cells coming in. Levels are stored from 0, while the screens name the next one, so
 * stored level 0 reads as level 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/design/Customisation.h"
#include "account/design/MiniGameInfos.h"
#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/hud/PopupRoot.h"
#include "screens/progression/LevelUpPopup.h"
#include "screens/progression/ProgressionObjectiveItem.h"
#include "screens/progression/ProgressionPopup.h"
#include "screens/progression/QuestProgressionTab.h"
#include "screens/rewards/SpecialEventRewardItem.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;

// Level 4 is past the table's last level.
constexpr const char* kLevels = R"(<LEVELUP>
 <LEVEL nLevel="0">
  <OBJECTIVE sId="o_play" questType="gamePlayed" nGoalValue="5"/>
  <OBJECTIVE sId="o_up" questType="gameUpgrade" nGoalValue="2"/>
  <GET eType="Currency" eIndex="Virtual" nValue="200" nSpriteId="0"/>
  <GET eType="Energy" nValue="3" nSpriteId="1"/>
 </LEVEL>
 <LEVEL nLevel="1">
  <OBJECTIVE sId="l1_win" questType="gameWin" nGoalValue="1"/>
  <GET eType="Custom" eIndex="BlasonRare" nValue="1" sAdditionalData="b1" nSpriteId="4"/>
  <GET eType="Custom" eIndex="Emoticone" nValue="1" sAdditionalData="nobody" nSpriteId="7"/>
  <GET eType="Custom" eIndex="Title" nValue="1" sTxtId="str_title_001" nSpriteId="6"/>
 </LEVEL>
 <LEVEL nLevel="2">
  <OBJECTIVE sId="l2_win" questType="gameWin" nGoalValue="3"/>
  <GET eType="Custom" eIndex="QuestSpot" nValue="1" nSpriteId="5"/>
  <GET eType="Joker" eIndex="DoublePoint" nValue="2" nSpriteId="3"/>
  <GET eType="Custom" eIndex="SuperEnergy" nValue="1" nSpriteId="6"/>
  <GET eType="Currency" eIndex="Real" nValue="5" nSpriteId="-1"/>
 </LEVEL>
 <LEVEL nLevel="3">
  <OBJECTIVE sId="l3_a" questType="gamePlayed" nGoalValue="4"/><OBJECTIVE sId="l3_b" questType="gameWin" nGoalValue="4"/>
  <GET eType="Currency" eIndex="Virtual" nValue="1" nSpriteId="0"/><GET eType="Currency" eIndex="Virtual" nValue="2" nSpriteId="0"/>
  <GET eType="Currency" eIndex="Virtual" nValue="3" nSpriteId="0"/><GET eType="Currency" eIndex="Virtual" nValue="4" nSpriteId="0"/>
  <GET eType="Currency" eIndex="Virtual" nValue="5" nSpriteId="0"/>
 </LEVEL>
</LEVELUP>)";
// Two mini-games open at level 2 (the level after 1), one at level 4.
constexpr const char* kMiniGames = R"(<MINIGAMEINFOS>
 <MINIGAME gameId="BalloonDrill" unlockLvl="0"/><MINIGAME gameId="ConveyorBelt" unlockLvl="2"/>
 <MINIGAME gameId="Picking" unlockLvl="2"/><MINIGAME gameId="SnowArena" unlockLvl="4"/>
</MINIGAMEINFOS>)";

// Keeps the posts made during setup apart from those of the screen, and adds helpers for the
// level, the clock and the state of the cells.
class ProgressionPopupTest : public screen_testing::ScreenTest {
 protected:
  // The order matters at the end: the step lets setup send its requests, and the count is taken
  // after it. Counting earlier would make ScreenPosts() include requests that the screen did not
  // make.
  ProgressionPopupTest() {
    LevelUp::LoadXml(kLevels);
    MiniGameInfos::LoadXml(kMiniGames);
    Customisation::LoadXml(
        R"(<CUSTOMISATIONS><BLASON sId="b1" sFileName="B1" custoType="BlasonRare"/></CUSTOMISATIONS>)");
    PlayerData::instance()->Load();
    Backend();
    Step();
    m_nPosts = PostedMethods().size();
  }

  static PlayerData& Player() { return *PlayerData::instance(); }
  // Writes the level as the backend would send it. SetLevel(0, "[]", true) parses
  // {"level":0,"bLevelComplete":true,"objectives":[]}. The objectives are pasted in unchanged, so
  // they must be a valid JSON array.
  static void SetLevel(int nLevel, const std::string& sObjectives, bool bComplete = false) {
    Player().levelInfos().SetupLevel(qvJSON::Deserialize(R"({"level":)" + std::to_string(nLevel) +
                                                         R"(,"bLevelComplete":)" + (bComplete ? "true" : "false") +
                                                         R"(,"objectives":)" + sObjectives + "}")
                                         .AsObject());
  }
  static void GiveKidPack() {
    Player().inventory().AddItemValue(GameItem::ItemType::Custom, static_cast<int>(GameItem::CustoType::KidPack), 1,
                                      GameItem::ItemSource::InApp, true);
  }
  // Takes no step, unlike the profile fixture's Open(), so a test can note the clock at the very
  // moment the sequence starts.
  ProgressionPopup* Open() {
    Hud().ShowPopup(Batiment::progression);
    return Hud().GetPopup<ProgressionPopup>(Batiment::progression);
  }
  // Null until the popup object exists. The function shares its name with the LevelUp class, yet
  // LevelUp::GetLevelUpModel() still reaches the class inside the tests, because the lookup of a
  // name before :: ignores functions.
  LevelUpPopup* LevelUp() {
    engine::GameObject* popup = Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::levelUp);
    return popup != nullptr ? popup->GetComponent<LevelUpPopup>() : nullptr;
  }
  // Steps frames until fSeconds of game time have gone by.
  void Wait(double fSeconds) {
    // Time moves in whole frames, so the wait may run over by part of one. The small margin stops
    // a sum that falls just short through rounding from costing an extra frame.
    const double fEnd = device().time().time() + fSeconds;
    while (device().time().time() < fEnd - 1e-9) Step();
  }
  static engine::ui::TapResult Press(engine::ui::Button* button) {
    EXPECT_NE(button, nullptr);
    return engine::ui::EventSystem::Current().Press(button->gameObject());
  }
  // One flag per objective cell, in list order: true once the cell has been told to slide out,
  // false while it is in place or told to come back.
  static std::vector<bool> Out(const QuestProgressionTab& tab) {
    std::vector<bool> out;
    for (ProgressionObjectiveItem* cell : tab.objectivesList())
      out.push_back(cell->animator()->GetBool(ProgressionObjectiveItem::kLevelUpBool));
    return out;
  }
  // The posts from the baseline onwards, which are those made since the fixture was ready.
  std::vector<std::string> ScreenPosts() const { return PostedMethods(m_nPosts); }

  // Also the index of the screen's first request, which is how a test passes it to
  // PostedRequest().
  std::size_t m_nPosts = 0;
};

TEST_F(ProgressionPopupTest, TheTabShowsTheNextLevelItsObjectivesAndItsRewards) {
  SetLevel(0, R"([{"sObjectiveId":"o_play","nCurrentValue":4},{"sObjectiveId":"o_up","nCurrentValue":0}])");
  ProgressionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  QuestProgressionTab& tab = *popup->progressionTab();
  // Stored level 0 is shown to the player as level 1, so the goal is level 2.
  EXPECT_EQ(tab.goalTxt()->text(), "Level 2");
  EXPECT_EQ(tab.objectivesRatio()->text(), "0/2 objectives");
  ASSERT_EQ(tab.objectivesList().size(), 2u);
  ProgressionObjectiveItem& play = *tab.objectivesList()[0];
  ProgressionObjectiveItem& upgrade = *tab.objectivesList()[1];
  EXPECT_EQ(play.progression()->text(), "4/5");
  // Both numbers are raised by one for an upgrade objective: 0 of 2 becomes 1/3. The gamePlayed
  // cell above keeps its plain 4/5.
  EXPECT_EQ(upgrade.progression()->text(), "1/3") << "mini-game levels are shown from 1";
  ASSERT_EQ(tab.rewardList().size(), 2u);
  EXPECT_EQ(tab.rewardList()[0]->rewardText()->text(), "x200");

  // The backend counts the last game: the cell follows its objective, the ratio the level.
  Player().levelInfos().UpdateProgression(qvJSON::Deserialize(R"([{"sObjectiveId":"o_play","nScore":5}])").AsList(),
                                          false);
  // The score of 5 meets the goal of 5, so one objective of two is done. The texts are read
  // without a step, as the cells follow the level's update directly.
  EXPECT_EQ(tab.objectivesRatio()->text(), "1/2 objectives");
  EXPECT_TRUE(play.IsComplete());
  // Index 1 selects the completed look for the root, the text colour and the background, and index
  // 0 the one in progress.
  EXPECT_TRUE(play.stateRoot(1)->activeSelf());
  EXPECT_FALSE(play.stateRoot(0)->activeSelf());
  EXPECT_EQ(play.progression()->color(), play.progressionTextColor(1));
  EXPECT_EQ(play.bkg()->color(), play.bkgColor(1));
  EXPECT_EQ(play.progression()->text(), "4/5") << "a met objective keeps its last progress";
  EXPECT_FALSE(upgrade.IsComplete());
  EXPECT_EQ(upgrade.bkg()->color(), upgrade.bkgColor(0));
}

TEST_F(ProgressionPopupTest, TheMiniGamesOfTheNextLevelAddOneRewardCell) {
  SetLevel(1, R"([{"sObjectiveId":"l1_win","nCurrentValue":0}])");
  ProgressionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  const std::vector<SpecialEventRewardItem*> rewards = popup->progressionTab()->rewardList();
  // Level 1 has three rewards of its own. The two mini-games that unlock at level 2 share a fourth
  // cell, which shows their number as "x2" instead of adding one cell each.
  ASSERT_EQ(rewards.size(), 4u);
  EXPECT_EQ(rewards[3]->rewardText()->text(), "x2");
  EXPECT_EQ(rewards[3]->rewardImage()->sprite(),
            rewards[3]->sprite(SpecialEventRewardItem::RewardItemSprite::miniGame));
}

TEST_F(ProgressionPopupTest, PastTheLastLevelAndForAnUnknownObjectiveTheTabShowsADefinedState) {
  // The table ends at level 3 and has no objective called ghost, so neither lookup can succeed.
  SetLevel(4, R"([{"sObjectiveId":"ghost","nCurrentValue":3}])");
  ProgressionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  QuestProgressionTab& tab = *popup->progressionTab();
  EXPECT_EQ(tab.goalTxt()->text(), "You have reached the top level!");
  EXPECT_TRUE(tab.rewardList().empty());
  ASSERT_EQ(tab.objectivesList().size(), 1u);
  const ProgressionObjectiveItem& ghost = *tab.objectivesList()[0];
  EXPECT_FALSE(ghost.objModel().has_value());
  EXPECT_EQ(ghost.label()->text(), "A secret objective");
  // With no model there is no goal to divide by, so the progress stands alone, and the objective
  // can never count as complete.
  EXPECT_EQ(ghost.progression()->text(), "3");
  EXPECT_FALSE(ghost.IsComplete());
  EXPECT_EQ(tab.objectivesRatio()->text(), "0/1 objectives");

  LevelUpPopup* levelUp = nullptr;
  ASSERT_NE(levelUp = OpenPopup<LevelUpPopup>(NoMainPlacePopup::levelUp), nullptr);
  // The number is still worked out as 4 + 2, even without a level in the table. The mini-game at
  // level 4 adds no reward, since the level being reached is 5.
  EXPECT_EQ(levelUp->levelTxt()->text(), "6");
  for (const auto& cell : levelUp->rewardsArray()) EXPECT_FALSE(cell->gameObject().activeSelf());
}

// Counted from the opening, the reward area gets ready between 1.9 and 2.1 seconds, the two cells
// leave by 2.6 and 3.1, and the button shows by 3.6. Each check falls between two stages, so a
// change to one delay moves all the later checks.
TEST_F(ProgressionPopupTest, TheLevelUpSequenceRunsOnTheClockAndClaimsOnceForADoubleTap) {
  SetLevel(0, R"([{"sObjectiveId":"o_play","nCurrentValue":5},{"sObjectiveId":"o_up","nCurrentValue":2}])", true);
  ProgressionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  const double fStart = device().time().time();
  QuestProgressionTab& tab = *popup->progressionTab();
  EXPECT_FALSE(popup->bIsInteractable());
  EXPECT_FALSE(tab.nextLevelBkgAndButtonRoot()->activeSelf());

  // Neither the close button nor the mask closes the popup while the sequence runs.
  Step();
  popup->ClosePopup();
  scene().FindObjectOfType<PopupRoot>()->OnMaskClick();
  Wait(1.5);
  EXPECT_TRUE(popup->gameObject().activeSelf());
  EXPECT_TRUE(Hud().IsPopupShown());

  // Subtracts the time already spent on the steps above, so the check happens 1.9 seconds after
  // the opening however long they took.
  Wait(fStart + 1.9 - device().time().time());
  EXPECT_FALSE(tab.rewardRootAnimator()->GetBool(QuestProgressionTab::kReadyBool));
  Wait(0.2);
  EXPECT_TRUE(tab.rewardRootAnimator()->GetBool(QuestProgressionTab::kReadyBool));
  EXPECT_EQ(Out(tab), (std::vector<bool>{false, false}));
  Wait(0.5);
  EXPECT_EQ(Out(tab), (std::vector<bool>{true, false}));
  Wait(0.5);
  EXPECT_EQ(Out(tab), (std::vector<bool>{true, true}));
  EXPECT_FALSE(tab.nextLevelBkgAndButtonRoot()->activeSelf());
  Wait(0.5);
  ASSERT_TRUE(tab.nextLevelBkgAndButtonRoot()->activeSelf());
  // A long wait shows that nothing moves on by itself once the button is there.
  Wait(5);
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::levelUp)) << "the sequence waits for the player";

  ASSERT_TRUE(Press(tab.nextLevelButton()));
  EXPECT_FALSE(tab.nextLevelBkgAndButtonRoot()->activeSelf());
  Step(2);
  ASSERT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::levelUp));
  LevelUpPopup* levelUp = LevelUp();
  ASSERT_NE(levelUp, nullptr);
  EXPECT_EQ(levelUp->levelTxt()->text(), "2");
  engine::GameObject* ok = levelUp->gameObject().transform().Find("Panel/OkButton") != nullptr
                               ? &levelUp->gameObject().transform().Find("Panel/OkButton")->gameObject()
                               : nullptr;
  ASSERT_NE(ok, nullptr);
  // This tap starts the claim. The next two attempts, a tap on the same button and a direct call
  // to Close(), must not start another.
  ASSERT_TRUE(engine::ui::EventSystem::Current().Press(*ok));
  // The waiting mask takes a second tap; a second press that reached the button is ignored too.
  EXPECT_FALSE(engine::ui::EventSystem::Current().Press(*ok));
  levelUp->Close();
  // Checked before any step or reply: the level advances locally at once, while the waiting mask
  // stays up until the backend answers.
  EXPECT_EQ(Player().levelInfos().nLevel(), 1) << "the device moves on before the reply";
  EXPECT_TRUE(Hud().IsWaitingMaskShown());
  Step();
  EXPECT_EQ(ScreenPosts(), std::vector<std::string>{"progression.claimLevelWin"});
  // The request names the level that was finished, 0, although the player is already at 1.
  EXPECT_EQ(
      qvDicTools::GetValueString(qvDicTools::GetValueDictionary(PostedRequest(m_nPosts), "oParams"), "nLevel", ""),
      "0");
  EXPECT_EQ(tab.goalTxt()->text(), "Level 3") << "the new level's tab";
  ASSERT_EQ(tab.objectivesList().size(), 1u) << "the next level has one objective";

  // The close animation ends: the popup hides and, half a second later, the cells come in.
  Wait(0.45);
  // After the close, the popup is gone by 0.45 seconds, the cell is back by about 1.05, and input
  // returns by about 1.65. The reply has not arrived yet, so the sequence does not depend on it.
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::levelUp));
  EXPECT_TRUE(tab.rewardRootAnimator()->GetBool(QuestProgressionTab::kReadyBool) == false);
  EXPECT_EQ(Out(tab), (std::vector<bool>{true})) << "the reused cell waits to come back in";
  EXPECT_FALSE(popup->bIsInteractable());
  Wait(0.6);
  EXPECT_EQ(Out(tab), (std::vector<bool>{false}));
  EXPECT_FALSE(popup->bIsInteractable());
  Wait(0.6);
  EXPECT_TRUE(popup->bIsInteractable());
  // The reply comes last here: it takes the waiting mask away and must not cause a second claim.
  Reply("progression.claimLevelWin", 0, R"({"nLevel":1,"aItemsGet":[],"xAvailableGame":63,"objectives":[]})");
  EXPECT_FALSE(Hud().IsWaitingMaskShown());
  EXPECT_EQ(ScreenPosts().size(), 1u) << "one claim for the double tap";
  popup->ClosePopup();
  FinishAnimations();
  EXPECT_FALSE(popup->gameObject().activeSelf());
}

// Runs each level's rewards through the level-up popup and compares the visible cells, in order,
// with the rows. A reward without a usable picture shows its text in a separate label, so the
// row's sprite number also decides which label is read.
TEST_F(ProgressionPopupTest, TheLevelUpRewardsFollowTheirKinds) {
  struct Row {
    std::string sText;
    int nSprite;  // of the level-up popup's reward sprites; -2 for the mini-game's, -1 for none
  };
  // Level 1 ends with "x2" for the two mini-games of level 2. In level 2, the last reward has
  // sprite number -1 and so is text only. Level 3 has five rewards for four cells, so x5 is
  // dropped together with the mini-game that level 4 would open.
  struct Case {
    int nLevel;
    std::vector<Row> rows;  // the shown cells, in order
  } cases[] = {
      // No blason picture in this build, and the emote is not in its table: both by sprite number.
      {1, {{"", 4}, {"", 7}, {"1 Villager", -1}, {"x2", -2}}},
      {2, {{"Max\n+1", 5}, {"x2", 3}, {"", 6}, {"x5", -1}}},
      // More rewards than cells: the first ones only, and no room left for the mini-game.
      {3, {{"x1", 0}, {"x2", 0}, {"x3", 0}, {"x4", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nLevel);
    SetLevel(c.nLevel, "[]");
    LevelUpPopup* popup = OpenPopup<LevelUpPopup>(NoMainPlacePopup::levelUp);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->levelTxt()->text(), std::to_string(c.nLevel + 2));
    std::size_t nShown = 0;
    for (const auto& cell : popup->rewardsArray()) {
      // Hidden cells are passed over without using up a row, and the assertion stops the test
      // before a surplus cell could read beyond the rows. The count after the loop catches the
      // opposite case, too few cells.
      if (!cell->gameObject().activeSelf()) continue;
      ASSERT_LT(nShown, c.rows.size());
      const Row& row = c.rows[nShown++];
      const bool bPicture = row.nSprite != -1;
      EXPECT_EQ(bPicture ? cell->rewardTxt()->text() : cell->rewardTxtWithoutSprite()->text(), row.sText);
      EXPECT_EQ(cell->rewardImg()->gameObject().activeSelf(), bPicture);
      if (bPicture) {
        EXPECT_EQ(cell->rewardImg()->sprite(),
                  row.nSprite == -2 ? popup->miniGameSprite() : popup->rewardSprite(row.nSprite));
      }
    }
    EXPECT_EQ(nShown, c.rows.size());
    // Hides the popup before the next row, so that it is opened again for the new level.
    Hud().HideNoMainPlacePopup(NoMainPlacePopup::levelUp, false);
  }
}

TEST_F(ProgressionPopupTest, InKidModeEnergyShowsAsGemsWithoutChangingTheLevelTable) {
  // Given before the popup opens, so the conversion happens while the cells are being filled.
  // Energy is the second reward of level 0, hence index 1 below.
  GiveKidPack();
  SetLevel(0, "[]");
  LevelUpPopup* popup = OpenPopup<LevelUpPopup>(NoMainPlacePopup::levelUp);
  ASSERT_NE(popup, nullptr);
  const LevelUpRewardItem& energy = *popup->rewardsArray().at(1);
  // Three energy become 24 gems, eight for each, drawn with sprite 2 instead of the item's own
  // sprite 1.
  EXPECT_EQ(energy.rewardTxt()->text(), "x24");
  EXPECT_EQ(energy.rewardImg()->sprite(), popup->rewardSprite(2));
  // The model is shared by whoever asks for level 0, so the conversion has to work on a copy.
  // Changing the item itself would convert it again at the next opening.
  const GameItem& item = LevelUp::GetLevelUpModel(0)->itemsGet().at(1);
  EXPECT_EQ(item.eType(), GameItem::ItemType::Energy) << "the design table keeps its item";
  EXPECT_EQ(item.nValue(), 3);
  EXPECT_EQ(item.nSpriteId(), 1);
}

// Here the pack arrives while the tab is on screen, so the existing cell must change from x3 to
// x24 without being opened again.
TEST_F(ProgressionPopupTest, TheTabsRewardsTurnToGemsWhenTheKidPackArrives) {
  SetLevel(0, "[]");
  ProgressionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  SpecialEventRewardItem& energy = *popup->progressionTab()->rewardList().at(1);
  EXPECT_EQ(energy.rewardText()->text(), "x3");
  GiveKidPack();
  EXPECT_EQ(energy.rewardText()->text(), "x24");
  EXPECT_EQ(LevelUp::GetLevelUpModel(0)->itemsGet().at(1).nValue(), 3);
}

}  // namespace

namespace {

// The three steps are chained by their end events: opening the popup on a complete level ends P1,
// and pressing the next-level button ends P2. P2 also names the areas to highlight.
TEST_F(ProgressionPopupTest, TheTutorialLiftsTheRewardAndObjectiveAreasAndTheNextLevelButtonEndsItsStep) {
  TutorialManager::LoadXml(R"(<TUTORIALS>
    <TUTORIAL sId="P1" endTuto="levelWin" nextTuto="P2"/>
    <TUTORIAL sId="P2" endTuto="claimLevel" mainPlacePopupText="str_progression_nextLevel" highlight="progressionObjectives" y="-900" bPopupBlockInput="false" nextTuto="P3"/>
    <TUTORIAL sId="P3" endTuto="quitQuest"/>
  </TUTORIALS>)");
  Player().DeserializeDatas("sTutoId:P1");
  SetLevel(0, R"([{"sObjectiveId":"o_play","nCurrentValue":5},{"sObjectiveId":"o_up","nCurrentValue":2}])", true);
  ProgressionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  FinishAnimations();
  EXPECT_EQ(Player().sCurrentTutorial(), "P2") << "the complete level ends the step that waits for it";
  EXPECT_TRUE(popup->closeButton()->interactable());
  QuestProgressionTab& tab = *popup->progressionTab();
  // The argument is a set of bits. Bit 1 asks for the objectives area and brings the reward area
  // with it, in that order, while bit 0 matches nothing in this popup.
  const std::vector<IFTUEPopupHud::FtueHighlightedObject> lifted = popup->ComputeHighlightList(1 << 1);
  ASSERT_EQ(lifted.size(), 2u);
  EXPECT_EQ(lifted[0].m_root, tab.rewardRoot());
  EXPECT_EQ(lifted[1].m_root, tab.objectiveRoot());
  // Each entry records the area's usual parent and its place among the siblings, which is what is
  // needed to put it back after it was lifted.
  EXPECT_EQ(lifted[1].m_normalParent, &tab.transform());
  EXPECT_EQ(lifted[1].m_nParentChildId, tab.objectiveRoot()->GetSiblingIndex());
  EXPECT_TRUE(popup->ComputeHighlightList(1 << 0).empty());
  // Longer than the whole sequence with two cells, whose button shows by 3.6 seconds.
  Wait(4);
  ASSERT_TRUE(tab.nextLevelBkgAndButtonRoot()->activeSelf());
  ASSERT_TRUE(Press(tab.nextLevelButton()));
  EXPECT_EQ(Player().sCurrentTutorial(), "P3");
}

}  // namespace

namespace {

// The claim's reply may take cells away while the new level's cells slide in, one by one.
TEST_F(ProgressionPopupTest, CellsTakenAwayWhileTheySlideInAreSkipped) {
  SetLevel(2, R"([{"sObjectiveId":"l2_win","nCurrentValue":3}])", true);
  ProgressionPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  QuestProgressionTab& tab = *popup->progressionTab();
  // With a single objective the button comes half a second sooner than with two, so 3.2 seconds
  // are enough.
  Wait(3.2);
  ASSERT_TRUE(Press(tab.nextLevelButton()));
  Step(2);
  ASSERT_NE(LevelUp(), nullptr);
  LevelUp()->Close();
  // The tab already holds the cells of the level it moved to, before any reply. These are the two
  // that the reply will remove.
  ASSERT_EQ(tab.objectivesList().size(), 2u) << "level 3 has two objectives";
  Wait(0.45 + 0.5 + 0.1);  // the popup hides, then the first cell comes in
  EXPECT_FALSE(popup->bIsInteractable());
  // The empty objectives list removes both cells after the first has come in and before the second
  // has, while the sequence still has work to do on them.
  Reply("progression.claimLevelWin", 0, R"({"nLevel":3,"aItemsGet":[],"xAvailableGame":63,"objectives":[]})");
  EXPECT_TRUE(tab.objectivesList().empty());
  // Time enough for the remaining stages: the sequence must reach its end and give input back, or
  // the popup could not be closed any more.
  Wait(1.5);
  EXPECT_TRUE(popup->bIsInteractable()) << "the sequence ends without the cells it lost";
}

}  // namespace
