/*
 * Follows a purchase from the store to the backend and back through InAppManager, checking that a
 * paid one is neither lost nor sent again once settled. StartStore begins a run, InitiatePurchase
 * and a Step bring the store's scripted answer, and the manager posts "shop.buyItem" with the
 * receipt. The store's transaction is finished only after the backend has delivered or refused.
 * Until then the purchase stays in the pending list, is mirrored in the preferences and is sent
 * again after a login.
 */
#include <gtest/gtest.h>

#include "account/shop/InAppManager.h"
#include "engine/store/StoreSdkStandIn.h"
#include "tests/account/backend/BackendClientFixture.h"

namespace {

using backend_testing::BackendClientTest;
using engine::StorePurchaseScript;
using Product = IStorePurchases::Product;

constexpr const char* kGems = "com.thornwick.gems100";
constexpr const char* kPack = "com.thornwick.starterpack";

class InAppManagerTest : public BackendClientTest {
 protected:
  // Runs before the base fixture is torn down, so the manager goes while the device still exists
  // and the next test starts without it.
  ~InAppManagerTest() override { InAppManager::DestroyInstance(); }

  // The store as a new run finds it: the same store memory, a new service.
  std::shared_ptr<InAppManager> StartStore() {
    InAppManager::DestroyInstance();
    m_store = &engine::StoreSdkStandIn::InstallOn(device(), m_storeMemory);
    auto iap = InAppManager::Install();
    iap->InitProduct(
        {{kGems, IStorePurchases::ProductType::Consumable}, {kPack, IStorePurchases::ProductType::Consumable}});
    return iap;
  }
  std::vector<std::size_t> PostsOf(const std::string& sMethod) const {
    std::vector<std::size_t> found;
    for (std::size_t n = 0; n < PostCount(); ++n)
      if (MethodOf(n) == sMethod) found.push_back(n);
    return found;
  }
  std::string ParamOf(std::size_t nPost, const char* sKey) const {
    const qvJsonObjectPtr envelope = qvJSON::Deserialize(RequestText(nPost)).AsObject();
    return qvDicTools::GetValueString(qvDicTools::GetValueDictionary(envelope, "oParams"), sKey, "<absent>");
  }
  // The reply repeats the offer id, such as "Gems100", and not the store id. A purchase is
  // completed by that match, so the id must be the one passed to InitiatePurchase.
  void Delivered(const std::string& sItemId) { Answer("shop.buyItem", 0, R"({"sItemId":")" + sItemId + R"("})"); }

