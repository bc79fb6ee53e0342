/*
 * Buys offers through the game's backend client and checks what the server books. The fixture
 * loads a small catalogue into the server's design context, gives the server the store and advert
 * keys that the tests sign with, then logs in and ends the tutorial. From there Buy sends a
 * purchase with an optional receipt or advert token, and the tests compare the reply with the
 * stored inventory. The last test takes the longer way through the in-app store, where the
 * purchase manager sends the receipt itself.
 */
#include <gtest/gtest.h>

#include "account/shop/InAppManager.h"
#include "account/shop/ShopManager.h"
#include "engine/Context.h"
#include "engine/SigningKey.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "engine/store/StoreSdkStandIn.h"
#include "tests/services/backend/BackendLoopbackFixture.h"

namespace {

using backend_testing::BackendLoopbackFixture;
using backend_testing::LoopbackReply;
using Manager = NetworkBDDManager;
using Type = GameItem::ItemType;

// Indices of the two currencies in the inventory. The catalogue calls them Real and Virtual:
// buying Gems1, which gives 100 Real, raises kGems by 100.
constexpr int kGems = 0;
constexpr int kCoins = 1;

// Covers the different ways to pay. Offers with an sInAppId have no SPEND and need a store
// receipt, EnergyPacks3 costs 0 but needs an advert token, and the others are paid in gems or
// coins. An eUniqueId marks a one-time offer; GoldenTicket has none, so it can be bought again.
constexpr std::string_view kShop = R"(<SHOP>
 <CONTEXT sContextId="RealPacks">
  <ITEM sItemId="Gems1" sInAppId="gems_small" sTextId="str_gems">
   <GET eType="Currency" eIndex="Real" nValue="100" eSource="InApp"/>
  </ITEM>
 </CONTEXT>
 <CONTEXT sContextId="EnergyPacks">
  <ITEM sItemId="EnergyPacks3" sTextId="str_ad">
   <SPEND eType="Currency" eIndex="WatchAd" nValue="0"/>
   <GET eType="Energy" nValue="10" eSource="Ad"/>
  </ITEM>
  <ITEM sItemId="Energy20" sTextId="str_energy">
   <SPEND eType="Currency" eIndex="Real" nValue="30"/>
   <GET eType="Energy" nValue="20" eSource="RealCurrency"/>
  </ITEM>
 </CONTEXT>
 <CONTEXT sContextId="CustoPacks">
  <ITEM sItemId="CustoBlason">
   <SPEND eType="Currency" eIndex="Virtual" nValue="500"/>
   <GET eType="Custom" eIndex="BlasonCommon" nValue="1" eSource="VirtualCurrency"/>
  </ITEM>
 </CONTEXT>
 <CONTEXT sContextId="Bundles">
  <ITEM sItemId="StarterPackBundle0" sInAppId="starter" eUniqueId="StarterPackBundle0">
   <GET eType="Currency" eIndex="Virtual" nValue="1000" eSource="InApp"/>
  </ITEM>
  <ITEM sItemId="KidsBundle" sInAppId="kids" eUniqueId="KidsBundle">
   <GET eType="Custom" eIndex="KidPack" nValue="1" eSource="InApp"/>
  </ITEM>
  <ITEM sItemId="GoldenTicket" sInAppId="golden">
   <GET eType="Custom" eIndex="SuperEnergy" nValue="1" eSource="InApp"/>
  </ITEM>
 </CONTEXT>
</SHOP>)";

