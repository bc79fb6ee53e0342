/*
 * Checks the smaller popups and the tutorial bubble on a canvas built by the fixture, without the
 * full screen harness. The tests show a popup through the HUD, fill it through its own setup call,
 * then close it or let simulated time run and look at the HUD, the callbacks and PlayerData. The
 * bubble tests go further and follow scene objects that the bubble takes away from their parent
 * and later returns.
 */
#include <gtest/gtest.h>

#include "account/player/PlayerData.h"
#include "account/shop/ShopManager.h"
#include "engine/ui/Text.h"
#include "flow/FlowContent.h"
#include "flow/hud/HudManager.h"
#include "screens/ScreensContent.h"
#include "screens/popups/FtuePopup.h"
#include "screens/popups/GoldenTicketPopup.h"
#include "screens/popups/InfoPopup.h"
#include "screens/popups/IntroPopup.h"
#include "screens/popups/SpecialCurrencyPopup.h"
#include "screens/tutorial/FTUEPopupHud.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

class PopupsTest : public testing_support::DeviceTest {
 protected:
  // The content is registered before the canvas is built. The texts of all languages are then
  // added, with the culture name serving both as the language and as the file name, so that
  // GetString can be used for expected values.
  PopupsTest() {
    RegisterFlowContent(device().catalogue());
    RegisterScreensContent(device().catalogue());
    m_hud = &HudManager::BuildCanvas(scene());
    const auto languages = qvLanguageManager::instance();
    for (int n = 0; n < languages->nLanguageCount(); ++n)
      languages->AddTextFile(languages->Item(n)->m_sLanguageCulture, languages->Item(n)->m_sLanguageCulture, "Texts");
  }
  template <class T>
  T* Open(NoMainPlacePopup ePopup, bool bRoot) {
    // Null is passed on when the HUD has nothing to show, so tests assert on the result before
    // using it.
    engine::GameObject* popup = m_hud->ShowNoMainPlacePopup(ePopup, bRoot);
    return popup != nullptr ? popup->GetComponent<T>() : nullptr;
  }

  // Points at the manager that BuildCanvas made in the scene; the fixture does not delete it.
  HudManager* m_hud = nullptr;
};

TEST_F(PopupsTest, TheInfoPopupShowsAKeysTextOrATextAndClosesAtOnce) {
  auto* info = Open<InfoPopup>(NoMainPlacePopup::InfoPopup, false);
  ASSERT_NE(info, nullptr);
  info->Setup("str_shop_nogems");
  EXPECT_EQ(info->infoText()->text(), qvLanguageManager::instance()->GetString("str_shop_nogems"));
  // Setup looks its argument up as a key, while this call shows the text as given, so even a
  // %VALUE% mark stays in place.
  info->SetupWithTxt("%VALUE% stays as it is");
  EXPECT_EQ(info->infoText()->text(), "%VALUE% stays as it is");
  info->OnBtnPress();
  EXPECT_FALSE(m_hud->IsNoMainPlacePopupShown(NoMainPlacePopup::InfoPopup));
}

TEST_F(PopupsTest, TheIntroEndsByMakingTheAccountReadyAndHidingItself) {
  // Cleared first, so that the flag found true at the end must have been set by the intro.
  PlayerData::instance()->isReady(false);
  auto* intro = Open<IntroPopup>(NoMainPlacePopup::intro, false);
  ASSERT_NE(intro, nullptr);
  int nEnd = 0;
  intro->SetEndCallback([&] { ++nEnd; });
  // The intro has to end between 2.5 and 3.5 on the simulated clock, and its callback must have
  // run exactly once by then.
  sim().RunFor(2.5);
  EXPECT_EQ(nEnd, 0);
  sim().RunFor(1);
  EXPECT_EQ(nEnd, 1);
  EXPECT_TRUE(PlayerData::instance()->isReady());
  EXPECT_FALSE(m_hud->IsNoMainPlacePopupShown(NoMainPlacePopup::intro));
}

TEST_F(PopupsTest, TheRulesPopupClosesWithTheFlagItWasOpenedWith) {
  auto* rules = Open<FtuePopup>(NoMainPlacePopup::FtuePopup, false);
  ASSERT_NE(rules, nullptr);
  int nClosed = 0;
  // The callback is kept until CloseFTUEPopup runs it. The second close further down must leave
  // the count at 1.
  rules->Setup(
      MiniGames::Picking, [&] { ++nClosed; }, false);
  m_hud->CloseFTUEPopup();
  EXPECT_EQ(nClosed, 1);
  EXPECT_FALSE(m_hud->IsNoMainPlacePopupShown(NoMainPlacePopup::FtuePopup));
  m_hud->CloseFTUEPopup();
  EXPECT_EQ(nClosed, 1) << "a closed popup is not closed again";
}

