/*
 * Checks the header bar in two settings. HeaderHudTest shows the header alone on a test HUD and
 * calls its methods or raises the player's change events, then reads the labels, the event
 * currency and the blason effect. HeaderOnHubTest runs the whole game on one device until the hub
 * state is reached, because enabling the buttons depends on the game state, the open popups and
 * the tutorial. There each change needs at least one harness step before it can be read.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/design/Customisation.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/GameSingleton.h"
#include "flow/hud/HudManager.h"
#include "flow/states/GameMainPlaceState.h"
#include "flow/states/GameStateMachine.h"
#include "screens/ScreensContent.h"
#include "screens/main_place/HeaderHud.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "screens/popups/SpecialCurrencyPopup.h"
#include "screens/shop/ShopPopup.h"
#include "tests/account/party/PartyTestSupport.h"
#include "tests/testing/game/GameHarness.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;

// Expected texts come from the same language data as the header's, so these tests check which key
// is used and not its wording.
std::string Text(const std::string& sKey) { return qvLanguageManager::instance()->GetString(sKey); }

// The currency name ends up as a key suffix: WinterEvent leads to
// str_newcurrency_title_WinterEvent in the popup test.
constexpr const char* kEvents = R"(<EVENTS>
 <EVENT sId="winter" special="winter" currency="WinterEvent"></EVENT>
</EVENTS>)";

class HeaderHudTest : public screen_testing::ScreenTest {
 protected:
  HeaderHudTest() {
    PlayerData::instance()->bIsNewPlayer(false);
    // Puts the player past the tutorial before the header is shown, so that tests start from the
    // ordinary energy display. Tests that need the tutorial switch it back on themselves.
    party_testing::SetTutorialState(true, true);
    Hud().ShowHud(GameHudType::header);
    m_header = Hud().GetHud<HeaderHud>(GameHudType::header);
  }
  void RunWinterEvent() {
    EventManager::LoadXml(kEvents);
    // The event started 10 seconds ago and ends in 500, measured on the device's clock, so it is
    // running now. The definitions are loaded first because the entry refers to winter by id.
    const std::uint32_t nNow = device().time().UtcNowSeconds();
    EventManager::instance()->SetupEvent(
        party_testing::JsonList("[" + party_testing::EventEntry(2, "winter", nNow - 10, nNow + 500) + "]"));
  }
  HeaderHud& Header() { return *m_header; }
  HeaderHud* m_header = nullptr;
};

TEST_F(HeaderHudTest, TheTimerShowsMinutesAndSecondsOrTheFullText) {
  // Minutes are not turned into hours: 3600 seconds give 60:00 and 6000 give 100:00. Both parts
  // are padded to two digits, so 5 gives 00:05.
  const std::pair<int, const char*> cases[] = {{61, "01:01"}, {3600, "60:00"}, {6000, "100:00"}, {5, "00:05"}};
  for (const auto& [nSeconds, sTimer] : cases) {
    EXPECT_EQ(HeaderHud::TimerText(nSeconds), sTimer);
    // Raises the player's event rather than calling the header, so this also proves that the
    // header is subscribed to it.
    PlayerData::instance()->m_onEnergyTimerChange(nSeconds);
    std::string sExpected = Text("str_header_energyTimer");
    // The 7 is the length of %VALUE%. If the text lacked the marker, find would return npos and
    // replace would throw, which fails the test.
    sExpected.replace(sExpected.find("%VALUE%"), 7, sTimer);
    EXPECT_EQ(Header().energyRemainTimeTxt()->text(), sExpected) << nSeconds;
  }
  // Zero seconds left does not show 00:00 but switches to the text for full energy.
  Header().SetEnergyTimer(0);
  EXPECT_EQ(Header().energyRemainTimeTxt()->text(), Text("str_header_energyFull"));
}

TEST_F(HeaderHudTest, TheEnergyHidesWhileItIsUnlimited) {
  Header().CheckUnlimitedLifeGame();
  EXPECT_TRUE(Header().energyRoot()->activeSelf());
  // The tutorial state alone changes nothing on screen here. The header looks at it again when
  // CheckUnlimitedLifeGame is called.
  party_testing::SetTutorialState(false, true);
  Header().CheckUnlimitedLifeGame();
  EXPECT_FALSE(Header().energyRoot()->activeSelf()) << "free battles during the tutorial";
  party_testing::SetTutorialState(true, true);
  // Brings the energy back without a direct call to CheckUnlimitedLifeGame, so the end-of-tutorial
  // event must reach the header.
  PlayerData::instance()->m_onEndFTUE();
  EXPECT_TRUE(Header().energyRoot()->activeSelf());
}

TEST_F(HeaderHudTest, TheItemsUpdateTheirOwnLabelsOnly) {
  // For Currency, the second argument selects the label: 0 is the hard currency and 1 the soft
  // one. The third is the value shown. All three calls come before the checks, so a call writing
  // to another's label would be noticed.
  Header().OnItemValueChangedCallback(GameItem::ItemType::Currency, 0, 12, 0, true);
  Header().OnItemValueChangedCallback(GameItem::ItemType::Currency, 1, 340, 0, true);
  Header().OnItemValueChangedCallback(GameItem::ItemType::Energy, 0, 7, 0, true);
  EXPECT_EQ(Header().text(HeaderHud::HardCurrency)->text(), "12");
  EXPECT_EQ(Header().text(HeaderHud::SoftCurrency)->text(), "340");
  // Energy is shown against its maximum, while the currencies show the bare number.
  EXPECT_EQ(Header().text(HeaderHud::Energy)->text(), "7/" + std::to_string(PlayerData::instance()->maxEnergy()));
}

TEST_F(HeaderHudTest, TheEventCurrencyShowsWithItsDateAndOnlyItsOwnChangesCount) {
  Header().CheckSpecialCurrency();
  EXPECT_FALSE(Header().specialCurrencyObject()->activeSelf()) << "no event";
  RunWinterEvent();
  // Starting an event does not update the header by itself in this test. Refresh makes it look for
  // the event currency again.
  Header().Refresh();
  ASSERT_TRUE(Header().specialCurrencyObject()->activeSelf());
  EXPECT_EQ(Header().specialCurrencyValueText()->text(), "0");
  std::string sInfo = Text("str_specialcurrency_headertext");
  sInfo.replace(sInfo.find("%DATE%"), 6, EventManager::instance()->GetCurrentEvent()->GetEndDateString());
  EXPECT_EQ(Header().specialCurrencyInfoText()->text(), sInfo);
  // Sends 9 for the WatchAd currency. The event's own amount must stay at 0, so the header has to
  // compare the currency id and not just the item type.
  Header().OnItemValueChangedCallback(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::WatchAd), 9, 0,
                                      true);
  EXPECT_EQ(Header().specialCurrencyValueText()->text(), "0") << "another currency changes nothing";
}

TEST_F(HeaderHudTest, TheCurrencyButtonOpensThePopupWithTheEventsTextsAndItsShopButtonOpensTheCustomisations) {
  Hud().ShowMainPlace();
  auto* hub = Hud().GetHud<MainPlaceMenu>(GameHudType::mainPlace);
  // The hub's chain is connected by hand, as no game state does it here. The shop request made by
  // the popup's button is served through it.
  Hud().onPopupHide([hub] { hub->OnComeBackAfterPopupHide(); });
  // No event: the popup keeps the texts it had.
  Header().OnSpecialCurrencyBtn();
  // This pointer is used again after the popup is closed and reopened, so the test relies on the
  // HUD manager keeping the same popup object.
  auto* popup =
      Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::specialCurrency)->GetComponent<SpecialCurrencyPopup>();
  const std::string sBefore = popup->titleText()->text();
  EXPECT_EQ(sBefore, "");
  popup->Close();
  ASSERT_TRUE(FinishAnimations());

  // The event starts between the two openings, so the second one has to fill in the texts afresh
  // instead of keeping those of the first.
  RunWinterEvent();
  Header().OnSpecialCurrencyBtn();
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(popup->titleText()->text(), Text("str_newcurrency_title_WinterEvent"));
  EXPECT_EQ(popup->bodyText()->text(), Text("str_newcurrency_bodytext_WinterEvent"));
  EXPECT_NE(popup->infoText()->text().find(EventManager::instance()->GetCurrentEvent()->GetEndDateString()),
            std::string::npos);
  ASSERT_TRUE(Tap("PopupRoot/Popup/specialCurrency/Panel/ShopButton"));
  // The tap only records the request. The shop itself appears once the popup's hide has finished.
  EXPECT_TRUE(hub->bOpenShop());
  ASSERT_TRUE(FinishAnimations());
  ASSERT_TRUE(Hud().GetPopupObject(Batiment::shop)->activeSelf());
  EXPECT_EQ(Hud().GetPopup<ShopPopup>(Batiment::shop)->currentTab(), ShopPopup::shopTabs::custo);
}

TEST_F(HeaderHudTest, ASparklingBlasonGetsItsSparklesAndAPlainOneLosesThem) {
  Customisation::Init();
  // No frame is stepped between the blason change and the check, so a removed effect can still be
  // attached. One pending destruction therefore counts as gone.
  auto sparkles = [this] {
    auto* effect = Header().blasonImg()->gameObject().GetComponentInChildren<engine::ParticleSystem>();
    return effect != nullptr && !effect->gameObject().IsPendingDestroy();
  };
  // The event is raised with the blason's id, and the header decides from that id whether sparkles
  // belong to it.
  PlayerData::instance()->customisation().m_onBlasonChange("bls_Ins_00");
  EXPECT_TRUE(sparkles());
  PlayerData::instance()->customisation().m_onBlasonChange("bls_000");
  EXPECT_FALSE(sparkles());
}

TEST_F(HeaderHudTest, WithoutAHubThePlusButtonsDoNothing) {
  // This test never shows the main place, so the header has no hub to pass the shop request to,
  // and the presses must leave the HUD as it is.
  Header().OnEnergyAddBtn();
  Header().OnGemsAddBtn();
  EXPECT_FALSE(Hud().IsPopupShown());
}

// --- On the whole game: the header on the hub state ----------------------------------------------

class HeaderOnHubTest : public ::testing::Test {
 protected:
  HeaderOnHubTest() : m_harness(Options()) {}
  // Static because it is called in the constructor's initialiser list, before m_harness exists.
  // Registering the screens' content lets the game build its real screens.
  static testing_support::GameHarness::Options Options() {
    testing_support::GameHarness::Options options;
    options.nDevices = 1;
    options.contentRegistrars = {&RegisterScreensContent};
    return options;
  }
  void SetUp() override {
    // Waits for the hub state and for the header, since the buttons are read through both. The
    // condition runs on device 0, where the singletons belong to that device's game.
    ASSERT_TRUE(m_harness.RunUntil(
        [&] {
          return m_harness.On(0, [] {
            return GameSingleton::instance()->gameStateMachine().IsCurrentStateOfType<GameMainPlaceState>() &&
                   HudManager::instance()->IsHudShown(GameHudType::header);
          });
        },
        900));
    // Out of the first-time tutorial, with the new player's sequence over.
    m_harness.On(0, [] {
      party_testing::SetTutorialState(true, true);
      HudManager::instance()->HideFTUEPopupV2();
      HudManager::instance()->HideFTUEPopup();
    });
    // Gives the header time to take in the new tutorial state and the closed popups before a test
    // reads its buttons.
    m_harness.RunFor(1);
  }
  template <class F>
  decltype(auto) On(F&& fn) {
    // Runs the function on device 0 and returns its result unchanged. Singletons such as
    // HudManager are reached inside such a call throughout this fixture.
    return m_harness.On(0, std::forward<F>(fn));
  }
  static HeaderHud* Header() { return HudManager::instance()->GetHud<HeaderHud>(GameHudType::header); }
  static bool ButtonsEnabled() {
    HeaderHud* header = Header();
    // Checks the header's own flag together with a real button, so a flag that changes without
    // being applied to the button is caught.
    return header->bBtnEnable() && header->headerButton(HeaderHud::GemsAdd)->interactable();
  }

  testing_support::GameHarness m_harness;
};

TEST_F(HeaderOnHubTest, TheButtonsWorkOnlyOnTheHubWithNoPopupOnceTheTutorialIsOver) {
  EXPECT_TRUE(On([] { return ButtonsEnabled(); }));
  On([] { HudManager::instance()->ShowPopup(Batiment::options); });
  // A single step is the limit: the header must notice the popup, its removal and the tutorial
  // within one step each.
  m_harness.Steps(1);
  EXPECT_FALSE(On([] { return ButtonsEnabled(); })) << "disabled within a frame of a popup";
  On([] { HudManager::instance()->HideDirectlyPopup(Batiment::options); });
  m_harness.Steps(1);
  EXPECT_TRUE(On([] { return ButtonsEnabled(); }));
  On([] { party_testing::SetTutorialState(false, true); });
  m_harness.Steps(1);
  EXPECT_FALSE(On([] { return ButtonsEnabled(); })) << "not during the tutorial";
}

// A party or event change hides and shows the hub again; the +gems button must still open the shop.
TEST_F(HeaderOnHubTest, AfterTheHubIsRebuiltThePlusGemsButtonStillOpensTheShopOnItsTab) {
  On([] {
    auto* state = dynamic_cast<GameMainPlaceState*>(GameSingleton::instance()->gameStateMachine().currentState().get());
    ASSERT_NE(state, nullptr);
    // Calls the state's method directly, so that no party has to be scheduled for the hub to be
    // rebuilt.
    state->ChangePartyState();
  });
  m_harness.RunFor(2);
  On([] {
    // An ASSERT inside the lambda leaves only the lambda. It still keeps the press from being
    // tried on disabled buttons.
    ASSERT_TRUE(ButtonsEnabled());
    Header()->OnGemsAddBtn();
  });
  m_harness.RunFor(2);
  On([] {
    const engine::GameObject* shop = HudManager::instance()->GetPopupObject(Batiment::shop);
    ASSERT_NE(shop, nullptr) << "the +gems button did nothing";
    EXPECT_TRUE(shop->activeSelf());
    EXPECT_EQ(HudManager::instance()->GetPopup<ShopPopup>(Batiment::shop)->currentTab(),
              ShopPopup::shopTabs::hardCurrency);
  });
  // The shop is removed first, so the energy tab read below comes from a new opening and not from
  // the tab left by the gems button.
  On([] { HudManager::instance()->HideDirectlyPopup(Batiment::shop); });
  m_harness.RunFor(1);
  On([] { Header()->OnEnergyAddBtn(); });
  m_harness.RunFor(2);
  On([] {
    EXPECT_EQ(HudManager::instance()->GetPopup<ShopPopup>(Batiment::shop)->currentTab(), ShopPopup::shopTabs::energy);
  });
}

}  // namespace
