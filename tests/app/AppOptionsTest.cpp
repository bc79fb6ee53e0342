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
      {{"--keys"}, -1, "", false, true},
      {{"--keys", ""}, -1, "", false, true},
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

TEST(AppOptionsTest, AKeyFileIsSharedWithABackendOfItsOwn) {
  EXPECT_EQ(AppOptions::Parse({}).sKeyFile, "");
  const AppOptions options = AppOptions::Parse({"--server", "http://127.0.0.1:18080/Merryvale", "--keys", "/tmp/k"});
  EXPECT_EQ(options.sError, "");
  EXPECT_EQ(options.sKeyFile, "/tmp/k");
}

TEST(AppOptionsTest, TheMatchMakerIsTheLoopbackServiceUnlessAnotherIsNamed) {
  EXPECT_EQ(AppOptions::Parse({}).sMatchMaker, "127.0.0.1:9010");
  const std::pair<const char*, bool> addresses[] = {
      {"10.0.0.2:9010", true}, {"matchmaker.local:1", true},
      {"[::1]:65535", true},   {"host", false},
      {"host:", false},        {":9010", false},
      {"host:0", false},       {"host:65536", false},
      {"host:90x", false},
  };
  for (const auto& [sAddress, bTaken] : addresses) {
    const AppOptions options = AppOptions::Parse({"--matchmaker", sAddress});
    EXPECT_EQ(options.sError.empty(), bTaken) << sAddress << ": " << options.sError;
    if (bTaken) {
      EXPECT_EQ(options.sMatchMaker, sAddress);
    }
  }
  EXPECT_FALSE(AppOptions::Parse({"--matchmaker"}).sError.empty());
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
