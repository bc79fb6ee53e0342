/*
 * Drives the quests popup through the HUD of a simulated game and checks what its cells show, what
 * their buttons post and which tutorial steps they end. A test puts a level and a quest list into
 * the shared PlayerData, then opens the popup, which builds its cells from that state as it
 * appears. Button presses queue requests, a Step sends them, and a canned Reply plays the server's
 * part, after which both the player's data and the cells are checked. Level, quests and tutorial
 * step therefore have to be in place before the popup opens, and cells have to be fetched again
 * after it closes or its list is rebuilt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "account/quests/Quests.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "screens/quests/QuestItemPopup.h"
#include "screens/quests/QuestPopup.h"
#include "screens/tutorial/FTUEPopupHud.h"
#include "tests/testing/PlayerHand.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using Form = QuestItemPopup::Form;

// Completing levels 4 and 8 opens a slot each: the slots open at levels 0, 5 and 9.
constexpr const char* kLevels = R"(<LEVELUP>
 <LEVEL nLevel="0"></LEVEL><LEVEL nLevel="4"><GET eType="Custom" eIndex="QuestSpot" nValue="1"/></LEVEL>
 <LEVEL nLevel="8"><GET eType="Custom" eIndex="QuestSpot" nValue="1"/></LEVEL>
</LEVELUP>)";
// The three rewards cover the three ways a cell picks its picture: currency index 1 is expected as
// the Virtual sprite, index 0 as the Real one, and Energy is no currency, so that cell logs an
// error. The amounts come back in the checks as x40 and as 5 gems.
constexpr const char* kQuests = R"(<QUESTS>
 <QUEST sId="play" nGoalValue="3" rewardType="Currency" rewardIndex="1" rewardValue="40"/>
 <QUEST sId="win" questType="gameWin" nGoalValue="2" rewardType="Currency" rewardIndex="0" rewardValue="5"/>
 <QUEST sId="odd" nGoalValue="1" rewardType="Energy" rewardValue="2"/>
</QUESTS>)";

// Builds one quest as the JSON object the player data reads. The id is pasted in unescaped, so it
// must hold no quotes. State 0 gives a cell in progress and state 1 a completed one with its claim
// button.
std::string Quest(const char* sQuestId, int nQuestId, int nValue, int nState) {
  return R"({"sQuestId":")" + std::string(sQuestId) + R"(","nQuestId":)" + std::to_string(nQuestId) +
         R"(,"nCurrentValue":)" + std::to_string(nValue) + R"(,"nState":)" + std::to_string(nState) + "}";
}

class QuestPopupTest : public screen_testing::ScreenTest {
 protected:
  // GoogleTest constructs a new fixture for each test, so both tables are parsed again every time.
  // Level and quest list are left for the test to choose.
  QuestPopupTest() {
    LevelUp::LoadXml(kLevels);
    Quests::LoadXml(kQuests);
    PlayerData::instance()->Load();
    Backend();
  }

  static PlayerData& Player() { return *PlayerData::instance(); }
  // Levels count from 0 here while the screen's texts count from 1, so level 2 is the one the
  // player reads as 3. The value is written as loaded data, without the new-level event that
  // UpdateNewLevelInfosLocaly brings.
  static void SetLevel(int nLevel) {
    Player().levelInfos().SetupLevel(qvJSON::Deserialize(R"({"level":)" + std::to_string(nLevel) + "}").AsObject());
  }
  // A comma goes in once the list holds more than its opening bracket, so an empty vector gives a
  // valid empty array. The remaining time is in seconds.
  static void SetQuests(const std::vector<std::string>& quests, int nRemainTime = 3600) {
    std::string sList = "[";
    for (const std::string& sQuest : quests) sList += (sList.size() > 1 ? "," : "") + sQuest;
    Player().SetupQuests(qvJSON::Deserialize(sList + "]").AsList(), nRemainTime);
  }
  // Gems are the Real currency, index 0 in the quest table, so claiming "win" raises this number
  // by 5.
  static int Gems() {
    return Player().inventory().GetItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real));
  }
  // Lets the opening animation end before handing the popup out, so that presses and texts are
  // checked on a settled screen.
  QuestPopup* Open() {
    Hud().ShowPopup(Batiment::quests);
    FinishAnimations();
    return Hud().GetPopup<QuestPopup>(Batiment::quests);
  }
  // The popup object outlives its closing, so a test may still read it afterwards; its cells do
  // not.
  void Close() {
    Hud().GetPopup<QuestPopup>(Batiment::quests)->ClosePopup();
    FinishAnimations();
  }
  // Collecting the forms in cell order lets one comparison check both the number of cells and
  // their order.
  static std::vector<Form> Forms(const QuestPopup& popup) {
    std::vector<Form> forms;
    for (const QuestItemPopup* cell : popup.cells()) forms.push_back(cell->form());
    return forms;
  }
  // Goes through the event system instead of calling the button's handler, so the tap has to reach
  // the button on screen. The result converts to bool and carries the reason of a failure in sWhy.
  static engine::ui::TapResult Press(engine::ui::Button* button) {
    EXPECT_NE(button, nullptr);
    return engine::ui::EventSystem::Current().Press(button->gameObject());
  }
  // An absent key gives a marker text, so it cannot be confused with a parameter sent empty.
  std::string PostedParam(std::size_t nPost, const char* sKey) const {
    return qvDicTools::GetValueString(qvDicTools::GetValueDictionary(PostedRequest(nPost), "oParams"), sKey,
                                      "<absent>");
  }
  // The count returned is the index of the next request to be posted. Tests take it just before a
  // press and pass it to PostedMethods and PostedParam to see what that press sent.
  std::size_t LoginPosts() {
    // The requests the screens send come after the ones the fixture's own set-up queued.
    Step();
    return PostedMethods().size();
  }
  // Steps the simulation until the device's own clock has moved on far enough, so the wait may
  // overshoot by part of a step.
  void WaitReal(double fSeconds) {
    const double fEnd = device().time().realtimeSinceStartup() + fSeconds;
    while (device().time().realtimeSinceStartup() < fEnd) Step();
  }
};

// The fallback passed to Float is 0, so a key that cannot be read fails the comparison instead of
// passing on its default.
TEST_F(QuestPopupTest, TheScreensNumbersReadFromTheirSceneFile) {
  const SceneData& data = SceneData::Of("SceneData/QuestScreens");
  EXPECT_TRUE(data.Has("QuestItem.ClaimLength"));
  EXPECT_FLOAT_EQ(data.Float("Progression.StartDelay", 0), 2.0f);
  EXPECT_FLOAT_EQ(data.Float("RankedPlayer.OwnerScale", 0), 1.06f);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "QuestScreens"), 0u);
}

// There are three cells in every case. At level 5 with one quest, the slots of levels 0 and 5 are
// open and the one of level 9 is closed: the quest takes the first place, the second waits, and
// the third reads "10", which is 9 counted from 1.
TEST_F(QuestPopupTest, OneCellPerSlotRunningQuestsFirstThenWaitingThenClosedSlots) {
  struct Case {
    int nLevel;
    int nQuests;
    std::vector<Form> forms;
    std::vector<std::string> levelTexts;  // of the closed slots, in order
  } cases[] = {
      {5, 1, {Form::quest, Form::waiting, Form::levelNeeded}, {"10"}},
      {2, 0, {Form::waiting, Form::levelNeeded, Form::levelNeeded}, {"6", "10"}},
      {9, 2, {Form::quest, Form::quest, Form::waiting}, {}},
      // More running quests than open slots: they keep the first places, the list keeps its size.
      {2, 2, {Form::quest, Form::quest, Form::levelNeeded}, {"10"}},
      {9, 4, {Form::quest, Form::quest, Form::quest}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.nLevel) + ", quests " + std::to_string(c.nQuests));
    SetLevel(c.nLevel);
    std::vector<std::string> quests;
    // The quests share one table entry but get ids of their own, 10, 11 and so on, since a running
    // quest is looked up by its id.
    for (int n = 0; n < c.nQuests; ++n) quests.push_back(Quest("play", 10 + n, 1, 0));
    SetQuests(quests);
    QuestPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Forms(*popup), c.forms);
    std::vector<std::string> levels;
    for (const QuestItemPopup* cell : popup->cells()) {
      if (cell->form() == Form::levelNeeded) {
        levels.push_back(cell->levelNeedText()->text());
        EXPECT_EQ(cell->questTitle()->text(), "Opens at level");
        EXPECT_FLOAT_EQ(cell->canvasGroup()->alpha(), 0.5f);
        EXPECT_FALSE(cell->regenerateButton()->gameObject().activeSelf());
      }
      if (cell->form() == Form::waiting) {
        // A waiting cell stands for no quest, which the id -1 marks.
        EXPECT_EQ(cell->nQuestId(), -1);
        EXPECT_EQ(cell->regenerateText()->text(), "New quest now <sprite=1>50");
        // The button stays on even for a player who cannot pay the 50 gems; the price is checked
        // when it is pressed.
        EXPECT_TRUE(cell->regenerateButton()->interactable());
        EXPECT_FLOAT_EQ(cell->questImage()->color().a, 0.5f);
      }
    }
    EXPECT_EQ(levels, c.levelTexts);
    Close();
    EXPECT_TRUE(popup->cells().empty()) << "the cells live while the popup is shown";
  }
}

// Level 5 opens two slots, so both quests have one and the third cell is a closed slot. "win"
// stands at 2 of its goal of 2 with state 1, which swaps the progress part for the claim part.
TEST_F(QuestPopupTest, AQuestCellShowsItsTextsRewardAndTheRightPart) {
  SetLevel(5);
  SetQuests({Quest("play", 1, 1, 0), Quest("win", 2, 2, 1)});
  QuestPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  const std::vector<QuestItemPopup*> cells = popup->cells();
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0]->nQuestId(), 1);
  EXPECT_EQ(cells[0]->questRewardValue()->text(), "x40");
  // Compared with the quest's own text, so the cell is tested for passing it on and not for its
  // wording.
  EXPECT_EQ(cells[0]->questCurrentState()->text(), Player().GetQuestRunning(1)->GetQuestCurrentState());
  EXPECT_EQ(cells[0]->rewardType()->sprite(), cells[0]->currencySprite(GameItem::Currency::Virtual));
  EXPECT_TRUE(cells[0]->inProgressGameObject()->activeSelf());
  EXPECT_FALSE(cells[0]->completeGameObject()->activeSelf());
  EXPECT_EQ(cells[1]->rewardType()->sprite(), cells[1]->currencySprite(GameItem::Currency::Real));
  EXPECT_FALSE(cells[1]->inProgressGameObject()->activeSelf());
  EXPECT_TRUE(cells[1]->completeGameObject()->activeSelf());
  EXPECT_TRUE(cells[1]->claimButton()->interactable());
  EXPECT_FALSE(cells[1]->levelNeedRoot()->activeSelf());
}

TEST_F(QuestPopupTest, AQuestWhoseRewardIsNoCurrencyKeepsTheTemplatePictureAndSaysSo) {
  SetLevel(2);
  SetQuests({Quest("odd", 7, 0, 0)});
  QuestPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_FALSE(popup->cells().empty());
  // The picture in the template has no sprite, so null here means that the cell put none in. The
  // error is expected exactly once, for the one cell with such a reward.
  EXPECT_EQ(popup->cells()[0]->rewardType()->sprite(), nullptr);
  EXPECT_EQ(CountLogged(engine::LogType::Error, "is not a currency"), 1u);
}

TEST_F(QuestPopupTest, BelowTheQuestLevelOnlyTheLockedTextShows) {
  for (int nLevel : {0, 1, 2}) {
    SCOPED_TRACE(nLevel);
    SetLevel(nLevel);
    QuestPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    // The level changes while the popup is hidden; the new-level event runs the lock again.
    Player().levelInfos().UpdateNewLevelInfosLocaly(nLevel);
    // Quests open at level 2 counted from 0, which the locked text gives as 3.
    const bool bLocked = nLevel < 2;
    EXPECT_EQ(popup->lockedText()->gameObject().activeSelf(), bLocked);
    EXPECT_EQ(popup->container()->gameObject().activeSelf(), !bLocked);
    EXPECT_EQ(popup->questTimeText()->gameObject().activeSelf(), !bLocked);
    if (bLocked) {
      EXPECT_EQ(popup->lockedText()->text(), "Daily quests open at level 3");
    }
    Close();
  }
}

// The text shows hours and whole minutes, rounded down: 90 seconds read 0:01. After 30 seconds the
// old text still stands, and after 70, with about 20 left, it reads 0:00. At 190 seconds the
// renewal lies some 100 seconds in the past and the text has to stay at zero.
TEST_F(QuestPopupTest, TheTimeLeftIsRefreshedEveryMinuteAndReadsZeroOncePassed) {
  SetLevel(2);
  SetQuests({}, 90);
  QuestPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->questTimeText()->text(), "New quests in 0:01");
  WaitReal(30);
  EXPECT_EQ(popup->questTimeText()->text(), "New quests in 0:01") << "not rewritten before the minute";
  WaitReal(40);
  EXPECT_EQ(popup->questTimeText()->text(), "New quests in 0:00");
  WaitReal(120);
  EXPECT_EQ(popup->questTimeText()->text(), "New quests in 0:00") << "a passed renewal time is no huge number";
}

// The button goes off at once, the cell changes form when the claim animation ends, and the quest
// and gems change with the reply.
TEST_F(QuestPopupTest, ClaimSendsTheQuestPlaysTheAnimationThenWaitsForTheNextQuest) {
  SetLevel(2);
  SetQuests({Quest("win", 4, 2, 1)});
  const int nGems = Gems();
  QuestPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  QuestItemPopup* cell = popup->cells().at(0);
  const std::size_t nBefore = LoginPosts();
  ASSERT_TRUE(Press(cell->claimButton()));
  EXPECT_FALSE(cell->claimButton()->interactable());
  EXPECT_EQ(cell->form(), Form::quest) << "the claim animation plays first";
  Step();
  ASSERT_EQ(PostedMethods(nBefore), std::vector<std::string>{"quests.claimReward"});
  EXPECT_EQ(PostedParam(nBefore, "nQuestId"), "4");
  EXPECT_TRUE(FinishAnimations());
  EXPECT_EQ(cell->form(), Form::waiting);
  // The reply names just the quest. The 5 gems come from the reward in the quest table, and the
  // quest leaves the player's list.
  Reply("quests.claimReward", 0, R"({"nQuestId":4})");
  EXPECT_EQ(Player().GetQuestRunning(4), nullptr);
  EXPECT_EQ(Gems(), nGems + 5);
}

// Unlike a claim, a cancel has no animation to wait for: the cell changes on the press, while the
// quest stays in the player's list until the reply.
TEST_F(QuestPopupTest, CancelTurnsTheCellIntoAWaitingCellBeforeTheReply) {
  SetLevel(2);
  SetQuests({Quest("play", 3, 0, 0)});
  QuestPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  QuestItemPopup* cell = popup->cells().at(0);
  const std::size_t nBefore = LoginPosts();
  ASSERT_TRUE(Press(cell->cancelButton()));
  EXPECT_EQ(cell->form(), Form::waiting);
  Step();
  ASSERT_EQ(PostedMethods(nBefore), std::vector<std::string>{"quests.cancel"});
  EXPECT_EQ(PostedParam(nBefore, "nQuestId"), "3");
  Reply("quests.cancel", 0, R"({"nQuestId":3})");
  EXPECT_TRUE(Player().quests().empty());
  EXPECT_EQ(cell->form(), Form::waiting);
}

// The first press fails for lack of gems and must post nothing. With 60 more the second goes
// through, and 60 - 50 leaves the 10 checked at the end, so the player starts with none.
TEST_F(QuestPopupTest, ANewQuestCostsFiftyGemsAndTheReplyRebuildsTheList) {
  SetLevel(2);
  SetQuests({});
  QuestPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  const std::size_t nBefore = LoginPosts();
  ASSERT_TRUE(Press(popup->cells().at(0)->regenerateButton()));
  Step();
  EXPECT_TRUE(PostedMethods(nBefore).empty()) << "too few gems: nothing is sent";
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::InfoPopup));
  Hud().HideNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);

  Player().inventory().AddItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real), 60,
                                    GameItem::ItemSource::Unknown, true);
  QuestItemPopup* cell = popup->cells().at(0);
  ASSERT_TRUE(Press(cell->regenerateButton()));
  EXPECT_FALSE(cell->regenerateButton()->interactable());
  Step();
  ASSERT_EQ(PostedMethods(nBefore), std::vector<std::string>{"quests.askNewQuest"});
  // The list in the reply replaces the player's quests and the cells are rebuilt from it, so they
  // are read from the popup again instead of through the earlier pointer.
  Reply("quests.askNewQuest", 0, R"({"quests":[)" + Quest("play", 21, 0, 0) + R"(],"questsRemainTime":3600})");
  EXPECT_EQ(Gems(), 10);
  ASSERT_EQ(popup->cells().size(), 3u);
  EXPECT_EQ(popup->cells()[0]->form(), Form::quest);
  EXPECT_EQ(popup->cells()[0]->nQuestId(), 21);
}

// The 60 gems get the press past the client's own check, so that the refusal comes from the
// server's answer.
TEST_F(QuestPopupTest, ARefusedNewQuestLeavesTheButtonOffUntilTheNextShowing) {
  SetLevel(2);
  SetQuests({});
  Player().inventory().AddItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real), 60,
                                    GameItem::ItemSource::Unknown, true);
  QuestPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(Press(popup->cells().at(0)->regenerateButton()));
  Step();
  Reply("quests.askNewQuest", static_cast<int>(NetworkBDDManager::RequestError::LackCurrency), R"({})");
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::InfoPopup));
  EXPECT_FALSE(popup->cells().at(0)->regenerateButton()->interactable());
  Hud().HideNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
  Close();
  // Opening again builds new cells, and a new waiting cell starts with its button on.
  popup = Open();
  EXPECT_TRUE(popup->cells().at(0)->regenerateButton()->interactable());
}

TEST_F(QuestPopupTest, AClaimStepKeepsTheCloseButtonOffUntilARewardIsClaimed) {
  // Three steps in a chain: the popup's appearance ends Q1, the claim press ends Q2 and hiding the
  // popup ends Q3. Q2 turns off input blocking, so its tip lets the tap on the claim button
  // through.
  TutorialManager::LoadXml(R"(<TUTORIALS>
    <TUTORIAL sId="Q1" endTuto="goQuest" nextTuto="Q2"/>
    <TUTORIAL sId="Q2" endTuto="claimQuest" mainPlacePopupText="str_quest_claim" mainPlacePopupAnchor="None" y="-900" bPopupBlockInput="false" nextTuto="Q3"/>
    <TUTORIAL sId="Q3" endTuto="quitQuest"/>
  </TUTORIALS>)");
  Player().DeserializeDatas("sTutoId:Q1");
  SetLevel(2);
  SetQuests({Quest("win", 4, 2, 1)});
  QuestPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Player().sCurrentTutorial(), "Q2") << "the popup's appearance ends the step that waits for it";
  EXPECT_FALSE(popup->closeButton()->interactable());
  ASSERT_NE(Hud().ftuePopupHud(), nullptr) << "the next step's tip shows over the popup";
  // A tip anchored on the quest cells points at the first one, on the screen's axis.
  const engine::Vector3 vCell = popup->cells().at(0)->transform().position();
  // Height and depth come from the cell while x is forced to 0. An anchor that is not on this
  // popup, such as Castle, hands the given position back unchanged.
  EXPECT_EQ(popup->ComputePositionForAnchor(TutorialManager::mainPlaceTutorialAnchor::QuestItem, {5, 6, 7}),
            (engine::Vector3{0, vCell.y, vCell.z}));
  EXPECT_EQ(popup->ComputePositionForAnchor(TutorialManager::mainPlaceTutorialAnchor::Castle, {5, 6, 7}),
            (engine::Vector3{5, 6, 7}));
  const engine::ui::TapResult tap = Press(popup->cells().at(0)->claimButton());
  ASSERT_TRUE(tap) << tap.sWhy;
  // The step moves on with the press itself, before any reply to the claim.
  EXPECT_EQ(Player().sCurrentTutorial(), "Q3");
  EXPECT_TRUE(popup->closeButton()->interactable());
  Hud().HideFTUEPopup();
  Close();
  // Q3 names no next step, so the tutorial ends with an empty id.
  EXPECT_EQ(Player().sCurrentTutorial(), "") << "hiding the popup ends the quit step";
}

// A popup first made below the quest level, shown again after a login raised the level (a
// restart from the error popup, another account) without a new-level event: the quests show.
TEST_F(QuestPopupTest, APopupMadeBelowTheQuestLevelShowsTheQuestsOnceALaterLoginRaisedIt) {
  SetLevel(0);
  QuestPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->lockedText()->gameObject().activeSelf());
  Close();
  SetLevel(5);
  SetQuests({Quest("play", 1, 1, 0)});
  popup = Open();
  EXPECT_FALSE(popup->lockedText()->gameObject().activeSelf());
  EXPECT_TRUE(popup->container()->gameObject().activeSelf());
  EXPECT_TRUE(popup->questTimeText()->gameObject().activeSelf());
  EXPECT_EQ(Forms(*popup).at(0), Form::quest);
}

// The tutorial's step inside the quests popup ends when the player closes the popup: its tip,
// however a tap on it is answered, leaves the close button within reach, and never comes back
// over it. The game's own steps, and a blocking tip that a tap validates.
TEST_F(QuestPopupTest, TheQuestTutorialTipLeavesTheCloseButtonWithinReach) {
  using testing_support::PlayerHand;
  struct Case {
    const char* sName;
    const char* sXml;  // null: the shipped tutorial
    const char* sNext;
  };
  // The second table leaves out bPopupBlockInput, so its tip blocks input. Both cases run the same
  // ids and have to end on the same step.
  const Case cases[] = {
      {"shipped", nullptr, "TUTO2_005"},
      {"blocking tip", R"(<TUTORIALS>
        <TUTORIAL sId="TUTO2_003" endTuto="goQuest" nextTuto="TUTO2_004"/>
        <TUTORIAL sId="TUTO2_004" mainPlacePopupText="str_tuto_004" mainPlacePopupAnchor="QuestItem"
                  endTuto="quitQuest" nextTuto="TUTO2_005"/>
        <TUTORIAL sId="TUTO2_005" endTuto="goCollection"/>
      </TUTORIALS>)",
       "TUTO2_005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sName);
    if (c.sXml != nullptr)
      TutorialManager::LoadXml(c.sXml);
    else
      TutorialManager::Init();
    // Each round puts the player back on the step that waits for the popup, so a case does not
    // depend on where the one before it stopped.
    Player().DeserializeDatas("sTutoId:TUTO2_003");
    // At level 0 the popup opens locked, and its appearance must still end the goQuest step.
    SetLevel(0);
    QuestPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(Player().sCurrentTutorial(), "TUTO2_004");
    auto* tip = dynamic_cast<FTUEPopupHud*>(Hud().ftuePopupHud());
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->gameObject().activeSelf()) << "the step's tip shows over the popup";
    // The player taps the tip twice, then the close button.
    for (int n = 0; n < 2; ++n) {
      // The body is looked up again for each tap because the first one may have taken the tip
      // away; then there is nothing to press and the round just steps on. The close button has to
      // work either way.
      if (engine::GameObject* body = PlayerHand::Find(engine::ui::EventSystem::PathOf(tip->gameObject()) + "/Popup"))
        PlayerHand::Press(*body);
      Step();
    }
    const engine::ui::TapResult close = Press(popup->closeButton());
    ASSERT_TRUE(close) << close.sWhy;
    FinishAnimations();
    EXPECT_FALSE(Hud().GetPopupObject(Batiment::quests)->activeSelf());
    EXPECT_EQ(Player().sCurrentTutorial(), c.sNext);
    // Clears the tip of the following step so that it does not lie over the popup in the next
    // round.
    Hud().HideFTUEPopup();
  }
}

}  // namespace
