/*
 * Drives the options popup through the HUD and checks the credits text it shows. Some tests press
 * or call the real popup, step frames or finish animations, then read back the sound flags, the
 * opened addresses and the credits animator. Another builds a credits window by hand to measure
 * its roll, and the last calls the static helpers of Credits without any scene. The sound switches
 * and PlayerData show the same state, so the order of press, reset, load and reactivation matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/game/GameConstants.h"
#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "flow/hud/PopupRoot.h"
#include "screens/options/Credits.h"
#include "screens/options/OptionsPopup.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using SoundType = PlayerData::SoundType;

class OptionsPopupTest : public screen_testing::ScreenTest {
 protected:
  // Runs one frame between asking for the popup and fetching it. The result can be null, so
  // callers assert on it before use.
  OptionsPopup* Open() {
    Hud().ShowPopup(Batiment::options);
    Step();
    return Hud().GetPopup<OptionsPopup>(Batiment::options);
  }
};

TEST_F(OptionsPopupTest, TheSoundSwitchesShowTheirLabelAndSurviveAReloadOfTheStore) {
  PlayerData::instance()->Load();
  auto* options = Open();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->placeBatimentPopup(), Batiment::options);
  // Both switches go from on to off here and are left off, which the checks after the reload rely
  // on.
  for (SoundType eType : {SoundType::Amb, SoundType::Sfx}) {
    struct {
      SoundType eType;
    } c{eType};
    SCOPED_TRACE(static_cast<int>(c.eType));
    ASSERT_TRUE(options->soundToggle(c.eType)->isOn()) << "sounds are on for a new player";
    // Index 0 is the off label and index 1 the on label; exactly one of the two may be active at a
    // time.
    EXPECT_FALSE(options->soundLabel(c.eType, 0)->activeSelf());
    EXPECT_TRUE(options->soundLabel(c.eType, 1)->activeSelf());
    EXPECT_TRUE(engine::ui::EventSystem::Current().Press(*options->soundToggle(c.eType)));
    EXPECT_FALSE(options->soundToggle(c.eType)->isOn());
    EXPECT_TRUE(options->soundLabel(c.eType, 0)->activeSelf()) << "the off label at once";
    EXPECT_FALSE(options->soundLabel(c.eType, 1)->activeSelf());
    EXPECT_FALSE(PlayerData::instance()->bActiveSounds()[static_cast<std::size_t>(c.eType)]);
  }
  // The game starts again on the same device: the switches come back from the store.
  PlayerData::instance()->Reset();
  PlayerData::instance()->Load();
  EXPECT_FALSE(PlayerData::instance()->bActiveSounds()[0]);
  EXPECT_FALSE(PlayerData::instance()->bActiveSounds()[1]);
  // The popup stayed open while the store was reset and loaded, so it is hidden and shown again
  // before its switches and labels are read.
  options->gameObject().SetActive(false);
  options->gameObject().SetActive(true);
  EXPECT_FALSE(options->soundToggle(SoundType::Amb)->isOn());
  EXPECT_TRUE(options->soundLabel(SoundType::Sfx, 0)->activeSelf());
}

TEST_F(OptionsPopupTest, TheLinksOpenTheSettingsAddressesAFrameLaterAndTheCreditsSlideInAndOut) {
  auto* options = Open();
  ASSERT_NE(options, nullptr);
  // Addresses add up in one list, so the two new ones are found at nBefore and nBefore + 1.
  const std::size_t nBefore = OpenedUrls().size();
  options->OnSupport();
  EXPECT_EQ(OpenedUrls().size(), nBefore) << "deferred by a frame";
  Step();
  options->OnLegal();
  Step();
  ASSERT_EQ(OpenedUrls().size(), nBefore + 2);
  EXPECT_EQ(OpenedUrls()[nBefore], GameConstants::SUPPORT_URL());
  EXPECT_EQ(OpenedUrls()[nBefore + 1], GameConstants::LEGAL_URL());

  EXPECT_FALSE(options->creditsPanel()->activeSelf());
  options->OnCredits();
  // The slide has to finish before the state is read. On the way out the same holds: the panel is
  // expected to be inactive once the closing animation is over.
  EXPECT_TRUE(FinishAnimations());
  EXPECT_TRUE(options->creditsPanel()->activeSelf());
  EXPECT_TRUE(options->creditsAnimator()->IsInState("Shown"));
  ASSERT_NE(options->credits(), nullptr);
  EXPECT_NE(options->credits()->text()->text().find("Merryvale"), std::string::npos);
  options->CloseCredits();
  EXPECT_TRUE(FinishAnimations());
  EXPECT_FALSE(options->creditsPanel()->activeSelf());
}

TEST_F(OptionsPopupTest, ClosingPlaysTheSoundAndAMaskTapRunsTheOverride) {
  auto* options = Open();
  ASSERT_NE(options, nullptr);
  options->OnCredits();
  FinishAnimations();
  // The tap goes through PopupRoot and not through the options pointer, so the cleared "Display"
  // flag shows that the call reached the override.
  scene().FindObjectOfType<PopupRoot>()->OnMaskClick();
  EXPECT_EQ(SoundsPlayed(MainPlacePopup::kDefaultCloseSound), 1u);
  EXPECT_FALSE(options->creditsAnimator()->GetBool("Display")) << "the options' own close ran";
  EXPECT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsPopupShown());
}

// A credits window holding a text taller than itself, with the roll allowed.
TEST_F(OptionsPopupTest, TheCreditsRollOnceFromBelowToAboveAndFasterWhileHeld) {
  SceneData::Of("SceneData/Screens").Set("Credits.WindowHeight", 40);
  engine::GameObject& holder = scene().CreateObject("Holder", &Hud().transform());
  hud_widgets::Stretch(holder);
  Credits& credits = Credits::Build(holder);
  EXPECT_TRUE(credits.bForceStatic());
  EXPECT_EQ(credits.speed(), 0) << "held still by default";
  // The speed is 0 before these two calls and positive after them; InitText runs with the roll
  // already allowed.
  credits.bForceStatic(false);
  credits.InitText();
  const float fSpeed = credits.speed();
  ASSERT_GT(fSpeed, 0) << "the text is taller than its window";
  auto* text = engine::ui::RectTransform::Of(credits.text()->gameObject());
  const float fStartY = text->anchoredPosition().y;
  EXPECT_LT(fStartY, 0);
  Step();
  const float fOneFrame = text->anchoredPosition().y - fStartY;
  EXPECT_NEAR(fOneFrame, fSpeed * sim().step(), 1e-3);
  // The finger goes down before the frame that is measured. If a free frame moves the text by 2
  // units, a held one must move it by 10.
  engine::Input::Current().TouchDown(0, {10, 10});
  const float fBeforeHeld = text->anchoredPosition().y;
  Step();
  EXPECT_NEAR(text->anchoredPosition().y - fBeforeHeld, 5 * fOneFrame, 1e-3) << "five times faster while held";
  engine::Input::Current().TouchUp(0, {10, 10});
  sim().RunFor(200);
  EXPECT_EQ(credits.speed(), 0) << "it stops once it has left the window";
  // The text starts at a negative height and must end at least as far above zero: from -50 it has
  // to reach 50 or more. The last frame may carry it past that point, hence no exact value.
  EXPECT_GE(text->anchoredPosition().y, -fStartY);
}

TEST(CreditsTextTest, LinesBecomeColouredLinesAndTheEndsAreSkipped) {
  // The first and last lines are dropped, so a text of fewer than three lines gives nothing. A
  // leading # or % picks the colour and is removed, other text is white, and an empty line or a
  // lone character leaves a bare line break.
  struct Case {
    const char* sRaw;
    const char* sExpected;
  } cases[] = {
      {"head\nmiddle\ntail", "<color=#FFFFFF>middle</color>\n"},
      {"head\nx\ntail", "\n"},
      {"head\n\ntail", "\n"},
      {"head\n#Word\ntail", "<color=#F19300>Word</color>\n"},
      {"head\n%Team\nA B\ntail", "<color=#FFEB04>Team</color>\n<color=#FFFFFF>A B</color>\n"},
      {"only", ""},
      {"", ""},
      {"head\ntail", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Credits::BuildText(c.sRaw), c.sExpected) << c.sRaw;
  EXPECT_EQ(Credits::FloatToHex(0), "00");
  EXPECT_EQ(Credits::FloatToHex(1), "FF");
  // 0.5 times 255 is 127.5, which rounds to 128, or 80 in hexadecimal.
  EXPECT_EQ(Credits::FloatToHex(0.5f), "80") << "127.5 goes to the even 128";
  EXPECT_EQ(Credits::FloatToHex(2), "FF") << "out of range is clamped";
}

}  // namespace
