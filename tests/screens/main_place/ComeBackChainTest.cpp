/*
 * Drives the hub's come-back chain, which runs when a popup has finished hiding and opens at most
 * one due thing: a building popup or another popup. The fixture connects the HUD manager's hide
 * callback to the hub, so a test sets up requests and player data, closes a popup, and lets the
 * animations finish. Open() then reports what is showing. A parameterised test fixes the priority
 * order, and the others cover successive returns, requests made during a hide, and the Play and
 * shop entry points.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/Scene.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/collection/NewMiniGamePopup.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "screens/popups/MainPlacePopup.h"
#include "screens/shop/ShopPopup.h"
#include "tests/testing/screens/ScreenHarness.h"
#include "toolkit/json/qvJSON.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;

// SILENT is the step that rows with bFtueOver false put the player on. It has to be loaded before
// the player data names it.
constexpr const char* kSteps = R"(<TUTORIALS>
 <TUTORIAL sId="SILENT" mainPlaceButton="" mainPlaceInteractableButton="" endTuto="endGame" nextTuto=""/>
</TUTORIALS>)";

// What the chain opened: a building popup or another popup.
struct Opened {
  // Both fields unset means nothing is open. The defaulted comparison looks at both, so a test
  // expecting the castle also fails if some other popup is showing as well.
  std::optional<Batiment> building;
  std::optional<NoMainPlacePopup> popup;
  friend bool operator==(const Opened&, const Opened&) = default;
};
// Gives readable text for a failed comparison. The building is tested first, so if both fields are
// set the popup is left out of the message.
std::string Describe(const Opened& o) {
  if (o.building) return std::string("building ") + std::string(qvEnumName(*o.building));
  if (o.popup) return std::string("popup ") + std::string(qvEnumName(*o.popup));
  return "nothing";
}

// The hub on the HUD manager, its come-back chain called from the popup root's hide as the
// main-place state calls it, and the duel popup as a plain stand-in (its own screen is another
// family's).
class ComeBackChainTest : public screen_testing::ScreenTest {
 protected:
  ComeBackChainTest() {
    TutorialManager::LoadXml(kSteps);
    PlayerData::instance()->bIsNewPlayer(false);
    // Registered before any test can reach the duel popup, so that the Duel row has a template to
    // open under the name the HUD manager asks for.
    device().catalogue().RegisterPrefab(HudManager::PopupTemplateName(NoMainPlacePopup::duel),
                                        [](engine::GameObject& root) { hud_widgets::Stretch(root); });
    Hud().ShowMainPlace();
    m_hub = Hud().GetHud<MainPlaceMenu>(GameHudType::mainPlace);
    // This callback is the link the whole fixture depends on: without it a finished hide would not
    // call the chain, and requests would stay pending. It reads m_hub when it runs, so the hub is
    // fetched first.
    Hud().onPopupHide([this] { m_hub->OnComeBackAfterPopupHide(); });
    m_hub->CheckTutorialBatiments();
    Step();
  }
  MainPlaceMenu& Hub() { return *m_hub; }

  // What is open besides the popups a test opened itself.
  Opened Open() const {
    // Goes through every value of both enums and keeps the last match of each kind. Two buildings
    // open at once would therefore show up as one.
    Opened o;
    for (auto e : qvEnumValueList<Batiment>)
      if (const auto* popup = m_hud().GetPopupObject(e); popup != nullptr && popup->activeSelf()) o.building = e;
    for (auto e : qvEnumValueList<NoMainPlacePopup>)
      if (m_hud().IsNoMainPlacePopupShown(e)) o.popup = e;
    return o;
  }
  // Opens the options popup, closes it with its root animation, and lets the hide end.
  void OpenAndCloseAPopup() {
    // The opening animation is finished before the close starts, and the close is finished before
    // returning, so the chain has run by then. A failed ASSERT here leaves this helper but not the
    // calling test.
    Hud().ShowPopup(Batiment::options);
    ASSERT_TRUE(FinishAnimations());
    Hud().GetPopup<MainPlacePopup>(Batiment::options)->ClosePopup();
    ASSERT_TRUE(FinishAnimations());
  }
  static void SetLevel(int nLevel, bool bComplete) {
    // For example, level 3 with bComplete true gives {"level":3,"bLevelComplete":true}, which is
    // read through the same JSON path as any other level data.
    PlayerData::instance()->levelInfos().SetupLevel(
        qvJSON::Deserialize("{\"level\":" + std::to_string(nLevel) +
                            ",\"bLevelComplete\":" + (bComplete ? "true" : "false") + "}")
            .AsObject());
  }
  static void SetDuel(bool bDuel) {
    // Either one duel, id 41 hosted by player 7, or an empty list that removes a duel set earlier.
    // The priority test looks for these two numbers in BattleContext.
    PlayerData::instance()->SetDuels(bDuel ? qvJSON::Deserialize(R"([{"nDuelId":41,"nHostId":7}])").AsList()
                                           : std::make_shared<qvJsonList>());
  }
  // Touches the new mini-game popup through all its cards.
  void DismissNewMiniGames() {
    // Bounded to ten presses so that a popup that refuses to close ends the loop instead of
    // hanging the test. Animations are finished on both sides of each press, so a press never
    // lands on a card that is still moving.
    for (int n = 0; n < 10 && Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::newMiniGameUnlock); ++n) {
      ASSERT_TRUE(FinishAnimations());
      Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::newMiniGameUnlock)->GetComponent<NewMiniGamePopup>()->OnPress();
      ASSERT_TRUE(FinishAnimations());
    }
  }

 private:
  // Open() is const while the fixture's Hud() is reached through a non-const object, hence the
  // cast. It is used for reading.
  const HudManager& m_hud() const { return const_cast<ComeBackChainTest*>(this)->Hud(); }
  MainPlaceMenu* m_hub = nullptr;
};

// One row of the priority table. The flags stand in the order the chain is expected to consider
// them, except bFtueOver, which gates what comes after the requests.
struct ChainCase {
  const char* sName;
  bool bUnlocked, bCastle, bShop, bFtueOver, bLevelComplete, bDuel;
  int nLevel;
  Opened expected;
};

class ComeBackChainPriorityTest : public ComeBackChainTest, public ::testing::WithParamInterface<ChainCase> {};

// Every input set at once, then one fewer each row: exactly the first due one opens.
TEST_P(ComeBackChainPriorityTest, EachReturnOpensTheFirstDueRequestOrPopup) {
  const ChainCase& c = GetParam();
  const auto player = PlayerData::instance();
  // A single unlocked game is enough to make the new mini-game popup due. An empty vector clears
  // the list.
  player->miniGamesUnlocked(c.bUnlocked ? std::vector<int>{6} : std::vector<int>{});
  if (c.bCastle) Hub().AskCastle();
  if (c.bShop) Hub().OnOpenShopAsk();
  player->DeserializeDatas(std::string("sTutoId:") + (c.bFtueOver ? "" : "SILENT"));
  SetLevel(c.nLevel, c.bLevelComplete);
  SetDuel(c.bDuel);
  Hud().ShowPopup(Batiment::options);
  ASSERT_TRUE(FinishAnimations());
  Hud().GetPopup<MainPlacePopup>(Batiment::options)->ClosePopup();
  // ClosePopup only starts the hide. The popup still counts as shown and the castle request is
  // untouched, which proves that the chain has not run yet.
  EXPECT_TRUE(Hud().IsPopupShown()) << "the chain waits for the end of the hide";
  EXPECT_EQ(Hub().bOpenCastle(), c.bCastle);
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(Open(), c.expected) << Describe(Open());
  // Picks the flag of the highest-priority request in the row and checks that it was consumed. In
  // the Castle row this is bOpenCastle, although bShop is set too. Rows with no request have
  // nothing to clear and pass.
  const bool bFirstServed = c.bUnlocked ? PlayerData::instance()->miniGamesUnlocked().empty()
                            : c.bCastle ? !Hub().bOpenCastle()
                            : c.bShop   ? !Hub().bOpenShop()
                                        : true;
  EXPECT_TRUE(bFirstServed) << "the request served is cleared";
  // Holds because the row with unlocked games also sets bCastle. A new row with bUnlocked but
  // without bCastle would fail here.
  if (c.bUnlocked) {
    EXPECT_TRUE(Hub().bOpenCastle()) << "the others wait for the next return";
  }
  // The ids come from SetDuel: duel 41, and host 7 becomes the opponent, so the player cannot be
  // the host.
  if (c.expected.popup == NoMainPlacePopup::duel) {
    EXPECT_EQ(BattleContext::instance()->nFriendDuelId(), 41);
    EXPECT_EQ(BattleContext::instance()->nFriendDuelOpponentId(), 7);
    EXPECT_FALSE(BattleContext::instance()->isFriendDuelHost()) << "the player is the guest";
  }
  // OnOpenShopAsk leads to the energy tab, whereas OnOpenCustomShopAsk, used in later tests, leads
  // to the custo tab.
  if (c.expected.building == Batiment::shop) {
    EXPECT_EQ(Hud().GetPopup<ShopPopup>(Batiment::shop)->currentTab(), ShopPopup::shopTabs::energy);
  }
}

// Each row down to Duel drops the winner of the row above, so the next candidate must win.
// PendingPopup and NothingDue differ only in the level, 3 against 0. The last row keeps a
// completed level and a duel but leaves the tutorial running, and nothing may open.
INSTANTIATE_TEST_SUITE_P(
    Priority, ComeBackChainPriorityTest,
    ::testing::Values(
        ChainCase{"UnlockedGames", true, true, true, true, true, true, 3, {{}, NoMainPlacePopup::newMiniGameUnlock}},
        ChainCase{"Castle", false, true, true, true, true, true, 3, {Batiment::castle, {}}},
        ChainCase{"Shop", false, false, true, true, true, true, 3, {Batiment::shop, {}}},
        ChainCase{"LevelComplete", false, false, false, true, true, true, 3, {Batiment::progression, {}}},
        ChainCase{"Duel", false, false, false, true, false, true, 3, {{}, NoMainPlacePopup::duel}},
        ChainCase{"PendingPopup", false, false, false, true, false, false, 3, {{}, NoMainPlacePopup::RatePopup}},
        ChainCase{"NothingDue", false, false, false, true, false, false, 0, {}},
        ChainCase{"TutorialHoldsTheRest", false, false, false, false, true, true, 3, {}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.sName); });

TEST_F(ComeBackChainTest, TheNewGamesEndRunsTheChainAgainWithThePlayButtonBack) {
  // Two games are set, so the popup may need several presses, which DismissNewMiniGames handles.
  PlayerData::instance()->miniGamesUnlocked({6, 7});
  Hub().AskCastle();
  OpenAndCloseAPopup();
  ASSERT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::newMiniGameUnlock));
  EXPECT_FALSE(Hub().playButton()->gameObject().activeSelf()) << "hidden while the games are presented";
  EXPECT_TRUE(PlayerData::instance()->miniGamesUnlocked().empty());
  EXPECT_TRUE(Hub().bOpenCastle()) << "the castle waits for the popup's end";
  // The end of this popup is itself a hide, so it runs the chain a second time, and the castle
  // request kept from the first run is served without another popup being opened by the test.
  DismissNewMiniGames();
  EXPECT_TRUE(Hub().playButton()->gameObject().activeSelf());
  EXPECT_EQ(Open(), (Opened{Batiment::castle, {}}));
  EXPECT_FALSE(Hub().bOpenCastle());
}

TEST_F(ComeBackChainTest, TheCastleGoesBeforeTheShopAcrossTwoReturns) {
  Hub().AskCastle();
  // Both requests are pending before the first close. One return serves only the castle, and
  // closing the castle popup is the second return that serves the shop.
  Hub().OnOpenCustomShopAsk();
  OpenAndCloseAPopup();
  EXPECT_EQ(Open(), (Opened{Batiment::castle, {}}));
  EXPECT_TRUE(Hub().bOpenShop());
  Hud().GetPopup<MainPlacePopup>(Batiment::castle)->ClosePopup();
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(Open(), (Opened{Batiment::shop, {}}));
  EXPECT_EQ(Hud().GetPopup<ShopPopup>(Batiment::shop)->currentTab(), ShopPopup::shopTabs::custo);
  EXPECT_FALSE(Hub().bOpenShop());
}

TEST_F(ComeBackChainTest, ARequestSetRightAfterACloseIsServedByThatCloseInALaterFrame) {
  // Uses a popup that is not a building, which shows that the chain follows any hide that reaches
  // the callback and not just those of building popups.
  Hud().ShowNoMainPlacePopup(NoMainPlacePopup::specialCurrency, true);
  ASSERT_TRUE(FinishAnimations());
  Hud().HideNoMainPlacePopup(NoMainPlacePopup::specialCurrency, true);
  // Asked after the close, as the currency popup's shop button does: the hide has not ended yet.
  Hub().OnOpenCustomShopAsk();
  EXPECT_TRUE(Hud().IsPopupShown());
  EXPECT_TRUE(Hub().bOpenShop());
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(Open(), (Opened{Batiment::shop, {}}));
}

TEST_F(ComeBackChainTest, PlayWithoutEnergyOffersTheShopOnItsEnergyTab) {
  PlayerData::instance()->DeserializeDatas("sTutoId:");
  // The test gives the player no energy, so Play answers with the NotEnough popup instead of
  // starting a battle.
  Hub().Play();
  ASSERT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::NotEnoughPopup));
  ASSERT_TRUE(FinishAnimations());
  // The tap goes through the button's path in the scene, so renaming an object along it breaks
  // this test. The shop is checked after the animations have finished.
  ASSERT_TRUE(Tap("PopupRoot/Popup/NotEnoughPopup/Panel/ShopButton"));
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(Open(), (Opened{Batiment::shop, {}}));
  EXPECT_EQ(Hud().GetPopup<ShopPopup>(Batiment::shop)->currentTab(), ShopPopup::shopTabs::energy);
}

TEST_F(ComeBackChainTest, PlayIsIgnoredWhileAPopupIsOpenOrADuelIsAsked) {
  PlayerData::instance()->DeserializeDatas("sTutoId:");
  BattleContext::instance()->isInDuelRequestProcess(true);
  Hub().Play();
  EXPECT_FALSE(Hud().IsPopupShown());
  // Cleared before the second half, so that the open options popup is the one remaining reason for
  // Play to be refused.
  BattleContext::instance()->isInDuelRequestProcess(false);
  Hud().ShowPopup(Batiment::options);
  Hub().Play();
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::NotEnoughPopup));
}

TEST_F(ComeBackChainTest, AShopAskedForWhileAPopupIsOpenIsRefusedWithoutAShopToAsk) {
  Hud().ShowPopup(Batiment::options);
  // Unlike OnOpenShopAsk, this call tries to open the shop at once and leaves no request for a
  // later return, so the options popup stays as it was.
  Hub().OpenShopToEnergy();
  EXPECT_EQ(Hud().GetPopupObject(Batiment::shop), nullptr) << "refused, and never made";
  EXPECT_TRUE(Hud().GetPopupObject(Batiment::options)->activeSelf());
}

}  // namespace
