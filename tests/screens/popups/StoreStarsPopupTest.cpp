/*
 * Taps the two buttons of the rating popup in turn and checks that both close it, while only the
 * rating one opens the store page.
 */
#include <gtest/gtest.h>

#include "account/game/GameConstants.h"
#include "screens/popups/StoreStarsPopup.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace {

using StoreStarsPopupTest = screen_testing::ScreenTest;

TEST_F(StoreStarsPopupTest, RatingOpensTheStorePageAFrameLaterAndBothButtonsClose) {
  struct Case {
    const char* sButton;
    bool bOpensStore;
  } cases[] = {{"/Panel/RateButton", true}, {"/Panel/CloseButton", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sButton);
    auto* rate = OpenPopup<StoreStarsPopup>(NoMainPlacePopup::RatePopup, true);
    ASSERT_NE(rate, nullptr);
    // The opening animation is finished before the tap.
    ASSERT_TRUE(FinishAnimations());
    const std::size_t nUrls = OpenedUrls().size();
    Tap(engine::ui::EventSystem::PathOf(rate->gameObject()) + c.sButton);
    // Read before the next frame, so neither button may have opened anything yet. After one step
    // the rating button has added exactly one address and the close button none.
    EXPECT_EQ(OpenedUrls().size(), nUrls);
    Step();
    ASSERT_EQ(OpenedUrls().size(), nUrls + (c.bOpensStore ? 1 : 0));
    if (c.bOpensStore) {
      EXPECT_EQ(OpenedUrls().back(), GameConstants::GAME_STORE_URL());
    }
    EXPECT_TRUE(FinishAnimations());
    EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::RatePopup));
    EXPECT_FALSE(Hud().IsPopupShown());
  }
}

}  // namespace