class BackendShopTest : public BackendLoopbackFixture {
 protected:
  void SetUp() override {
    {
      // The shop belongs to the context that is current while it loads, so the catalogue has to be
      // loaded inside the server's own design context.
      engine::ContextScope scope(m_server->design().context());
      ShopManager::LoadXml(kShop);
    }
    // The server holds the same key objects that Receipt and AdvertToken sign with, which is why
    // their output is accepted.
    m_server->config().pStoreKey = m_storeKey;
    m_server->config().pAdvertKey = m_advertKey;
    LogIn();
    // Adverts wait for the end of the tutorial.
    EndTutorial();
  }
  LoopbackReply Buy(const std::string& sItemId, const std::string& sReceipt = "", const std::string& sExtra = "") {
    // A store product id goes along only when there is a receipt: Gems1 then sends "store.Gems1".
    // An advert token takes the receipt's place.
    return Call(
        [&](Manager& m) { m.ShopBuyItem(sItemId, sReceipt.empty() ? "" : "store." + sItemId, sReceipt, sExtra); });
  }
  // The store stand-in's receipt of one purchase (its order) of the offer, for the account logged in.
  std::string Receipt(const std::string& sItemId, const std::string& sOrder) {
    std::string sProduct;
    {
      // The lookup runs in the server's context, where SetUp loaded the catalogue. Gems1 is found
      // in RealPacks and yields the product gems_small; an unknown item leaves the product empty.
      // The scope closes before the receipt is signed.
      engine::ContextScope scope(m_server->design().context());
      const std::optional<std::string> sContext = ShopManager::instance()->GetContextId(sItemId);
      const ShopManager::ShopContext* context = sContext ? ShopManager::instance()->GetShopContext(*sContext) : nullptr;
      const ShopManager::ShopInfoPtr offer = context != nullptr ? context->SearchByItemId(sItemId) : nullptr;
      if (offer) sProduct = offer->sInAppId();
    }
    // The account's id is part of the signed receipt, which ties the purchase to the account
    // logged in at that moment.
    return engine::StoreSdkStandIn::Receipt(m_storeKey.get(), sProduct, std::to_string(m_nUserId), "T1", sOrder);
  }
  std::string AdvertToken(const std::string& sReward) {
    return engine::ScriptedAdvertising::RewardToken(m_advertKey.get(), "rewardedVideo", std::to_string(m_nUserId),
                                                    sReward);
  }

  std::shared_ptr<const engine::SigningKey> m_storeKey = engine::SigningKey::Generate();
  std::shared_ptr<const engine::SigningKey> m_advertKey = engine::SigningKey::Generate();
  static qvJsonObjectPtr First(const LoopbackReply& reply, const char* sList) {
    const qvJsonListPtr list = qvDicTools::GetValueList(reply.params, sList);
    return list && !list->empty() ? list->front().AsObject() : nullptr;
  }
  // Polls the server for the current special offer. The fallback "<absent>" keeps a missing field
  // apart from an empty bundle id, which is a valid answer meaning that there is no offer now.
  std::string Offer() {
    const LoopbackReply poll = Call([](Manager& m) { m.UpdateSituationAndCheckChange(); });
    EXPECT_NE(poll.Int("lastUpdate"), 0);
    EXPECT_NE(poll.Int("questsRemainTime"), -12345);
    return qvDicTools::GetValueString(qvDicTools::GetValueDictionary(poll.params, "userShopSpecialOffer"), "sBundleId",
                                      "<absent>");
  }
};

TEST_F(BackendShopTest, AnOfferIsPaidFromTheInventoryOrRefusedWithIt) {
  const LoopbackReply poor = Buy("Energy20");
  EXPECT_EQ(poor.nError, 6);
  // A refusal carries the stored inventory, so the client can put its own copy right.
  EXPECT_EQ(poor.Text("sInventory"), accounts().Inventory(m_nUserId));
  EXPECT_EQ(Held(Type::Energy, 0), 30);

  Give(Type::Currency, kGems, 30);
  const LoopbackReply paid = Buy("Energy20");
  ASSERT_EQ(paid.nError, 0);
  EXPECT_EQ(paid.Text("sItemId"), "Energy20");
  EXPECT_EQ(paid.Text("sTextId"), "str_energy");
  EXPECT_EQ(paid.Int("eUniqueId"), 0);
  EXPECT_EQ(qvDicTools::GetValueInt32(First(paid, "aItemsSpend"), "nValue", 0), 30);
  EXPECT_EQ(qvDicTools::GetValueInt32(First(paid, "aItemsGet"), "nValue", 0), 20);
  EXPECT_EQ(Held(Type::Currency, kGems), 0);
  // 30 energy from the start plus the 20 bought. The advert below adds 10 more, which makes 60.
  EXPECT_EQ(Held(Type::Energy, 0), 50);

  EXPECT_EQ(Buy("EnergyPacks3").nError, 5) << "an advert's reward needs its advert";
  EXPECT_EQ(Buy("EnergyPacks3", AdvertToken("reward-1")).nError, 0) << "an advert's price of 0 passes";
  EXPECT_EQ(Held(Type::Energy, 0), 60);

  Give(Type::Currency, kCoins, 500);
  // The extra text names the piece to hand out and comes back as sAdditionalData. The 500 coins
  // just given are used up exactly.
  const LoopbackReply custom = Buy("CustoBlason", "", "bls_011");
  ASSERT_EQ(custom.nError, 0);
  EXPECT_EQ(qvDicTools::GetValueString(First(custom, "aItemsGet"), "sAdditionalData", ""), "bls_011");
  EXPECT_EQ(Held(Type::Currency, kCoins), 0);
  EXPECT_EQ(Held(Type::Custom, static_cast<int>(GameItem::CustoType::BlasonCommon)), 0) << "a piece is no amount";
}

