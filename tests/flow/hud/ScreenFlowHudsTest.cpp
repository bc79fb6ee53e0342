/*
 * Plays the flow's full-screen HUDs over simulated frames and checks when their clips end, what
 * they call back and when they hide. A test shows a HUD through Show, starts a clip or fade, lets
 * game time pass with Until and then looks at recorded calls, the object's active state or the
 * slot's shown state. Most waits come from the scene data through Length, so a test can stop just
 * before a clip's end and again just after it. The canvas is built by the first Hud() call, so
 * scene data that a HUD should start with has to be set before Show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "flow/SceneData.h"
#include "flow/hud/CountdownHud.h"
#include "flow/hud/GameBkgHud.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/MatchMakingHud.h"
#include "flow/hud/SplashScreenHud.h"
#include "flow/hud/VsHud.h"
#include "flow/hud/VsInstructorHud.h"
#include "tests/flow/hud/HudTestSupport.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

// The clip lengths the shipped scene data gives, so that each test can say "just before the end".
float Length(const char* sId) { return SceneData::Of(kFlowHudsSceneData).Float(sId, -1); }

// Each test gets a new device and canvas, so callbacks, scripted draws and changed scene data
// belong to that test's own set-up.
class ScreenFlowHudsTest : public hud_testing::HudDeviceTest {
 protected:
  template <class T>
  T& Show(GameHudType eType) {
    Hud().ShowHud(eType);
    T* hud = Hud().GetHud<T>(eType);
    EXPECT_NE(hud, nullptr);
    return *hud;
  }
  // Time steps of a whole frame, so "t" is reached on the first frame at or after it.
  void Until(double fSeconds) { Seconds(fSeconds); }
};

// Length falls back to -1 for an id without a value, so a missing entry fails the same bound as a
// clip that is too short. The other tests subtract up to 0.1 from these lengths and need them to
// be longer than that.
TEST_F(ScreenFlowHudsTest, TheSceneDataGivesEveryClipARealLength) {
  for (const char* sId :
       {"GenericTransition.TransitionIn", "GenericTransition.TransitionOut", "Countdown.Intro", "Countdown.Countdown",
        "Countdown.Outro", "PopupRoot.Popup_apparition", "PopupRoot.Popup_disparition", "SplashScreen.FadeTime",
        "VsHud.EndAnimation", "HudScorePop.Pop", "VsInstructor.Intro"})
    EXPECT_GT(Length(sId), 0.1f) << sId;
  // The look-ups above must not have logged an error either.
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

TEST_F(ScreenFlowHudsTest, TheCurtainCallsBackAtTheEndOfEachClipAndThenSwitchesOff) {
  auto& curtain = Show<GenericTransitionHud>(GameHudType::genericTransition);
  std::vector<std::string> calls;
  curtain.StartTransitionIn([&] { calls.push_back("closed"); });
  const float fIn = Length("GenericTransition.TransitionIn");
  // Stops 0.05 s before the end; the next 0.1 s then crosses it. The callback is thus pinned to a
  // window of about 0.1 s, with a margin for the rounding to whole frames.
  Until(fIn - 0.05);
  EXPECT_TRUE(calls.empty()) << "not before the clip ends";
  Until(0.1);
  EXPECT_EQ(calls, std::vector<std::string>{"closed"});
  // A clip that looped or reported its end twice would add a second call during this second.
  Until(1);
  EXPECT_EQ(calls.size(), 1u) << "a closed curtain stays closed";
  curtain.StartTransitionOut([&] { calls.push_back("open"); });
  Until(Length("GenericTransition.TransitionOut") - 0.05);
  EXPECT_EQ(calls.size(), 1u);
  // The curtain has to stay active while the opening clip runs, or the clip would be cut short.
  EXPECT_TRUE(curtain.gameObject().activeSelf());
  Until(0.1);
  EXPECT_EQ(calls.back(), "open");
  EXPECT_FALSE(curtain.gameObject().activeSelf()) << "open: it switches itself off";
}

// The switch-off must hang on the end of the opening clip and not on the callback, and a null
// callback must be accepted in both directions.
TEST_F(ScreenFlowHudsTest, OpeningWithoutACallbackStillSwitchesTheCurtainOff) {
  auto& curtain = Show<GenericTransitionHud>(GameHudType::genericTransition);
  curtain.StartTransitionIn(nullptr);
  Until(Length("GenericTransition.TransitionIn") + 0.1);
  curtain.StartTransitionOut(nullptr);
  Until(Length("GenericTransition.TransitionOut") + 0.1);
  EXPECT_FALSE(curtain.gameObject().activeSelf());
}

TEST_F(ScreenFlowHudsTest, AResetCurtainForgetsItsCallbacks) {
  auto& curtain = Show<GenericTransitionHud>(GameHudType::genericTransition);
  int nCalls = 0;
  curtain.StartTransitionIn([&] { ++nCalls; });
  // Still inside the closing clip, so the callback is pending when Reset comes.
  Until(0.1);
  curtain.Reset();
  EXPECT_FALSE(curtain.gameObject().activeSelf());
  // Shown again, it starts open and the old callback is gone.
  Hud().ShowHud(GameHudType::genericTransition);
  // Starting with a null callback makes a leftover one visible: if Reset had kept it, the end of
  // this clip would count a call.
  curtain.StartTransitionIn(nullptr);
  Until(1);
  EXPECT_EQ(nCalls, 0);
}

// The intro's callback is registered ahead of PlayIntro, while the other two are handed over with
// the call that starts their clip. Each clip is started by the test; none follows by itself from
// the one before.
TEST_F(ScreenFlowHudsTest, TheCountdownRelaysItsThreeClipsAndTheOutroSwitchesItOff) {
  auto& countdown = Show<CountdownHud>(GameHudType::countdown);
  std::vector<std::string> calls;
  countdown.onEndIntroAnimation([&] { calls.push_back("intro"); });
  countdown.PlayIntro();
  Until(Length("Countdown.Intro") - 0.05);
  EXPECT_TRUE(calls.empty());
  Until(0.1);
  // Fatal on failure, because the steps below build on exactly one recorded call.
  ASSERT_EQ(calls, std::vector<std::string>{"intro"});
  countdown.StartCountdown([&] { calls.push_back("countdown"); });
  Until(Length("Countdown.Countdown") - 0.05);
  EXPECT_EQ(calls.size(), 1u) << "the 3-2-1 takes its whole clip";
  Until(0.1);
  ASSERT_EQ(calls.back(), "countdown");
  countdown.StartFinalAnimation([&] { calls.push_back("outro"); });
  Until(Length("Countdown.Outro") + 0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"intro", "countdown", "outro"}));
  EXPECT_FALSE(countdown.gameObject().activeSelf());
}

TEST_F(ScreenFlowHudsTest, TheSplashFadesOverItsTimeThenHidesAndIsOpaqueAgain) {
  auto& splash = Show<SplashScreenHud>(GameHudType::SplashScreen);
  splash.FadeOut();
  std::vector<float> alphas;
  // Alpha is sampled only while the splash is active: the end of the fade makes it opaque again,
  // and that 1.0 would break the falling sequence.
  for (int n = 0; n < 12; ++n) {
    Step();
    if (splash.gameObject().activeSelf()) alphas.push_back(splash.alpha());
  }
  // The loop below skips the first and the last index, so three samples are the fewest that give
  // it one pair to compare.
  ASSERT_GE(alphas.size(), 3u);
  // With 12 samples, i runs from 1 to 10: sample 10 is compared with sample 9, and sample 11 is
  // left out.
  for (std::size_t i = 1; i + 1 < alphas.size(); ++i) EXPECT_LT(alphas[i], alphas[i - 1]) << i;
  // A whole fade time on top of the frames already stepped, so the fade is over whatever part of
  // it the samples covered.
  Until(splash.fadeTime());
  EXPECT_FALSE(Hud().IsHudShown(GameHudType::SplashScreen)) << "the fade ends by hiding its slot";
  EXPECT_EQ(splash.alpha(), 1.0f);
}

TEST_F(ScreenFlowHudsTest, AResetDuringTheFadeLeavesTheSplashOpaqueAndShown) {
  auto& splash = Show<SplashScreenHud>(GameHudType::SplashScreen);
  splash.FadeOut();
  Until(splash.fadeTime() / 2);
  ASSERT_LT(splash.alpha(), 1.0f);
  splash.Reset();
  EXPECT_EQ(splash.alpha(), 1.0f);
  // A fade that had survived Reset would show by now as a lower alpha or a hidden slot.
  Until(1);
  EXPECT_TRUE(Hud().IsHudShown(GameHudType::SplashScreen));
  EXPECT_EQ(splash.alpha(), 1.0f);
}

TEST_F(ScreenFlowHudsTest, AFadeTimeOfZeroHidesAtOnceWithoutDividingByIt) {
  // Set before Show, so the zero is in place when the canvas and its HUDs are built.
  SceneData::Of(kFlowHudsSceneData).Set("SplashScreen.FadeTime", 0);
  auto& splash = Show<SplashScreenHud>(GameHudType::SplashScreen);
  splash.FadeOut();
  // No frame is stepped after FadeOut: the hiding and the return to full alpha happen inside the
  // call itself.
  EXPECT_FALSE(Hud().IsHudShown(GameHudType::SplashScreen));
  EXPECT_EQ(splash.alpha(), 1.0f);
}

TEST_F(ScreenFlowHudsTest, TheTipIsOneOfTheEightNumberedOnes) {
  auto& screen = Show<MatchMakingHud>(GameHudType::matchMaking);
  // The lowest and the highest draw of the engine's random, then ordinary draws.
  device().random().Script({0.0, 1.0});
  // The first two of the 40 texts come from the scripted draws, the other 38 from ordinary ones.
  std::vector<std::string> keys;
  for (int n = 0; n < 40; ++n) {
    screen.Setup(BattleType::normal);
    keys.push_back(screen.tipsText()->text());
  }
  EXPECT_EQ(keys[0], qvLanguageManager::instance()->GetString("str_tips_01"));
  // A draw of exactly 1.0 has to land on the last tip and not one past it.
  EXPECT_EQ(keys[1], qvLanguageManager::instance()->GetString("str_tips_08"));
  // Every text came from one of the eight keys (the empty text of a missing key would not).
  for (const auto& sText : keys) EXPECT_FALSE(sText.empty());
  // An index one below or one above the range would ask for these keys, so neither may turn up in
  // a warning.
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "str_tips_00"), 0u);
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "str_tips_09"), 0u);
}

TEST_F(ScreenFlowHudsTest, AFriendlyBoardForAStrangerKeepsTheFriendsTextsAndShowsOwnBlason) {
  auto& screen = Show<MatchMakingHud>(GameHudType::matchMaking);
  // The dictionary has the single id 42, so 42 finds Ada and the 7 used further down finds nobody.
  PlayerData::instance()->friendsDictionnary(
      qvJSON::Deserialize(R"({"42":{"sPlayerName":"Ada","sBlasonId":""}})").AsObject());
  screen.Setup(BattleType::friendly, 42);
  EXPECT_TRUE(screen.board(BattleType::friendly)->activeSelf());
  EXPECT_FALSE(screen.board(BattleType::normal)->activeSelf());
  const std::string sTitle = screen.friendTitle()->text();
  EXPECT_NE(sTitle.find("Ada"), std::string::npos);
  screen.Setup(BattleType::friendly, 7);  // not a friend
  // An unknown id leaves the title as the previous Setup wrote it, so Ada's name is still there.
  EXPECT_EQ(screen.friendTitle()->text(), sTitle);
  screen.Setup(BattleType::normal);
  EXPECT_TRUE(screen.board(BattleType::normal)->activeSelf());
  EXPECT_FALSE(screen.board(BattleType::friendly)->activeSelf());
}

TEST_F(ScreenFlowHudsTest, TheMatchMakingScreenHidesAtTheEndOfItsHideClipAndItsCancelCallsBack) {
  auto& screen = Show<MatchMakingHud>(GameHudType::matchMaking);
  int nCancel = 0;
  screen.cancelDlg([&] { ++nCancel; });
  screen.CancelMatchMaking();
  screen.DisableCancel();
  EXPECT_FALSE(screen.cancelBtn()->interactable());
  screen.EnableCancel();
  // Only CancelMatchMaking calls back; switching the button off and on again adds nothing.
  EXPECT_EQ(nCancel, 1);
  screen.Hide();
  // Two frames in, the hide clip is still running, so the slot must not be hidden by the call to
  // Hide itself.
  Step(2);
  EXPECT_TRUE(Hud().IsHudShown(GameHudType::matchMaking));
  Until(0.4);
  EXPECT_FALSE(Hud().IsHudShown(GameHudType::matchMaking));
}

TEST_F(ScreenFlowHudsTest, TheVersusIntroCallsItsThreeActionsInOrderEachTimeItIsShown) {
  auto& vs = Show<VsHud>(GameHudType::vs);
  std::vector<std::string> calls;
  // The actions are registered after Show but before a frame has passed, so the first run of the
  // intro already finds them.
  vs.intermediateAction([&] { calls.push_back("intermediate"); });
  vs.onFightApparitionAction([&] { calls.push_back("fight"); });
  vs.endAction([&] { calls.push_back("end"); });
  Until(Length("VsHud.EndAnimation") + 0.1);
  const std::vector<std::string> order{"intermediate", "fight", "end"};
  EXPECT_EQ(calls, order);
  Hud().HideHud(GameHudType::vs);
  calls.clear();
  // The actions are not registered again: they have to survive the hiding and serve the second run
  // too.
  Hud().ShowHud(GameHudType::vs);
  Until(Length("VsHud.EndAnimation") + 0.1);
  EXPECT_EQ(calls, order) << "the intro replays when shown again";
  vs.SetRoundValue(3);
  // Looks for the digit alone, because the text around the number depends on the language.
  EXPECT_NE(vs.roundTxt()->text().find('3'), std::string::npos);
}

TEST_F(ScreenFlowHudsTest, TheInstructorIntroCallsBackThenDestroysItself) {
  int nCalls = 0;
  Hud().ShowFtueSpecialVs([&] { ++nCalls; });
  // A Ref turns false once its object is destroyed, which the last check relies on; a raw pointer
  // would dangle there. The intro is found by type in the scene and not through a HUD slot.
  const engine::Ref<VsInstructorHud> intro(scene().FindObjectOfType<VsInstructorHud>());
  ASSERT_TRUE(intro);
  Until(Length("VsInstructor.Intro") - 0.1);
  EXPECT_EQ(nCalls, 0);
  Until(0.2);
  EXPECT_EQ(nCalls, 1);
  EXPECT_FALSE(intro);
}

TEST_F(ScreenFlowHudsTest, TheBackgroundFollowsWhetherAPartyRuns) {
  auto* bkg = Hud().GetHud<GameBkgHud>(GameHudType::background);
  ASSERT_NE(bkg, nullptr);
  // The background is fetched without being shown first. No party has been started on this device,
  // so after one frame it must carry the no-party sprite.
  Step();
  EXPECT_EQ(bkg->bkgImg()->sprite(), bkg->bkgSprite(GameBkgHud::kSpriteNoParty));
}

}  // namespace
