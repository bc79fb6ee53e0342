#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "account/backend/NetworkBDDManager.h"
#include "account/player/PlayerData.h"
#include "engine/ads/Advertising.h"
#include "engine/sound/SoundSystem.h"
#include "flow/GameConstants.h"
#include "flow/GameSingleton.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace {

class GameSingletonTest : public testing_support::DeviceTest {
 protected:
  GameSingleton& PlaceRoot() {
    // As the first scene does: a root object carrying the component, found by the first read.
    scene().CreateObject("Root").AddComponent<GameSingleton>();
    return *GameSingleton::instance();
  }
};

TEST_F(GameSingletonTest, WakeAndStartRunInOrder) {
  device().application().SetScreenSize(1080, 2160);
  GameSingleton& root = PlaceRoot();
  const std::vector<std::string> wake = root.startupSteps();
  EXPECT_TRUE(device().application().runInBackground());
  EXPECT_EQ(engine::CurrentSoundSystem().masterVolume(), 1.0f);
  EXPECT_TRUE(engine::Advertising::Of(device()).IsInitialized());
  Step();
  const auto& all = root.startupSteps();
  ASSERT_GT(all.size(), wake.size());
  auto index = [&](const std::string& prefix) {
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  const char* order[] = {
      "letterbox",     "run in background", "design tables loaded", "player data loaded",    "store purchases",
      "adverts",       "master volume",     "backend client added", "state machine created", "log hook registered",
      "notifications", "backend address",   "first state",          "frame rate target 30"};
  int previous = -1;
  for (const char* step : order) {
    const int at = index(step);
    EXPECT_GT(at, previous) << step;
    previous = at;
  }
  EXPECT_EQ(device().application().targetFrameRate(), 30);
  EXPECT_EQ(all[index("backend address")],
            "backend address " + std::string(GameConstants::SERVER_URL) + "/request.php");
  EXPECT_TRUE(root.gameObject().survivesSceneLoad());
  ASSERT_NE(root.networkManager(), nullptr);
  EXPECT_EQ(root.networkManager(), root.gameObject().GetComponent<NetworkBDDManager>());
  EXPECT_EQ(IBackendClientHost::Current()->GetCurrentStateName(), "");
  // The login goes out with the account mirror's parameters.
  const auto login = IBackendClientHost::Current()->GetLoginParams();
  ASSERT_TRUE(login);
  EXPECT_EQ(qvJSON::Serialize(qvJsonValue(login)).rfind("{\"sVersion\":\"17\"", 0), 0u);
}

TEST_F(GameSingletonTest, ABrokenTableStopsTheStartUpWithItsName) {
  const auto dir = std::filesystem::temp_directory_path() / ("merryvale-root-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "GameDesign");
  std::filesystem::copy(engine::Resources::DefaultRoot() / "GameDesign", dir / "GameDesign",
                        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  std::ofstream(dir / "GameDesign" / "Customisations.xml") << "<CUSTOMISATIONS><BLASON";
  engine::Simulation sim(0);
  engine::ContextOptions options;
  options.resourceRoot = dir;
  engine::Context& broken = sim.AddDevice(std::move(options));
  {
    engine::ContextScope scope(broken);
    broken.scene().CreateObject("Root").AddComponent<GameSingleton>();
    const auto& steps = GameSingleton::instance()->startupSteps();
    EXPECT_EQ(steps.back(), "design tables: failed at Customisations");
    bool named = false;
    for (const auto& e : broken.log().history())
      named = named || (e.type == engine::LogType::Error && e.message.find("Customisations") != std::string::npos);
    EXPECT_TRUE(named);
    broken.scene().Clear();
  }
  std::filesystem::remove_all(dir);
}

TEST_F(GameSingletonTest, RootDrivesTheStateMachineEveryFrame) {
  struct Counting : GameStateOf<Counting> {
    int* updates;
    explicit Counting(int* u) : updates(u) {}
    void Update() override { ++*updates; }
  };
  int updates = 0;
  GameSingleton& root = PlaceRoot();
  root.gameStateMachine().ChangeState(std::make_shared<Counting>(&updates));
  Step(3);
  EXPECT_EQ(updates, 3);
}

TEST_F(GameSingletonTest, PauseCallsTheMatchMakingHookOnlyWhenGoingToTheBackground) {
  GameSingleton& root = PlaceRoot();
  int calls = 0;
  device().application().SetPaused(true);  // no hook: nothing to call
  device().application().SetPaused(false);
  root.m_onApplicationPauseDlg = [&] { ++calls; };
  device().application().SetPaused(true);
  device().application().SetPaused(false);
  EXPECT_EQ(calls, 1);
}

TEST_F(GameSingletonTest, PauseStopsTheEnergyRoutineAndResumeRestartsItOnceLoggedIn) {
  PlaceRoot();
  Step();
  const auto player = PlayerData::instance();
  device().application().SetPaused(true);
  device().application().SetPaused(false);
  EXPECT_FALSE(player->IsPlayerTimeRoutineRunning()) << "no account yet: nothing to catch up";
  player->isReady(true);
  player->RefreshEnergyTimer();
  ASSERT_TRUE(player->IsPlayerTimeRoutineRunning());
  device().application().SetPaused(true);
  EXPECT_FALSE(player->IsPlayerTimeRoutineRunning());
  device().application().SetPaused(false);
  EXPECT_TRUE(player->IsPlayerTimeRoutineRunning());
}

TEST(GameSingletonLetterboxTest, TableOfScreens) {
  struct Case {
    int w, h;
    bool boxed;
    float height, y, scale;
  } cases[] = {
      {1080, 1920, false, 1, 0, 1},  // exactly 9:16
      {1080, 1950, false, 1, 0, 1},  // 0.5538 + 0.01 is not below 0.5625
      {1080, 2160, true, 0.8889f, 0.0556f, 1.0f},
      {1440, 3120, true, 0.8205f, 0.0897f, 1.3333f},
      {1080, 0, false, 1, 0, 1},  // headless, no height: nothing to divide by
      {0, 0, false, 1, 0, 1},
  };
  for (const auto& c : cases) {
    const auto box = GameSingleton::ComputeLetterbox(c.w, c.h);
    ASSERT_EQ(box.has_value(), c.boxed) << c.w << "x" << c.h;
    if (!box) continue;
    EXPECT_NEAR(box->fViewportHeight, c.height, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(box->fViewportY, c.y, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(box->fCanvasScaleFactor, c.scale, 1e-4) << c.w << "x" << c.h;
    EXPECT_EQ(box->fViewportX, 0);
    EXPECT_EQ(box->fViewportWidth, 1);
  }
}

TEST_F(GameSingletonTest, ServerUrlComesFromTheRootWhileItExists) {
  GameSingleton& root = PlaceRoot();
  root.SetServerUrl("http://127.0.0.1:1/Merryvale");
  EXPECT_EQ(GameConstants::GetServerURL(), "http://127.0.0.1:1/Merryvale");
  qvSingletonComponent<GameSingleton>::DestroyInstance();
  EXPECT_EQ(GameConstants::GetServerURL(), GameConstants::SERVER_URL);
}

}  // namespace
