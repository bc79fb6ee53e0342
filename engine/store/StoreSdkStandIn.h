#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/PreferenceStore.h"
#include "engine/SdkAnswerQueue.h"
#include "engine/SigningKey.h"
#include "engine/store/IStoreSdk.h"

namespace engine {

// What the stand-in does with one purchase of a product.
struct StorePurchaseScript {
  std::optional<StorePurchaseFailureReason> failure;
  std::optional<std::string> receipt;  // none: the purchase carries no receipt
  // The stand-in makes the receipt itself (the default when nothing is scripted).
  bool generated = false;

  static StorePurchaseScript Paid(std::optional<std::string> receipt) { return {std::nullopt, std::move(receipt)}; }
  static StorePurchaseScript Failed(StorePurchaseFailureReason reason) { return {reason, std::nullopt}; }
};

// The store on a machine that has none: no traffic, every answer scripted (or the defaults: the
// initialisation succeeds, prices read "$0.99", a purchase is paid with a generated receipt),
// every call recorded. Paid purchases the game has not confirmed live in the store's own memory,
// apart from the game's preferences, so a test can restart the device and see them again.
//
// A generated receipt is signed, as a real store signs its receipts: with the signing key the
// stand-in holds (shared with the backend stand-in that checks them), over the product, the
// account the purchase was made for and the purchase's unique transaction id. Without a key its
// receipts carry no signature, and no backend accepts them.
class StoreSdkStandIn final : public IStoreSdk, public IStoreController {
 public:
  static constexpr const char* kDefaultPrice = "$0.99";
  static constexpr const char* kStoreName = "StandInStore";
  // What the store's key is drawn for from a key file shared between processes.
  static constexpr const char* kKeyPurpose = "store receipts";

  // `memory` outlives the device when a test restarts it; a fresh in-memory one when null.
  explicit StoreSdkStandIn(Context& device, std::shared_ptr<IPreferenceStore> memory = nullptr);

  // Installs a new stand-in as the device's SDK and returns it.
  static StoreSdkStandIn& InstallOn(Context& device, std::shared_ptr<IPreferenceStore> memory = nullptr);

  // What a receipt's signature covers; the order id is unique to one purchase on any device.
  static std::string ReceiptMessage(const std::string& productId, const std::string& accountId,
                                    const std::string& orderId);
  // The receipt text of a purchase: {"Store", "TransactionID", "OrderID", "ProductID", "Account",
  // "Signature"}; an empty signature without a key.
  static std::string Receipt(const SigningKey* key, const std::string& productId, const std::string& accountId,
                             const std::string& transactionId, const std::string& orderId);

  void AttachSigningKey(std::shared_ptr<const SigningKey> key) { m_key = std::move(key); }

  // Script.
  void ScriptInitFailure(StoreInitFailureReason reason) { m_initFailure = reason; }
  void SetPrice(const std::string& productId, std::string price) { m_prices[productId] = std::move(price); }
  // Purchases of one product take their scripts in order.
  void ScriptPurchase(const std::string& productId, StorePurchaseScript script) {
    m_scripts[productId].push_back(std::move(script));
  }

  // Record.
  int initCalls() const { return m_initCalls; }
  bool initialized() const { return m_initialized; }
  const std::vector<StoreProductDefinition>& registeredProducts() const { return m_registered; }
  const std::vector<std::string>& purchaseRequests() const { return m_purchaseRequests; }
  // Paid and not yet consumed, oldest first.
  const std::vector<StorePurchase>& unfinishedPurchases() const { return m_unfinished; }
  // Transaction ids consumed, by a Complete answer or a confirmation, in order.
  const std::vector<std::string>& finishedTransactions() const { return m_finished; }
  const std::shared_ptr<IPreferenceStore>& memory() const { return m_memory; }

  void Initialize(StoreListener listener, const StoreConfiguration& configuration) override;
  const StoreProduct* ProductWithId(const std::string& id) const override;
  void InitiatePurchase(const std::string& productId) override;
  void ConfirmPendingPurchase(const std::string& productId) override;
  void SetAccountId(const std::string& accountId) override { m_accountId = accountId; }

 private:
  void CompleteInitialization();
  void Purchase(const std::string& productId);
  void Fail(const std::string& productId, StorePurchaseFailureReason reason);
  StorePurchaseScript NextScript(const std::string& productId);
  void Deliver(const StorePurchase& purchase);
  void Finish(std::string transactionId);
  bool HasUnfinished(const std::string& productId) const;
  void LoadMemory();
  void SaveMemory();

  SdkAnswerQueue m_answers;
  std::shared_ptr<const SigningKey> m_key;
  std::string m_accountId;
  std::shared_ptr<IPreferenceStore> m_memory;
  StoreListener m_listener;
  std::optional<StoreInitFailureReason> m_initFailure;
  std::map<std::string, std::string> m_prices;
  std::map<std::string, std::deque<StorePurchaseScript>> m_scripts;
  std::vector<StoreProductDefinition> m_registered;
  std::vector<StoreProduct> m_products;
  std::vector<std::string> m_purchaseRequests;
  std::vector<StorePurchase> m_unfinished;
  std::vector<std::string> m_finished;
  int m_initCalls = 0;
  int m_nextTransaction = 1;
  bool m_initialized = false;
};

}  // namespace engine
