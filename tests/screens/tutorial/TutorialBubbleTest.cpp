/*
 * Runs the tutorial bubble through the Hud as the game does and watches its taps, typing, moving
 * tip, name entry and instructor. The fixture loads a tutorial of two steps and makes the player a
 * known one; a test then picks the current step, sets how the text appears and shows the bubble.
 * The simulation has to be stepped for typing, movement and requests to progress. The name tests
 * also answer the posted request themselves, as the step is validated only when a good reply
 * arrives.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/tutorial/FTUEPopupHud.h"
#include "screens/tutorial/FtueMainPlaceIntro.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace {

using Tip = TutorialManager::popupTipPosition;
using End = TutorialManager::endTutorialType;

// Two steps that differ in what ends them: VALID ends on the validation of the bubble, SILENT does
// not. Neither names a next step, so once VALID has ended the current tutorial is the empty
// string.
constexpr const char* kSteps = R"(<TUTORIALS>
 <TUTORIAL sId="VALID" endTuto="tutoValidation" nextTuto=""/>
 <TUTORIAL sId="SILENT" endTuto="endGame" nextTuto=""/>
</TUTORIALS>)";

class TutorialBubbleTest : public screen_testing::ScreenTest {
 protected:
  TutorialBubbleTest() {
    TutorialManager::LoadXml(kSteps);
    PlayerData::instance()->bIsNewPlayer(false);
  }
  // Sets the current step through the player's saved data text, for example "sTutoId:VALID", which
  // must name a step of kSteps.
  void OnStep(const std::string& sStep) { PlayerData::instance()->DeserializeDatas("sTutoId:" + sStep); }
  // Shows a first bubble if the Hud has none, so that a test can change its settings before the
  // show it is about. Later shows reuse the same object, which is why tests keep the reference
  // across them.
  FTUEPopupHud& Bubble() {
    if (Hud().ftuePopupHud() == nullptr) Hud().ShowFTUEPopup("str_tuto_001", {0, 0, 0}, Tip::None);
    return *dynamic_cast<FTUEPopupHud*>(Hud().ftuePopupHud());
  }
  // Shares its name with the stepping method of ScreenTest, which it would hide without the
  // using-declaration below. Step(true, End::endGame) builds step data, while Step() and Step(7)
  // advance the simulation.
  static TutorialManager::TutorialData Step(bool bBlock, End eEnd, const char* sTxt = "str_tuto_001") {
    TutorialManager::TutorialData step;
    step.m_sPopupTxt = sTxt;
    step.m_bPopupBlockInput = bBlock;
    step.m_endTutorialType = eEnd;
    return step;
  }
  using ScreenTest::Step;
};

// What a tap does, over blocking, typing, a validation action and a step that ends on the tap.
TEST_F(TutorialBubbleTest, TapsValidateOrCompleteTheTypingByTheBubblesKind) {
  struct Case {
    const char* sWhat;
    // bStepEndsOnTap selects the player's current step, not the data passed to the show, whose end
    // type is endGame in each row. bWaitForTyping lets the text finish before the first tap.
    bool bBlock, bTyping, bAction, bStepEndsOnTap, bWaitForTyping;
    // True only in the rows that have both bBlock and bAction: the flag alone, without an action
    // to validate, leaves the background open.
    bool bBlocking;  // the background blocks after the show
    bool bShownAfter1, bShownAfter2;
    // Counted after both taps. With typing and blocking, the first tap completes the text and the
    // second runs the action, giving 1; without typing the first tap already gives 1 and no second
    // one follows.
    int nActionsAfter2;
    bool bHintAfter1;
  } cases[] = {
      {"not blocking: its action is not kept", false, false, true, false, false, false, true, true, 0, false},
      {"nothing to do: taps are ignored", false, false, false, false, false, false, true, true, 0, false},
      {"a step ending on the tap hides a ready bubble", false, false, false, true, false, false, false, false, 0,
       false},
      {"typing, not blocking: never ready", false, true, false, true, false, false, true, true, 0, false},
      {"typing, blocking: first tap completes, second validates", true, true, true, false, false, true, true, false, 1,
       true},
      {"blocking without typing validates at once", true, false, true, false, false, true, false, false, 1, false},
      {"blocking, typed to its end: ready by itself", true, true, true, false, true, true, false, false, 1, false},
      {"a blocking flag without reason does not block", true, false, false, false, false, false, true, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sWhat);
    OnStep(c.bStepEndsOnTap ? "VALID" : "SILENT");
    FTUEPopupHud& bubble = Bubble();
    // Set before the show, because the show decides at once whether the bubble starts ready or has
    // to type first.
    bubble.bProgressiveText(c.bTyping);
    int nActions = 0;
    std::function<void()> action;
    // Left empty in the rows without an action, so the bubble receives an empty std::function and
    // has nothing to validate.
    if (c.bAction) action = [&] { ++nActions; };
    Hud().ShowFTUEPopup(Step(c.bBlock, End::endGame), {0, 0, 0}, {}, action);
    EXPECT_EQ(bubble.IsBlocking(), c.bBlocking);
    EXPECT_EQ(bubble.bReadyToPress(), !c.bTyping);
    if (c.bWaitForTyping) {
      // Long enough for the whole text to be typed. A blocking bubble then becomes ready without a
      // tap and shows its hint to press.
      sim().RunFor(20);
      EXPECT_FALSE(bubble.IsTyping());
      EXPECT_TRUE(bubble.bReadyToPress());
      EXPECT_TRUE(bubble.pressToContinue()->activeSelf());
    } else {
      Step();
    }
    bubble.OnTutoValidation();
    EXPECT_EQ(bubble.gameObject().activeSelf(), c.bShownAfter1);
    if (c.bShownAfter1) {
      EXPECT_EQ(bubble.pressToContinue()->activeSelf(), c.bHintAfter1);
      if (c.bTyping) {
        EXPECT_FALSE(bubble.IsTyping()) << "a tap completes the typing";
        // A tap lifts the limit far above the length of the text, whereas typing that runs to its
        // end stops at the exact character count.
        EXPECT_EQ(bubble.label()->maxVisibleCharacters(), 99999);
      }
    }
    if (c.bStepEndsOnTap) {
      EXPECT_EQ(PlayerData::instance()->sCurrentTutorial(), "") << "the tap moved the tutorial on";
    }
    // A bubble hidden by the first tap gets no second one, so its action count stays what the
    // first tap made it.
    if (bubble.gameObject().activeSelf()) bubble.OnTutoValidation();
    EXPECT_EQ(bubble.gameObject().activeSelf(), c.bShownAfter2);
    EXPECT_EQ(nActions, c.nActionsAfter2);
    // Some rows end with the bubble still shown; hiding it keeps them from reaching into the next
    // row.
    Hud().HideFTUEPopup();
  }
}

TEST_F(TutorialBubbleTest, TheTextTypesOutAtItsSpeedAndNamesThePlayer) {
  PlayerData::instance()->SetName("Ada");
  FTUEPopupHud& bubble = Bubble();
  bubble.bProgressiveText(true);
  Hud().ShowFTUEPopup("str_tuto_001", {0, 0, 0}, Tip::None);
  EXPECT_EQ(bubble.label()->maxVisibleCharacters(), 0);
  const int nTotal = bubble.label()->characterCount();
  // The text must be longer than half a second of typing can show, or the upper bound below would
  // prove nothing.
  ASSERT_GT(nTotal, 10);
  // Ten characters a second give about 5 here; the bounds of 3 and 6 leave room for where the
  // frames fall.
  sim().RunFor(0.5);
  const int nHalfSecond = bubble.label()->maxVisibleCharacters();
  EXPECT_GE(nHalfSecond, 3);
  EXPECT_LE(nHalfSecond, 6) << "about ten characters a second";
  // The time for the whole text plus a spare second: 40 characters at ten a second would get 5
  // seconds.
  sim().RunFor(nTotal / bubble.charBySecond() + 1);
  EXPECT_EQ(bubble.label()->maxVisibleCharacters(), nTotal);
  EXPECT_FALSE(bubble.bReadyToPress()) << "a non-blocking bubble never becomes ready by typing";
  // A new show stops the earlier typing.
  bubble.bProgressiveText(false);
  Hud().ShowFTUEPopup("str_tuto_000", {0, 0, 0}, Tip::None);
  EXPECT_FALSE(bubble.IsTyping());
  EXPECT_EQ(bubble.label()->text().find("%PLAYERNAME%"), std::string::npos);
}

TEST_F(TutorialBubbleTest, TheTipBobsOnItsSideAndStaysPutWhenAsked) {
  FTUEPopupHud& bubble = Bubble();
  struct Case {
    Tip eTip;
    bool bBobs;
    float fScaleY;
    // The side of the target on which the body hangs: 1 puts it below, -1 above, and 0 makes both
    // ends of the movement zero for a bubble without a tip.
    float fSign;
  } cases[] = {{Tip::Up, true, -1, 1}, {Tip::Down, true, 1, -1}, {Tip::None, false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.eTip));
    bubble.Setup("str_tuto_001", {150, 400, 0}, c.eTip, false);
    EXPECT_EQ(bubble.IsBobbing(), c.bBobs);
    // The body stands beside the tip, its centre half its height further on: a tip pointing up
    // hangs the body below the target, one pointing down sets it above. The tip bobs on the
    // target's side of the body, around the target.
    const float fOffset = -c.fSign * engine::ui::RectTransform::Of(*bubble.popupRoot())->size().y * 0.5f;
    // The ends are relative to the body. With Up and a body 200 high, fOffset is -100 and the ends
    // are 140 and 180; the body's centre is at 400 - 60 - 100 = 240, so the tip swings between 380
    // and 420 around the target. With Down the ends are -140 and -180, so the "min" is the larger
    // number.
    EXPECT_FLOAT_EQ(bubble.fMoveMinY(), c.fSign * 40 - fOffset);
    EXPECT_FLOAT_EQ(bubble.fMoveMaxY(), c.fSign * 80 - fOffset);
    if (!c.bBobs) continue;
    EXPECT_EQ(bubble.tip()->transform().localScale().y, c.fScaleY);
    EXPECT_FLOAT_EQ(bubble.popupRoot()->transform().position().y, 400 - c.fSign * 60 + fOffset);
    const auto corners = engine::ui::RectTransform::Of(*bubble.popupRoot())->GetWorldCorners();
    // Either the lower edge is above the target or the upper edge is below it.
    EXPECT_TRUE(corners[0].y > 400 || corners[1].y < 400) << "the body leaves the target's point free";
    // Start beyond any real height, so that the first sample replaces both.
    float fLow = 1e9f, fHigh = -1e9f;
    for (int n = 0; n < 40; ++n) {
      Step();
      const float fY = bubble.tip()->transform().localPosition().y;
      fLow = std::min(fLow, fY);
      fHigh = std::max(fHigh, fY);
      EXPECT_FLOAT_EQ(bubble.tip()->transform().localPosition().x, 150) << "only its height moves";
    }
    // The ends are sorted first because Down gives them in falling order. The tolerance of 5 is
    // there because a frame need not land exactly on an end of the swing.
    EXPECT_NEAR(std::min(fLow, fHigh), std::min(c.fSign * 40, c.fSign * 80) - fOffset, 5);
    EXPECT_NEAR(std::max(fLow, fHigh), std::max(c.fSign * 40, c.fSign * 80) - fOffset, 5);
  }
  bubble.Setup("str_tuto_001", {150, 400, 0}, Tip::Up, false);
  Step(7);
  // Taken in the middle of the bobbing. StayInPlace must freeze the tip at this height and ignore
  // the new target at (-300, 100).
  const engine::Vector3 vTip = bubble.tip()->transform().localPosition();
  bubble.Setup("str_tuto_001", {-300, 100, 0}, Tip::StayInPlace, false);
  Step(5);
  EXPECT_FALSE(bubble.IsBobbing());
  EXPECT_EQ(bubble.tip()->transform().localPosition().x, vTip.x);
  EXPECT_EQ(bubble.tip()->transform().localPosition().y, vTip.y);
  EXPECT_TRUE(bubble.tip()->activeSelf());
}

TEST_F(TutorialBubbleTest, TheFirstVisitsNameIsTypedCheckedAndSentBeforeTheStepEnds) {
  PlayerData::instance()->SetName("Guest");
  Backend();
  FTUEPopupHud& bubble = Bubble();
  auto step = Step(true, End::tutoValidation, "str_tuto_000");
  // This makes the bubble ask for a name: the entry replaces the text label, and the validation
  // waits for the server.
  step.m_validationAction = TutorialManager::validationAction::nameEnter;
  int nValidated = 0;
  Hud().ShowFTUEPopup(step, {0, 0, 0}, {}, [&] { ++nValidated; });
  ASSERT_TRUE(bubble.inputRoot()->activeSelf());
  EXPECT_FALSE(bubble.label()->gameObject().activeSelf());
  EXPECT_NE(bubble.inputLabel()->text(), "");
  EXPECT_EQ(bubble.nameInput()->text(), "Guest");
  // "Guest" is long enough, yet the button starts off; the entry has to be edited first.
  EXPECT_FALSE(bubble.validButton()->interactable());
  bubble.OnTutoValidation();
  EXPECT_EQ(nValidated, 0) << "a tap does nothing while the name is asked";
  // A name needs three characters, not three bytes: two accented letters take four bytes in UTF-8
  // and are refused, three are accepted. The second "Al" checks that the button goes off again
  // after a usable name.
  struct Case {
    const char* sName;
    bool bUsable;
  } cases[] = {
      {"Al", false}, {"Ali", true}, {"Al", false}, {"\xC3\xA9\xC3\xA9", false}, {"\xC3\xA9\xC3\xA9\xC3\xA9", true}};
  for (const Case& c : cases) {
    bubble.nameInput()->SetText(c.sName);
    EXPECT_EQ(bubble.validButton()->interactable(), c.bUsable) << c.sName;
  }
  bubble.nameInput()->SetText("Ada");
  ASSERT_TRUE(engine::ui::EventSystem::Current().Press(*bubble.validButton()));
  Step();
  // Exactly one request goes out, and while it is pending the mask is up and both the button and
  // the entry are off, so a second press cannot send another.
  ASSERT_EQ(PostedMethods(), std::vector<std::string>{"user.updateName"});
  EXPECT_TRUE(Hud().IsWaitingMaskShown());
  EXPECT_FALSE(bubble.validButton()->interactable());
  EXPECT_FALSE(bubble.nameInput()->interactable());
  Reply("user.updateName", 0, R"({"sPlayerName":"Ada"})");
  EXPECT_EQ(PlayerData::instance()->playerName(), "Ada");
  EXPECT_FALSE(Hud().IsWaitingMaskShown());
  // The action runs only now, on the reply with code 0, after the player's name has been updated.
  EXPECT_EQ(nValidated, 1);
  EXPECT_FALSE(bubble.gameObject().activeSelf());
}

TEST_F(TutorialBubbleTest, ARefusedNameGivesTheEntryBackAndATryAfterItCanSucceed) {
  PlayerData::instance()->SetName("Guest");
  Backend();
  FTUEPopupHud& bubble = Bubble();
  auto step = Step(true, End::tutoValidation, "str_tuto_000");
  step.m_validationAction = TutorialManager::validationAction::nameEnter;
  int nValidated = 0;
  Hud().ShowFTUEPopup(step, {0, 0, 0}, {}, [&] { ++nValidated; });
  bubble.nameInput()->SetText("Ada");
  ASSERT_TRUE(engine::ui::EventSystem::Current().Press(*bubble.validButton()));
  Step();
  ASSERT_TRUE(Hud().IsWaitingMaskShown());
  // Any code but 0 would do for this test's purpose of a refusal; the entry opens again with its
  // text kept, so the second press sends it without retyping.
  Reply("user.updateName", 5, "{}");
  EXPECT_FALSE(Hud().IsWaitingMaskShown());
  EXPECT_TRUE(bubble.nameInput()->interactable());
  EXPECT_TRUE(bubble.validButton()->interactable());
  EXPECT_TRUE(bubble.inputRoot()->activeSelf());
  EXPECT_EQ(nValidated, 0);
  Step();
  ASSERT_TRUE(engine::ui::EventSystem::Current().Press(*bubble.validButton()));
  Step();
  Reply("user.updateName", 0, R"({"sPlayerName":"Ada"})");
  EXPECT_EQ(nValidated, 1);
  EXPECT_EQ(PlayerData::instance()->playerName(), "Ada");
}

TEST_F(TutorialBubbleTest, TheInstructorBouncesWhenTapped) {
  Hud().ShowFTUEPopupV2("str_tuto_001", {0, 0, 0}, Tip::None);
  auto* bubble = dynamic_cast<FTUEPopupHud*>(Hud().ftuePopupHudV2());
  ASSERT_NE(bubble, nullptr);
  Tap(engine::ui::EventSystem::PathOf(bubble->gameObject()) + "/Popup/Instructor");
  auto* animator = bubble->popupRoot()->transform().Find("Instructor")->gameObject().GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  // One step would show only the default state, so the check needs both.
  Step(2);  // the default state is entered first, the trigger's transition then taken
  EXPECT_TRUE(animator->IsInState("Bounce")) << ::testing::PrintToString(animator->history());
}

TEST_F(TutorialBubbleTest, TheInstructorsIntroReportsItsEndOnceAndGoes) {
  engine::GameObject* object = scene().Instantiate(FtueMainPlaceIntro::kTemplateName, &Hud().transform());
  ASSERT_NE(object, nullptr);
  // The reference turns false once the object is destroyed, which a raw pointer could not tell.
  engine::Ref<engine::GameObject> intro = object;
  int nEnd = 0;
  object->GetComponent<FtueMainPlaceIntro>()->onEndAnimDlg([&] { ++nEnd; });
  // The end falls between 1.5 and 2.5 seconds, so the callback count goes from 0 to 1 across the
  // two runs.
  sim().RunFor(1.5);
  EXPECT_EQ(nEnd, 0);
  sim().RunFor(1.0);
  EXPECT_EQ(nEnd, 1);
  EXPECT_FALSE(intro) << "it destroys itself at its end";
}

}  // namespace
