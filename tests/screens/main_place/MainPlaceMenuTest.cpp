/*
 * Shows the day hub on a real HUD canvas and checks how it answers a tutorial step, a new player's
 * fall, a press on a building and the end of a popup. The fixture loads two small steps; a test
 * puts the player on one with OnStep and then calls the hub's check, which applies the step to the
 * buildings or to the bubble. The step and the tutorial flags live in the player singleton, so
 * what a test writes there is what the hub's next check works from. Time moves through the
 * simulator, so animations and callbacks run within a test.
 */
#include <gtest/gtest.h>

#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "flow/FlowContent.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/PopupRoot.h"
#include "screens/ScreensContent.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "screens/popups/MainPlacePopup.h"
#include "screens/tutorial/FTUEPopupHud.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;

// QUESTS names the shop as shown but leaves it out of the interactable list, which separates a
// building that is visible from one that responds. SILENT has no bubble text and turns messages
// off.
constexpr const char* kSteps = R"(<TUTORIALS>
 <TUTORIAL sId="QUESTS" mainPlaceButton="quests|shop|castle" mainPlaceInteractableButton="quests|castle"
  bEnablePlayButton="false" bShowConfigBtn="false" mainPlacePopupText="str_tuto_003" mainPlacePopupAnchor="Quests"
  endTuto="goQuest" nextTuto=""/>
 <TUTORIAL sId="SILENT" mainPlaceButton="" mainPlaceInteractableButton="" bAllowMessage="false" endTuto="endGame" nextTuto=""/>
</TUTORIALS>)";

// A HUD canvas with the flow's and the screens' templates, and the day hub shown.
class MainPlaceMenuTest : public testing_support::DeviceTest {
 protected:
  // The templates go into the catalogue before the canvas is built, and the player is marked as
  // not new so that the ordinary hub is what the tests meet.
  MainPlaceMenuTest() {
    RegisterFlowContent(device().catalogue());
    RegisterScreensContent(device().catalogue());
    m_hud = &HudManager::BuildCanvas(scene());
    TutorialManager::LoadXml(kSteps);
    PlayerData::instance()->bIsNewPlayer(false);
  }
  MainPlaceMenu& Hub() {
    m_hud->ShowMainPlace();
    return *m_hud->GetHud<MainPlaceMenu>(GameHudType::mainPlace);
  }
  // The step is set through the player's own "key:value" text, as saved data would set it. An
  // empty id leaves the player without a step.
  void OnStep(const std::string& sStep) { PlayerData::instance()->DeserializeDatas("sTutoId:" + sStep); }
  static bool Interactable(const engine::GameObject* building) {
    return building->GetComponent<engine::ui::Button>()->interactable();
  }

  HudManager* m_hud = nullptr;
};

TEST_F(MainPlaceMenuTest, TheTutorialStepSaysWhichBuildingsShowAndRespond) {
  MainPlaceMenu& hub = Hub();
  OnStep("QUESTS");
  hub.CheckTutorialBatiments();
  for (auto eBuilding : qvEnumValueList<Batiment>) {
    // No building stands behind progression, so there is no object to look up for it.
    if (eBuilding == Batiment::progression) continue;
    const bool bShown = eBuilding == Batiment::quests || eBuilding == Batiment::shop || eBuilding == Batiment::castle;
    const engine::GameObject* building = hub.building(eBuilding);
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->activeSelf(), bShown) << qvEnumName(eBuilding);
    EXPECT_EQ(Interactable(building), eBuilding == Batiment::quests)
        << qvEnumName(eBuilding) << ": the castle responds only once a party runs or its tutorial is done";
    EXPECT_EQ(hub.constructionFx(eBuilding) != nullptr, !bShown) << "a site stands where a building is not shown";
  }
  EXPECT_FALSE(hub.playButton()->interactable());
  // The shop is shown by this step but missing from its interactable list, and being shown is not
  // enough to make it available.
  EXPECT_FALSE(PlayerData::instance()->bIsShopAvailable());

  // The first party's tutorial done: the castle responds where the step allows it.
  PlayerData::instance()->FlagTutoDone(static_cast<int>(TutorialManager::tutoCondition::firstParty));
  // The flag alone changes nothing on screen here; the check is run again to apply the masks with
  // the new condition.
  hub.CheckTutorialBatiments();
  EXPECT_TRUE(Interactable(hub.building(Batiment::castle)));

  // Without a step every building shows and responds; the sites come back to life, and hide on demand.
  OnStep("");
  hub.CheckTutorialBatiments();
  for (int n = 0; n < MainPlaceMenu::kBuildingSlots; ++n) {
    const auto eBuilding = static_cast<Batiment>(n);
    EXPECT_TRUE(hub.building(eBuilding)->activeSelf()) << n;
    EXPECT_TRUE(Interactable(hub.building(eBuilding))) << n;
  }
  EXPECT_TRUE(PlayerData::instance()->bIsShopAvailable());
  // The site was made during the QUESTS check, where the post was not shown, and the hub still
  // holds it now that the post is back.
  ASSERT_NE(hub.constructionFx(Batiment::post), nullptr);
  EXPECT_TRUE(hub.constructionFx(Batiment::post)->activeSelf());
  hub.HideConstructionFx();
  EXPECT_FALSE(hub.constructionFx(Batiment::post)->activeSelf());
}