TEST_F(PopupsTest, TheCurrencyAndGoldenTicketPopupsFillFromWhatTheyAreGiven) {
  auto* currency = Open<SpecialCurrencyPopup>(NoMainPlacePopup::specialCurrency, true);
  ASSERT_NE(currency, nullptr);
  currency->Setup();
  EXPECT_EQ(currency->valueText()->text(), "") << "no event running";
  auto* golden = Open<GoldenTicketPopup>(NoMainPlacePopup::GoldenTicketPopup, true);
  ASSERT_NE(golden, nullptr);
  // The manager is initialised before its instance is asked for the bundles.
  ShopManager::Init();
  const auto* bundles = ShopManager::instance()->GetShopContext("Bundles");
  ASSERT_NE(bundles, nullptr);
  const auto offer = bundles->SearchByItemId("ChampionPackBundle0");
  ASSERT_NE(offer, nullptr);
  golden->Setup(*offer);
  EXPECT_EQ(golden->sItemId(), "ChampionPackBundle0");
  EXPECT_EQ(golden->titleText()->text(), qvLanguageManager::instance()->GetString("str_shop_bundle_champion"));
}

TEST_F(PopupsTest, TheBubbleNamesThePlayerAndPointsItsTip) {
  PlayerData::instance()->SetName("Ada");
  m_hud->ShowFTUEPopup("str_tuto_000", {120, 300, 0}, TutorialManager::popupTipPosition::Up);
  auto* bubble = dynamic_cast<FTUEPopupHud*>(m_hud->ftuePopupHud());
  ASSERT_NE(bubble, nullptr);
  const std::string sRaw = qvLanguageManager::instance()->GetString("str_tuto_000");
  // The name is demanded only if the language's text has the mark. The mark itself must be gone in
  // either case.
  if (sRaw.find("%PLAYERNAME%") != std::string::npos) {
    EXPECT_NE(bubble->label()->text().find("Ada"), std::string::npos);
  }
  EXPECT_EQ(bubble->label()->text().find("%PLAYERNAME%"), std::string::npos);
  // Up mirrors the tip with a vertical scale of -1 and Down keeps it at 1. None hides the tip, so
  // the scale in its row is not compared.
  struct Case {
    TutorialManager::popupTipPosition eTip;
    bool bTipShown;
    float fScaleY;
  } cases[] = {{TutorialManager::popupTipPosition::Up, true, -1},
               {TutorialManager::popupTipPosition::Down, true, 1},
               {TutorialManager::popupTipPosition::None, false, 1}};
  for (const Case& c : cases) {
    bubble->Setup("str_tuto_001", {120, 300, 0}, c.eTip, false);
    EXPECT_EQ(bubble->tip()->activeSelf(), c.bTipShown);
    if (c.bTipShown) {
      EXPECT_EQ(bubble->tip()->transform().localScale().y, c.fScaleY);
      EXPECT_EQ(bubble->tip()->transform().localPosition().x, 120);
    }
    EXPECT_FALSE(bubble->IsBlocking());
  }
}

TEST_F(PopupsTest, ABlockingBubbleLiftsItsObjectsAndPutsThemBackOnValidation) {
  // The lifted object sits between two others, at index 1 of 0 to 2. Had it merely been appended
  // on its return, it would end up at index 2 and be noticed.
  engine::GameObject& panel = scene().CreateObject("Panel", &m_hud->transform());
  engine::GameObject& first = scene().CreateObject("First", &panel.transform());
  engine::GameObject& lifted = scene().CreateObject("Lifted", &panel.transform());
  scene().CreateObject("Last", &panel.transform());
  TutorialManager::TutorialData step;
  step.m_sPopupTxt = "str_tuto_004";
  step.m_bPopupBlockInput = true;
  int nValidated = 0;
  // The entry names the object, the parent it belongs to and its place there, which is what is
  // needed to put it back. While the bubble blocks, the object must have another parent.
  m_hud->ShowFTUEPopup(step, {0, 0, 0}, {{&lifted.transform(), &panel.transform(), 1}}, [&] { ++nValidated; });
  auto* bubble = dynamic_cast<FTUEPopupHud*>(m_hud->ftuePopupHud());
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->IsBlocking());
  EXPECT_NE(lifted.transform().parent(), &panel.transform());
  // One validation has three effects to check: the callback runs, the object returns to its place
  // and the bubble hides.
  bubble->OnTutoValidation();
  EXPECT_EQ(nValidated, 1);
  EXPECT_EQ(lifted.transform().parent(), &panel.transform());
  EXPECT_EQ(lifted.transform().GetSiblingIndex(), 1);
  EXPECT_EQ(first.transform().GetSiblingIndex(), 0);
  EXPECT_FALSE(bubble->gameObject().activeSelf());
  // A tap on a bubble that neither ends the step nor has an action does nothing.
  m_hud->ShowFTUEPopup("str_tuto_001", {0, 0, 0}, TutorialManager::popupTipPosition::None);
  bubble->OnTutoValidation();
  EXPECT_TRUE(bubble->gameObject().activeSelf());
}

}  // namespace
