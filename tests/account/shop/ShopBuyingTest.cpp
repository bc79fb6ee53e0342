/*
 * Follows a purchase from the offer to the request posted to the backend. The tests take an offer
 * from a small catalogue, try to buy it, pump the pending work and then look at the new requests,
 * the popups and the log. The kind of payment decides the path: a store product goes to the store
 * service, an advert price waits for the advert's result, and other prices are checked against the
 * inventory first. A true result means that something was started, not that the purchase went
 * through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SigningKey.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "tests/account/shop/ShopTesting.h"
#include "toolkit/json/qvJSON.h"

namespace {

using engine::AdShowResult;
using shop_testing::Text;
using Currency = GameItem::Currency;
using Type = GameItem::ItemType;
using Unique = GameItem::UniquePurchase;

// The two advert offers differ in price: Ad costs 0, which a player without that currency still
// covers, while AdOne costs 1 and is refused before an advert is shown.
constexpr const char* CATALOGUE = R"(<SHOP>
 <CONTEXT sContextId="RealPacks">
  <ITEM sItemId="Gems" sInAppId="gems_a"><GET eType="Currency" eIndex="Real" nValue="80"/></ITEM>
 </CONTEXT>
 <CONTEXT sContextId="EnergyPacks">
  <ITEM sItemId="Coins"><SPEND eType="Currency" eIndex="Virtual" nValue="500"/><GET eType="Energy" nValue="10"/></ITEM>
  <ITEM sItemId="Winter"><SPEND eType="Currency" eIndex="WinterEvent" nValue="150"/></ITEM>
  <ITEM sItemId="ForEnergy"><SPEND eType="Energy" nValue="5"/></ITEM>
  <ITEM sItemId="Free"><GET eType="Energy" nValue="1"/></ITEM>
  <ITEM sItemId="Ad"><SPEND eType="Currency" eIndex="WatchAd" nValue="0"/><GET eType="Energy" nValue="10"/></ITEM>
  <ITEM sItemId="AdOne"><SPEND eType="Currency" eIndex="WatchAd" nValue="1"/></ITEM>
 </CONTEXT>
 <CONTEXT sContextId="Bundles">
  <ITEM sItemId="Starter" eUniqueId="StarterPackBundle0">
   <SPEND eType="Currency" eIndex="Virtual" nValue="500"/>
   <GET eType="Joker" eIndex="Equals" nValue="2"/>
   <GET eType="Custom" eIndex="BlasonRare" nValue="1" sAdditionalData="bls_010"/>
  </ITEM>
 </CONTEXT>
</SHOP>)";

class ShopBuyingTest : public shop_testing::ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    ShopManager::LoadXml(CATALOGUE);
    // Counted last, so posts made during the setup are not taken for purchases.
    m_nPostsBefore = PostCount();
  }
  // Returns the answer given at the call. The pump afterwards lets pending work, such as an
  // advert's result, run before the caller looks at the requests.
  bool Buy(const std::string& sContextId, const std::string& sItemId, const std::string& sAdditional = "") {
    const bool bStarted = shop().TryToBuyItem(Offer(sContextId, sItemId), sAdditional);
    Pump();
    return bStarted;
  }
  std::vector<qvJsonObjectPtr> Sent() const { return BuyRequests(m_nPostsBefore); }

  std::size_t m_nPostsBefore = 0;
};

TEST_F(ShopBuyingTest, NoOfferStartsNothing) {
  // The cast gives the null the type of an offer pointer. The total post count is compared, so a
  // request of another kind would fail the test too.
  EXPECT_FALSE(shop().TryToBuyItem(static_cast<const ShopInfo*>(nullptr), ""));
  Pump();
  EXPECT_EQ(PostCount(), m_nPostsBefore);
}

TEST_F(ShopBuyingTest, AStoreOfferStartsTheStorePurchase) {
  const auto store = std::make_shared<shop_testing::RecordingStore>();
  IStorePurchases::Register(store);
  EXPECT_TRUE(Buy("RealPacks", "Gems", "extra"));
  // The store gets the product id and then the offer's id, sInAppId and sItemId.
  EXPECT_EQ(store->m_purchases, std::vector<std::string>{"gems_a,Gems"});
  EXPECT_TRUE(Sent().empty()) << "the store's receipt goes to the backend, not the shop";
}

TEST_F(ShopBuyingTest, AStoreOfferWithoutAStoreServiceIsRefused) {
  // A missing store service is an ordinary refusal: false and one warning naming the offer.
  EXPECT_FALSE(Buy("RealPacks", "Gems"));
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "Gems"), 1u);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ShopBuyingTest, AnOfferWithoutPriceIsSentAtOnce) {
  EXPECT_TRUE(Buy("EnergyPacks", "Free", "piece"));
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Text(sent[0], "sItemId"), "Free");
  EXPECT_EQ(Text(sent[0], "sPaymentData"), "");
  EXPECT_EQ(Text(sent[0], "sAdditionalData"), "piece");
}

TEST_F(ShopBuyingTest, ACoveredPriceIsSentAndNothingIsTakenBeforeTheReply) {
  // Exactly the price: an amount equal to it counts as covered.
  Give(Currency::Virtual, 500);
  EXPECT_TRUE(Buy("EnergyPacks", "Coins"));
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Text(Sent()[0], "sItemId"), "Coins");
  EXPECT_EQ(inventory().GetItemValue(Type::Currency, static_cast<int>(Currency::Virtual)), 500);
  EXPECT_TRUE(m_popupHost->m_popups.empty());
}

// A currency short of the price says so, with the event currency's icon for its price.
TEST_F(ShopBuyingTest, AShortCurrencyOpensTheNotEnoughPopup) {
  const std::string sNoGems = qvLanguageManager::instance()->GetString("str_shop_nogems");
  ASSERT_NE(sNoGems.find("<sprite=1>"), std::string::npos);
  std::string sWinter = sNoGems;
  // 10 is the length of "<sprite=1>". The assertion above makes sure the tag is there, since
  // replacing at npos would throw.
  sWinter.replace(sWinter.find("<sprite=1>"), 10, "<sprite=15>");

  // Both amounts are one below their price, 500 and 150, the nearest case that must fail.
  Give(Currency::Virtual, 499);
  Give(Currency::WinterEvent, 149);
  EXPECT_FALSE(Buy("EnergyPacks", "Coins"));
  EXPECT_FALSE(Buy("EnergyPacks", "Winter"));
  EXPECT_FALSE(Buy("EnergyPacks", "AdOne"));
  EXPECT_EQ(m_popupHost->m_popups, (std::vector<std::string>{sNoGems, sWinter, sNoGems}));
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(m_ads.calls().size() == 1u) << "no advert for a price that is not covered";
}

TEST_F(ShopBuyingTest, AShortPriceOfAnotherKindIsRefusedSilently) {
  // The price is in energy and not in a currency, so the refusal comes without a popup.
  EXPECT_FALSE(Buy("EnergyPacks", "ForEnergy"));
  EXPECT_TRUE(m_popupHost->m_popups.empty());
  EXPECT_TRUE(Sent().empty());
}

// An advert-paid offer is sent only once its advert was watched to the end.
TEST_F(ShopBuyingTest, AnAdvertPaidOfferIsSentOnlyWhenTheAdvertFinished) {
  const struct {
    const char* sName;
    bool bReady;
    AdShowResult eResult;
    bool bSent;
  } cases[] = {
      {"finished", true, AdShowResult::Finished, true},
      {"skipped", true, AdShowResult::Skipped, false},
      {"failed", true, AdShowResult::Failed, false},
      {"not ready", false, AdShowResult::Finished, false},
  };
  // The advertising signs with this key and the test keeps it too, so the token can be verified
  // below.
  const std::shared_ptr<const engine::SigningKey> key = engine::SigningKey::Generate();
  m_ads.AttachSigningKey(key);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sName);
    // Posts pile up over the cases, so each one looks only at those after its own start.
    const std::size_t nFrom = PostCount();
    m_ads.SetReady("rewardedVideo", c.bReady);
    m_ads.QueueResult(c.eResult);
    // Called directly because Buy would pump, and the next check needs the moment before the
    // advert ends. The answer is true even in the cases where nothing is sent later.
    EXPECT_TRUE(shop().TryToBuyItem(Offer("EnergyPacks", "Ad"), "ad-extra"));
    EXPECT_TRUE(BuyRequests(nFrom).empty()) << "nothing before the advert ends";
    Pump();
    const auto sent = BuyRequests(nFrom);
    ASSERT_EQ(sent.size(), c.bSent ? 1u : 0u);
    if (c.bSent) {
      EXPECT_EQ(Text(sent[0], "sItemId"), "Ad");
      EXPECT_EQ(Text(sent[0], "sAdditionalData"), "ad-extra");
      // Paid with the advertising stand-in's signed token of this advert, for the backend to check.
      const qvJsonObjectPtr token = qvJSON::Deserialize(Text(sent[0], "sPaymentData")).AsObject();
      ASSERT_TRUE(token);
      const std::string sReward = Text(token, "RewardID");
      EXPECT_FALSE(sReward.empty());
      // The signed message is rebuilt from the placement and from the account and reward id in the
      // token; a change to one of them would make the verification fail.
      EXPECT_TRUE(
          key->Verify(engine::ScriptedAdvertising::RewardMessage("rewardedVideo", Text(token, "Account"), sReward),
                      Text(token, "Signature")));
    }
    // Looking for the prefix at position 0 is a starts-with test. An advert that was not ready
    // also ends with a recorded result.
    EXPECT_EQ(m_ads.calls().back().rfind("Result:rewardedVideo:", 0), 0u);
  }
}

// The shop may be gone by the time the advert closes: the result then buys nothing.
TEST_F(ShopBuyingTest, AnAdvertEndingAfterTheShopWentBuysNothing) {
  EXPECT_TRUE(shop().TryToBuyItem(Offer("EnergyPacks", "Ad"), ""));
  // Destroyed between the start of the advert and the pump, so the result arrives without a shop
  // and must be dropped without an exception.
  ShopManager::DestroyInstance();
  Pump();
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(CountLogged(engine::LogType::Exception), 0u);
}

}  // namespace
