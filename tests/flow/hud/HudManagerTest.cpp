/*
 * Checks how the HUD manager creates, shows, stacks and hides its HUDs, popups, waiting mask and
 * score pops. Probe templates stand in for real screens and count their wake, enable and close
 * calls, which shows whether an object was reused or made again. Popups take two routes: those
 * under the popup root share its mask and its show and hide animation, while those with their own
 * animation sit directly on the canvas. Much of the checking is therefore about timing, with a few
 * frames stepped to look inside an animation and 0.3 seconds to get past it.
 */
#include <gtest/gtest.h>

#include "account/game/GameParams.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudScorePop.h"
#include "flow/hud/PopupRoot.h"
#include "flow/hud/VsChampionHud.h"
#include "tests/flow/hud/HudTestSupport.h"
#include "toolkit/json/qvJSON.h"

namespace {

using hud_testing::Probe;
using Batiment = IMainPlaceMenu::placeBatiment;

class HudManagerTest : public hud_testing::HudDeviceTest {
 protected:
  // Registers templates under the names the manager looks up, before a test first asks for the
  // HUD. Slots left without a template, such as the levelUp popup, serve the tests of the empty
  // case.
  HudManagerTest() {
    Register(HudManager::HudTemplateName(GameHudType::round), hud_testing::ProbeTemplate("round"));
    Register(HudManager::PopupTemplateName(Batiment::shop), hud_testing::ProbeTemplate("shop"));
    Register(HudManager::PopupTemplateName(Batiment::quests), hud_testing::ProbeTemplate("quests"));
    for (NoMainPlacePopup ePopup : {NoMainPlacePopup::intro, NoMainPlacePopup::duel, NoMainPlacePopup::InfoPopup})
      Register(HudManager::PopupTemplateName(ePopup), hud_testing::ProbeTemplate(std::string(qvEnumName(ePopup))));
  }
  engine::GameObject* mask() { return &Hud().m_popupMask->gameObject(); }
  // Past the popup root's show or hide animation.
  void PastPopupAnimation() { Seconds(0.3); }
};

TEST_F(HudManagerTest, AHudIsMadeOnFirstShowAndThenOnlySwitched) {
  HudManager& hud = Hud();
  EXPECT_EQ(hud.GetHud<Probe>(GameHudType::round), nullptr) << "nothing before the first show";

  hud.ShowHud(GameHudType::round);
  Probe* round = hud.GetHud<Probe>(GameHudType::round);
  ASSERT_NE(round, nullptr);
  const int nPlace = round->transform().GetSiblingIndex();
  // Gives the round HUD a neighbour above it; if showing it again moved it to the end, its sibling
  // index would change and the loop would notice.
  hud.ShowHud(GameHudType::vs);  // a later sibling
  struct Step {
    const char* sWhat;
    bool bShow;
    int nAwake, nEnable;
    bool bActive;
  } steps[] = {
      {"showing an active HUD does nothing", true, 1, 1, true},
      {"hiding switches it off", false, 1, 1, false},
      {"re-showing switches the same object on", true, 1, 2, true},
      {"and again nothing while active", true, 1, 2, true},
  };
  // The steps build on one another, so their order matters: the wake count stays at 1 throughout,
  // and the enable count goes from 1 to 2 only at the show that follows the hide.
  for (const Step& step : steps) {
    if (step.bShow)
      hud.ShowHud(GameHudType::round);
    else
      hud.HideHud(GameHudType::round);
    EXPECT_EQ(hud.GetHud<Probe>(GameHudType::round), round) << step.sWhat;
    EXPECT_EQ(round->nAwake, step.nAwake) << step.sWhat;
    EXPECT_EQ(round->nEnable, step.nEnable) << step.sWhat;
    EXPECT_EQ(round->gameObject().activeSelf(), step.bActive) << step.sWhat;
    EXPECT_EQ(round->transform().GetSiblingIndex(), nPlace) << step.sWhat << ": its place among its siblings is kept";
  }
  // A slot without a template shows nothing and reads empty.
  hud.ShowHud(GameHudType::win);
  // Asking for a HUD that has no template is an accepted case: the slot stays null and no error is
  // logged.
  EXPECT_EQ(hud.GetHudObject(GameHudType::win), nullptr);
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

TEST_F(HudManagerTest, TheBackgroundIsMadeWhenTheManagerWakes) {
  EXPECT_TRUE(Hud().IsHudShown(GameHudType::background));
  // Both pools are already full before any score is spawned, so the first pops can be taken from
  // existing instances.
  EXPECT_EQ(Hud().scorePopWin().GetPooledInstanceCount(), HudManager::kScorePopPoolSize);
  EXPECT_EQ(Hud().scorePopLoose().GetPooledInstanceCount(), HudManager::kScorePopPoolSize);
  EXPECT_FALSE(mask()->activeSelf());
}

// Each case brings the popups into some state and then tries to open the shop. All cases share one
// HUD manager, so every pass has to end with no popup left open.
TEST_F(HudManagerTest, ABuildingPopupIsRefusedWhileAnyPopupShows) {
  struct Case {
    const char* sWhat;
    std::function<void(HudManager&)> open;
    bool bShopOpens;
  } cases[] = {
      {"nothing open", [](HudManager&) {}, true},
      {"a building popup open", [](HudManager& hud) { hud.ShowPopup(Batiment::quests); }, false},
      {"a popup with the root's animation open",
       [](HudManager& hud) { hud.ShowNoMainPlacePopup(NoMainPlacePopup::duel, true); }, false},
      {"a popup with its own animation open",
       [](HudManager& hud) { hud.ShowNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false); }, false},
      {"a building popup in its hide animation",
       [this](HudManager& hud) {
         hud.ShowPopup(Batiment::quests);
         PastPopupAnimation();
         hud.HidePopup(Batiment::quests);
         // Two frames put the quests popup inside its hide animation, where it still counts as
         // showing and blocks the shop. The next case waits the animation out instead, and the
         // shop opens.
         Step(2);
       },
       false},
      {"every popup closed again",
       [this](HudManager& hud) {
         hud.ShowPopup(Batiment::quests);
         PastPopupAnimation();
         hud.HidePopup(Batiment::quests);
         PastPopupAnimation();
       },
       true},
  };
  for (const Case& c : cases) {
    HudManager& hud = Hud();
    c.open(hud);
    hud.ShowPopup(Batiment::shop);
    // Both halves are needed. The first case really creates the shop, so from then on GetPopup
    // finds it even when the request is refused, and only the active flag tells the difference.
    EXPECT_EQ(hud.GetPopup<Probe>(Batiment::shop) != nullptr && hud.GetPopupObject(Batiment::shop)->activeSelf(),
              c.bShopOpens)
        << c.sWhat;
    // Back to no popup for the next case.
    hud.OnPopupHide();
    // Lets a show or hide animation still in progress finish before the second call clears up, so
    // that it cannot reach into the next case.
    PastPopupAnimation();
    hud.OnPopupHide();
  }
}

TEST_F(HudManagerTest, OtherPopupsAreNeverRefusedAndComeOnTop) {
  HudManager& hud = Hud();
  hud.ShowPopup(Batiment::shop);
  engine::GameObject* info = hud.ShowNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->activeSelf());
  EXPECT_EQ(info->transform().parent(), &hud.transform());
  // Later siblings are drawn over earlier ones, so being the last child of the canvas means being
  // on top.
  EXPECT_EQ(info->transform().GetSiblingIndex(), hud.transform().childCount() - 1) << "drawn above the shop";
  engine::GameObject* duel = hud.ShowNoMainPlacePopup(NoMainPlacePopup::duel, true);
  ASSERT_NE(duel, nullptr);
  EXPECT_EQ(duel->transform().parent(), &hud.m_popupRoot->transform());
  EXPECT_TRUE(mask()->activeSelf());
  // The duel popup is a child of the popup root, so it is the root that must become the last child
  // of the canvas to bring the duel above the info popup.
  EXPECT_EQ(hud.m_popupRoot->transform().GetSiblingIndex(), hud.transform().childCount() - 1);
  EXPECT_EQ(hud.ShowNoMainPlacePopup(NoMainPlacePopup::levelUp, true), nullptr) << "no template, nothing shown";
}

