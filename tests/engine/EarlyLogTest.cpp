/*
 * Checks where log entries go while no device is current: an EarlyLog in scope collects them, Take
 * hands them over, and a Context built from options that carry them puts them at the start of its
 * history. With a device current, the same logging calls go to that device and the collector stays
 * empty.
 */
#include <gtest/gtest.h>

#include "engine/Context.h"
#include "engine/EarlyLog.h"

namespace engine {
namespace {

// What a device's set-up logs before the device exists reaches the device's log, first.
TEST(EarlyLogTest, EntriesLoggedBeforeADeviceGoFirstIntoItsLog) {
  ContextOptions options;
  {
    EarlyLog early;
    LogError("preferences: the file is damaged");
    LogInfo("identity kept");
    options.earlyLog = early.Take();
  }
  ASSERT_EQ(options.earlyLog.size(), 2u);
  // The options are moved from here, so the size check has to come first.
  Context device(std::move(options));
  ASSERT_GE(device.log().history().size(), 2u);
  EXPECT_EQ(device.log().history()[0].type, LogType::Error);
  EXPECT_EQ(device.log().history()[0].message, "preferences: the file is damaged");
  EXPECT_EQ(device.log().history()[1].message, "identity kept");
}

TEST(EarlyLogTest, WithADeviceCurrentEntriesGoToItsLogAsUsual) {
  Context device;
  ContextScope scope(device);
  EarlyLog early;
  LogWarning("straight to the device");
  EXPECT_TRUE(early.Take().empty());
  EXPECT_EQ(device.log().history().back().message, "straight to the device");
}

}  // namespace
}  // namespace engine
