/*
 * Checks how requests made through the backend client's host reach the game: state changes, HUDs,
 * popups and player data. The fixture loads the real first scene but registers recording
 * components as popup templates, so the tests read back what each popup was given. The host, the
 * HUD manager and the state machine are reached through their global accessors, so the right
 * device must be current whenever they are used. The last test builds a second, barer device to
 * cover a missing template.
 */
#include <gtest/gtest.h>

#include "account/backend/NetworkBDDManager.h"
#include "account/player/PlayerData.h"
#include "engine/http/FakeHttpClient.h"
#include "flow/FlowBackendHost.h"
#include "flow/FlowContent.h"
#include "flow/GameSingleton.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/IPopups.h"
#include "flow/states/GameStateMachine.h"
#include "tests/flow/hud/HudTestSupport.h"
#include "toolkit/qvDicTools.h"

namespace {

// Implements both popup interfaces, so one component serves the error and the info template. Calls
// are kept in order as short strings, with different prefixes for text given by key and text given
// directly.
class RecordingPopups : public engine::Component, public IErrorPopup, public IInfoPopup {
 public:
  std::vector<std::string> calls;
  // The type is written as its number: maintenance gives "error 2" and noConnection "error 0".
  // Reordering the enum would change the strings that the tests expect.
  void Setup(ErrorPopupType eType) override { calls.push_back("error " + std::to_string(static_cast<int>(eType))); }
  void Setup(const std::string& sTxtId) override { calls.push_back("info key " + sTxtId); }
  void SetupWithTxt(const std::string& sTxt) override { calls.push_back("info " + sTxt); }
};

// The game's first scene with a backend that never answers; popups that record their set-up.
class FlowBackendHostTest : public testing_support::DeviceTest {
 protected:
  FlowBackendHostTest() {
    RegisterFlowContent(device().catalogue());
    // Both templates are registered before the scene is loaded, so they are in the catalogue
    // before any popup can be asked for.
    for (NoMainPlacePopup ePopup : {NoMainPlacePopup::ErrorPopup, NoMainPlacePopup::InfoPopup})
      device().catalogue().RegisterPrefab(HudManager::PopupTemplateName(ePopup), [](engine::GameObject& root) {
        hud_widgets::Stretch(root);
        root.AddComponent<RecordingPopups>();
      });
    scene().LoadScene(kFirstSceneName);
    Step();
  }
  IBackendClientHost& Host() { return *IBackendClientHost::Current(); }
  HudManager& Hud() { return *HudManager::instance(); }
  std::string State() { return std::string(GameSingleton::instance()->gameStateMachine().GetTypeOfCurrentState()); }
  // A popup that was never created gives an empty list, so a test fails on the comparison instead
  // of on a null pointer.
  std::vector<std::string> CallsOf(NoMainPlacePopup ePopup) {
    engine::GameObject* popup = Hud().GetNoMainPlacePopupObject(ePopup);
    return popup != nullptr ? popup->GetComponent<RecordingPopups>()->calls : std::vector<std::string>{};
  }

  // Member initialisers run before the constructor's body, so the fake client is in place before
  // the first scene loads.
  engine::FakeHttpClient& m_fake = engine::FakeHttpClient::InstallOn(device());
};

TEST_F(FlowBackendHostTest, AConnectionErrorWaitsBehindTheSplashUnderTheErrorPopup) {
  // Set to true first, so that the later check for false shows the error clearing it.
  PlayerData::instance()->isReady(true);
  Hud().ShowHud(GameHudType::genericTransition);
  int nClosed = 0;
  // The callback only counts. The error arrives while the transition is under way and must cancel
  // it, which the count of 0 after running on confirms.
  Hud().GetHud<GenericTransitionHud>(GameHudType::genericTransition)->StartTransitionIn([&] { ++nClosed; });
  GameSingleton::instance()->networkManager()->PrepareAndShowErrorPopup(ErrorPopupType::maintenance);
  EXPECT_EQ(State(), "GameWaitState");
  EXPECT_FALSE(PlayerData::instance()->isReady());
  EXPECT_TRUE(Hud().IsHudShown(GameHudType::SplashScreen));
  EXPECT_FALSE(Hud().IsHudShown(GameHudType::genericTransition)) << "the curtain is reset";
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::ErrorPopup));
  EXPECT_EQ(CallsOf(NoMainPlacePopup::ErrorPopup), std::vector<std::string>{"error 2"});
  sim().RunFor(1);
  EXPECT_EQ(nClosed, 0) << "a reset curtain calls nobody back";
  // A second error while waiting does not enter the wait state again, and sets the popup up again.
  const auto wait = GameSingleton::instance()->gameStateMachine().currentState();
  GameSingleton::instance()->networkManager()->PrepareAndShowErrorPopup(ErrorPopupType::noConnection);
  // Compares the state itself rather than its name, because entering the wait state again would
  // give the same name.
  EXPECT_EQ(GameSingleton::instance()->gameStateMachine().currentState(), wait);
  // Both entries come from one component, so the second error used the popup that was already
  // there.
  EXPECT_EQ(CallsOf(NoMainPlacePopup::ErrorPopup), (std::vector<std::string>{"error 2", "error 0"}));
}

