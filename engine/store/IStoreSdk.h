#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Context;

enum class StoreProductType { Consumable, NonConsumable, Subscription };

struct StoreProductDefinition {
  std::string id;
  StoreProductType type = StoreProductType::Consumable;
};

// What the game registers before initialising; every product added stays, duplicates included.
class StoreConfiguration {
 public:
  void AddProduct(std::string id, StoreProductType type) { m_products.push_back({std::move(id), type}); }
  const std::vector<StoreProductDefinition>& products() const { return m_products; }

 private:
  std::vector<StoreProductDefinition> m_products;
};

struct StoreProduct {
  std::string id;  // the store-specific id
  StoreProductType type = StoreProductType::Consumable;
  std::string localizedPriceString;
  bool availableToPurchase = true;
};

// A paid purchase handed to the game. The receipt is a secret as far as logs go.
struct StorePurchase {
  std::string productId;
  std::optional<std::string> receipt;
  std::string transactionId;
};

enum class StoreInitFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class StorePurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};
const char* StoreInitFailureReasonName(StoreInitFailureReason reason);
const char* StorePurchaseFailureReasonName(StorePurchaseFailureReason reason);

// How the game answers a processed purchase: Complete consumes it at once; Pending keeps it with
// the store until ConfirmPendingPurchase, and the store hands it over again at every
// initialisation until then.
enum class StorePurchaseAnswer { Complete, Pending };

class IStoreController {
 public:
  virtual ~IStoreController() = default;
  // Null for an id that was not registered.
  virtual const StoreProduct* ProductWithId(const std::string& id) const = 0;
  // The game's account the purchases that follow are made for; the store writes it into their
  // receipts, so that a receipt counts only for that account.
  virtual void SetAccountId(const std::string& accountId) = 0;
  virtual void InitiatePurchase(const std::string& productId) = 0;
  virtual void ConfirmPendingPurchase(const std::string& productId) = 0;
};

struct StoreListener {
  std::function<void(IStoreController&)> onInitialized;
  std::function<void(StoreInitFailureReason)> onInitializeFailed;
  std::function<StorePurchaseAnswer(const StorePurchase&)> processPurchase;
  std::function<void(const StoreProduct&, StorePurchaseFailureReason)> onPurchaseFailed;
};

// The in-app purchase SDK as the game calls it. Every listener call comes in the Receive phase of
// a later frame, never inside the call that caused it.
class IStoreSdk {
 public:
  virtual ~IStoreSdk() = default;
  virtual void Initialize(StoreListener listener, const StoreConfiguration& configuration) = 0;

  // The device's SDK: the stand-in unless another one was installed.
  static IStoreSdk& Of(Context& device);
  static void Install(Context& device, std::unique_ptr<IStoreSdk> sdk);
};

}  // namespace engine
