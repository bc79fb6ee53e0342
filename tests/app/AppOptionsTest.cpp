#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace {

TEST(AppOptionsTest, ReadsEveryOptionAndRefusesTheRest) {
  struct Case {
    std::vector<std::string> args;
    std::int64_t frames;
    std::string server;
    bool headless;
    bool refused;
  };
  const std::vector<Case> cases = {
      {{}, -1, "", false, false},
      {{"--frames", "300"}, 300, "", false, false},
      {{"--headless"}, -1, "", true, false},
      {{"--headless", "--frames", "5", "--server", "http://127.0.0.1:18080/Merryvale/"},
       5,
       "http://127.0.0.1:18080/Merryvale",
       true,
       false},
      {{"--frames", "-1"}, -1, "", false, true},
      {{"--frames"}, -1, "", false, true},
      {{"--window"}, -1, "", false, true},
  };
  for (const Case& c : cases) {
    const AppOptions options = AppOptions::Parse(c.args);
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(!options.sError.empty(), c.refused) << line << ": " << options.sError;
    if (c.refused) continue;
    EXPECT_EQ(options.nFrames, c.frames) << line;
    EXPECT_EQ(options.sServerUrl, c.server) << line;
    EXPECT_EQ(options.bHeadless, c.headless) << line;
  }
}

TEST(AppOptionsTest, AWindowOnlyWhereADisplayIsNamedAndNotAskedAway) {
  const AppOptions windowed = AppOptions::Parse({});
  const AppOptions headless = AppOptions::Parse({"--headless"});
  EXPECT_TRUE(windowed.WantsWindow(":0", nullptr));
  EXPECT_TRUE(windowed.WantsWindow(nullptr, "wayland-0"));
  EXPECT_FALSE(windowed.WantsWindow(nullptr, nullptr));
  EXPECT_FALSE(windowed.WantsWindow("", ""));
  EXPECT_FALSE(headless.WantsWindow(":0", "wayland-0"));
}

}  // namespace
