#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/Simulation.h"
#include "engine/store/StoreSdkStandIn.h"

namespace {

using engine::StoreInitFailureReason;
using engine::StorePurchase;
using engine::StorePurchaseAnswer;
using engine::StorePurchaseFailureReason;
using engine::StorePurchaseScript;
using engine::StoreSdkStandIn;

// One run of the game on a device: its own device and stand-in, sharing the store's memory with
// the runs before and after it, and a listener that records what the store told it.
class StoreRun {
 public:
  // The run takes a share of the memory, so the fixture's own pointer keeps stored purchases alive
  // after this run is destroyed.
  explicit StoreRun(std::shared_ptr<engine::IPreferenceStore> memory)
      : m_scope(m_sim.device(0)), m_sdk(StoreSdkStandIn::InstallOn(m_sim.device(0), std::move(memory))) {}

  void Initialize(std::vector<std::string> productIds = {"gems_small", "gems_big"}) {
    engine::StoreConfiguration configuration;
    for (auto& id : productIds) configuration.AddProduct(id, engine::StoreProductType::Consumable);
    // By the end of the step below the listener has heard of success or failure, and has been
    // given the purchases that earlier runs left unfinished.
    m_sdk.Initialize(Listener(), configuration);
    Step();
  }
  engine::StoreListener Listener() {
    // The callbacks capture this, so the run must stay at one address while the store holds them;
    // the fixture keeps it behind a unique_ptr.
    return {[this](engine::IStoreController& c) {
              m_controller = &c;
              ++m_nInitialized;
            },
            [this](StoreInitFailureReason reason) { m_initFailures.push_back(reason); },
            [this](const StorePurchase& p) {
              // Recorded before the possible throw, so m_processed counts deliveries, including
              // those whose listener failed, and not finished purchases.
              m_processed.push_back(p);
              if (p.productId == m_throwFor) throw std::runtime_error("listener broke");
              // Read at delivery, so a test must set m_answer before the step that delivers the
              // purchase.
              return m_answer;
            },
            [this](const engine::StoreProduct& product, StorePurchaseFailureReason reason) {
              m_failures.push_back({product.id, reason});
            }};
  }
  void Buy(const std::string& id) {
    m_sdk.InitiatePurchase(id);
    Step();
  }
  void Step(int frames = 1) { m_sim.Steps(frames); }
  std::size_t CountLogged(engine::LogType type, const std::string& part) {
    std::size_t n = 0;
    // Searches the log of this run's device alone; messages from before a restart are not counted.
    for (const auto& e : m_sim.device(0).log().history())
      n += (e.type == type && e.message.find(part) != std::string::npos) ? 1 : 0;
    return n;
  }
  std::string AllLogText() {
    std::string text;
    for (const auto& e : m_sim.device(0).log().history()) text += e.message + "\n";
    return text;
  }

  // Members are built in this order and destroyed in reverse: the scope and the SDK need the
  // device of m_sim, and the scope must end before the simulation goes.
  engine::Simulation m_sim{1};
  engine::ContextScope m_scope;
  StoreSdkStandIn& m_sdk;
  engine::IStoreController* m_controller = nullptr;
  int m_nInitialized = 0;
  std::vector<StoreInitFailureReason> m_initFailures;
  std::vector<StorePurchase> m_processed;
  std::vector<std::pair<std::string, StorePurchaseFailureReason>> m_failures;
  // Each new run starts with Complete, so a test that wants purchases to stay pending after
  // Restart() must set Pending again before Initialize().
  StorePurchaseAnswer m_answer = StorePurchaseAnswer::Complete;
  std::string m_throwFor;  // purchases of this product make the listener throw
};

class StoreSdkStandInTest : public ::testing::Test {
 protected:
  StoreRun& run() { return *m_run; }
  // The game's process ends and starts again; the store keeps its memory.
  StoreRun& Restart() {
    // The old run goes first; a plain assignment would build the new run and its ContextScope
    // while the old one still existed. References into the old run end here, so tests copy what
    // they compare later.
    m_run.reset();
    m_run = std::make_unique<StoreRun>(m_memory);
    return *m_run;
  }

