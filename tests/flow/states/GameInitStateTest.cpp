/*
 * Checks the start-up state: it shows the splash, sends the login and opens the hub once the
 * account is ready and the splash has stood for its minimum time. The backend is a fake client
 * with queued replies, which can be held until a given frame, and time moves only when the
 * simulation steps. StartGame() notes when the state was entered, and ReplyToLoginAfter() and
 * SecondsUntil() count from there, so it has to be called first. Further cases break the flow with
 * an error, a second start-up and an empty language list.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "account/backend/NetworkBDDManager.h"
#include "account/player/PlayerData.h"
#include "engine/http/FakeHttpClient.h"
#include "flow/FlowContent.h"
#include "flow/GameSingleton.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/SplashScreenHud.h"
#include "flow/states/GameInitState.h"
#include "flow/states/GameStateMachine.h"
#include "tests/testing/Testing.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

std::string LoginReply() {
  return R"({"sMethod":"user.login","nError":0,"oParams":{"PHPSESSID":"session-1","nUserId":7,"sPlayerName":"Ann","sUserDatas":""}})";
}

// Reads the method name out of the JSON in the form's sRequest field. A missing field, text that
// is not a JSON object or a method that is not a string gives "", which matches no method.
std::string MethodOf(const engine::HttpFormRequest& post) {
  for (const auto& field : post.fields)
    if (field.name == "sRequest") {
      const qvJsonObjectPtr envelope = qvJSON::Deserialize(field.value).AsObject();
      const qvJsonValue* method = envelope ? envelope->Find("sMethod") : nullptr;
      return method != nullptr && method->AsString() != nullptr ? *method->AsString() : "";
    }
  return "";
}

// The game's first scene on one device whose backend answers from a script, on a manual clock.
class GameInitStateTest : public testing_support::DeviceTest {
 protected:
  GameInitStateTest() { RegisterFlowContent(device().catalogue()); }

  void StartGame() {
    scene().LoadScene(kFirstSceneName);
    Step();  // the root starts: the start-up state is entered in this frame
    // Read after the step, since the state is entered during that frame.
    m_fEnter = device().time().realtimeSinceStartup();
  }
  std::string State() { return std::string(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState()); }
  // The login reply in the first frame at least fSeconds after the start-up state's entry.
  void ReplyToLoginAfter(double fSeconds) {
    // Rounded up so that the reply cannot come early. With a step of 1/32 s and an entry at 1/32
    // s, 0.1 s gives 4.2, so the reply waits for frame 5.
    const auto nFrame = static_cast<std::uint64_t>(std::ceil((m_fEnter + fSeconds) / sim().step()));
    m_fake.QueueReply(engine::HttpResponse::FromStatus(200, LoginReply()), nFrame);
  }
  // Steps until the state is sName; the real time since the start-up's entry then, or -1.
  double SecondsUntil(const std::string& sName, int nMaxFrames = 400) {
    for (int n = 0; n < nMaxFrames; ++n) {
      // The state is looked at before the step, so a state already reached costs no frame. Callers
      // expect a result above 0, which rules out the -1 of a timeout.
      if (State() == sName) return device().time().realtimeSinceStartup() - m_fEnter;
      Step();
    }
    return -1;
  }
  SplashScreenHud* Splash() { return HudManager::instance()->GetHud<SplashScreenHud>(GameHudType::SplashScreen); }
  std::size_t Logins() {
    std::size_t n = 0;
    for (const auto& post : m_fake.posts()) n += MethodOf(post) == "user.login" ? 1 : 0;
    return n;
  }

  // Installed while the members are initialised, so the fake is in place before the game can send
  // a request.
  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
  double m_fEnter = 0;
};

// The hub waits for the later of two moments. With a reply at 0.3 s the minimum splash time
// decides, and the hub may come at most one frame of 1/32 s after it; with a reply at 5 s the
// account decides, with two frames of margin.
TEST(GameInitStateTimingTest, TheHubComesOnceTheAccountIsReadyAndTheSplashStoodItsTime) {
  struct Case {
    double fReplyAt;
    double fHubAfterAtLeast;  // strictly later than this
    double fHubBy;            // and no later than this
  } cases[] = {
      {0.3, GameInitState::kMinSplashSeconds, GameInitState::kMinSplashSeconds + 1.0 / 32},
      // Later than the minimum: the first frame after the reply has made the account ready.
      {5.0, 5.0, 5.0 + 2.0 / 32},
  };
  // Each case on a fresh device of its own.
  for (const Case& c : cases) {
    engine::Simulation sim(0);
    engine::Context& device = sim.AddDevice();
    // Makes this device the current one, so the instance() calls below reach its own singletons;
    // the scope ends with each case.
    engine::ContextScope scope(device);
    auto& fake = engine::FakeHttpClient::InstallOn(device);
    RegisterFlowContent(device.catalogue());
    device.scene().LoadScene(kFirstSceneName);
    sim.Step();
    const double fEnter = device.time().realtimeSinceStartup();
    auto state = [] { return std::string(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState()); };
    ASSERT_EQ(state(), "GameInitState");
    const auto nReplyFrame = static_cast<std::uint64_t>(std::ceil((fEnter + c.fReplyAt) / sim.step()));
    fake.QueueReply(engine::HttpResponse::FromStatus(200, LoginReply()), nReplyFrame);
    std::uint64_t nReadyFrame = 0;
    double fHub = -1;
    // 400 frames are 12.5 s at 1/32 s each, well past the later reply. The loop stops in the frame
    // that shows the hub.
    for (int n = 0; n < 400 && fHub < 0; ++n) {
      sim.Step();
      // Keeps the first frame in which the account was ready; zero means not yet.
      if (nReadyFrame == 0 && PlayerData::instance()->isReady()) nReadyFrame = device.time().frameCount();
      if (state() == "GameMainPlaceState") fHub = device.time().realtimeSinceStartup() - fEnter;
    }
    EXPECT_GT(fHub, c.fHubAfterAtLeast) << c.fReplyAt;
    EXPECT_LE(fHub, c.fHubBy) << c.fReplyAt;
    // Only for the late reply does the account decide the moment. The loop ended on the hub's
    // frame, so frameCount() has to be exactly one past the ready frame.
    if (c.fReplyAt > GameInitState::kMinSplashSeconds) {
      EXPECT_EQ(device.time().frameCount(), nReadyFrame + 1) << "the first frame after the account is ready";
    }
    EXPECT_EQ(fake.posts().size(), 1u);
    // The scene is cleared while its device is still the current one.
    device.scene().Clear();
  }
}

TEST_F(GameInitStateTest, TheSplashShowsAtOnceAndFadesOutOverTheHub) {
  StartGame();
  ASSERT_NE(Splash(), nullptr);
  EXPECT_TRUE(HudManager::instance()->IsHudShown(GameHudType::SplashScreen));
  EXPECT_EQ(Splash()->alpha(), 1.0f);
  ASSERT_EQ(Logins(), 1u) << "the login goes out as soon as the texts are registered";
  ReplyToLoginAfter(0.1);
  ASSERT_GT(SecondsUntil("GameMainPlaceState"), 0);
  // The hub opens under a splash that is still visible and only then begins to fade.
  EXPECT_TRUE(Splash()->IsFading());
  // The 0.1 s on top of the fade time leaves room for the last frames.
  sim().RunFor(Splash()->fadeTime() + 0.1);
  EXPECT_FALSE(HudManager::instance()->IsHudShown(GameHudType::SplashScreen));
}

TEST_F(GameInitStateTest, TheStartUpAddsAndRemovesOnlyItsOwnLanguageHandler) {
  int nOther = 0;
  const auto languages = qvLanguageManager::instance();
  // Added before the game starts, so this listener would be lost if the start-up cleared the whole
  // event on leaving.
  languages->m_onLanguageChangedEvent.Add([&] { ++nOther; });
  StartGame();
  ReplyToLoginAfter(0.1);
  ASSERT_GT(SecondsUntil("GameMainPlaceState"), 0);
  EXPECT_EQ(languages->m_onLanguageChangedEvent.Count(), 1u) << "the start-up's own handler is gone";
  languages->SetLanguageToNextAvailable();
  EXPECT_EQ(nOther, 1) << "the other listener kept its handler";
}

TEST_F(GameInitStateTest, AnErrorBeforeTheReplyLeavesTheOldStartUpWithoutEffect) {
  StartGame();
  // The reply is timed to arrive when the start-up state has already been left.
  ReplyToLoginAfter(0.5);
  // The backend fails before the reply: the game waits behind the error popup.
  GameSingleton::instance()->networkManager()->PrepareAndShowErrorPopup(ErrorPopupType::noConnection);
  ASSERT_EQ(State(), "GameWaitState");
  // Runs well past the reply at 0.5 s, so its late effect would show.
  sim().RunFor(3);
  EXPECT_EQ(State(), "GameWaitState") << "the start-up that was left opens no hub";
  EXPECT_EQ(Logins(), 1u);
  EXPECT_TRUE(HudManager::instance()->IsHudShown(GameHudType::SplashScreen));
}

TEST_F(GameInitStateTest, ReenteringFromTheWaitStateResetsTheSplashAndLogsInAgain) {
  StartGame();
  ReplyToLoginAfter(0.1);
  ASSERT_GT(SecondsUntil("GameMainPlaceState"), 0);
  // Three frames are enough to bring the alpha below 1 and leave the fade unfinished.
  Step(3);
  ASSERT_TRUE(Splash()->IsFading());
  ASSERT_LT(Splash()->alpha(), 1.0f);
  // The connection drops while the splash still fades over the hub.
  GameSingleton::instance()->networkManager()->PrepareAndShowErrorPopup(ErrorPopupType::noConnection);
  ASSERT_EQ(State(), "GameWaitState");
  EXPECT_FALSE(PlayerData::instance()->isReady());
  // Falling back to the wait state has to stop the fade and make the splash opaque again, or it
  // would vanish while the game waits.
  EXPECT_EQ(Splash()->alpha(), 1.0f);
  sim().RunFor(1);
  EXPECT_TRUE(HudManager::instance()->IsHudShown(GameHudType::SplashScreen));
  // What the error popup's button does.
  PlayerData::instance()->isReady(false);
  // The new state does its entry work inside ChangeState(): the second login is counted below
  // without a step in between.
  GameSingleton::instance()->gameStateMachine().ChangeState(std::make_shared<GameInitState>());
  EXPECT_EQ(Splash()->alpha(), 1.0f);
  EXPECT_EQ(Logins(), 2u);
  // Queued without a frame, so this reply is not held back.
  m_fake.QueueReply(engine::HttpResponse::FromStatus(200, LoginReply()));
  // The seconds still count from the first start-up, so only the sign of the result says something
  // here.
  EXPECT_GT(SecondsUntil("GameMainPlaceState"), 0);
}

TEST(GameInitStateLanguagesTest, WithoutALanguageTheSplashStaysAndNoLoginIsSent) {
  // The shipped tables with a language list that names nothing.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("merryvale-nolang-" + std::to_string(::getpid()));
  // Removes what an earlier run with the same process id may have left.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "Texts");
  // The game tables are the real ones, which leaves the empty language list as the reason for the
  // outcome.
  std::filesystem::copy(engine::Resources::DefaultRoot() / "GameDesign", dir / "GameDesign",
                        std::filesystem::copy_options::recursive);
  std::ofstream(dir / "Texts" / "Langs.txt") << "";
  {
    // The simulation lives in an inner block, so it is gone before its resource directory is
    // deleted.
    engine::Simulation sim(0);
    engine::ContextOptions options;
    options.resourceRoot = dir;
    engine::Context& device = sim.AddDevice(std::move(options));
    engine::ContextScope scope(device);
    auto& fake = engine::FakeHttpClient::InstallOn(device);
    RegisterFlowContent(device.catalogue());
    device.scene().LoadScene(kFirstSceneName);
    // The clock runs for 5 s, and still the state holds and no request is sent: the login waits
    // for the texts, and these need a language.
    sim.RunFor(5);
    EXPECT_EQ(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState(), "GameInitState");
    EXPECT_TRUE(HudManager::instance()->IsHudShown(GameHudType::SplashScreen));
    EXPECT_TRUE(fake.posts().empty());
    device.scene().Clear();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