TEST_F(HudManagerTest, TheHideEndHidesEveryPopupButANewPlayersIntroAndCallsBackOnce) {
  // The two passes differ only in the new-player flag and share the same manager, so the second
  // starts from whatever the first left behind.
  for (bool bNewPlayer : {false, true}) {
    HudManager& hud = Hud();
    PlayerData::instance()->bIsNewPlayer(bNewPlayer);
    int nCalls = 0;
    // Set again in each pass because the callback refers to that pass's own counter.
    hud.onPopupHide([&] { ++nCalls; });
    hud.ShowNoMainPlacePopup(NoMainPlacePopup::intro, false);
    hud.ShowNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
    hud.ShowNoMainPlacePopup(NoMainPlacePopup::duel, true);
    PastPopupAnimation();
    hud.HideNoMainPlacePopup(NoMainPlacePopup::duel, true);
    // Two frames are enough to start the hide but not to finish it, so the popup must still count
    // as shown and the callback must not have run.
    Step(2);
    EXPECT_TRUE(hud.IsNoMainPlacePopupShown(NoMainPlacePopup::duel)) << "shown until the hide animation ends";
    EXPECT_TRUE(hud.IsPopupShown());
    EXPECT_EQ(nCalls, 0);
    PastPopupAnimation();
    EXPECT_FALSE(hud.IsNoMainPlacePopupShown(NoMainPlacePopup::duel));
    EXPECT_FALSE(hud.IsNoMainPlacePopupShown(NoMainPlacePopup::InfoPopup));
    // The intro is the one popup whose fate depends on the flag: it is closed for a known player
    // and stays for a new one.
    EXPECT_EQ(hud.IsNoMainPlacePopupShown(NoMainPlacePopup::intro), bNewPlayer);
    EXPECT_FALSE(mask()->activeSelf());
    EXPECT_EQ(nCalls, 1);
    // A further second would reveal a callback repeated on later frames.
    Seconds(1);
    EXPECT_EQ(nCalls, 1) << "once";
    // In the new-player pass the intro has survived the hide, so it is closed by hand.
    hud.HideNoMainPlacePopup(NoMainPlacePopup::intro, false);
  }
}

