#include <gtest/gtest.h>

#include <climits>

#include "account/analytics/AnalyticsController.h"
#include "engine/analytics/AnalyticsSdkStandIn.h"
#include "tests/testing/Testing.h"

namespace {

class AnalyticsControllerTest : public testing_support::DeviceTest {
 protected:
  engine::AnalyticsSdkStandIn& m_sdk = engine::AnalyticsSdkStandIn::InstallOn(device());
};

TEST_F(AnalyticsControllerTest, ForwardsEachEventWithItsValueWidened) {
  struct Case {
    const char *cat, *action, *label;
    int value;
  };
  // The negative values guard the sign: -1 has to stay -1, where a pass through an unsigned 32-bit
  // type would give 4294967295.
  const Case cases[] = {
      {"IntroPopup", "show", "show", 1}, {"IntroPopup", "valid", "valid", 1}, {"Tuto", "TUTO2_020", "TUTO2_020", 1},
      {"Edge", "min", "min", INT_MIN},   {"Edge", "max", "max", INT_MAX},     {"Edge", "neg", "neg", -1},
  };
  for (const Case& c : cases) AnalyticsController::instance()->LogEvent(c.cat, c.action, c.label, c.value);
  // Fatal on a mismatch, because the loop below indexes the recorded events by case number.
  ASSERT_EQ(m_sdk.events().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const engine::AnalyticsEvent expected{c.cat, c.action, c.label, static_cast<std::int64_t>(c.value)};
    EXPECT_EQ(m_sdk.events()[i], expected) << i;
  }
  // Index 3 is the INT_MIN case, written as a literal so that this check doesn't lean on the cast
  // used for the expected values.
  EXPECT_EQ(m_sdk.events()[3].value, INT64_C(-2147483648));
}

TEST_F(AnalyticsControllerTest, LogScreenSendsNothingAndInitStartsOneSession) {
  AnalyticsController::instance()->LogScreen("credits");
  EXPECT_TRUE(m_sdk.screens().empty());
  EXPECT_TRUE(m_sdk.events().empty());
  EXPECT_EQ(m_sdk.sessions(), 0);
  AnalyticsController::instance()->Init();
  EXPECT_EQ(m_sdk.sessions(), 1);
}

TEST_F(AnalyticsControllerTest, IsOneComponentKeptAcrossSceneLoads) {
  AnalyticsController* first = AnalyticsController::instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AnalyticsController::instance(), first);
  EXPECT_TRUE(first->gameObject().survivesSceneLoad());
}

}  // namespace
