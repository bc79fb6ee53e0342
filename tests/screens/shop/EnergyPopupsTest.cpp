/*
 * Checks the popups shown to a player who is out of energy, and the widget that gives a reward for
 * a watched advert. The popups are opened through the HUD with a simulated store behind them, and
 * follow the special offer on sale and the kid pack in the inventory. The widget draws an offer
 * when pressed, listens for that purchase while the advert runs, and posts it once the advert was
 * watched; the reply then hides the widget and opens the popup with the reward. Adverts, store and
 * server are simulated, so a test has to step frames for their answers to arrive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/shop/InAppManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/shop/AdReward.h"
#include "screens/shop/EnergyPopups.h"
#include "screens/shop/ShopPopup.h"
#include "screens/shop/SpecialPackInfos.h"
#include "tests/screens/shop/ShopScreenFixture.h"

namespace {

class EnergyPopupsTest : public shop_testing::ShopScreenTest {
 protected:
  // Runs before the base fixture's destructor, so the manager goes while the simulated store still
  // exists, and the next test installs its own.
  ~EnergyPopupsTest() override { InAppManager::DestroyInstance(); }

  // The price is set before the product is registered, and the step after it lets the store's
  // answer arrive; without it the cells would have no "$4.99" to show.
  void StartStore() {
    auto iap = InAppManager::Install();
    Store().SetPrice("kids", "$4.99");
    iap->InitProduct({{"kids", IStorePurchases::ProductType::Consumable}});
    Step();
  }
  // The callbacks keep references to the two counters, which must live as long as the popup may
  // call them. A null popup is handed back for the test to assert on.
  NoEnoughTicketPopup* OpenShortage(int& nAd, int& nShop) {
    auto* popup = OpenPopup<NoEnoughTicketPopup>(NoMainPlacePopup::NotEnoughPopup, true);
    if (popup != nullptr) popup->Setup([&nAd] { ++nAd; }, [&nShop] { ++nShop; });
    return popup;
  }
  void SetOffer(const std::string& sBundle) {
    PlayerData::instance()->playerShopData().SetAvailableBundlePack(sBundle);
  }
};

TEST_F(EnergyPopupsTest, TheKidCellShowsOnlyWhileTheSpecialOfferIsTheUnlimitedPack) {
  StartStore();
  int nAd = 0;
  int nShop = 0;
  struct Case {
    const char* sOffer;
    bool bKidCell;
  } cases[] = {{"KidsBundle", true}, {"Pack", false}, {"", false}, {"KidsBundle", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sOffer);
    SetOffer(c.sOffer);
    NoEnoughTicketPopup* popup = OpenShortage(nAd, nShop);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->shopItemKid()->gameObject().activeSelf(), c.bKidCell);
    if (c.bKidCell) {
      EXPECT_EQ(popup->shopItemKid()->itemCost()->text(), "$4.99");
    }
    popup->OnClose();
    ASSERT_TRUE(FinishAnimations());
    EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::NotEnoughPopup));
  }
  // Closing the popup by itself counts as neither choice.
  EXPECT_EQ(nAd + nShop, 0);
}

TEST_F(EnergyPopupsTest, TheAdvertAndShopButtonsRunTheOpenersActionThenClose) {
  int nAd = 0;
  int nShop = 0;
  NoEnoughTicketPopup* popup = OpenShortage(nAd, nShop);
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(FinishAnimations());
  ASSERT_TRUE(Tap("PopupRoot/Popup/NotEnoughPopup/Panel/ShopButton"));
  EXPECT_EQ(nShop, 1);
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::NotEnoughPopup));
  // Opened again because the first choice closed the popup; Setup gives it its callbacks anew.
  popup = OpenShortage(nAd, nShop);
  popup->OnAdPress();
  EXPECT_EQ(nAd, 1);
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::NotEnoughPopup));
}

TEST_F(EnergyPopupsTest, TheUnlimitedPacksArrivalClosesBothEnergyPopups) {
  StartStore();
  SetOffer("KidsBundle");
  int nAd = 0;
  int nShop = 0;
  NoEnoughTicketPopup* shortage = OpenShortage(nAd, nShop);
  ASSERT_NE(shortage, nullptr);
  ASSERT_TRUE(FinishAnimations());
  // The popup watches the inventory and closes by itself when the pack arrives, with no button
  // pressed.
  GiveKidPack();
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::NotEnoughPopup));

  auto* unlimited = OpenPopup<InfiniteTicketsPopup>(NoMainPlacePopup::unlimitedPack, true);
  ASSERT_NE(unlimited, nullptr);
  EXPECT_EQ(unlimited->itemCost()->text(), "$4.99");
  EXPECT_TRUE(unlimited->boughtButton()->interactable());
  unlimited->OnBoughtButton();
  // Turned off by the first press, so one visit makes one purchase request.
  EXPECT_FALSE(unlimited->boughtButton()->interactable());
  EXPECT_EQ(Store().purchaseRequests().size(), 1u) << "bought from the store";
  ASSERT_TRUE(FinishAnimations());
  Inventory().SetItemValue(GameItem::ItemType::Custom, static_cast<int>(GameItem::CustoType::KidPack), 2,
                           GameItem::ItemSource::InApp, true);
  ASSERT_TRUE(FinishAnimations());
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::unlimitedPack));
  // Closed popups listen no more: a later change touches neither.
  Hud().ShowPopup(IMainPlaceMenu::placeBatiment::shop);
  Step();
  Inventory().SetItemValue(GameItem::ItemType::Custom, static_cast<int>(GameItem::CustoType::KidPack), 3,
                           GameItem::ItemSource::InApp, true);
  ASSERT_TRUE(FinishAnimations());
  EXPECT_TRUE(Hud().IsPopupShown()) << "the shop stays open";
}

class AdRewardTest : public shop_testing::ShopScreenTest {
 protected:
  // Makes the widget directly from the HUD's template, or gives null if it cannot be made.
  AdReward* Widget() {
    engine::GameObject* object = scene().Instantiate(HudManager::kAdRewardTemplate, &Hud().transform());
    return object != nullptr ? object->GetComponent<AdReward>() : nullptr;
  }
  // The icon at each of the next n steps, by name: "ad" or the reward sprite's index.
  std::vector<std::string> Icons(AdReward& widget, int nSteps) {
    std::vector<std::string> icons;
    // Half a second in whole frames, the time the widget holds each picture. The icon is read
    // before stepping, so the first entry is the one shown right after StartAd.
    const int nFrames = static_cast<int>(0.5 / sim().step());
    for (int n = 0; n < nSteps; ++n) {
      const auto& sprite = widget.iconImg()->sprite();
      std::string sName = sprite == widget.adSprite() ? "ad" : "?";
      for (std::size_t i = 0; i < widget.rewardsSprite().size(); ++i)
        if (sprite == widget.rewardsSprite()[i]) sName = std::to_string(i);
      icons.push_back(sName);
      Step(nFrames);
    }
    return icons;
  }
};

TEST_F(AdRewardTest, TheIconAlternatesTheAdvertAndTheRewardsEveryHalfSecond) {
  AdReward* widget = Widget();
  ASSERT_NE(widget, nullptr);
  widget->StartAd();
  // Nine readings cover four seconds. The advert comes back between two rewards, and after reward
  // 2 the round starts again at 0.
  EXPECT_EQ(Icons(*widget, 9), (std::vector<std::string>{"ad", "0", "ad", "1", "ad", "2", "ad", "0", "ad"}));
  // The second sprite becomes the whole list, so it is now reported as "0". StartAd is called
  // again to begin from the advert's picture.
  widget->rewardsSprite({widget->rewardsSprite()[1]});
  widget->StartAd();
  EXPECT_EQ(Icons(*widget, 5), (std::vector<std::string>{"ad", "0", "ad", "0", "ad"}));
  widget->rewardsSprite({});
  widget->StartAd();
  EXPECT_EQ(Icons(*widget, 3), (std::vector<std::string>{"ad", "ad", "ad"})) << "no reward pictures: the advert's";
}

TEST_F(AdRewardTest, AWatchedAdvertGivesItsOfferAndShowsWhatItGave) {
  Adverts().Initialize("merryvale", true);
  AdReward* widget = Widget();
  ASSERT_NE(widget, nullptr);
  widget->StartAd();
  const std::size_t nPosts = PostedMethods().size();
  ASSERT_TRUE(Press(widget));
  ASSERT_NE(widget->shopInfo(), nullptr);
  // The offer is drawn by the press, so its id is read here and used for both the expected request
  // and the reply.
  const std::string sOffer = widget->shopInfo()->sItemId();
  // A few frames for the advert to finish and for the purchase it earns to be posted.
  Step(4);
  ASSERT_EQ(PostedMethods(nPosts), std::vector<std::string>{"shop.buyItem"});
  EXPECT_EQ(PostedParam(nPosts, "sItemId"), sOffer);
  Reply("shop.buyItem", 0, R"({"sItemId":")" + sOffer + R"(","aItemsGet":[],"aItemsSpend":[]})");
  EXPECT_FALSE(widget->gameObject().activeSelf()) << "the button goes until the next reward is due";
  EXPECT_FALSE(widget->IsListening());
  EXPECT_FALSE(PlayerData::instance()->IsAdReward());
  ASSERT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::AdReward));
  auto* popup = Hud().GetNoMainPlacePopupObject(NoMainPlacePopup::AdReward)->GetComponent<AdRewardPopup>();
  ASSERT_TRUE(popup->shopInfo().has_value());
  EXPECT_EQ(popup->shopInfo()->sItemId(), sOffer);
}

TEST_F(AdRewardTest, ASkippedAdvertLeavesNoListenerBehindAndOtherPurchasesAreIgnored) {
  Adverts().Initialize("merryvale", true);
  AdReward* widget = Widget();
  ASSERT_NE(widget, nullptr);
  widget->StartAd();
  // Neither result earns the reward, and both must end the listening that OnPress began; otherwise
  // a later purchase could be taken for the advert's.
  for (engine::AdShowResult eResult : {engine::AdShowResult::Skipped, engine::AdShowResult::Failed}) {
    Adverts().QueueResult(eResult);
    widget->OnPress();
    EXPECT_TRUE(widget->IsListening());
    Step(4);
    EXPECT_FALSE(widget->IsListening()) << static_cast<int>(eResult);
  }
  const std::size_t nPosts = PostedMethods().size();
  EXPECT_EQ(ShopManager::instance()->m_onTransactionComplete.Count(), 0u);

  // Pressed twice while the advert shows: one advert, one listener; a shop purchase does not count.
  Adverts().SetShowFrames(10);
  widget->OnPress();
  const std::string sOffer = widget->shopInfo()->sItemId();
  const ShopManager::ShopInfoPtr drawn = widget->shopInfo();
  widget->OnPress();
  // The same pointer shows that the second press drew no new offer.
  EXPECT_EQ(widget->shopInfo(), drawn);
  EXPECT_EQ(ShopManager::instance()->m_onTransactionComplete.Count(), 1u);
  const ShopInfo other("E1", "", {}, std::nullopt, "", GameItem::UniquePurchase::None, 0, "", std::nullopt);
  // Completes a purchase of another item while the widget is listening. It compares the item's id
  // with its own offer, so it neither hides nor opens the reward popup.
  ShopManager::instance()->DoTransaction({}, {}, GameItem::UniquePurchase::None, other);
  EXPECT_TRUE(widget->gameObject().activeSelf());
  EXPECT_FALSE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::AdReward));
  Step(12);
  ASSERT_FALSE(PostedMethods(nPosts).empty());
  Reply("shop.buyItem", 0, R"({"sItemId":")" + sOffer + R"("})");
  EXPECT_TRUE(Hud().IsNoMainPlacePopupShown(NoMainPlacePopup::AdReward));
  // The listener is removed once its own purchase has completed.
  EXPECT_EQ(ShopManager::instance()->m_onTransactionComplete.Count(), 0u);
}

TEST_F(AdRewardTest, WithoutAdvertOffersThePressDoesNothing) {
  // A context without items leaves nothing to draw, so the press must stop before it starts
  // listening.
  ShopManager::LoadXml("<SHOP><CONTEXT sContextId=\"AdReward\"></CONTEXT></SHOP>");
  AdReward* widget = Widget();
  ASSERT_NE(widget, nullptr);
  widget->StartAd();
  widget->OnPress();
  EXPECT_FALSE(widget->IsListening());
  EXPECT_EQ(widget->shopInfo(), nullptr);
}

}  // namespace