// A popup with its own animation opened while the root's hide plays (an error or a lack of
// currency answered meanwhile) stays: the hide's end closes only what was open when it began.
TEST_F(HudManagerTest, APopupOpenedDuringTheHideAnimationOutlivesItsEnd) {
  HudManager& hud = Hud();
  int nCalls = 0;
  hud.onPopupHide([&] { ++nCalls; });
  hud.ShowPopup(Batiment::quests);
  PastPopupAnimation();
  hud.HidePopup(Batiment::quests);
  // The hide has begun but not ended, so the info popup opened next is not among those that were
  // open at its start.
  Step(2);
  engine::GameObject* info = hud.ShowNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
  ASSERT_NE(info, nullptr);
  PastPopupAnimation();
  EXPECT_EQ(nCalls, 1);
  EXPECT_FALSE(hud.GetPopupObject(Batiment::quests)->activeSelf());
  EXPECT_TRUE(info->activeSelf()) << "opened after the hide began";
  // The next hide closes it like any other open popup.
  hud.ShowNoMainPlacePopup(NoMainPlacePopup::duel, true);
  PastPopupAnimation();
  hud.HideNoMainPlacePopup(NoMainPlacePopup::duel, true);
  PastPopupAnimation();
  EXPECT_FALSE(info->activeSelf());
  EXPECT_FALSE(hud.IsNoMainPlacePopupShown(NoMainPlacePopup::duel));
  // One call for each of the two animated hides; the info popup, closed along with the second,
  // adds none of its own.
  EXPECT_EQ(nCalls, 2);
}