TEST_F(FlowBackendHostTest, TheHudsRequestsAreCarriedOut) {
  Host().ShowWaitingMask();
  EXPECT_TRUE(Hud().IsWaitingMaskShown());
  Host().HideWaitingMask();
  EXPECT_FALSE(Hud().IsWaitingMaskShown());
  Host().ShowInfoPopup("Not enough gems");
  // The text arrives as it is, through SetupWithTxt. A text id would have been recorded with "info
  // key" in front.
  EXPECT_EQ(CallsOf(NoMainPlacePopup::InfoPopup), std::vector<std::string>{"info Not enough gems"});
  // The cursor is shown first so that there is something to hide. Hiding leaves the object in
  // place, only inactive.
  Hud().ShowHandCursor({10, 20, 0});
  ASSERT_NE(Hud().handCursor(), nullptr);
  Host().HideHandCursor();
  EXPECT_FALSE(Hud().handCursor()->activeSelf());
  // No post or quests popup is open at this point, so these two calls also cover hiding when there
  // is nothing to hide.
  Host().HidePostPopup();
  Host().HideQuestsPopup();
  Host().EnterInitState();
  EXPECT_EQ(State(), "GameInitState");
  EXPECT_EQ(CountLogged(engine::LogType::Log, "not in this build"), 0u);
}

// A level change starts the game again: the hub waits for the new login's answer, which this
// backend never gives, rather than coming back on the account of the login before.
TEST_F(FlowBackendHostTest, ALevelChangeStartsUpAgainAndWaitsForTheNewLogin) {
  PlayerData::instance()->isReady(true);
  Host().EnterInitState();
  // Cleared by entering the state itself, before any time passes. Otherwise the readiness left by
  // the earlier login could let the start-up go on.
  EXPECT_FALSE(PlayerData::instance()->isReady());
  sim().RunFor(5);
  EXPECT_EQ(State(), "GameInitState");
}