TEST_F(MainPlaceMenuTest, TheStepsBubbleOpensAndItsMessageFlagComesBack) {
  MainPlaceMenu& hub = Hub();
  const auto languages = qvLanguageManager::instance();
  // Texts are loaded for each language in the list, so the lookup of the bubble's text at the end
  // does not depend on which language is current.
  for (int n = 0; n < languages->nLanguageCount(); ++n)
    languages->AddTextFile(languages->Item(n)->m_sLanguageCulture, languages->Item(n)->m_sLanguageCulture, "Texts");
  struct Case {
    const char* sStep;
    bool bShown, bAllow;
  } cases[] = {{"QUESTS", true, true}, {"SILENT", false, false}, {"", false, true}};
  for (const Case& c : cases) {
    OnStep(c.sStep);
    // The flag starts as the opposite of the expected value. A check that left it untouched would
    // fail, for example SILENT starts with true and must come back false.
    bool bAllow = !c.bAllow;
    EXPECT_EQ(hub.CheckTutorialPopup(bAllow), c.bShown) << c.sStep;
    EXPECT_EQ(bAllow, c.bAllow) << c.sStep;
  }
  auto* bubble = dynamic_cast<FTUEPopupHud*>(m_hud->ftuePopupHud());
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->label()->text(), languages->GetString("str_tuto_003"));
}

TEST_F(MainPlaceMenuTest, ANewPlayersFallEndsOnceWithItsCallback) {
  MainPlaceMenu& hub = Hub();
  hub.SetNewPlayer();
  int nCalls = 0;
  hub.PlayFallAnimation([&] { ++nCalls; });
  // The fall must still be running after 1 s and be over by 2 s. The 3 s that follow show that the
  // callback is not repeated.
  sim().RunFor(1.0);
  EXPECT_EQ(nCalls, 0);
  sim().RunFor(1.0);
  EXPECT_EQ(nCalls, 1);
  sim().RunFor(3.0);
  EXPECT_EQ(nCalls, 1);
  EXPECT_FALSE(hub.GetComponent<engine::Animator>()->GetBool("NewPlayer"));
}

TEST_F(MainPlaceMenuTest, ABuildingOpensItsPopupAndATapOnTheMaskClosesItWithItsSound) {
  MainPlaceMenu& hub = Hub();
  hub.OnBatimentPress(static_cast<int>(Batiment::shop));
  auto* popup = m_hud->GetPopup<MainPlacePopup>(Batiment::shop);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->placeBatimentPopup(), Batiment::shop);
  sim().RunFor(0.3);
  m_hud->m_popupRoot->OnMaskClick();
  const auto& oneShots = engine::CurrentSoundSystem().oneShots();
  // One entry in total also means that opening the popup played no one-shot, since the list is
  // read here for the first time.
  ASSERT_EQ(oneShots.size(), 1u);
  EXPECT_EQ(oneShots[0].path, MainPlacePopup::kDefaultCloseSound);
  sim().RunFor(0.3);
  EXPECT_FALSE(m_hud->IsPopupShown());
  // A popup without a closing sound closes silently.
  hub.OnBatimentPress(static_cast<int>(Batiment::quests));
  m_hud->GetPopup<MainPlacePopup>(Batiment::quests)->sCloseSound("");
  m_hud->GetPopup<MainPlacePopup>(Batiment::quests)->ClosePopup();
  // The list still holds the sound of the shop's close, so a size of 1 means the second close
  // added nothing.
  EXPECT_EQ(engine::CurrentSoundSystem().oneShots().size(), 1u);
}

TEST_F(MainPlaceMenuTest, AfterThePopupsTheCastleAskedForOpensFirst) {
  MainPlaceMenu& hub = Hub();
  // The hub's return handler is wired by hand, so that OnPopupHide below reaches it without a
  // popup having been opened first.
  m_hud->onPopupHide([&hub] { hub.OnComeBackAfterPopupHide(); });
  hub.AskCastle();
  m_hud->OnPopupHide();
  // The request is used up when the castle opens; left set, it would open the castle again after
  // the next popup.
  EXPECT_FALSE(hub.bOpenCastle());
  EXPECT_TRUE(m_hud->GetPopupObject(Batiment::castle)->activeSelf());
}

}  // namespace
