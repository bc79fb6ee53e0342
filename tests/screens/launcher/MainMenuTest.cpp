/*
 * Tests the developer launcher: its button per mini-game, the bot games its operations start, its
 * test-id fields and the cheat code that opens it from the game's first scene. The tests of the
 * launcher itself run on the screen harness and read the outcome from BattleContext, which carries
 * the chosen game and its flags. MERRYVALE_DEVELOPER decides which half is compiled: with it the
 * launcher is tested, without it a single test checks that neither the launcher nor the cheat
 * codes exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/FakeHttpClient.h"
#include "flow/FlowContent.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/states/GameStateMachine.h"
#include "screens/ScreensContent.h"
#include "tests/testing/Testing.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/debug/qvCheatCodes.h"
#if MERRYVALE_DEVELOPER
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "screens/launcher/MainMenu.h"
#endif

namespace {

// The game's first scene with the flow's and the screens' content, as the game starts it.
class FirstSceneTest : public testing_support::DeviceTest {
 protected:
  // The content and texts are registered before the scene is loaded, so its objects can find them;
  // the step then gives the scene its first frame.
  FirstSceneTest() {
    RegisterFlowContent(device().catalogue());
    RegisterScreensContent(device().catalogue());
    screen_testing::LoadShippedTexts();
    scene().LoadScene(kFirstSceneName);
    Step();
  }
  std::string State() { return std::string(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState()); }
  // Null when the scene holds no cheat-code object, which is what the test of the players' build
  // expects.
  qvCheatCodes* CheatCodes() { return scene().FindObjectOfType<qvCheatCodes>(); }

  // As a member initialiser this runs before the constructor's body, so the fake client is in
  // place before the scene loads.
  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
};

#if MERRYVALE_DEVELOPER

using Launcher = screen_testing::ScreenTest;

TEST_F(Launcher, ItHasOneButtonPerMiniGameInOrderNamedAfterIt) {
  Hud().ShowHud(GameHudType::mainMenu);
  auto* menu = Hud().GetHud<MainMenu>(GameHudType::mainMenu);
  ASSERT_NE(menu, nullptr);
  Step();
  // The enum's value list sets the expected count and order, so a newly added mini-game is covered
  // without changing the test.
  const auto& games = qvEnumValueList<MiniGames>;
  ASSERT_EQ(menu->buttonRoot()->transform().childCount(), static_cast<int>(games.size()));
  for (std::size_t n = 0; n < games.size(); ++n) {
    const auto* button =
        menu->buttonRoot()->transform().GetChild(static_cast<int>(n))->gameObject().GetComponent<ProtoButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->miniGame(), games[n]);
    EXPECT_EQ(button->text()->text(), std::string(qvEnumName(games[n])));
  }
}

// Each operation preselects its mini-game (forced or not) and starts the bot game with its flags.
TEST_F(Launcher, EachOperationStartsItsBotGame) {
  // The lambdas capture nothing, which lets them convert to the plain function pointer in run.
  // LaunchMiniGame takes a number, and 6 must select TrickOrTreat. Play is the one row that does
  // not force its game.
  struct Case {
    const char* sName;
    void (*run)(MainMenu&);
    bool bForce;
    MiniGames eGame;
    bool bPractice;
    bool bBalancing;
  } cases[] = {
      {"StartLocalGame", [](MainMenu& m) { m.StartLocalGame(); }, true, MiniGames::Expressions, true, false},
      {"JoinLocalGame", [](MainMenu& m) { m.JoinLocalGame(); }, true, MiniGames::Picking, true, false},
      {"LaunchMiniGame", [](MainMenu& m) { m.LaunchMiniGame(6); }, true, MiniGames::TrickOrTreat, true, false},
      {"Play", [](MainMenu& m) { m.Play(); }, false, MiniGames::BalloonDrill, false, false},
      {"TestBallonBalancing", [](MainMenu& m) { m.TestBallonBalancing(); }, true, MiniGames::BalloonDrill, false, true},
      {"TestClimbingBalancing", [](MainMenu& m) { m.TestClimbingBalancing(); }, true, MiniGames::GreatClimbing, false,
       true},
      {"TestConveyorBalancing", [](MainMenu& m) { m.TestConveyorBalancing(); }, true, MiniGames::ConveyorBelt, false,
       true},
      {"OnMiniGame, behind the curtain", [](MainMenu& m) { m.OnMiniGame(MiniGames::SnowArena); }, true,
       MiniGames::SnowArena, true, false},
  };
  Hud().ShowHud(GameHudType::mainMenu);
  auto* menu = Hud().GetHud<MainMenu>(GameHudType::mainMenu);
  ASSERT_NE(menu, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sName);
    const auto battle = BattleContext::instance();
    // Both flags start as the opposite of what is expected, so a case passes only if the operation
    // writes them itself; a value left by the previous row cannot help.
    battle->isPracticeGame(!c.bPractice);
    battle->isBalancingDebug(!c.bBalancing);
    c.run(*menu);
    // The curtain starts closing on the next frame.
    Step();
    ASSERT_TRUE(FinishAnimations());
    Step(3);
    EXPECT_EQ(battle->isSelectedMiniGame(), c.bForce);
    EXPECT_EQ(battle->selectedMiniGame(), c.eGame);
    EXPECT_EQ(battle->isPracticeGame(), c.bPractice);
    EXPECT_EQ(battle->isBalancingDebug(), c.bBalancing);
    // Stops what this operation still has running, so it cannot change the selection while the
    // next row is being checked.
    menu->StopAllRoutines();
  }
}

TEST_F(Launcher, ATestIdFieldKeepsItsIdForATextThatIsNoNumber) {
  Hud().ShowHud(GameHudType::mainMenu);
  auto* menu = Hud().GetHud<MainMenu>(GameHudType::mainMenu);
  ASSERT_NE(menu, nullptr);
  const auto battle = BattleContext::instance();
  auto* gameField = Find(engine::ui::EventSystem::PathOf(menu->gameObject()) + "/Fields/GameData");
  ASSERT_NE(gameField, nullptr);
  gameField->GetComponent<engine::ui::InputField>()->SetText("12");
  EXPECT_EQ(battle->nGameDataTestId(), 12);
  gameField->GetComponent<engine::ui::InputField>()->SetText("12a");
  EXPECT_EQ(battle->nGameDataTestId(), 12);
  // Surrounding spaces are accepted, so " 7 " sets 7; the word that follows is no number and
  // leaves that 7 in place.
  menu->OnBotDataChange(" 7 ");
  EXPECT_EQ(battle->nBotDataTestId(), 7);
  menu->OnBotDataChange("bot");
  EXPECT_EQ(battle->nBotDataTestId(), 7);
}

TEST_F(FirstSceneTest, TheLauncherCodeOpensTheLauncherWhichStartsAPracticeGameAgainstABot) {
  qvCheatCodes* cheats = CheatCodes();
  ASSERT_NE(cheats, nullptr);
  ASSERT_TRUE(cheats->TestInputKeys(DeveloperEntry::kLauncherCode));
  EXPECT_EQ(State(), "GameMainMenuState");
  ASSERT_TRUE(HudManager::instance()->IsHudShown(GameHudType::mainMenu));
  auto* menu = HudManager::instance()->GetHud<MainMenu>(GameHudType::mainMenu);
  ASSERT_NE(menu, nullptr);
  menu->StartLocalGame();
  // Waits for the second player to join, but for at most 60 frames, so a game that never fills up
  // fails the check below instead of hanging the test.
  for (int n = 0; n < 60 && BattleContext::instance()->playerCount() < 2; ++n) Step();
  EXPECT_EQ(BattleContext::instance()->playerCount(), 2) << "the host's own player and the bot";
  EXPECT_TRUE(BattleContext::instance()->IsBotGame());
}

#else

TEST_F(FirstSceneTest, ABuildForPlayersHasNeitherTheLauncherNorTheCheatCodes) {
  // Looks for the launcher in the list of templates first and then in the catalogue, so neither
  // way of reaching it is left open.
  for (const auto& [sName, build] : ScreensTemplates())
    EXPECT_NE(sName, HudManager::HudTemplateName(GameHudType::mainMenu));
  EXPECT_EQ(device().catalogue().FindPrefab(HudManager::HudTemplateName(GameHudType::mainMenu)), nullptr);
  EXPECT_EQ(CheatCodes(), nullptr);
  // Asking for the missing HUD must be harmless: nothing is shown, and the call returns normally.
  HudManager::instance()->ShowHud(GameHudType::mainMenu);
  EXPECT_FALSE(HudManager::instance()->IsHudShown(GameHudType::mainMenu));
}

#endif

}  // namespace
