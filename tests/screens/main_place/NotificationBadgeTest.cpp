/*
 * Checks the notification badge on its own, without the hub: the count, the shop's countdown and
 * the fade that makes it visible. Init and InitShop choose which of two roots is active, and later
 * calls change the number or the time inside it. Visibility goes through the animator's "Visible"
 * flag, so the tests read the animator's history to see which writes were made and the text's
 * final alpha to see what is drawn. The countdown is measured against the device's real time
 * clock, which the simulator moves forward.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "flow/network/MV_Tools.h"
#include "screens/main_place/MainPlaceNotificationsPopup.h"
#include "tests/testing/screens/ScreenHarness.h"

namespace {

using Badge = MainPlaceNotificationsPopup;
using Type = Badge::NotificationType;

class NotificationBadgeTest : public screen_testing::ScreenTest {
 protected:
  Badge& Make() {
    engine::GameObject* object = scene().Instantiate(Badge::kTemplateName, &Hud().transform());
    return *object->GetComponent<Badge>();
  }
  // The "Visible" writes the animator was asked for, oldest first.
  static std::vector<std::string> VisibleWrites(const Badge& badge) {
    std::vector<std::string> writes;
    // The prefix "SetBool Visible" and the space after it take 16 characters, so "SetBool Visible
    // true" yields "true".
    for (const auto& line : badge.animator()->history())
      if (line.rfind("SetBool Visible", 0) == 0) writes.push_back(line.substr(16));
    return writes;
  }
  // End times are given to the badge as points on this clock, not as durations.
  double Now() { return device().time().realtimeSinceStartup(); }
};

TEST_F(NotificationBadgeTest, ACountShowsWhileAboveZeroAndWritesVisibleOnlyWhenThatChanges) {
  struct Case {
    const char* sWhat;
    int nStart;
    std::function<void(Badge&)> op;
    int nValue;
    std::vector<std::string> writes;  // after Init's own write
  } cases[] = {
      {"below zero stays at zero", 0, [](Badge& b) { b.AddValue(-1); }, 0, {}},
      {"the same value touches nothing", 3, [](Badge& b) { b.SetValue(3); }, 3, {}},
      {"3 to 5 only updates the number", 3, [](Badge& b) { b.SetValue(5); }, 5, {}},
      {"1 to 0 hides", 1, [](Badge& b) { b.AddValue(-1); }, 0, {"false"}},
      {"0 to 2 shows", 0, [](Badge& b) { b.AddValue(2); }, 2, {"true"}},
      {"refresh writes the state again", 4, [](Badge& b) { b.Refresh(); }, 4, {"true"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sWhat);
    Badge& badge = Make();
    badge.Init(c.nStart);
    // Init writes the flag even for a count of 0, so the animator never depends on its default
    // state.
    ASSERT_EQ(VisibleWrites(badge), std::vector<std::string>{c.nStart > 0 ? "true" : "false"});
    EXPECT_TRUE(badge.notifRoot(Type::normal)->activeSelf());
    EXPECT_FALSE(badge.notifRoot(Type::shop)->activeSelf());
    // Drops Init's write, so what is compared below comes from the operation alone. The cast is
    // needed because the badge hands out its animator as const.
    const_cast<engine::Animator*>(badge.animator())->ClearHistory();
    c.op(badge);
    EXPECT_EQ(badge.nValue(), c.nValue);
    EXPECT_EQ(badge.valueText(Type::normal)->text(), std::to_string(c.nValue));
    EXPECT_EQ(VisibleWrites(badge), c.writes);
    scene().Destroy(badge.gameObject());
  }
}

TEST_F(NotificationBadgeTest, TheTimeBadgeShowsSecondsInTheLastMinuteAndRefreshesByTheRealClock) {
  struct Case {
    double fLeft;
    std::uint32_t nShown;
    bool bSeconds;
    // Seconds until the badge updates itself: 60 while minutes are shown, 1 from below a minute
    // on. Exactly 60 s left still counts as minutes, and a time already past is shown as 0.
    double fNextRefresh;
  } cases[] = {{120, 120, false, 60}, {61, 61, false, 60}, {60, 60, false, 60}, {59, 59, true, 1},
               {1, 1, true, 1},       {0, 0, true, 1},     {-5, 0, true, 1}};
  Badge& badge = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fLeft);
    badge.InitShop(true, static_cast<float>(Now() + c.fLeft));
    EXPECT_EQ(badge.notifType(), Type::shop);
    EXPECT_TRUE(badge.notifRoot(Type::shop)->activeSelf());
    EXPECT_FALSE(badge.notifRoot(Type::normal)->activeSelf());
    EXPECT_EQ(badge.valueText(Type::shop)->text(), MV_Tools::GetTimeString(c.nShown, c.bSeconds));
    // The end time passes through a float, so the refresh time is compared with a tolerance.
    EXPECT_NEAR(badge.fTimeRefreshTimer() - Now(), c.fNextRefresh, 1e-3);
  }
  // On the clock: 61 s left shows minutes until the next refresh, then the seconds tick.
  badge.InitShop(true, static_cast<float>(Now() + 61.5));
  const std::string sAtStart = badge.valueText(Type::shop)->text();
  sim().RunFor(30);
  EXPECT_EQ(badge.valueText(Type::shop)->text(), sAtStart) << "no refresh before the minute is over";
  sim().RunFor(30.2);
  EXPECT_EQ(badge.valueText(Type::shop)->text(), MV_Tools::GetTimeString(1, true));
  sim().RunFor(1.1);
  EXPECT_EQ(badge.valueText(Type::shop)->text(), MV_Tools::GetTimeString(0, true));
  // No offer: the text empties and nothing refreshes; the shown flag drives "Visible".
  badge.UpdateShop(false, -1);
  EXPECT_EQ(badge.valueText(Type::shop)->text(), "");
  // A timer of -1 means that no refresh is planned.
  EXPECT_EQ(badge.fTimeRefreshTimer(), -1);
  EXPECT_EQ(badge.nValue(), 0);
  EXPECT_EQ(VisibleWrites(badge).back(), "false");
}

// What the frame draws follows "Visible": a badge with nothing to count is drawn at no alpha from
// its first frame, fades in when a count comes and out when it goes.
TEST_F(NotificationBadgeTest, ABadgeAtZeroIsNotDrawnAndOneWithACountIs) {
  Badge& badge = Make();
  // The effective colour includes the alpha of the parents, which is what reaches the screen.
  auto alpha = [&] { return badge.valueText(Type::normal)->EffectiveColor().a; };
  badge.Init(0);
  EXPECT_EQ(alpha(), 0) << "no red 0 before the first frame";
  Step(3);
  EXPECT_EQ(alpha(), 0);
  badge.SetValue(2);
  // Two steps are enough for the fade to start but not to end, so the alpha lies strictly between
  // 0 and 1.
  Step(2);
  EXPECT_GT(alpha(), 0);
  EXPECT_LT(alpha(), 1) << "fading in";
  ASSERT_TRUE(FinishAnimations());
  Step();
  EXPECT_EQ(alpha(), 1);
  badge.SetValue(0);
  ASSERT_TRUE(FinishAnimations());
  Step(2);
  EXPECT_EQ(alpha(), 0);
}

}  // namespace
