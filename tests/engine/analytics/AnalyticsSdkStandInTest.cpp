#include <gtest/gtest.h>

#include "engine/Simulation.h"
#include "engine/analytics/AnalyticsSdkStandIn.h"
#include "tests/testing/Testing.h"

namespace {

using AnalyticsSdkStandInTest = testing_support::DeviceTest;

TEST_F(AnalyticsSdkStandInTest, RecordsSessionsEventsAndScreensInOrder) {
  auto& sdk = engine::AnalyticsSdkStandIn::InstallOn(device());
  engine::IAnalyticsSdk& service = engine::IAnalyticsSdk::Of(device());
  ASSERT_EQ(&service, &sdk);
  service.StartSession();
  service.LogEvent({"Tuto", "TUTO2_010", "TUTO2_010", 1});
  // The value does not fit in 32 bits, so this event fails if it is narrowed anywhere on the way.
  service.LogEvent({"Big", "a", "b", INT64_C(5000000000)});
  service.LogScreen("credits");
  EXPECT_EQ(sdk.sessions(), 1);
  const std::vector<engine::AnalyticsEvent> expected = {{"Tuto", "TUTO2_010", "TUTO2_010", 1},
                                                        {"Big", "a", "b", INT64_C(5000000000)}};
  EXPECT_EQ(sdk.events(), expected);
  EXPECT_EQ(sdk.screens(), std::vector<std::string>{"credits"});
}

TEST_F(AnalyticsSdkStandInTest, EachDeviceHasItsOwnService) {
  engine::Simulation other(1);
  // Both devices are alive here, so differing addresses really mean two separate services.
  EXPECT_NE(&engine::IAnalyticsSdk::Of(device()), &engine::IAnalyticsSdk::Of(other.device(0)));
}

}  // namespace