// Follows a mask click from the popup root to the popup's component, where the probe counts the
// close request.
TEST_F(HudManagerTest, TheMaskClosesTheBuildingPopupItWasOpenedFor) {
  HudManager& hud = Hud();
  hud.ShowPopup(Batiment::shop);
  PastPopupAnimation();
  hud.m_popupRoot->OnMaskClick();
  EXPECT_EQ(hud.GetPopup<Probe>(Batiment::shop)->nClose, 1);
  hud.HidePopup(Batiment::shop);
  // Checked with no frame in between: the click target is dropped as soon as the hide is
  // requested, so a second click during the animation has nothing to close.
  EXPECT_FALSE(hud.m_popupRoot->HasMaskClick()) << "a hidden popup is not closed again";
}

TEST_F(HudManagerTest, HideDirectlyPopupSkipsTheAnimationAndItsEvent) {
  HudManager& hud = Hud();
  int nCalls = 0;
  hud.onPopupHide([&] { ++nCalls; });
  hud.ShowPopup(Batiment::shop);
  PastPopupAnimation();
  hud.HideDirectlyPopup(Batiment::shop);
  // No time passes after the call, so the popup and the mask must be gone at once and not at an
  // animation's end.
  EXPECT_FALSE(hud.IsPopupShown());
  EXPECT_FALSE(mask()->activeSelf());
  // Well beyond the 0.3 seconds allowed for a popup animation, so an event that was merely late
  // would be counted.
  Seconds(1);
  EXPECT_EQ(nCalls, 0);
}

TEST_F(HudManagerTest, TheShowEventReachesTheHookAtTheEndOfTheShowAnimation) {
  HudManager& hud = Hud();
  int nShown = 0;
  hud.onPopupShown([&] { ++nShown; });
  hud.ShowPopup(Batiment::shop);
  // The hook is probed on both sides of the animation's end: silent after 0.2 seconds, called once
  // after 0.3 in total.
  Seconds(0.2);
  EXPECT_EQ(nShown, 0);
  Seconds(0.1);
  EXPECT_EQ(nShown, 1);
}

