/*
 * Covers how the hub turns tutorial data into what the player sees: masks for buildings and sites,
 * bubbles, the instructor, the intro, mini-game unlocks, and the badges and labels. A test sets a
 * step or changes the player, then calls the hub directly or lets the player's events reach it.
 * Server calls are observed as posted method names after a Step, and answered with Reply where a
 * test goes on to a second call. The player, the tutorial data and the HUD are shared by the hub
 * and the tests, so the order of the calls within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "screens/collection/NewMiniGamePopup.h"
#include "screens/main_place/CastleButton.h"
#include "screens/main_place/MainPlaceBatiment.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "screens/main_place/MainPlaceNotificationsPopup.h"
#include "screens/tutorial/FTUEPopupHud.h"
#include "screens/tutorial/FtueMainPlaceIntro.h"
#include "tests/testing/PlayerHand.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;

// Each step isolates one route through CheckTutorialPopup: a plain bubble with a hand, a bubble
// with an instructor, the intro, an unlock without any text, and a step that shows nothing.
// INSTRUCTOR and UNLOCK lead to SILENT, so reaching SILENT proves that the step ended.
constexpr const char* kSteps = R"(<TUTORIALS>
 <TUTORIAL sId="BUBBLE" mainPlaceButton="quests" mainPlaceInteractableButton="quests" mainPlacePopupText="str_tuto_003"
  mainPlacePopupAnchor="Quests" handAnchor="Collection" tutoEndFlag="firstJoker" welcomePackAlert="2" endTuto="goQuest" nextTuto=""/>
 <TUTORIAL sId="INSTRUCTOR" mainPlaceButton="" mainPlaceInteractableButton="" mainPlacePopupText="str_tuto_003"
  bHasInstructor="true" validationAction="next" endTuto="codeForced" nextTuto="SILENT"/>
 <TUTORIAL sId="INTRO" mainPlaceButton="" mainPlaceInteractableButton="" mainPlacePopupText="str_tuto_003"
  bHasInstructor="true" bMainPlaceFtueIntro="true" endTuto="codeForced" nextTuto=""/>
 <TUTORIAL sId="UNLOCK" mainPlaceButton="" mainPlaceInteractableButton="" miniGameUnlock="SnowArena|Picking"
  validationAction="next" endTuto="codeForced" nextTuto="SILENT"/>
 <TUTORIAL sId="SILENT" mainPlaceButton="" mainPlaceInteractableButton="" bAllowMessage="false" endTuto="endGame" nextTuto=""/>
</TUTORIALS>)";

class MainPlaceTutorialTest : public screen_testing::ScreenTest {
 protected:
  // The steps and the backend are in place before the hub is first shown, since showing it may
  // already consult them.
  MainPlaceTutorialTest() {
    TutorialManager::LoadXml(kSteps);
    PlayerData::instance()->bIsNewPlayer(false);
    Backend();
    Hud().ShowMainPlace();
    m_hub = Hud().GetHud<MainPlaceMenu>(GameHudType::mainPlace);
  }
  MainPlaceMenu& Hub() { return *m_hub; }
  static void OnStep(const std::string& sStep) { PlayerData::instance()->DeserializeDatas("sTutoId:" + sStep); }
  // Counts exact matches among the methods posted so far. Nothing is reset between calls, so a
  // second post is expected as 2, not as 1.
  std::size_t Posted(const std::string& sMethod) const {
    std::size_t n = 0;
    for (const std::string& s : PostedMethods()) n += s == sMethod ? 1 : 0;
    return n;
  }
  MainPlaceMenu* m_hub = nullptr;
};

TEST_F(MainPlaceTutorialTest, TheMasksDecideShownRespondingSitesAndTheCastlesLook) {
  struct Case {
    // Bit 0 is the castle and bit 5 the shop. In the fourth row 0b100001 shows both, but 0b000001
    // lets just the castle respond, so the shop is not available. In the last row the castle may
    // respond but is not shown, so its button stays off while its look stays active.
    int xShown, xInteractable;
    bool bFirstPartyDone;
    bool bCastleShown, bCastleButton, bCastleLook, bShopAvailable;
  } cases[] = {
      // Without a party and before the first party's tutorial the castle never responds.
      {-1, -1, false, true, false, false, true},
      {0b100000, 0b100000, false, false, false, false, true},
      // Once that tutorial is done (a flag that stays), the masks decide.
      {-1, -1, true, true, true, true, true},
      {0b100001, 0b000001, true, true, true, true, false},
      {0b000000, -1, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.xShown) + "/" + std::to_string(c.xInteractable) + " " +
                 std::to_string(c.bFirstPartyDone));
    // The flag cannot be taken back within the test, so the rows that need it unset have to come
    // first.
    if (c.bFirstPartyDone)
      PlayerData::instance()->FlagTutoDone(static_cast<int>(TutorialManager::tutoCondition::firstParty));
    Hub().ShowAndSetInteractableBatiment(c.xShown, c.xInteractable);
    engine::GameObject* castle = Hub().building(Batiment::castle);
    EXPECT_EQ(castle->activeSelf(), c.bCastleShown);
    EXPECT_EQ(castle->GetComponent<engine::ui::Button>()->interactable(), c.bCastleButton);
    // The castle's look and caption follow its own flag, shown or not.
    const auto* castleButton = castle->GetComponent<CastleButton>();
    EXPECT_EQ(castleButton->descriptionText()->activeSelf(), c.bCastleLook);
    // The comparison yields true for the inactive sprite, hence the negated flag on the other
    // side.
    EXPECT_EQ(castleButton->btnImg()->sprite() == castleButton->inactiveSprite(), !c.bCastleLook);
    EXPECT_EQ(PlayerData::instance()->bIsShopAvailable(), c.bShopAvailable);
    if (!c.bCastleShown) {
      EXPECT_NE(Hub().constructionFx(Batiment::castle), nullptr) << "a site where the building is not shown";
    }
  }
}

TEST_F(MainPlaceTutorialTest, AShownBuildingCompletesItsConstructionSite) {
  // Empty masks show no building, which makes the hub create a site for the post.
  Hub().ShowAndSetInteractableBatiment(0, 0);
  engine::GameObject* site = Hub().constructionFx(Batiment::post);
  ASSERT_NE(site, nullptr);
  EXPECT_FALSE(site->activeSelf()) << "made switched off";
  Hub().ShowAndSetInteractableBatiment(-1, -1);
  // The same site object is used again: it is switched on when its building appears and plays its
  // completion from there.
  EXPECT_TRUE(site->activeSelf());
  Step(2);
  EXPECT_TRUE(site->GetComponent<engine::Animator>()->IsInState("Complete"));
  // Once complete, the site is no longer drawn over the building.
  const engine::ui::Image* square = site->transform().Find("Site")->gameObject().GetComponent<engine::ui::Image>();
  // The square is still visible when the state is entered; it fades out during the animation and
  // is checked again once that has finished.
  EXPECT_GT(square->EffectiveColor().a, 0.5f);
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(square->EffectiveColor().a, 0);
  Hub().ShowAndSetInteractableBatiment(0, 0);
  EXPECT_EQ(Hub().constructionFx(Batiment::post), site) << "a site once made is kept";
}

TEST_F(MainPlaceTutorialTest, ABubbleStepPointsTheHandSetsTheAlertAndSendsItsFlagOncePerCall) {
  OnStep("BUBBLE");
  // Starts as false so that the true expected below must have been written by the call.
  bool bAllow = false;
  EXPECT_TRUE(Hub().CheckTutorialPopup(bAllow));
  EXPECT_TRUE(bAllow);
  ASSERT_NE(Hud().ftuePopupHud(), nullptr);
  ASSERT_NE(Hud().handCursor(), nullptr);
  EXPECT_TRUE(Hud().handCursor()->activeSelf());
  Step();
  // The step's tutoEndFlag is sent to the server as soon as the bubble is shown, without waiting
  // for the step to end.
  EXPECT_EQ(Posted("user.saveTutorialMask"), 1u);
  // The alert of the step's welcomePackAlert appears under the details root, which the intro step
  // below switches off instead.
  EXPECT_TRUE(Hub().detailsRoot()->activeSelf());
  // The first call is answered before the check is repeated, so the second post does not depend on
  // a request still being open.
  Reply("user.saveTutorialMask", 0);
  Hub().CheckTutorialPopup(bAllow);
  Step();
  EXPECT_EQ(Posted("user.saveTutorialMask"), 2u) << "one per call";
}

TEST_F(MainPlaceTutorialTest, TheInstructorStepsBubbleEndsTheStepAndRunsTheNext) {
  OnStep("INSTRUCTOR");
  bool bAllow = false;
  EXPECT_TRUE(Hub().CheckTutorialPopup(bAllow));
  // A step with an instructor uses the second kind of bubble, not the one returned by
  // ftuePopupHud.
  ASSERT_NE(Hud().ftuePopupHudV2(), nullptr);
  // Stands in for the player finishing the bubble. The step's end is codeForced, so the hub has to
  // end it itself, and nextTuto then makes SILENT current.
  Hub().OnEndInstructorPopup();
  EXPECT_EQ(PlayerData::instance()->sCurrentTutorial(), "SILENT") << "the step ended on the hub's own event";
}

TEST_F(MainPlaceTutorialTest, TheIntroStepPlaysTheIntroWithTheInstructorHiddenAndTheDetailsOff) {
  OnStep("INTRO");
  bool bAllow = false;
  // The result is already true while the intro plays, although the bubble with the instructor
  // comes later.
  EXPECT_TRUE(Hub().CheckTutorialPopup(bAllow));
  EXPECT_NE(Hub().gameObject().GetComponentInChildren<FtueMainPlaceIntro>(), nullptr);
  EXPECT_FALSE(Hub().instructorImage()->gameObject().activeSelf());
  EXPECT_FALSE(Hub().detailsRoot()->activeSelf());
  // Called by hand in place of the intro's end: it brings the instructor back and opens the bubble
  // that was held back.
  Hub().ShowPopupAfterFtueIntro();
  EXPECT_TRUE(Hub().instructorImage()->gameObject().activeSelf());
  EXPECT_NE(Hud().ftuePopupHudV2(), nullptr);
}

TEST_F(MainPlaceTutorialTest, AnUnlockOnlyStepUnlocksReportsAndShowsTheGamesAndReturnsFalse) {
  OnStep("UNLOCK");
  bool bAllow = false;
  // The step has no bubble text, so the answer is false even though the unlock leads to a popup of
  // its own.
  EXPECT_FALSE(Hub().CheckTutorialPopup(bAllow));
  // One bit per game, placed by its enum value. The comparison masks out other bits, so games that
  // were available before do not disturb it.
  const int xUnlocked = (1 << static_cast<int>(MiniGames::SnowArena)) | (1 << static_cast<int>(MiniGames::Picking));
  EXPECT_EQ(PlayerData::instance()->ComputeAvailableMiniGameMask() & xUnlocked, xUnlocked);
  Step();
  ASSERT_EQ(Posted("minigame.unlock"), 1u);
  ASSERT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::newMiniGameUnlock));
  auto* popup = Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::newMiniGameUnlock)->GetComponent<NewMiniGamePopup>();
  // Two games were unlocked, and the popup takes one press for each. The animations have to finish
  // before each press, and once more after the last one before the step counts as ended.
  for (int n = 0; n < 2; ++n) {
    ASSERT_TRUE(FinishAnimations());
    popup->OnPress();
  }
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(PlayerData::instance()->sCurrentTutorial(), "SILENT") << "its end validates the step";
}

TEST_F(MainPlaceTutorialTest, ACompleteLevelShowsNothingAndAllowsMessages) {
  OnStep("BUBBLE");
  // A finished level takes precedence over the step: BUBBLE would otherwise open its bubble, as an
  // earlier test shows.
  PlayerData::instance()->levelInfos().SetupLevel(
      qvJSON::Deserialize(R"({"level":1,"bLevelComplete":true})").AsObject());
  bool bAllow = false;
  EXPECT_FALSE(Hub().CheckTutorialPopup(bAllow));
  EXPECT_TRUE(bAllow);
  EXPECT_EQ(Hud().ftuePopupHud(), nullptr);
}

// --- Badges and labels ---------------------------------------------------------------------------

TEST_F(MainPlaceTutorialTest, ThePostBadgeCountsTheInboxWhateverTheUpdatesCarry) {
  const auto player = PlayerData::instance();
  MainPlaceNotificationsPopup* post = Hub().notification(Batiment::post);
  ASSERT_NE(post, nullptr);
  player->UpdateMessage(qvJSON::Deserialize(R"({"m1":{"eType":0},"m2":{"eType":0}})").AsObject());
  EXPECT_EQ(post->nValue(), 2);
  // The poll sends the whole set again with one new message.
  player->UpdateMessage(qvJSON::Deserialize(R"({"m1":{"eType":0},"m2":{"eType":0},"m3":{"eType":0}})").AsObject());
  // The messages are told apart by their ids. The update carries three entries, two of them known,
  // so the badge goes from 2 to 3 and not to 5.
  EXPECT_EQ(post->nValue(), 3);
  player->RemoveMessage("m2");
  EXPECT_EQ(post->nValue(), 2);
  player->RemoveMessage("m1");
  player->RemoveMessage("m3");
  // Removing the same message twice must not count twice; the badge stays at 0 and does not go
  // below it.
  player->RemoveMessage("m3");
  EXPECT_EQ(post->nValue(), 0);
}

TEST_F(MainPlaceTutorialTest, TheHomeBadgeCountsCustomisationsWonWhileShownAndClearsOnTheBuilding) {
  MainPlaceNotificationsPopup* home = Hub().notification(Batiment::home);
  ASSERT_NE(home, nullptr);
  Hub().OnCustomAcquisitionAdd(GameItem::CustoType::BlasonRare, "b1");
  EXPECT_EQ(home->nValue(), 1);
  Hud().HideMainPlace();
  // The hub is still called while hidden, so it is the hub itself that has to ignore the item.
  Hub().OnCustomAcquisitionAdd(GameItem::CustoType::BlasonRare, "b2");
  EXPECT_EQ(home->nValue(), 1) << "not while the hub is hidden";
  Hud().ShowMainPlace();
  // With the options popup already open, the home popup is refused. The press must clear the badge
  // before that refusal can matter.
  Hud().ShowPopup(Batiment::options);
  Hub().OnBatimentPress(static_cast<int>(Batiment::home));
  EXPECT_EQ(home->nValue(), 0) << "cleared even when the popup is refused";
}

TEST_F(MainPlaceTutorialTest, TheLevelLabelFollowsTheLevelWhileShown) {
  PlayerData::instance()->m_onLevelChange(4);
  // The level in the event counts from 0 and the label from 1, so 4 is shown as 5. The later 6
  // would read 7 if the hidden hub still listened.
  EXPECT_EQ(Hub().progressionLabel()->text(), "5");
  Hud().HideMainPlace();
  PlayerData::instance()->m_onLevelChange(6);
  EXPECT_EQ(Hub().progressionLabel()->text(), "5");
}

TEST_F(MainPlaceTutorialTest, EveryBuildingHasItsBadgeAndPlacesItsBubbleAndHand) {
  for (int n = 0; n < MainPlaceMenu::kBuildingSlots; ++n) {
    const auto e = static_cast<Batiment>(n);
    ASSERT_NE(Hub().building(e), nullptr) << n;
    EXPECT_NE(Hub().notification(e), nullptr) << n;
    EXPECT_NE(Hub().building(e)->GetComponent<MainPlaceBatiment>(), nullptr);
    const engine::Vector3 vTop = Hub().ComputePositionForBatiment(e);
    const engine::Vector3 vBuilding = Hub().building(e)->transform().position();
    EXPECT_GT(vTop.y, vBuilding.y);
    // The hand's place is the building's height lowered by 960 units, independent of the bubble's
    // place above the building.
    EXPECT_FLOAT_EQ(Hub().ComputeHandPositionForBatiment(e).y, vBuilding.y - 960);
    // The badge stands on the building's anchor and moves with it.
    const engine::Vector3 vBadge = Hub().notification(e)->transform().position();
    // With true as second argument the position is the badge's anchor, which lies to the side of
    // the building's centre.
    const engine::Vector3 vAnchor = Hub().ComputePositionForBatiment(e, true);
    EXPECT_NEAR(vBadge.x, vAnchor.x, 0.01f);
    EXPECT_NEAR(vBadge.y, vAnchor.y, 0.01f);
    EXPECT_NE(vAnchor.x, vBuilding.x);
    // Being a child of the building is what makes the badge move along with it.
    EXPECT_EQ(Hub().notification(e)->transform().parent(), &Hub().building(e)->transform());
  }
  EXPECT_EQ(Hub().ComputePositionForBatiment(Batiment::progression), engine::Vector3{}) << "no building: the origin";
}

// The game's own tips on the hub point at the play button, the quests and the collection without
// covering them: every point of the target still takes a tap.
TEST_F(MainPlaceTutorialTest, TheShippedTipsLeaveWhatTheyPointAtWhollyTappable) {
  // Replaces the fixture's small steps with the game's own tutorial data.
  TutorialManager::Init();
  struct Case {
    const char* sStep;
    Batiment eTarget;  // progression: the play button
  } cases[] = {
      {"TUTO2_001", Batiment::progression}, {"TUTO2_003", Batiment::quests}, {"TUTO2_005", Batiment::collection}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sStep);
    OnStep(c.sStep);
    Hub().CheckTutorialBatiments();
    bool bAllowMessage = true;
    ASSERT_TRUE(Hub().CheckTutorialPopup(bAllowMessage));
    Step();
    ASSERT_NE(Hud().ftuePopupHud(), nullptr);
    // Progression has no building, so the row that names it is mapped to the play button.
    const engine::GameObject* target =
        c.eTarget == Batiment::progression ? &Hub().playButton()->gameObject() : Hub().building(c.eTarget);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(testing_support::PlayerHand::ReachablePoints(*target), 81);
    // The bubble and the hand are taken away before the next row, or they could cover its target.
    Hud().HideFTUEPopup();
    Hud().HideHandCursor();
  }
}

}  // namespace
