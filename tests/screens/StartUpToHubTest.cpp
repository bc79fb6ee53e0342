/*
 * Runs the complete game on simulated devices from start-up to the hub, then breaks the connection
 * or reports an obsolete version and presses the error popup's button. Tests read a device's state
 * and HUD inside On, which makes that device's singletons the current ones. The path taken is
 * checked afterwards from the state changes in the device's log. Reaching the hub comes first in
 * all the tests, since the popups are raised from there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/backend/NetworkBDDManager.h"
#include "account/game/GameConstants.h"
#include "account/player/PlayerData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "flow/GameSingleton.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/SplashScreenHud.h"
#include "flow/states/GameStateMachine.h"
#include "screens/ScreensContent.h"
#include "screens/main_place/HeaderHud.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "screens/popups/ErrorPopup.h"
#include "tests/testing/game/GameHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using testing_support::GameHarness;

// The error tests pass 1, as they need no second player; the content registrar supplies the
// screens in both cases.
GameHarness::Options WithScreens(int nDevices = 2) {
  GameHarness::Options options;
  options.nDevices = nDevices;
  options.contentRegistrars = {&RegisterScreensContent};
  return options;
}

// The singleton is looked up inside On so that it belongs to device n, and the name leaves as a
// std::string of its own.
std::string StateOf(GameHarness& harness, int n) {
  return harness.On(n,
                    [] { return std::string(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState()); });
}

bool InHub(GameHarness& harness, int n) { return StateOf(harness, n) == "GameMainPlaceState"; }

// The states a device entered, in order, as its log tells them.
std::vector<std::string> StatesEntered(GameHarness& harness, int n) {
  // Reads the log from its beginning, so a restart adds to the earlier states instead of replacing
  // them. A message "Game state: GameInitState -> GameMainPlaceState" gives "GameMainPlaceState":
  // the prefix must stand at position 0, and at + 4 skips the four characters of the arrow with
  // its spaces.
  std::vector<std::string> states;
  for (const auto& entry : harness.device(n).log().history()) {
    const auto at = entry.message.find(" -> ");
    if (entry.message.rfind("Game state: ", 0) == 0 && at != std::string::npos)
      states.push_back(entry.message.substr(at + 4));
  }
  return states;
}

TEST(StartUpToHubTest, EveryDeviceGoesFromTheSplashToTheHubAgainstTheStandIn) {
  GameHarness harness(WithScreens());
  ASSERT_TRUE(harness.RunUntil([&] { return InHub(harness, 0) && InHub(harness, 1); }, 600));
  // A new account is a new player: the hub falls first, then the header comes with the ready step.
  harness.RunFor(3);
  for (int n = 0; n < 2; ++n) {
    harness.On(n, [&] {
      HudManager* hud = HudManager::instance();
      // Either version of the hub is accepted, by day or by night.
      EXPECT_TRUE(hud->IsHudShown(GameHudType::mainPlace) || hud->IsHudShown(GameHudType::mainPlaceNight));
      EXPECT_NE(hud->GetHud<MainPlaceMenu>(GameHudType::mainPlace), nullptr);
      EXPECT_TRUE(hud->IsHudShown(GameHudType::header));
      EXPECT_FALSE(hud->IsHudShown(GameHudType::SplashScreen)) << "faded out over the hub";
      EXPECT_TRUE(PlayerData::instance()->isReady());
    });
    // The exact list rules out a detour or a second start on the way to the hub.
    EXPECT_EQ(StatesEntered(harness, n), (std::vector<std::string>{"GameInitState", "GameMainPlaceState"}));
    EXPECT_EQ(harness.CountLogged(n, engine::LogType::Error), 0u);
    EXPECT_EQ(harness.CountLogged(n, engine::LogType::Exception), 0u);
  }
}

TEST(StartUpToHubTest, TheErrorPopupsButtonStartsTheGameAgainAndLogsIn) {
  GameHarness harness(WithScreens(1));
  ASSERT_TRUE(harness.RunUntil([&] { return InHub(harness, 0); }, 600));
  harness.On(
      0, [] { GameSingleton::instance()->networkManager()->PrepareAndShowErrorPopup(ErrorPopupType::noConnection); });
  // The state has changed before a single step runs, as part of raising the popup.
  EXPECT_EQ(StateOf(harness, 0), "GameWaitState");
  harness.Steps(2);
  harness.On(0, [] {
    HudManager* hud = HudManager::instance();
    // An ASSERT in a lambda leaves the lambda, not the test; the checks after On still run when
    // this one fails.
    ASSERT_TRUE(hud->IsNoMainPlacePopupShown(NoMainPlacePopup::ErrorPopup));
    auto* popup = hud->GetNoMainPlacePopupObject(NoMainPlacePopup::ErrorPopup)->GetComponent<ErrorPopup>();
    EXPECT_EQ(popup->errorText()->text(), qvLanguageManager::instance()->GetString("str_error_noConnection"));
    // The comparison above would also hold if both texts were empty, so the text itself must have
    // content.
    EXPECT_FALSE(popup->errorText()->text().empty());
    // The splash screen is fully opaque again while the error is shown.
    EXPECT_EQ(hud->GetHud<SplashScreenHud>(GameHudType::SplashScreen)->alpha(), 1.0f);
    // The player presses the button, as a tap does.
    const engine::GameObject* button = &popup->transform().Find("Panel/Button")->gameObject();
    const auto tap = engine::ui::EventSystem::Current().Press(*button);
    EXPECT_TRUE(tap) << tap.sWhy;
    EXPECT_FALSE(hud->IsNoMainPlacePopupShown(NoMainPlacePopup::ErrorPopup));
  });
  // Checked without a step in between: the press itself puts the game back into its first state.
  EXPECT_EQ(StateOf(harness, 0), "GameInitState");
  EXPECT_TRUE(harness.RunUntil([&] { return InHub(harness, 0); }, 600)) << "logged in again";
  // The list covers both runs: the first start, the wait behind the popup, then the second start
  // up to the hub.
  EXPECT_EQ(StatesEntered(harness, 0), (std::vector<std::string>{"GameInitState", "GameMainPlaceState", "GameWaitState",
                                                                 "GameInitState", "GameMainPlaceState"}));
}

// A building popup open when the connection fails does not stay over the restarted game.
TEST(StartUpToHubTest, TheErrorPopupsRestartClosesTheOpenBuildingPopup) {
  using Batiment = IMainPlaceMenu::placeBatiment;
  GameHarness harness(WithScreens(1));
  ASSERT_TRUE(harness.RunUntil([&] { return InHub(harness, 0); }, 600));
  harness.On(0, [] {
    // The building popup must be open before the error is raised, since the test is about what the
    // restart does to it.
    HudManager::instance()->ShowPopup(Batiment::options);
    GameSingleton::instance()->networkManager()->PrepareAndShowErrorPopup(ErrorPopupType::noConnection);
  });
  harness.Steps(2);
  harness.On(0, [] {
    HudManager* hud = HudManager::instance();
    // Still active beneath the error popup, which shows that the error alone does not close it and
    // the restart has to.
    ASSERT_TRUE(hud->GetPopupObject(Batiment::options)->activeSelf());
    auto* popup = hud->GetNoMainPlacePopupObject(NoMainPlacePopup::ErrorPopup)->GetComponent<ErrorPopup>();
    const auto tap = engine::ui::EventSystem::Current().Press(popup->transform().Find("Panel/Button")->gameObject());
    ASSERT_TRUE(tap) << tap.sWhy;
  });
  ASSERT_TRUE(harness.RunUntil([&] { return InHub(harness, 0); }, 600)) << "logged in again";
  harness.RunFor(2);
  harness.On(0, [] {
    HudManager* hud = HudManager::instance();
    // Both views must agree: the popup's object is inactive and the HUD no longer counts a popup
    // as shown.
    EXPECT_FALSE(hud->GetPopupObject(Batiment::options)->activeSelf());
    EXPECT_FALSE(hud->IsPopupShown());
  });
}

TEST(StartUpToHubTest, AnObsoleteVersionsButtonOpensTheStorePageAndThePopupStays) {
  GameHarness harness(WithScreens(1));
  ASSERT_TRUE(harness.RunUntil([&] { return InHub(harness, 0); }, 600));
  // This error goes through the client host and, unlike the lost connection, leaves the game in
  // its hub state.
  harness.On(0, [] { IBackendClientHost::Current()->ShowErrorPopup(ErrorPopupType::obsoleteVersion); });
  harness.Steps(1);
  harness.On(0, [&] {
    auto* popup =
        HudManager::instance()->GetNoMainPlacePopupObject(NoMainPlacePopup::ErrorPopup)->GetComponent<ErrorPopup>();
    EXPECT_EQ(popup->errorText()->text(), qvLanguageManager::instance()->GetString("str_error_badVersion"));
    // Calls the handler directly, so this test does not depend on the button being reachable by a
    // tap.
    popup->OnBtnPress();
  });
  harness.Steps(2);
  harness.On(0, [&] {
    // Comparing the whole list proves that one press opened exactly one page.
    EXPECT_EQ(harness.device(0).application().openedUrls(), std::vector<std::string>{GameConstants::GAME_STORE_URL()});
    EXPECT_TRUE(HudManager::instance()->IsNoMainPlacePopupShown(NoMainPlacePopup::ErrorPopup));
  });
  EXPECT_EQ(StateOf(harness, 0), "GameMainPlaceState");
}

}  // namespace