// Runs on a simulation and canvas of its own, where the test alone decides which champion skins
// have a template, and then changes the running event to see which instance is shown.
TEST_F(HudManagerTest, TheChampionIntroIsReusedPerSkinAndFallsBackToTheDefaultSkin) {
  // Only the default skin and winter have their own template here.
  engine::Simulation sim(0);
  engine::Context& device = sim.AddDevice();
  // The manager lookups below act on the current device, so this one has to stay current for the
  // rest of the test.
  engine::ContextScope scope(device);
  for (auto eSkin : {PartyTypes::partySpecialEvent::none, PartyTypes::partySpecialEvent::winter})
    device.catalogue().RegisterPrefab(HudManager::VsChampionTemplateName(eSkin), [eSkin](engine::GameObject& root) {
      VsChampionHud::Build(root, std::string(qvEnumName(eSkin)));
    });
  HudManager& hud = HudManager::BuildCanvas(device.scene());
  auto skinOf = [](VsChampionHud* intro) {
    return intro != nullptr ? intro->gameObject().prefabName() : std::string("(none)");
  };
  // The running event decides the skin: winter while one runs, none otherwise.
  const std::int64_t nNow = device.time().UtcNowSeconds();
  // Replaces the whole event list. When on, the winter event spans from 100 seconds before now to
  // 100000 after, so it is running; when off, the list is empty and no event applies.
  auto setWinter = [&](bool bOn) {
    const std::string sEvents = bOn ? R"([{"nEventId":1,"sEventModelId":"winter","begin":)" +
                                          std::to_string(nNow - 100) + R"(,"end":)" + std::to_string(nNow + 100000) +
                                          "}]"
                                    : "[]";
    EventManager::instance()->SetupEvent(qvJSON::Deserialize(sEvents).AsList());
  };
  // Both events are known as special ones, but only winter also has a champion template, which
  // leaves halloween to test the fallback.
  EventManager::LoadXml(
      R"(<EVENTS><EVENT sId="winter" special="winter"></EVENT><EVENT sId="halloween" special="halloween"></EVENT></EVENTS>)");
  setWinter(false);
  VsChampionHud* first = hud.ShowVsChampionHud();
  EXPECT_EQ(skinOf(first), HudManager::VsChampionTemplateName(PartyTypes::partySpecialEvent::none));
  EXPECT_EQ(hud.ShowVsChampionHud(), first) << "same skin: the same instance";
  setWinter(true);
  // Confirms that the event took effect, so that a wrong skin further down points at the HUD and
  // not at the event setup.
  ASSERT_EQ(GameParams::GetGameSpecialEvent(), PartyTypes::partySpecialEvent::winter);
  VsChampionHud* winter = hud.ShowVsChampionHud();
  EXPECT_EQ(skinOf(winter), HudManager::VsChampionTemplateName(PartyTypes::partySpecialEvent::winter));
  EXPECT_NE(winter, first);
  // Taken before the step, while the replaced object can still be referred to. The reference turns
  // false once the object is destroyed, which the raw pointer could not show.
  const engine::Ref<VsChampionHud> replaced(first);
  sim.Step();
  EXPECT_FALSE(replaced) << "the other skin's instance is destroyed";
  EXPECT_EQ(hud.GetHud<VsChampionHud>(GameHudType::vsChampion), winter);
  EventManager::instance()->SetupEvent(qvJSON::Deserialize(R"([{"nEventId":2,"sEventModelId":"halloween","begin":)" +
                                                           std::to_string(nNow - 100) + R"(,"end":)" +
                                                           std::to_string(nNow + 100000) + "}]")
                                           .AsList());
  ASSERT_EQ(GameParams::GetGameSpecialEvent(), PartyTypes::partySpecialEvent::halloween);
  EXPECT_EQ(skinOf(hud.ShowVsChampionHud()), HudManager::VsChampionTemplateName(PartyTypes::partySpecialEvent::none))
      << "a skin without its template uses the default one";
  // Empties the scene while its device is still current; the scope and the simulation go
  // afterwards, in reverse order of their declaration.
  device.scene().Clear();
}

TEST_F(HudManagerTest, HidingTheHubHidesTheLookShownLast) {
  Register(HudManager::HudTemplateName(GameHudType::mainPlace), hud_testing::ProbeTemplate("day"));
  Register(HudManager::HudTemplateName(GameHudType::mainPlaceNight), hud_testing::ProbeTemplate("night"));
  HudManager& hud = Hud();
  // ShowMainPlace picks the look by the time of day, so the rest of the test holds only if it is
  // day here.
  ASSERT_TRUE(GameParams::IsDay());
  hud.ShowMainPlace();
  EXPECT_TRUE(hud.IsHudShown(GameHudType::mainPlace));
  // The night look is shown last (as by a party), then the day comes back before the hub is hidden.
  hud.ShowHud(GameHudType::mainPlaceNight);
  // The hide follows the look chosen by the last ShowMainPlace, not the HUD switched on last. The
  // night look came through ShowHud, so it stays visible.
  hud.HideMainPlace();
  EXPECT_FALSE(hud.IsHudShown(GameHudType::mainPlace)) << "the day look was the last ShowMainPlace";
  EXPECT_TRUE(hud.IsHudShown(GameHudType::mainPlaceNight));
}