TEST_F(BackendShopTest, OffersAreOnlyBoughtTheWayTheCatalogueSays) {
  // 1000 gems would easily pay the 30 for Energy20, so its refusal below comes from the receipt
  // and not from the price.
  Give(Type::Currency, kGems, 1000);
  EXPECT_EQ(Buy("NoSuchOffer").nError, 5);
  EXPECT_EQ(Buy("Gems1").nError, 5) << "a store offer without a receipt";
  EXPECT_EQ(Buy("Energy20", "receipt-x").nError, 5) << "a receipt for an offer the store does not sell";
  EXPECT_EQ(Held(Type::Currency, kGems), 1000);
}

TEST_F(BackendShopTest, AStoreReceiptGrantsOnceHoweverOftenItIsSent) {
  const std::string sReceipt = Receipt("Gems1", "receipt-1");
  const LoopbackReply first = Buy("Gems1", sReceipt);
  ASSERT_EQ(first.nError, 0);
  EXPECT_EQ(Held(Type::Currency, kGems), 100);
  // The same receipt again, as a client would send it after losing the reply. It is answered like
  // the first time, but the balance stays at 100.
  const LoopbackReply resent = Buy("Gems1", sReceipt);
  EXPECT_EQ(resent.nError, 0) << "the client gets its answer again";
  EXPECT_EQ(qvDicTools::GetValueInt32(First(resent, "aItemsGet"), "nValue", 0), 100);
  EXPECT_EQ(resent.params->Contains("nUserId"), false);
  EXPECT_EQ(Held(Type::Currency, kGems), 100) << "and nothing more";
  // A different order number makes this a new purchase, so the balance rises to 200.
  EXPECT_EQ(Buy("Gems1", Receipt("Gems1", "receipt-2")).nError, 0);
  EXPECT_EQ(Held(Type::Currency, kGems), 200);

  // Another account presenting the same receipt gets nothing.
  m_host->m_sDeviceId = "device-B";
  device().application().SetDeviceUniqueIdentifier("device-B");
  // With both device ids changed, this login leads to another account. The receipt was signed for
  // the first account's id and has already been used there.
  const LoopbackReply other = LogIn();
  ASSERT_NE(other.Int("nUserId"), -12345);
  EXPECT_EQ(Buy("Gems1", sReceipt).nError, 5);
  EXPECT_EQ(Held(Type::Currency, kGems), 0);
}

TEST_F(BackendShopTest, AOneTimeOfferIsBoughtOnceAndMovesTheSpecialOfferOn) {
  EXPECT_EQ(Offer(), "StarterPackBundle0");
  const LoopbackReply starter = Buy("StarterPackBundle0", Receipt("StarterPackBundle0", "receipt-s"));
  ASSERT_EQ(starter.nError, 0);
  EXPECT_EQ(starter.Int("eUniqueId"), static_cast<int>(GameItem::UniquePurchase::StarterPackBundle0));
  EXPECT_EQ(Held(Type::UniquePurchase, static_cast<int>(GameItem::UniquePurchase::StarterPackBundle0)), 1);
  EXPECT_EQ(Offer(), "");
  // A fresh order number, so the refusal is due to the offer having been bought and not to a used
  // receipt.
  EXPECT_EQ(Buy("StarterPackBundle0", Receipt("StarterPackBundle0", "receipt-t")).nError, 5) << "once only";
  EXPECT_EQ(Held(Type::Currency, kCoins), 1000);

  // The offer is written straight into the stored economy, since the offer is empty at this point.
  // The current state is loaded first because Save takes a whole economy.
  backend::BackendEconomy economy = accounts().Load(m_nUserId);
  economy.sOfferId = "KidsBundle";
  accounts().Save(m_nUserId, economy);
  EXPECT_EQ(Buy("KidsBundle", Receipt("KidsBundle", "receipt-k")).nError, 0);
  EXPECT_EQ(Offer(), "KidsBundle") << "the kids bundle keeps the offer";
  EXPECT_EQ(Held(Type::Custom, static_cast<int>(GameItem::CustoType::KidPack)), 1);
}

}  // namespace