  // Declared before m_run, whose initialiser uses it.
  std::shared_ptr<engine::IPreferenceStore> m_memory = std::make_shared<engine::MemoryPreferenceStore>();
  std::unique_ptr<StoreRun> m_run = std::make_unique<StoreRun>(m_memory);
};

TEST_F(StoreSdkStandInTest, InitialisesInALaterFrameWithEveryRegisteredProduct) {
  run().m_sdk.SetPrice("gems_small", "0,99 \xE2\x82\xAC");
  engine::StoreConfiguration configuration;
  for (const char* id : {"gems_small", "gems_big", "gems_small"})
    configuration.AddProduct(id, engine::StoreProductType::Consumable);
  // Called directly, because run().Initialize() also steps a frame and would hide the state before
  // the answer. Until then even a registered product is not found.
  run().m_sdk.Initialize(run().Listener(), configuration);
  EXPECT_EQ(run().m_nInitialized, 0);
  EXPECT_EQ(run().m_sdk.ProductWithId("gems_small"), nullptr);
  run().Step();
  ASSERT_EQ(run().m_nInitialized, 1);
  ASSERT_EQ(run().m_controller, &run().m_sdk);
  // Duplicates stay registered; the store knows the product once.
  EXPECT_EQ(run().m_sdk.registeredProducts().size(), 3u);
  const engine::StoreProduct* small = run().m_controller->ProductWithId("gems_small");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->localizedPriceString, "0,99 \xE2\x82\xAC");
  // No price was set for this product, so it shows the default one.
  EXPECT_EQ(run().m_controller->ProductWithId("gems_big")->localizedPriceString, StoreSdkStandIn::kDefaultPrice);
  EXPECT_EQ(run().m_controller->ProductWithId("gems_huge"), nullptr);
}

TEST_F(StoreSdkStandInTest, ScriptedInitFailureGivesItsReasonAndBlocksPurchases) {
  run().m_sdk.ScriptInitFailure(StoreInitFailureReason::AppNotKnown);
  run().Initialize();
  EXPECT_EQ(run().m_nInitialized, 0);
  ASSERT_EQ(run().m_initFailures.size(), 1u);
  EXPECT_STREQ(engine::StoreInitFailureReasonName(run().m_initFailures[0]), "AppNotKnown");
  run().Buy("gems_small");
  ASSERT_EQ(run().m_failures.size(), 1u);
  // The product was registered, yet the reason is PurchasingUnavailable and not
  // ProductUnavailable: the store as a whole never opened.
  EXPECT_EQ(run().m_failures[0].second, StorePurchaseFailureReason::PurchasingUnavailable);
  EXPECT_TRUE(run().m_processed.empty());
}

TEST(StoreReasonNamesTest, EveryReasonHasItsName) {
  using R = StorePurchaseFailureReason;
  const std::pair<R, const char*> purchase[] = {
      {R::PurchasingUnavailable, "PurchasingUnavailable"},
      {R::ExistingPurchasePending, "ExistingPurchasePending"},
      {R::ProductUnavailable, "ProductUnavailable"},
      {R::SignatureInvalid, "SignatureInvalid"},
      {R::UserCancelled, "UserCancelled"},
      {R::PaymentDeclined, "PaymentDeclined"},
      {R::DuplicateTransaction, "DuplicateTransaction"},
      {R::Unknown, "Unknown"},
  };
  // EXPECT_STREQ compares the text; EXPECT_EQ on two char pointers would compare addresses.
  for (auto [reason, name] : purchase) EXPECT_STREQ(engine::StorePurchaseFailureReasonName(reason), name);
  using I = StoreInitFailureReason;
  const std::pair<I, const char*> init[] = {{I::PurchasingUnavailable, "PurchasingUnavailable"},
                                            {I::NoProductsAvailable, "NoProductsAvailable"},
                                            {I::AppNotKnown, "AppNotKnown"}};
  for (auto [reason, name] : init) EXPECT_STREQ(engine::StoreInitFailureReasonName(reason), name);
}

TEST_F(StoreSdkStandInTest, ScriptedPurchasesAreHandedOverWithOrWithoutReceipt) {
  run().Initialize();
  // Scripts for one product queue up and are used in order: the first purchase gets receipt-A, the
  // second no receipt.
  run().m_sdk.ScriptPurchase("gems_small", StorePurchaseScript::Paid("receipt-A"));
  run().m_sdk.ScriptPurchase("gems_small", StorePurchaseScript::Paid(std::nullopt));
  run().m_sdk.InitiatePurchase("gems_small");
  EXPECT_TRUE(run().m_processed.empty());
  run().Step();
  run().Buy("gems_small");
  ASSERT_EQ(run().m_processed.size(), 2u);
  EXPECT_EQ(run().m_processed[0].productId, "gems_small");
  EXPECT_EQ(run().m_processed[0].receipt, std::optional<std::string>("receipt-A"));
  EXPECT_EQ(run().m_processed[1].receipt, std::nullopt);
  EXPECT_NE(run().m_processed[0].transactionId, run().m_processed[1].transactionId);
  // Both answered Complete: consumed at once.
  EXPECT_TRUE(run().m_sdk.unfinishedPurchases().empty());
  EXPECT_EQ(run().m_sdk.finishedTransactions().size(), 2u);
}