  std::shared_ptr<engine::IPreferenceStore> m_storeMemory = std::make_shared<engine::MemoryPreferenceStore>();
  engine::StoreSdkStandIn* m_store = nullptr;
};

TEST_F(InAppManagerTest, RegistersTheShopProductsAndHasNoPriceBeforeTheStoreIsReady) {
  auto iap = StartStore();
  EXPECT_EQ(IStorePurchases::Current(), iap);
  m_store->SetPrice(kGems, "$1.99");
  iap->InitProduct(
      {{kGems, IStorePurchases::ProductType::Consumable}, {kGems, IStorePurchases::ProductType::Consumable}});
  ASSERT_EQ(m_store->registeredProducts().size(), 2u) << "an offer sold twice is registered twice";
  EXPECT_EQ(m_store->registeredProducts()[0].id, kGems);
  // The store already holds $1.99, but the manager answers with an empty text until the
  // initialisation completes on the Step below.
  EXPECT_EQ(iap->GetPrice(kGems), "");
  iap->InitiatePurchase(kGems, "Gems100");
  EXPECT_TRUE(m_store->purchaseRequests().empty()) << "no purchase before the store is ready";

  Step();
  EXPECT_TRUE(iap->IsInitialized());
  EXPECT_EQ(iap->GetPrice(kGems), "$1.99");
  EXPECT_EQ(iap->GetPrice("com.unknown"), "");
}

TEST_F(InAppManagerTest, APurchaseCompletesOnlyOnceTheBackendDeliveredIt) {
  LogIn();
  auto iap = StartStore();
  Step();
  m_store->ScriptPurchase(kGems, StorePurchaseScript::Paid("receipt-1"));
  iap->InitiatePurchase(kGems, "Gems100");
  // Set by the request itself, before the store has answered.
  EXPECT_EQ(iap->sShopItemId(), "Gems100");
  Step();

  const auto buys = PostsOf("shop.buyItem");
  ASSERT_EQ(buys.size(), 1u);
  EXPECT_EQ(ParamOf(buys[0], "sItemId"), "Gems100");
  EXPECT_EQ(ParamOf(buys[0], "sPaymentData"), "receipt-1");
  // Answering pending makes the store keep the purchase, so it can be handed over again if the run
  // ends before the backend replies.
  EXPECT_EQ(m_store->unfinishedPurchases().size(), 1u) << "the store was answered pending";
  EXPECT_TRUE(m_store->finishedTransactions().empty());
  EXPECT_EQ(iap->pendingPurchases().count(kGems), 1u);

  Delivered("Gems100");
  Pump();
  EXPECT_TRUE(m_store->unfinishedPurchases().empty());
  EXPECT_EQ(m_store->finishedTransactions().size(), 1u);
  EXPECT_TRUE(iap->pendingPurchases().empty());
  // The key is still there with an empty value; had it been removed, the default "<absent>" would
  // come back.
  EXPECT_EQ(device().preferences().GetString(InAppManager::PENDING_KEY, "<absent>"), "");
}

TEST_F(InAppManagerTest, AFailedOrUnrelatedReplyCompletesNothing) {
  LogIn();
  auto iap = StartStore();
  Step();
  iap->InitiatePurchase(kGems, "Gems100");
  Step();
  Answer("shop.buyItem", 3);
  Pump();
  EXPECT_EQ(m_store->unfinishedPurchases().size(), 1u);
  EXPECT_EQ(iap->pendingPurchases().count(kGems), 1u);

  // A gem offer bought with coins answers with its own id.
  m_bdd.ShopBuyItem("Coins500", "", "", "");
  // A success, but for another offer. Completing on any success would finish the gem purchase
  // although Gems100 was never delivered.
  Delivered("Coins500");
  Pump();
  EXPECT_EQ(m_store->unfinishedPurchases().size(), 1u);
  EXPECT_TRUE(m_store->finishedTransactions().empty());
}

TEST_F(InAppManagerTest, APurchaseTheBackendRefusesLeavesThePendingListLoggedAndIsNotSentAgain) {
  LogIn();
  auto iap = StartStore();
  Step();
  m_store->ScriptPurchase(kGems, StorePurchaseScript::Paid("receipt-refused"));
  iap->InitiatePurchase(kGems, "Gems100");
  Step();
  ASSERT_EQ(PostsOf("shop.buyItem").size(), 1u);
  // Error 5 is a final refusal and drops the purchase, whereas error 3 in the other tests leaves
  // it pending for another try.
  Answer("shop.buyItem", 5, R"({"sError":"this receipt was used by another account"})");
  Pump();
  EXPECT_TRUE(iap->pendingPurchases().empty());
  EXPECT_EQ(device().preferences().GetString(InAppManager::PENDING_KEY, "<absent>"), "");
  EXPECT_EQ(m_store->finishedTransactions().size(), 1u) << "the store no longer hands it over";
  bool bLogged = false;
  for (const auto& entry : device().log().history()) {
    // No log line may contain the receipt, not even the error that reports the refusal, which
    // names the product.
    EXPECT_EQ(entry.message.find("receipt-refused"), std::string::npos) << entry.message;
    bLogged = bLogged || (entry.type == engine::LogType::Error &&
                          entry.message.find("refused the purchase of " + std::string(kGems)) != std::string::npos);
  }
  EXPECT_TRUE(bLogged);

  // Three chances to send it again: a login in the same run, the store's hand-over after a
  // restart, and a login in the new run. The count stays at the one original request.
  LogIn();
  auto restarted = StartStore();
  Step();
  LogIn();
  EXPECT_EQ(PostsOf("shop.buyItem").size(), 1u) << "neither the next login nor the next run sends it";
  EXPECT_TRUE(restarted->pendingPurchases().empty());
}

TEST_F(InAppManagerTest, AnUnconfirmedPurchaseSurvivesARestartAndIsResentOnceAfterTheLogin) {
  {
    // The inner block lets go of the test's own pointer, so it does not keep the first manager
    // alive into the second run.
    auto iap = StartStore();
    Step();
    m_store->ScriptPurchase(kGems, StorePurchaseScript::Paid("receipt-1"));
    iap->InitiatePurchase(kGems, "Gems100");
    Step();
    // Paid before any login: nothing could be sent, and the run ends here.
    EXPECT_TRUE(PostsOf("shop.buyItem").empty());
  }
  // One preference per store id, named PENDING_KEY, a dot and the id. The value joins offer id and
  // receipt with "###"; the part after the last separator is empty here.
  const std::string sKept = device().preferences().GetString(std::string(InAppManager::PENDING_KEY) + "." + kGems);
  EXPECT_EQ(sKept, "Gems100###receipt-1###");

  auto iap = StartStore();
  Step();  // the store hands the unfinished purchase over again
  ASSERT_EQ(iap->pendingPurchases().count(kGems), 1u);
  EXPECT_EQ(iap->pendingPurchases().at(kGems).sItemId, "Gems100") << "the offer comes from the kept purchase";
  EXPECT_TRUE(PostsOf("shop.buyItem").empty());

  LogIn();
  auto buys = PostsOf("shop.buyItem");
  // One request, although the purchase is known from two sources: the kept preference and the
  // store's hand-over.
  ASSERT_EQ(buys.size(), 1u);
  EXPECT_EQ(ParamOf(buys[0], "sItemId"), "Gems100");
  EXPECT_EQ(ParamOf(buys[0], "sPaymentData"), "receipt-1");
  Delivered("Gems100");
  Pump();
  EXPECT_EQ(m_store->finishedTransactions().size(), 1u);

  LogIn();
  EXPECT_EQ(PostsOf("shop.buyItem").size(), 1u) << "a delivered purchase is not sent again";
}

TEST_F(InAppManagerTest, AnUndeliveredPurchaseIsResentAtEachLoginUntilDelivered) {
  LogIn();
  auto iap = StartStore();
  Step();
  iap->InitiatePurchase(kGems, "Gems100");
  Step();
  // The session had expired: the backend did not look at the purchase.
  Answer("shop.buyItem", 3);
  Pump();
  for (int nLogin = 0; nLogin < 2; ++nLogin) {
    LogIn();
    // The same error again, so the entry stays pending for the next round: one request at the
    // purchase plus two logins makes three.
    Answer("shop.buyItem", 3);
    Pump();
  }
  EXPECT_EQ(PostsOf("shop.buyItem").size(), 3u) << "once at the purchase, once per login after";
  EXPECT_EQ(iap->pendingPurchases().count(kGems), 1u);
}

TEST_F(InAppManagerTest, TwoPurchasesKeepTheirOwnOffersAndAMissingReceiptIsSentEmpty) {
  LogIn();
  auto iap = StartStore();
  Step();
  m_store->ScriptPurchase(kPack, StorePurchaseScript::Paid(std::nullopt));
  iap->InitiatePurchase(kGems, "Gems100");
  // Both purchases are open before the store answers either. With a single remembered offer id,
  // the gems would be sent as StarterPack too, so each product must keep its own.
  iap->InitiatePurchase(kPack, "StarterPack");
  Step();
  const auto buys = PostsOf("shop.buyItem");
  ASSERT_EQ(buys.size(), 1u) << "one request at a time";
  Delivered("Gems100");
  Pump();
  const auto all = PostsOf("shop.buyItem");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(ParamOf(all[0], "sItemId"), "Gems100");
  EXPECT_EQ(ParamOf(all[1], "sItemId"), "StarterPack");
  // The parameter is sent with an empty text; if it were left out, ParamOf would return
  // "<absent>".
  EXPECT_EQ(ParamOf(all[1], "sPaymentData"), "");
  Delivered("StarterPack");
  Pump();
  EXPECT_EQ(m_store->finishedTransactions().size(), 2u);
}

TEST_F(InAppManagerTest, AFailedStoreInitialisationIsReportedAndSellsNothing) {
  LogIn();
  // Done by hand because StartStore calls InitProduct itself, and the failure must be scripted
  // before that call.
  InAppManager::DestroyInstance();
  m_store = &engine::StoreSdkStandIn::InstallOn(device(), m_storeMemory);
  m_store->ScriptInitFailure(engine::StoreInitFailureReason::AppNotKnown);
  auto iap = InAppManager::Install();
  iap->InitProduct({{kGems, IStorePurchases::ProductType::Consumable}});
  Step();
  const auto logs = PostsOf("debug.addLog");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(ParamOf(logs[0], "sMessage"), "Store initialisation");
  EXPECT_EQ(ParamOf(logs[0], "sStackTrace"), "OnInitializeFailed InitializationFailureReason:AppNotKnown");
  EXPECT_EQ(iap->GetPrice(kGems), "");
  iap->InitiatePurchase(kGems, "Gems100");
  // After a failed initialisation a purchase is dropped before it reaches the store.
  EXPECT_TRUE(m_store->purchaseRequests().empty());
}

TEST_F(InAppManagerTest, AFailedAttemptLogsNoReceipt) {
  LogIn();
  auto iap = StartStore();
  Step();
  m_store->ScriptPurchase(kGems, StorePurchaseScript::Paid("receipt-secret-1"));
  // Both replies are queued before the purchase: the first attempt takes the 500, and the delivery
  // waits for the retry.
  AnswerStatus(500);
  Delivered("Gems100");
  iap->InitiatePurchase(kGems, "Gems100");
  Step();
  Pump();
  Pump();
  EXPECT_EQ(m_store->finishedTransactions().size(), 1u) << "delivered by the retry";
  bool bAttemptLogged = false;
  for (const auto& entry : device().log().history()) {
    EXPECT_EQ(entry.message.find("receipt-secret-1"), std::string::npos) << entry.message;
    // rfind with position 0 tests for a prefix. Finding the line proves that the failed attempt
    // was logged, without which the receipt check would say nothing.
    bAttemptLogged = bAttemptLogged || entry.message.rfind("[NET] Error params =", 0) == 0;
  }
  EXPECT_TRUE(bAttemptLogged);
}

TEST_F(InAppManagerTest, AFailedPurchaseSendsNothing) {
  LogIn();
  auto iap = StartStore();
  Step();
  m_store->ScriptPurchase(kGems, StorePurchaseScript::Failed(engine::StorePurchaseFailureReason::UserCancelled));
  iap->InitiatePurchase(kGems, "Gems100");
  Step();
  EXPECT_TRUE(PostsOf("shop.buyItem").empty());
  // A cancelled purchase leaves no pending entry, so a later login has nothing to send.
  EXPECT_TRUE(iap->pendingPurchases().empty());
}

}  // namespace
