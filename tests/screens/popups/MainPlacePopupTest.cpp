/*
 * Opens the popup of each building through the HUD and checks its title, its closing sound and
 * that it ends up hidden. A second test silences one popup and closes it by a tap on the mask
 * instead of its button.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "flow/hud/PopupRoot.h"
#include "screens/popups/MainPlacePopup.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using MainPlacePopupTest = screen_testing::ScreenTest;

TEST_F(MainPlacePopupTest, EveryBuildingPopupKnowsItsBuildingAndClosesWithItsSound) {
  // The list comes from the enum itself, so a new building is covered at once and fails here if
  // the HUD has no popup for it.
  for (Batiment eBatiment : qvEnumValueList<Batiment>) {
    SCOPED_TRACE(qvEnumName(eBatiment));
    Hud().ShowPopup(eBatiment);
    auto* popup = Hud().GetPopup<MainPlacePopup>(eBatiment);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->placeBatimentPopup(), eBatiment);
    const auto* title = popup->gameObject().transform().Find("Panel/Title");
    ASSERT_NE(title, nullptr);
    // The text key is built from the enumerator's name: castle reads str_batiment_castle.
    EXPECT_EQ(title->gameObject().GetComponent<engine::ui::Text>()->text(),
              qvLanguageManager::instance()->GetString("str_batiment_" + std::string(qvEnumName(eBatiment))));
    EXPECT_TRUE(FinishAnimations());
    // The castle closes with a sound of its own, every other building with the default one.
    const std::string sSound =
        eBatiment == Batiment::castle ? "event:/MainPlace/CastleClose" : MainPlacePopup::kDefaultCloseSound;
    EXPECT_EQ(popup->sCloseSound(), sSound);
    // Buildings share the default sound and plays add up, so the difference is checked and not the
    // total.
    const std::size_t nSounds = SoundsPlayed(sSound);
    Tap(engine::ui::EventSystem::PathOf(popup->gameObject()) + "/Panel/CloseButton");
    EXPECT_EQ(SoundsPlayed(sSound), nSounds + 1);
    EXPECT_TRUE(FinishAnimations());
    EXPECT_FALSE(Hud().IsPopupShown());
    EXPECT_FALSE(popup->gameObject().activeSelf());
  }
}

TEST_F(MainPlacePopupTest, ASilentPopupClosesWithoutASoundAndTheMaskClosesItToo) {
  Hud().ShowPopup(Batiment::shop);
  auto* popup = Hud().GetPopup<MainPlacePopup>(Batiment::shop);
  ASSERT_NE(popup, nullptr);
  popup->sCloseSound("");
  FinishAnimations();
  // Counts every one-shot and not one event, so a closing sound of any name would fail the test.
  const std::size_t nShots = Sound().oneShots().size();
  scene().FindObjectOfType<PopupRoot>()->OnMaskClick();
  EXPECT_EQ(Sound().oneShots().size(), nShots);
  EXPECT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsPopupShown());
}

}  // namespace