TEST_F(HudManagerTest, TheWaitingMaskComesBackOnTop) {
  HudManager& hud = Hud();
  hud.HideWaitingMask();  // before any: nothing
  hud.ShowWaitingMask();
  ASSERT_TRUE(hud.IsWaitingMaskShown());
  hud.HideWaitingMask();
  // Puts a newer sibling above the hidden mask; a mask that was only switched on again would then
  // lie beneath it.
  hud.ShowHud(GameHudType::vs);
  hud.ShowWaitingMask();
  EXPECT_TRUE(hud.IsWaitingMaskShown());
  engine::Transform& canvas = hud.transform();
  EXPECT_EQ(canvas.GetChild(canvas.childCount() - 1)->gameObject().prefabName(), HudManager::kWaitingMaskTemplate);
}

// Spawning takes an instance out of its pool, and the end of its clip puts it back. The used and
// pooled counts together show that nothing is lost on the way.
TEST_F(HudManagerTest, ScorePopsComeFromTheirPoolsAndGoBackAtTheirClipsEnd) {
  HudManager& hud = Hud();
  hud.SpawnWinScore({0, 0, 0}, 25, "+", " pts");
  hud.SpawnLoseScore({0, 0, 0}, 10);
  ASSERT_EQ(hud.scorePopWin().GetUsedInstanceCount(), 1);
  ASSERT_EQ(hud.scorePopLoose().GetUsedInstanceCount(), 1);
  const HudScorePop* win = hud.scorePopWin().UsedInstanceArray()[0].Get();
  const HudScorePop* lose = hud.scorePopLoose().UsedInstanceArray()[0].Get();
  // The text is prefix, number and suffix joined, here "+", 25 and " pts"; the losing pop was
  // given neither, so it shows the bare number.
  EXPECT_EQ(win->scoreText()->text(), "+25 pts");
  EXPECT_EQ(lose->scoreText()->text(), "10");
  // The clip's end lies between the two checks: the pop is still in use after 0.7 seconds and back
  // in its pool after 0.9.
  Seconds(0.7);
  EXPECT_EQ(hud.scorePopWin().GetUsedInstanceCount(), 1) << "still playing";
  Seconds(0.2);
  EXPECT_EQ(hud.scorePopWin().GetUsedInstanceCount(), 0);
  EXPECT_EQ(hud.scorePopWin().GetPooledInstanceCount(), HudManager::kScorePopPoolSize);
  EXPECT_EQ(hud.scorePopLoose().GetPooledInstanceCount(), HudManager::kScorePopPoolSize);
  // A pop handed out again plays its animation again.
  hud.SpawnWinScore({0, 0, 0}, 5, "", "");
  // The same 0.9 seconds that covered the first run must be enough for a reused pop, which goes
  // back only when its clip has played to the end again.
  Seconds(0.9);
  EXPECT_EQ(hud.scorePopWin().GetUsedInstanceCount(), 0);
}

// None of these slots has been filled, so every call has to accept a missing object without
// creating one or logging an error.
TEST_F(HudManagerTest, OperationsOnSlotsNeverMadeDoNothing) {
  HudManager& hud = Hud();
  hud.HideHud(GameHudType::vs);
  hud.SetHudInFront(GameHudType::vs);
  hud.HidePopup(Batiment::castle);
  hud.HideDirectlyPopup(Batiment::castle);
  hud.HideNoMainPlacePopup(NoMainPlacePopup::RatePopup, true);
  hud.HideFTUEPopup();
  hud.HideHandCursor();
  hud.CloseFTUEPopup();
  EXPECT_EQ(hud.GetPopup<Probe>(Batiment::castle), nullptr);
  EXPECT_FALSE(hud.IsPopupShown());
  // Gives anything started by mistake, such as a hide animation, time to run and fail before the
  // log is read.
  Seconds(0.5);
  EXPECT_EQ(CountLogged(engine::LogType::Error), 0u);
}

}  // namespace