namespace {

TEST_F(BackendShopTest, FreedomFromAdvertsAndAGoldenTicketAreKeptForEveryLogin) {
  const int kTicket = static_cast<int>(GameItem::CustoType::SuperEnergy);
  // The party's window runs from 10 seconds before kStart to 1000 after it, so it is open during
  // the first purchase.
  m_server->schedule().AddParty("party_gold_00", kStart - 10, kStart + 1000);
  // Looks at the first party in the reply. No party at all counts as not gold.
  const auto goldOf = [](const LoopbackReply& login) {
    const qvJsonListPtr parties = qvDicTools::GetValueList(login.params, "party");
    return parties && !parties->empty() && qvDicTools::GetValueBool(parties->front().AsObject(), "bGold", false);
  };
  const LoopbackReply fresh = LogIn();
  // The fallback is the opposite of the expected value, here and in the loop below, so a missing
  // field fails the check.
  EXPECT_FALSE(qvDicTools::GetValueBool(fresh.params, "freeAds", true));
  EXPECT_FALSE(goldOf(fresh));

  // Bought from the store during the party: both stay with the account.
  ASSERT_EQ(Buy("GoldenTicket", Receipt("GoldenTicket", "receipt-g")).nError, 0);
  EXPECT_EQ(Held(Type::Custom, kTicket), 1);
  // Two rounds, to show that logging in does not use up the ticket or the freedom from adverts.
  for (int nLogin = 0; nLogin < 2; ++nLogin) {
    const LoopbackReply login = LogIn();
    EXPECT_TRUE(qvDicTools::GetValueBool(login.params, "freeAds", false)) << nLogin;
    EXPECT_TRUE(goldOf(login)) << nLogin;
    EXPECT_TRUE(goldOf(Call([](Manager& m) { m.UpdatePartyList(); }))) << nLogin;
  }

  // Outside a party a ticket belongs to no party and, as on the device, is not booked.
  m_nNow = kStart + 2000;
  // Now is kStart + 2000: the first party ended at + 1000 and this one starts at + 5000, so the
  // purchase falls between the two.
  const auto nNext = m_server->schedule().AddParty("party_gold_00", kStart + 5000, kStart + 6000);
  ASSERT_EQ(Buy("GoldenTicket", Receipt("GoldenTicket", "receipt-h")).nError, 0);
  // The purchase succeeds but the count stays at 1, as no party is running to book the ticket for.
  EXPECT_EQ(Held(Type::Custom, kTicket), 1);
  EXPECT_FALSE(accounts().HasGoldenTicket(m_nUserId, nNext));
  EXPECT_FALSE(goldOf(LogIn())) << "the next party has no ticket";
}

}  // namespace

namespace {

// The whole way of a real purchase: the game's store service, the store stand-in signing with the
// key the backend holds, the game's backend client, the stand-in over loopback HTTP.
TEST_F(BackendShopTest, APurchaseInTheGamesStoreIsSignedByTheStoreAndPaidByTheBackend) {
  auto& store = engine::StoreSdkStandIn::InstallOn(device());
  // The store now signs with the key that SetUp gave the server, so its receipts can be verified
  // there.
  store.AttachSigningKey(m_storeKey);
  const std::shared_ptr<InAppManager> iap = InAppManager::Install();
  // The product has to be known to the store before it can be bought. Initialisation needs a frame
  // to finish, hence the step before the check.
  iap->InitProduct({{"gems_small", IStorePurchases::ProductType::Consumable}});
  Step();
  ASSERT_TRUE(iap->IsInitialized());

  iap->InitiatePurchase("gems_small", "Gems1");
  // The server has no turn of its own while frames run, so it is polled from the condition. One
  // finished transaction means that the whole round trip is done.
  const bool bDelivered = sim().RunUntil(
      [&] {
        m_server->Poll(0);
        return store.finishedTransactions().size() == 1;
      },
      400);
  EXPECT_TRUE(bDelivered) << "the store's purchase was confirmed once the backend delivered it";
  EXPECT_EQ(Held(Type::Currency, kGems), 100);

  // Without the backend's key the store's receipts prove nothing.
  store.AttachSigningKey(engine::SigningKey::Generate());
  iap->InitiatePurchase("gems_small", "Gems1");
  // The result is left unchecked on purpose: what counts is the balance afterwards, whether or not
  // this transaction finishes within 400 frames.
  sim().RunUntil(
      [&] {
        m_server->Poll(0);
        return store.finishedTransactions().size() == 2;
      },
      400);
  EXPECT_EQ(Held(Type::Currency, kGems), 100);
  // Ends the installed purchase manager so that it does not stay in place after this test.
  InAppManager::DestroyInstance();
}

}  // namespace