TEST_F(StoreSdkStandInTest, UnscriptedPurchaseIsPaidWithAGeneratedReceipt) {
  run().Initialize();
  run().Buy("gems_big");
  ASSERT_EQ(run().m_processed.size(), 1u);
  ASSERT_TRUE(run().m_processed[0].receipt.has_value());
  // The generated receipt is checked only for containing the product id, not for its exact form.
  EXPECT_NE(run().m_processed[0].receipt->find("gems_big"), std::string::npos);
}

TEST_F(StoreSdkStandInTest, FailedPurchasesReachTheGameWithProductAndReason) {
  run().Initialize();
  run().m_sdk.ScriptPurchase("gems_small", StorePurchaseScript::Failed(StorePurchaseFailureReason::UserCancelled));
  run().m_sdk.ScriptPurchase("gems_big", StorePurchaseScript::Failed(StorePurchaseFailureReason::PaymentDeclined));
  run().Buy("gems_small");
  run().Buy("gems_big");
  // This id was not registered, so it is refused without any script.
  run().Buy("gems_unknown");
  using R = StorePurchaseFailureReason;
  const std::vector<std::pair<std::string, R>> expected = {
      {"gems_small", R::UserCancelled}, {"gems_big", R::PaymentDeclined}, {"gems_unknown", R::ProductUnavailable}};
  EXPECT_EQ(run().m_failures, expected);
  EXPECT_TRUE(run().m_processed.empty());
  EXPECT_TRUE(run().m_sdk.unfinishedPurchases().empty());
  // Requests are recorded in call order, including the one for the unknown product.
  EXPECT_EQ(run().m_sdk.purchaseRequests(), (std::vector<std::string>{"gems_small", "gems_big", "gems_unknown"}));
}

TEST_F(StoreSdkStandInTest, PendingPurchaseStaysUntilConfirmedAndBlocksRebuyingIt) {
  run().Initialize();
  run().m_answer = StorePurchaseAnswer::Pending;
  run().Buy("gems_small");
  ASSERT_EQ(run().m_sdk.unfinishedPurchases().size(), 1u);
  // Refused while the first purchase is unconfirmed: this adds a failure but no delivery.
  run().Buy("gems_small");
  ASSERT_EQ(run().m_failures.size(), 1u);
  EXPECT_EQ(run().m_failures[0].second, StorePurchaseFailureReason::ExistingPurchasePending);
  // Another product is not held up.
  run().Buy("gems_big");
  EXPECT_EQ(run().m_sdk.unfinishedPurchases().size(), 2u);

  // Confirming goes by product id and takes effect without a step; gems_big stays unfinished.
  run().m_sdk.ConfirmPendingPurchase("gems_small");
  ASSERT_EQ(run().m_sdk.unfinishedPurchases().size(), 1u);
  EXPECT_EQ(run().m_sdk.unfinishedPurchases()[0].productId, "gems_big");
  EXPECT_EQ(run().m_sdk.finishedTransactions(), std::vector<std::string>{run().m_processed[0].transactionId});
  run().m_answer = StorePurchaseAnswer::Complete;
  run().Buy("gems_small");
  // Three deliveries: gems_small, gems_big, and gems_small again once it was confirmed. The
  // refused attempt is not among them.
  EXPECT_EQ(run().m_processed.size(), 3u);
}

TEST_F(StoreSdkStandInTest, ConfirmingWithNothingPendingOnlyWarns) {
  run().Initialize();
  run().m_sdk.ConfirmPendingPurchase("gems_small");
  EXPECT_TRUE(run().m_sdk.finishedTransactions().empty());
  EXPECT_EQ(run().CountLogged(engine::LogType::Warning, "no pending purchase"), 1u);
}

TEST_F(StoreSdkStandInTest, PendingPurchaseSurvivesARestartAndComesBackOncePerInitialisation) {
  run().Initialize();
  run().m_answer = StorePurchaseAnswer::Pending;
  run().m_sdk.ScriptPurchase("gems_big", StorePurchaseScript::Paid("receipt-B"));
  run().Buy("gems_big");
  // A copy, since Restart() destroys the run that holds m_processed.
  const StorePurchase paid = run().m_processed.at(0);

  Restart();
  // Starting a run delivers nothing by itself; redelivery waits for initialisation.
  EXPECT_TRUE(run().m_processed.empty());
  run().m_answer = StorePurchaseAnswer::Pending;
  run().Initialize();
  ASSERT_EQ(run().m_processed.size(), 1u);
  EXPECT_EQ(run().m_processed[0].productId, "gems_big");
  EXPECT_EQ(run().m_processed[0].receipt, paid.receipt);
  EXPECT_EQ(run().m_processed[0].transactionId, paid.transactionId);
  // Five more frames bring no repeat, although the purchase is still pending.
  run().Step(5);
  EXPECT_EQ(run().m_processed.size(), 1u);

  // Still unconfirmed: the next run sees it again; confirmed this time, never after.
  Restart();
  // This run keeps the default answer Complete, which finishes the redelivered purchase without a
  // call to ConfirmPendingPurchase.
  run().Initialize();
  ASSERT_EQ(run().m_processed.size(), 1u);
  EXPECT_EQ(run().m_processed[0].transactionId, paid.transactionId);
  EXPECT_EQ(run().m_sdk.finishedTransactions(), std::vector<std::string>{paid.transactionId});
  Restart();
  run().Initialize();
  EXPECT_TRUE(run().m_processed.empty());
}