// The social login answers while a building popup is open (it starts from the friends popup):
// that popup closes at once, whichever it is, and the confirmation popup opens set up with the
// other account's data.
TEST_F(FlowBackendHostTest, TheSocialLoginClosesTheOpenBuildingPopupAndOffersTheOtherAccount) {
  using Batiment = IMainPlaceMenu::placeBatiment;
  // The post template is registered although that popup is never opened. The null check further
  // down therefore shows that nobody created it, not that its template was absent.
  for (Batiment eBatiment : {Batiment::friends, Batiment::post, Batiment::shop})
    device().catalogue().RegisterPrefab(HudManager::PopupTemplateName(eBatiment),
                                        [](engine::GameObject& root) { hud_widgets::Stretch(root); });
  // Keeps the player name from each set-up, which is enough to see whose data the popup was given.
  class RecordingConfirm : public engine::Component, public IFacebookConfirmPopup {
   public:
    std::vector<std::string> names;
    void Setup(const qvJsonObjectPtr& friendDico) override {
      names.push_back(qvDicTools::GetValueString(friendDico, "sPlayerName", ""));
    }
  };
  device().catalogue().RegisterPrefab(HudManager::PopupTemplateName(NoMainPlacePopup::facebookConfirm),
                                      [](engine::GameObject& root) {
                                        hud_widgets::Stretch(root);
                                        root.AddComponent<RecordingConfirm>();
                                      });
  for (Batiment eOpen : {Batiment::friends, Batiment::shop}) {
    SCOPED_TRACE(static_cast<int>(eOpen));
    Hud().ShowPopup(eOpen);
    ASSERT_TRUE(Hud().GetPopupObject(eOpen)->activeSelf());
    // Called with the friends popup open and then with the shop, never with the post popup: the
    // request closes whichever building popup is showing. There is no step before the checks, so
    // the closing must be immediate.
    Host().HidePostPopup();
    EXPECT_FALSE(Hud().GetPopupObject(eOpen)->activeSelf());
    EXPECT_FALSE(Hud().IsPopupShown());
  }
  EXPECT_EQ(Hud().GetPopupObject(Batiment::post), nullptr) << "a popup never opened is not made";
  auto userDatas = qvMakeJsonObject();
  userDatas->Set("sPlayerName", "Other");
  Host().ShowFacebookConfirmPopup(userDatas);
  ASSERT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::facebookConfirm));
  // Exactly one entry, so the popup was set up once and with the data passed in.
  EXPECT_EQ(Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::facebookConfirm)->GetComponent<RecordingConfirm>()->names,
            std::vector<std::string>{"Other"});
}

// A level-up that opens a mini-game asks to hide the quests popup: only an open one goes, and the
// progression popup where the level was claimed stays open through its sequence.
TEST_F(FlowBackendHostTest, HidingTheQuestsPopupLeavesEveryOtherPopupOpen) {
  using Batiment = IMainPlaceMenu::placeBatiment;
  for (Batiment eBatiment : {Batiment::quests, Batiment::progression})
    device().catalogue().RegisterPrefab(HudManager::PopupTemplateName(eBatiment),
                                        [](engine::GameObject& root) { hud_widgets::Stretch(root); });
  // First shows that the request does hide an open quests popup. Without this half, a call that
  // did nothing would pass the rest of the test.
  Hud().ShowPopup(Batiment::quests);
  Host().HideQuestsPopup();
  Step(120);
  ASSERT_FALSE(Hud().GetPopupObject(Batiment::quests)->activeSelf()) << "an open quests popup is hidden";
  ASSERT_FALSE(Hud().IsPopupShown());
  Hud().ShowPopup(Batiment::progression);
  ASSERT_TRUE(Hud().GetPopupObject(Batiment::progression)->activeSelf());
  Host().HideQuestsPopup();
  // Waits as many frames as the first half did, so that a delayed closing would show here as well.
  Step(120);
  EXPECT_TRUE(Hud().GetPopupObject(Batiment::progression)->activeSelf());
  EXPECT_TRUE(Hud().IsPopupShown());
}

// Uses a simulation of its own, because the fixture's device already has the popup templates that
// must be absent here.
TEST_F(FlowBackendHostTest, AnErrorPopupWithoutItsTemplateIsReported) {
  engine::Simulation sim(0);
  engine::Context& bare = sim.AddDevice();
  // Makes the bare device current, so the accessor used below returns its host and not that of the
  // fixture's device.
  engine::ContextScope scope(bare);
  engine::FakeHttpClient::InstallOn(bare);
  RegisterFlowContent(bare.catalogue());
  bare.scene().LoadScene(kFirstSceneName);
  sim.Step();
  IBackendClientHost::Current()->ShowErrorPopup(ErrorPopupType::obsoleteVersion);
  std::size_t nWarnings = 0;
  // Adds one for each matching warning. The 1 in the message is the number of obsoleteVersion, and
  // exactly one report is expected.
  for (const auto& e : bare.log().history())
    nWarnings += e.type == engine::LogType::Warning && e.message.find("error popup 1 not shown") != std::string::npos;
  EXPECT_EQ(nWarnings, 1u);
  // Locals are destroyed in reverse order, so the scope would end before the simulation does.
  // Clearing here takes the scene's objects down while their device is still the current one.
  bare.scene().Clear();
}

}  // namespace
