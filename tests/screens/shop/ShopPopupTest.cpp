/*
 * Opens the shop through the HUD and checks its tabs, cells, purchases and feedback against the
 * fixture's small catalogue. A test sets the player's data, opens the popup, then taps a control
 * or calls its handler directly. Step lets requests leave and rebuilt cells appear, and Reply
 * plays the backend's answer. The opening is animated, so tests that tap a tab or expect the asked
 * one finish the animations first. Purchases are checked in that same order: the request, the
 * answer, then the inventory and the feedback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "account/game/GameParams.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "screens/shop/ShopItemPopup.h"
#include "screens/shop/ShopPopup.h"
#include "screens/shop/ShopPurchaseFbk.h"
#include "screens/shop/ShopSpecialOffer.h"
#include "tests/screens/shop/ShopScreenFixture.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Tab = ShopPopup::shopTabs;
using Batiment = IMainPlaceMenu::placeBatiment;
using Error = NetworkBDDManager::RequestError;

class ShopPopupTest : public shop_testing::ShopScreenTest {
 protected:
  using IdListArg = std::vector<std::string>;

  // One step after the request the popup exists but is still appearing; whoever needs it fully
  // shown calls FinishAnimations next. The same object comes back after a close, so a pointer from
  // an earlier call can still be used.
  ShopPopup* Open() {
    Hud().ShowPopup(Batiment::shop);
    Step();
    return Hud().GetPopup<ShopPopup>(Batiment::shop);
  }
  // Closing is animated as well, so the animations are run to their end before the popup counts as
  // closed.
  void Close(ShopPopup& shop) {
    shop.ClosePopup();
    EXPECT_TRUE(FinishAnimations());
  }
  // The item id alone is not enough on the customisation tab, where b1 and b2 are both sold by the
  // offer BlasonRare; the additional data tells them apart. The default empty data fits the cells
  // of the other tabs. With duplicates the first cell wins, and null means no match.
  static ShopItemPopup* CellOf(ShopPopup& shop, Tab eTab, const std::string& sItemId, const std::string& sData = "") {
    for (ShopItemPopup* cell : shop.Cells(eTab))
      if (cell->shopInfo()->sItemId() == sItemId && cell->sAdditionalData() == sData) return cell;
    return nullptr;
  }
  // Keeps the order of the cells and any duplicates, so a comparison also checks the layout order.
  static std::vector<std::string> CustomIds(ShopPopup& shop) {
    std::vector<std::string> ids;
    for (ShopItemPopup* cell : shop.Cells(Tab::custo)) ids.push_back(cell->sAdditionalData());
    return ids;
  }
  // Writes the lists straight into the player's data. Call it before Open, or follow it with
  // RefreshShop and a step when the shop is already showing. A weekly nullopt stands for no weekly
  // list.
  static void SetRotation(IdListArg blasons, IdListArg emotes, std::optional<std::vector<std::string>> weekly) {
    PlayerShopData& shop = PlayerData::instance()->playerShopData();
    shop.m_sBlasonsIds = blasons;
    shop.m_sEmoticonesIds = emotes;
    shop.m_sWeeklyBlasonsIds = std::move(weekly);
  }
};

TEST_F(ShopPopupTest, TheTabsShowTheCatalogueAndTheShopOpensOnTheCustomisationTab) {
  SetRotation({"b1", "b2"}, {"e1"}, std::vector<std::string>{"b3", "b1"});
  ShopPopup* shop = Open();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->placeBatimentPopup(), Batiment::shop);
  EXPECT_EQ(shop->currentTab(), Tab::custo);
  // Checks every page, so a second page left active fails as surely as a missing one.
  for (Tab eTab : qvEnumValueList<Tab>) EXPECT_EQ(shop->tabPage(eTab)->activeSelf(), eTab == Tab::custo);
  EXPECT_TRUE(shop->tabToggle(Tab::custo)->isOn());
  EXPECT_EQ(SoundsPlayed(ShopPopup::kSwitchTabSound), 0u) << "the first tab opens silently";
  EXPECT_FALSE(shop->tabToggle(Tab::jokers)->gameObject().activeSelf()) << "jokers are not open yet";
  EXPECT_TRUE(shop->tabToggle(Tab::energy)->gameObject().activeSelf());

  // Gems: the picture at the item's sprite id, none for an id outside the array.
  ShopItemPopup* small = CellOf(*shop, Tab::hardCurrency, "R1");
  // R2 has sprite id 9 in the catalogue, past the end of the array, so its picture object is
  // switched off; R1 has id 0 and shows the first sprite.
  ShopItemPopup* large = CellOf(*shop, Tab::hardCurrency, "R2");
  ASSERT_TRUE(small && large);
  EXPECT_EQ(small->itemImg()->sprite(), small->hardCurrencySprites()[0]);
  EXPECT_TRUE(small->itemImg()->gameObject().activeSelf());
  EXPECT_FALSE(large->itemImg()->gameObject().activeSelf());
  EXPECT_EQ(small->itemValue()->text(), "80");
  EXPECT_EQ(small->itemLabel()->text(), qvLanguageManager::instance()->GetString("str_shop_gems_small"));
  EXPECT_FALSE(small->specialBanner()->activeSelf());
  ShopItemPopup* energy = CellOf(*shop, Tab::energy, "E1");
  ASSERT_NE(energy, nullptr);
  EXPECT_EQ(energy->itemImg()->sprite(), energy->energySprites()[1]);
  // The price is the amount followed by the sprite of its currency: 5 gems end in sprite 1, while
  // the 500 coins of a blason further down end in sprite 0.
  EXPECT_EQ(energy->itemCost()->text(), "5<sprite=1>");
  EXPECT_EQ(shop->Cells(Tab::jokers).size(), 1u);

  // The day's pieces, then the week's unowned ones; blank value and label on a piece's cell.
  EXPECT_EQ(CustomIds(*shop), (std::vector<std::string>{"b1", "b2", "e1", "b3", "b1"}));
  // b1 is both a daily and a weekly piece and keeps a cell in each section: three daily cells and
  // two weekly ones make five.
  EXPECT_EQ(shop->currentCustomItemList().size(), 5u);
  ShopItemPopup* piece = CellOf(*shop, Tab::custo, "BlasonRare", "b2");
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->itemValue()->text(), "");
  EXPECT_EQ(piece->itemLabel()->text(), "");
  EXPECT_EQ(piece->itemCost()->text(), "500<sprite=0>");

  // The special offer of the player is not in this catalogue.
  EXPECT_FALSE(shop->specialOffer()->gameObject().activeSelf());
  EXPECT_TRUE(shop->noSpecialOffer()->activeSelf());
  // No step follows before the checks, so the offer's view has to react during this very call.
  PlayerData::instance()->playerShopData().SetAvailableBundlePack("Pack");
  EXPECT_TRUE(shop->specialOffer()->gameObject().activeSelf());
  EXPECT_FALSE(shop->noSpecialOffer()->activeSelf());
  EXPECT_EQ(shop->specialOffer()->shopInfo()->sItemId(), "Pack");

  // A new rotation rebuilds the customisation tab.
  SetRotation({"b4"}, {}, std::nullopt);
  PlayerData::instance()->playerShopData().RefreshShop();
  Step();
  EXPECT_EQ(CustomIds(*shop), (std::vector<std::string>{"b4"}));
}

// The order matters here: the picture is prepared at the tap, but the feedback stays hidden until
// the answer arrives.
TEST_F(ShopPopupTest, ABuyQueuesTheOfferAndTheFeedbackPlaysOnlyWhenTheBackendDelivered) {
  GiveGems(10);
  ShopPopup* shop = Open();
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(FinishAnimations());
  ASSERT_TRUE(Press(shop->tabToggle(Tab::energy)));
  EXPECT_EQ(shop->currentTab(), Tab::energy);
  EXPECT_EQ(SoundsPlayed(ShopPopup::kSwitchTabSound), 1u);
  ShopItemPopup* cell = CellOf(*shop, Tab::energy, "E1");
  ASSERT_NE(cell, nullptr);
  // The count before the tap serves twice: it cuts off earlier requests in PostedMethods and is
  // the index of the first new one in PostedParam.
  const std::size_t nPosts = PostedMethods().size();
  ASSERT_TRUE(Press(cell->boughtButton()));
  Step();
  ASSERT_EQ(PostedMethods(nPosts), std::vector<std::string>{"shop.buyItem"});
  EXPECT_EQ(PostedParam(nPosts, "sItemId"), "E1");
  // An ordinary offer leaves the key out of the request altogether; "<absent>" is the fallback of
  // PostedParam, which keeps this apart from an empty value.
  EXPECT_EQ(PostedParam(nPosts, "sAdditionalData"), "<absent>");
  EXPECT_FALSE(cell->boughtButton()->interactable());
  ShopPurchaseFbk* feedback = shop->shopPurchaseFbk();
  EXPECT_EQ(feedback->simplePurchaseImage()->sprite(), cell->energySprites()[1]) << "prepared with the cell's picture";
  EXPECT_FALSE(feedback->gameObject().activeSelf()) << "not before the backend answered";

  Reply(
      "shop.buyItem", 0,
      R"({"sItemId":"E1","aItemsGet":[{"eType":2,"nIndex":0,"nValue":10}],"aItemsSpend":[{"eType":1,"nIndex":0,"nValue":5}]})");
  EXPECT_TRUE(feedback->gameObject().activeSelf());
  EXPECT_TRUE(feedback->root(0)->activeSelf());
  EXPECT_FALSE(feedback->root(1)->activeSelf());
  // The reply states what was spent: the 10 gems given at the start minus 5 leave 5.
  EXPECT_EQ(Inventory().GetItemValue(GameItem::ItemType::Currency, 0), 5);
  EXPECT_TRUE(FinishAnimations());
  EXPECT_FALSE(feedback->gameObject().activeSelf()) << "its animation switches it off";
}

// The checks at 1.4 and 1.6 seconds bracket the end of the lock. WaitReal may run over by part of
// a step, so the first margin must stay wider than one step.
TEST_F(ShopPopupTest, TheBuyLockRunsOnRealTimeWhateverTheGameTime) {
  GiveGems(10);
  ShopPopup* shop = Open();
  ASSERT_NE(shop, nullptr);
  shop->OnEnergy();
  ShopItemPopup* cell = CellOf(*shop, Tab::energy, "E1");
  ASSERT_NE(cell, nullptr);
  // Freezes the game time, so a lock counted on it would not end and the last checks would fail.
  device().time().SetTimeScale(0);
  cell->OnBoughtButton();
  WaitReal(1.4);
  EXPECT_FALSE(cell->boughtButton()->interactable());
  WaitReal(0.2);
  EXPECT_TRUE(cell->boughtButton()->interactable());
  // -1 is the timer's value when no lock is running.
  EXPECT_EQ(cell->fAvailableTimer(), -1);
}

TEST_F(ShopPopupTest, APriceThePlayerCannotPayOrTheBackendRefusesShowsNoFeedback) {
  SetRotation({"b1", "b2"}, {}, std::nullopt);
  ShopPopup* shop = Open();
  ASSERT_NE(shop, nullptr);
  const auto languages = qvLanguageManager::instance();
  // Short of coins on the device: the information popup, nothing sent.
  const std::size_t nPosts = PostedMethods().size();
  // The handler is called directly because the jokers tab is still hidden at this level and could
  // not be tapped. J1 costs 100 coins, more than this player has.
  CellOf(*shop, Tab::jokers, "J1")->OnBoughtButton();
  Step();
  EXPECT_EQ(PostedMethods(nPosts), std::vector<std::string>{});
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::InfoPopup));
  // The popup is hidden again so that the later check can only be met by a new one, shown for the
  // refusal.
  Hud().HideNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);

  // The backend refuses: the inventory is refreshed, the same popup, no feedback.
  Inventory().AddItemValue(GameItem::ItemType::Currency, 1, 500, GameItem::ItemSource::Unknown, true);
  // The 500 coins just added are exactly the price of a BlasonRare, so the device's own check
  // passes and the decision is left to the backend.
  ShopItemPopup* piece = CellOf(*shop, Tab::custo, "BlasonRare", "b1");
  ASSERT_NE(piece, nullptr);
  piece->OnBoughtButton();
  Step();
  // Still counted from the start of the test: the joker that could not be paid left no request, so
  // this is the only one.
  ASSERT_EQ(PostedMethods(nPosts), std::vector<std::string>{"shop.buyItem"});
  EXPECT_EQ(PostedParam(nPosts, "sAdditionalData"), "b1");
  // Cleared just before the answer, so the message looked for below must come from the refusal and
  // not from the joker attempt, which opened the same popup.
  BackendHost().m_calls.clear();
  Reply("shop.buyItem", static_cast<int>(Error::LackCurrency));
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::InfoPopup));
  EXPECT_NE(std::find(BackendHost().m_calls.begin(), BackendHost().m_calls.end(),
                      "ShowInfoPopup:" + languages->GetString("str_shop_nogems")),
            BackendHost().m_calls.end());
  EXPECT_FALSE(shop->shopPurchaseFbk()->gameObject().activeSelf());
  // The refused blason is still on sale, in its old place.
  EXPECT_EQ(CustomIds(*shop), (std::vector<std::string>{"b1", "b2"}));

  // Delivered at last: the blason is owned and leaves the tab.
  Inventory().AddItemValue(GameItem::ItemType::Currency, 1, 500, GameItem::ItemSource::Unknown, true);
  // The refusal refreshed the inventory, so the coins were credited a second time before this new
  // attempt.
  piece->OnBoughtButton();
  Step();
  Reply(
      "shop.buyItem", 0,
      R"({"sItemId":"BlasonRare","aItemsGet":[{"eType":4,"nIndex":2,"nValue":1,"sAdditionalData":"b1"}],"aItemsSpend":[]})");
  // The tab is rebuilt in the step after the delivery; b1 now counts as owned and only b2 is left.
  Step();
  EXPECT_EQ(CustomIds(*shop), (std::vector<std::string>{"b2"}));
  EXPECT_TRUE(shop->shopPurchaseFbk()->gameObject().activeSelf());
}

// The energy tab must be the current one when the pack arrives, since the test is about leaving a
// tab that is about to disappear.
TEST_F(ShopPopupTest, TheUnlimitedPackTakesTheEnergyTabAway) {
  ShopPopup* shop = Open();
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(FinishAnimations());
  shop->OnEnergy();
  ASSERT_EQ(shop->currentTab(), Tab::energy);
  GiveKidPack();
  // Checked without a step in between: the popup must switch during the inventory change itself.
  EXPECT_EQ(shop->currentTab(), Tab::hardCurrency) << "switched to the gems at once";
  EXPECT_TRUE(shop->tabToggle(Tab::hardCurrency)->isOn());
  EXPECT_FALSE(shop->tabToggle(Tab::energy)->gameObject().activeSelf());
}

// Here the pack comes before the popup is made, so the energy cells are not created at all, on top
// of the hidden toggle.
TEST_F(ShopPopupTest, AShopMadeInUnlimitedEnergyHasNoEnergyTab) {
  GiveKidPack();
  ShopPopup* shop = Open();
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(shop->tabToggle(Tab::energy)->gameObject().activeSelf());
  EXPECT_TRUE(shop->Cells(Tab::energy).empty());
}

TEST_F(ShopPopupTest, TheAskedTabIsSelectedOnEveryLaterAppearance) {
  ShopPopup* shop = Open();
  ASSERT_NE(shop, nullptr);
  // During the appearance the request is only remembered; it is applied once the animation has
  // ended.
  shop->SelectToggle(Tab::hardCurrency);
  EXPECT_EQ(shop->currentTab(), Tab::custo) << "not before the popup has appeared";
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(shop->currentTab(), Tab::hardCurrency);
  EXPECT_FALSE(shop->bIsShownAnimation());
  // Moving to another tab by hand does not replace the asked one: after the next opening the shop
  // is back on the gems, not on customisation.
  shop->OnCustomisation();
  Close(*shop);
  ASSERT_FALSE(Hud().IsPopupShown());
  // The building itself, later: the asked tab again.
  Open();
  ASSERT_TRUE(FinishAnimations());
  EXPECT_EQ(shop->currentTab(), Tab::hardCurrency);
}

TEST_F(ShopPopupTest, AnAdvertPaidOfferIsUsableOnlyWithAnAdvertReadyAndNotWhileLocked) {
  Adverts().Initialize("merryvale", true);
  ShopPopup* shop = Open();
  ASSERT_NE(shop, nullptr);
  shop->OnEnergy();
  ShopItemPopup* cell = CellOf(*shop, Tab::energy, "EnergyPacks3");
  ASSERT_NE(cell, nullptr);
  // True because the offer is paid with the WatchAd currency, which ties its button to the
  // adverts.
  EXPECT_TRUE(cell->bAdsDepend());
  Adverts().SetReady("rewardedVideo", false);
  // The button picks up the advert's state during a step, so each change of readiness needs one
  // before the check.
  Step();
  EXPECT_FALSE(cell->boughtButton()->interactable());
  Adverts().SetReady("rewardedVideo", true);
  Step();
  EXPECT_TRUE(cell->boughtButton()->interactable());

  const std::size_t nPosts = PostedMethods().size();
  cell->OnBoughtButton();
  EXPECT_EQ(shop->shopPurchaseFbk()->simplePurchaseImage()->sprite(), cell->energySprites()[0]);
  // The request leaves after the advert has been watched, not at the tap, so several steps are
  // needed here.
  Step(4);
  EXPECT_EQ(PostedMethods(nPosts), std::vector<std::string>{"shop.buyItem"}) << "the advert was watched";
  EXPECT_EQ(PostedParam(nPosts, "sItemId"), "EnergyPacks3");
  EXPECT_FALSE(cell->boughtButton()->interactable()) << "an advert is ready again, but the lock holds";
  // Readiness did not change during this wait, so it is the end of the lock that frees the button.
  WaitReal(1.5);
  EXPECT_TRUE(cell->boughtButton()->interactable());
}

TEST_F(ShopPopupTest, TheJokersTabOpensWithTheLevelThatOpensTheJokers) {
  ShopPopup* shop = Open();
  ASSERT_NE(shop, nullptr);
  ASSERT_FALSE(shop->tabToggle(Tab::jokers)->gameObject().activeSelf());
  PlayerData::instance()->levelInfos().UpdateNewLevelInfosLocaly(1);
  EXPECT_FALSE(shop->tabToggle(Tab::jokers)->gameObject().activeSelf()) << "a level without jokers";
  Inventory().AddItemValue(GameItem::ItemType::Joker, static_cast<int>(GameItem::JokerType::DoublePoint), 1,
                           GameItem::ItemSource::Unknown, true);
  // Exactly the minimum level is enough to open the tab, and the toggle follows during the call,
  // without a step.
  PlayerData::instance()->levelInfos().UpdateNewLevelInfosLocaly(GameParams::MIN_LEVEL_FOR_JOKER);
  EXPECT_TRUE(shop->tabToggle(Tab::jokers)->gameObject().activeSelf());
}

TEST_F(ShopPopupTest, APurchaseCompletedWhileTheShopIsClosedPlaysNoFeedback) {
  ShopPopup* shop = Open();
  ASSERT_NE(shop, nullptr);
  // Closing leaves the popup object alive but inactive, so the test can still look at its feedback
  // after the transaction.
  Close(*shop);
  ASSERT_FALSE(shop->gameObject().activeSelf());
  // Completes the purchase directly in the manager, with no cell and no backend answer involved.
  // The offer is dereferenced unchecked, so AdCoins has to stay in the catalogue.
  ShopManager::instance()->DoTransaction({}, {}, GameItem::UniquePurchase::None, *Offer("AdReward", "AdCoins"));
  EXPECT_FALSE(shop->shopPurchaseFbk()->gameObject().activeSelf());
}

}  // namespace
