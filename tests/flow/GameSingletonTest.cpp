/*
 * Wakes the game's root component on simulated devices and checks what it starts, in which order,
 * and how it reacts to frames, pauses and a failed start. Placing the root runs the waking steps
 * at once; the first Step then runs its start, which enters GameInitState and sends the login to
 * the scripted HTTP client. startupSteps() records this progress and ends at the failing entry
 * when a design table does not load. Whatever has to influence the waking, such as the screen
 * size, the server address or the table files, is therefore set before the root is placed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "account/backend/NetworkBDDManager.h"
#include "account/game/GameConstants.h"
#include "account/game/GameSettings.h"
#include "account/player/PlayerData.h"
#include "engine/ads/Advertising.h"
#include "engine/http/FakeHttpClient.h"
#include "engine/sound/SoundSystem.h"
#include "flow/GameSingleton.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"

namespace {

// The fake client is installed while the fixture is built, so it is in place before a test body
// can place the root and cause a login.
class GameSingletonTest : public testing_support::DeviceTest {
 protected:
  GameSingleton& PlaceRoot() {
    // As the first scene does: a root object carrying the component, found by the first read.
    scene().CreateObject("Root").AddComponent<GameSingleton>();
    return *GameSingleton::instance();
  }
  // The login goes to a scripted server: no test here reaches a real one.
  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
};

// Gives the sMethod of the JSON object held by the first sRequest field: {"sMethod":"user.login"}
// gives "user.login". A missing field, a value that is no object, and a method that is absent or
// no string give an empty string, so a malformed post fails the caller's comparison and does not
// crash.
std::string MethodPosted(const engine::HttpFormRequest& post) {
  for (const auto& field : post.fields) {
    if (field.name != "sRequest") continue;
    const qvJsonObjectPtr envelope = qvJSON::Deserialize(field.value).AsObject();
    const qvJsonValue* method = envelope ? envelope->Find("sMethod") : nullptr;
    return method != nullptr && method->AsString() != nullptr ? *method->AsString() : "";
  }
  return "";
}

TEST_F(GameSingletonTest, WakeAndStartRunInOrder) {
  device().application().SetScreenSize(1080, 2160);
  GameSingleton& root = PlaceRoot();
  // Taken as a copy, so it keeps the steps of the waking alone while the root's own list grows on
  // the first frame; the size check below depends on that difference.
  const std::vector<std::string> wake = root.startupSteps();
  EXPECT_TRUE(device().application().runInBackground());
  EXPECT_EQ(engine::CurrentSoundSystem().masterVolume(), 1.0f);
  EXPECT_TRUE(engine::Advertising::Of(device()).IsInitialized());
  Step();
  const auto& all = root.startupSteps();
  ASSERT_GT(all.size(), wake.size());
  // Matches by prefix because some steps carry a detail after their name, as "backend address"
  // does with its URL. A step that is not found gives -1.
  auto index = [&](const std::string& prefix) {
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  const char* order[] = {
      "letterbox",     "run in background", "design tables loaded", "player data loaded",    "store purchases",
      "adverts",       "master volume",     "backend client added", "state machine created", "log hook registered",
      "notifications", "backend address",   "first state",          "frame rate target 30"};
  // Starting at -1 lets the first step sit at index 0 and still makes a missing one fail, since -1
  // is not greater than -1. After a missing step the comparison starts again from -1, so the steps
  // after it are not blamed for it.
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
  EXPECT_EQ(IBackendClientHost::Current()->GetCurrentStateName(), "GameInitState");
  // The login goes out with the account mirror's parameters.
  const auto login = IBackendClientHost::Current()->GetLoginParams();
  ASSERT_TRUE(login);
  // rfind from position 0 can match at the start alone, so sVersion has to be the first key of the
  // serialized parameters and its value a string.
  EXPECT_EQ(qvJSON::Serialize(qvJsonValue(login)).rfind("{\"sVersion\":\"17\"", 0), 0u);
}

TEST_F(GameSingletonTest, TheRootStartsTheStartUpStateWhichLogsIn) {
  PlaceRoot();
  EXPECT_TRUE(m_fake.posts().empty()) << "nothing is sent before the root starts";
  Step();
  EXPECT_EQ(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState(), "GameInitState");
  ASSERT_EQ(m_fake.posts().size(), 1u);
  EXPECT_EQ(MethodPosted(m_fake.posts()[0]), "user.login");
  EXPECT_EQ(m_fake.posts()[0].url, std::string(GameConstants::SERVER_URL) + "/request.php");
}

TEST_F(GameSingletonTest, AnAddressSetBeforeTheRootWakesIsTheOneLoggedInTo) {
  GameSettings::SetServerUrl("http://127.0.0.1:9/Merryvale");
  GameSingleton& root = PlaceRoot();
  EXPECT_EQ(root.serverUrl(), "http://127.0.0.1:9/Merryvale");
  Step();
  ASSERT_EQ(m_fake.posts().size(), 1u);
  EXPECT_EQ(m_fake.posts()[0].url, "http://127.0.0.1:9/Merryvale/request.php");
}

// A copy of the shipped design tables whose listed files are cut off in the middle.
class BrokenTables {
 public:
  // The process id keeps test processes that run at the same time apart. Within one process the
  // path is the same for every instance, so two of them must not be alive together: the second
  // would delete the first one's files.
  explicit BrokenTables(const std::vector<std::string>& broken)
      : m_dir(std::filesystem::temp_directory_path() / ("merryvale-root-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir / "GameDesign");
    std::filesystem::copy(engine::Resources::DefaultRoot() / "GameDesign", m_dir / "GameDesign",
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    // Opening the stream empties the copied file, so the unclosed row becomes its whole content.
    // The temporary stream is closed at the end of the statement, before a device reads the table.
    for (const auto& name : broken) std::ofstream(m_dir / "GameDesign" / (name + ".xml")) << "<TABLE><ROW";
  }
  ~BrokenTables() { std::filesystem::remove_all(m_dir); }
  const std::filesystem::path& root() const { return m_dir; }

 private:
  std::filesystem::path m_dir;
};

TEST_F(GameSingletonTest, ABrokenTableStopsTheStartUpWithItsName) {
  BrokenTables tables({"Customisations"});
  // Starts with no device, because the one under test needs its own resource root and is added
  // with options below.
  engine::Simulation sim(0);
  engine::ContextOptions options;
  options.resourceRoot = tables.root();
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
    EXPECT_TRUE(GameSingleton::instance()->startupStopped());
    // Nothing after the failed table runs, not even on the first frame.
    const auto& http = engine::FakeHttpClient::InstallOn(broken);
    // This is the frame on which a healthy root sends its login, so the unchanged last step and
    // the empty post list show that the stop holds beyond the waking.
    sim.Step();
    EXPECT_EQ(steps.back(), "design tables: failed at Customisations");
    EXPECT_EQ(GameSingleton::instance()->networkManager(), nullptr);
    EXPECT_TRUE(http.posts().empty());
    broken.scene().Clear();
  }
}

TEST_F(GameSingletonTest, TablesLoadInTheirOrderAndTheFirstBrokenOneIsNamed) {
  // With a table and every one after it broken, the first broken table must be the one named:
  // a table loaded out of order would be reported instead.
  const std::vector<std::string> order = {"MiniGameLevels", "MiniGameInfos", "Customisations",    "Quests",
                                          "Party",          "Event",         "ShopList",          "Collections",
                                          "Tutorials",      "LevelUp",       "LevelBotDifficulty"};
  for (std::size_t n = 0; n < order.size(); ++n) {
    // Breaks the tables from position n to the end. With n = 2, MiniGameLevels and MiniGameInfos
    // stay whole and Customisations is the expected name; if Quests were loaded before it, Quests
    // would be named. The last round breaks LevelBotDifficulty alone.
    BrokenTables tables(std::vector<std::string>(order.begin() + static_cast<std::ptrdiff_t>(n), order.end()));
    engine::Simulation sim(0);
    engine::ContextOptions options;
    options.resourceRoot = tables.root();
    engine::Context& broken = sim.AddDevice(std::move(options));
    engine::ContextScope scope(broken);
    broken.scene().CreateObject("Root").AddComponent<GameSingleton>();
    EXPECT_EQ(GameSingleton::instance()->startupSteps().back(), "design tables: failed at " + order[n]);
    std::vector<std::string> errors;
    for (const auto& e : broken.log().history())
      if (e.type == engine::LogType::Error) errors.push_back(e.message);
    ASSERT_FALSE(errors.empty()) << order[n];
    // Other errors may be logged before it, but the start-up message has to be the last one and
    // begin with this text; the reason after the colon is left open.
    EXPECT_EQ(errors.back().find("Start-up stopped: the design table " + order[n] + " did not load: "), 0u)
        << errors.back();
    broken.scene().Clear();
  }
}

TEST_F(GameSingletonTest, RootDrivesTheStateMachineEveryFrame) {
  // Counts through a pointer to the test's local variable, so the count can be read without
  // keeping hold of the state that the machine was given.
  struct Counting : GameStateOf<Counting> {
    int* updates;
    explicit Counting(int* u) : updates(u) {}
    void Update() override { ++*updates; }
  };
  int updates = 0;
  GameSingleton& root = PlaceRoot();
  Step();  // the start replaces whatever state there is by the start-up state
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
  // The hook was set after the first pause and resume, so one later pause accounts for the single
  // call; a call on resume as well would make it 2.
  EXPECT_EQ(calls, 1);
}

TEST_F(GameSingletonTest, PauseStopsTheEnergyRoutineAndResumeRestartsItOnceLoggedIn) {
  PlaceRoot();
  Step();
  const auto player = PlayerData::instance();
  device().application().SetPaused(true);
  device().application().SetPaused(false);
  EXPECT_FALSE(player->IsPlayerTimeRoutineRunning()) << "no account yet: nothing to catch up";
  // Stands for a finished login. The same pause and resume above left the routine stopped while
  // the player was not ready, so the two halves of the test differ in this state.
  player->isReady(true);
  player->RefreshEnergyTimer();
  ASSERT_TRUE(player->IsPlayerTimeRoutineRunning());
  device().application().SetPaused(true);
  EXPECT_FALSE(player->IsPlayerTimeRoutineRunning());
  device().application().SetPaused(false);
  EXPECT_TRUE(player->IsPlayerTimeRoutineRunning());
}

// The boxed rows can be worked out by hand. 1080x2160 has the ratio 0.5, and 0.51 is below 0.5625,
// so it is boxed: the height is 0.5 / 0.5625 = 0.8889 and y is half the rest, 0.0556. For
// 1440x3120 the height is 0.4615 / 0.5625 = 0.8205 and y is 0.0897; its scale 1.3333 equals 1440 /
// 1080.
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
  // With the root gone its address goes too, and the lookup falls back to the built-in constant.
  qvSingletonComponent<GameSingleton>::DestroyInstance();
  EXPECT_EQ(GameConstants::GetServerURL(), GameConstants::SERVER_URL);
}

}  // namespace
