/*
 * Asks two devices of one simulation for their platform services with nothing installed. It checks
 * the concrete type behind each interface, that the devices share no social, store or notification
 * object, and that a repeated lookup returns the same object.
 */
#include <gtest/gtest.h>

#include "engine/Simulation.h"
#include "engine/analytics/AnalyticsSdkStandIn.h"
#include "engine/notifications/LocalNotificationsStandIn.h"
#include "engine/social/SocialSdkStandIn.h"
#include "engine/store/StoreSdkStandIn.h"

namespace {

// Without any installation every device gets stand-ins of its own, so the game runs anywhere.
TEST(PlatformSdkDefaultsTest, EachDeviceGetsItsOwnStandIns) {
  engine::Simulation sim(2);
  engine::Context& a = sim.device(0);
  engine::Context& b = sim.device(1);
  // The cast gives null for an unrelated implementation, so non-null proves the type.
  EXPECT_NE(dynamic_cast<engine::SocialSdkStandIn*>(&engine::ISocialSdk::Of(a)), nullptr);
  EXPECT_NE(dynamic_cast<engine::StoreSdkStandIn*>(&engine::IStoreSdk::Of(a)), nullptr);
  EXPECT_NE(dynamic_cast<engine::AnalyticsSdkStandIn*>(&engine::IAnalyticsSdk::Of(a)), nullptr);
  EXPECT_NE(dynamic_cast<engine::LocalNotificationsStandIn*>(&engine::ILocalNotifications::Of(a)), nullptr);
  EXPECT_NE(&engine::ISocialSdk::Of(a), &engine::ISocialSdk::Of(b));
  EXPECT_NE(&engine::IStoreSdk::Of(a), &engine::IStoreSdk::Of(b));
  EXPECT_NE(&engine::ILocalNotifications::Of(a), &engine::ILocalNotifications::Of(b));
  // A lookup that built a new object on each call would pass the checks above but fail here.
  EXPECT_EQ(&engine::ISocialSdk::Of(a), &engine::ISocialSdk::Of(a));
}

}  // namespace