TEST_F(StoreSdkStandInTest, PurchaseWithoutReceiptKeepsHavingNoneAfterARestart) {
  run().Initialize();
  run().m_answer = StorePurchaseAnswer::Pending;
  run().m_sdk.ScriptPurchase("gems_small", StorePurchaseScript::Paid(std::nullopt));
  run().Buy("gems_small");
  Restart();
  run().Initialize();
  ASSERT_EQ(run().m_processed.size(), 1u);
  // A missing receipt has to come back as missing, not as an empty text.
  EXPECT_EQ(run().m_processed[0].receipt, std::nullopt);
}

TEST_F(StoreSdkStandInTest, TransactionIdsStayUniqueAcrossRestarts) {
  run().Initialize();
  run().Buy("gems_small");
  const std::string first = run().m_processed.at(0).transactionId;
  Restart();
  run().Initialize();
  run().Buy("gems_small");
  // The first purchase was finished before the restart, so no unfinished entry holds its id;
  // numbering that began again with each run would repeat it.
  EXPECT_NE(run().m_processed.at(0).transactionId, first);
}

TEST_F(StoreSdkStandInTest, AListenerThatThrowsLeavesThePurchaseUnfinishedAndHoldsBackNoOther) {
  run().Initialize();
  run().m_throwFor = "gems_small";
  run().m_answer = StorePurchaseAnswer::Pending;
  run().Buy("gems_small");
  run().Buy("gems_big");
  EXPECT_EQ(run().CountLogged(engine::LogType::Exception, "listener broke"), 1u);
  // The listener threw for gems_small and gave no answer, and gems_big was answered Pending, so
  // both remain.
  EXPECT_EQ(run().m_sdk.unfinishedPurchases().size(), 2u);
  Restart();
  // Set again because the new run starts without it. Its default answer is Complete, so gems_big
  // will be finished this time while gems_small throws once more.
  run().m_throwFor = "gems_small";
  run().Initialize();
  ASSERT_EQ(run().m_processed.size(), 2u);
  EXPECT_EQ(run().m_processed[1].productId, "gems_big");
  EXPECT_EQ(run().CountLogged(engine::LogType::Exception, "listener broke"), 1u);
  // The one that was answered Complete is gone; the one that threw comes back next time.
  EXPECT_EQ(run().m_sdk.unfinishedPurchases().size(), 1u);
  EXPECT_EQ(run().m_sdk.unfinishedPurchases()[0].productId, "gems_small");
}

TEST_F(StoreSdkStandInTest, DamagedMemoryEntriesAreDroppedNotDelivered) {
  m_memory->SetInt("store.unfinished.count", 3);
  m_memory->SetString("store.unfinished.0.product", "gems_small");  // no transaction id
  m_memory->SetString("store.unfinished.1.product", "gems_big");
  m_memory->SetString("store.unfinished.1.transaction", "T7");
  m_memory->SetInt("store.unfinished.1.hasReceipt", 1);
  m_memory->SetString("store.unfinished.1.receipt", "receipt-7");
  Restart();
  run().Initialize();
  ASSERT_EQ(run().m_processed.size(), 1u);
  EXPECT_EQ(run().m_processed[0].transactionId, "T7");
  EXPECT_EQ(run().m_processed[0].receipt, std::optional<std::string>("receipt-7"));
}

TEST_F(StoreSdkStandInTest, NegativeCountInMemoryMeansNothingPending) {
  m_memory->SetInt("store.unfinished.count", -5);
  Restart();
  run().Initialize();
  EXPECT_TRUE(run().m_processed.empty());
  // Buying still works after the bad count, with one delivery as usual.
  run().Buy("gems_small");
  EXPECT_EQ(run().m_processed.size(), 1u);
}

TEST_F(StoreSdkStandInTest, ReceiptsNeverReachTheLog) {
  run().Initialize();
  run().m_answer = StorePurchaseAnswer::Pending;
  run().m_sdk.ScriptPurchase("gems_small", StorePurchaseScript::Paid("very-secret-receipt"));
  run().Buy("gems_small");
  Restart();
  run().Initialize();
  // Confirms that the receipt was handled again in this run, whose log is the one searched below.
  EXPECT_EQ(run().m_processed.size(), 1u);
  EXPECT_EQ(run().AllLogText().find("very-secret-receipt"), std::string::npos);
}

}  // namespace
