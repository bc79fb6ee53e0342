/*
 * Plays a store without any network: Initialize and InitiatePurchase only note the request and
 * post the work to the answer queue, so the listener is called later. A purchase goes from
 * Purchase through NextScript to either Fail or Deliver, and the game's answer or a later
 * ConfirmPendingPurchase ends it in Finish. The list of unfinished purchases ties this together:
 * it is saved to the preference store after a purchase is added or finished, read back by the
 * constructor, and handed over again by CompleteInitialization.
 */
#include "engine/store/StoreSdkStandIn.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/DeviceService.h"
#include "engine/Guard.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Indexed by the enum's value, so the names must stay in the order of StoreInitFailureReason; the
// table below follows StorePurchaseFailureReason likewise.
constexpr const char* kInitFailureNames[] = {"PurchasingUnavailable", "NoProductsAvailable", "AppNotKnown"};
constexpr const char* kPurchaseFailureNames[] = {
    "PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable",   "SignatureInvalid",
    "UserCancelled",         "PaymentDeclined",         "DuplicateTransaction", "Unknown"};

// The store's own memory: one entry per unfinished purchase, under numbered keys.
constexpr std::size_t kOrderIdBytes = 16;

constexpr const char* kCountKey = "store.unfinished.count";
constexpr const char* kNextTransactionKey = "store.nextTransaction";
// Builds keys such as "store.unfinished.0.product"; SaveMemory numbers the entries from 0 without
// gaps.
std::string EntryKey(std::size_t i, const char* field) { return "store.unfinished." + std::to_string(i) + "." + field; }

}  // namespace

const char* StoreInitFailureReasonName(StoreInitFailureReason reason) {
  return kInitFailureNames[static_cast<int>(reason)];
}

const char* StorePurchaseFailureReasonName(StorePurchaseFailureReason reason) {
  return kPurchaseFailureNames[static_cast<int>(reason)];
}

IStoreSdk& IStoreSdk::Of(Context& device) {
  return DeviceService<IStoreSdk>::Of(device, [&device] { return std::make_unique<StoreSdkStandIn>(device); });
}

void IStoreSdk::Install(Context& device, std::unique_ptr<IStoreSdk> sdk) {
  DeviceService<IStoreSdk>::Install(device, std::move(sdk));
}

StoreSdkStandIn::StoreSdkStandIn(Context& device, std::shared_ptr<IPreferenceStore> memory)
    : m_answers(device, "store SDK answer", StepRank::StoreSdk),
      m_memory(memory ? std::move(memory) : std::make_shared<MemoryPreferenceStore>()) {
  LoadMemory();
}

StoreSdkStandIn& StoreSdkStandIn::InstallOn(Context& device, std::shared_ptr<IPreferenceStore> memory) {
  auto sdk = std::make_unique<StoreSdkStandIn>(device, std::move(memory));
  // Taken before the move; handing over the unique_ptr leaves the object where it is, so the
  // reference stays good as long as the device keeps this SDK.
  StoreSdkStandIn& standIn = *sdk;
  Install(device, std::move(sdk));
  return standIn;
}

void StoreSdkStandIn::Initialize(StoreListener listener, const StoreConfiguration& configuration) {
  ++m_initCalls;
  m_listener = std::move(listener);
  m_registered = configuration.products();
  m_answers.Post([this] { CompleteInitialization(); });
}

void StoreSdkStandIn::CompleteInitialization() {
  // The scripted failure is not used up, so each later initialisation fails as well.
  if (m_initFailure) {
    LogWarning(std::string("Store stand-in: initialisation failed: ") + StoreInitFailureReasonName(*m_initFailure));
    if (m_listener.onInitializeFailed) m_listener.onInitializeFailed(*m_initFailure);
    return;
  }
  m_products.clear();
  for (const auto& definition : m_registered) {
    // ProductWithId searches the list being built, so of two definitions with one id the first
    // wins, type included.
    if (ProductWithId(definition.id)) continue;
    auto price = m_prices.find(definition.id);
    m_products.push_back(
        {definition.id, definition.type, price == m_prices.end() ? kDefaultPrice : price->second, true});
  }
  m_initialized = true;
  LogInfo("Store stand-in: initialised with " + std::to_string(m_products.size()) + " products");
  // The products are filled in and m_initialized is set before this call, so the game can look
  // products up inside it. Purchases it confirms here are already gone when the list is copied
  // below.
  if (m_listener.onInitialized) m_listener.onInitialized(*this);
  // Purchases paid in an earlier run and never consumed come back once per initialisation.
  const std::vector<StorePurchase> unfinished = m_unfinished;
  // Each on its own, so one the game chokes on does not hold back the others.
  for (const auto& purchase : unfinished) Guarded("store SDK answer", [&] { Deliver(purchase); });
}

const StoreProduct* StoreSdkStandIn::ProductWithId(const std::string& id) const {
  auto it = std::find_if(m_products.begin(), m_products.end(), [&](const StoreProduct& p) { return p.id == id; });
  return it == m_products.end() ? nullptr : &*it;
}

void StoreSdkStandIn::InitiatePurchase(const std::string& productId) {
  m_purchaseRequests.push_back(productId);
  m_answers.Post([this, productId] { Purchase(productId); });
}

void StoreSdkStandIn::Purchase(const std::string& productId) {
  // The checks on state, product and unfinished purchase come before NextScript, so a purchase
  // they refuse leaves its script for the next attempt.
  if (!m_initialized) return Fail(productId, StorePurchaseFailureReason::PurchasingUnavailable);
  if (!ProductWithId(productId)) return Fail(productId, StorePurchaseFailureReason::ProductUnavailable);
  // A consumable cannot be bought again while its last purchase is unconsumed, as on real stores.
  if (HasUnfinished(productId)) return Fail(productId, StorePurchaseFailureReason::ExistingPurchasePending);
  StorePurchaseScript script = NextScript(productId);
  if (script.failure) return Fail(productId, *script.failure);
  // The number is used, then raised: a fresh memory gives T1, then T2.
  StorePurchase purchase{productId, std::move(script.receipt), std::string("T").append(std::to_string(m_nextTransaction++))};
  // The default receipt is made here, where the purchase's own id is known.
  if (script.generated)
    purchase.receipt =
        Receipt(m_key.get(), productId, m_accountId, purchase.transactionId, SigningKey::RandomHex(kOrderIdBytes));
  // Paid means recorded before the game hears of it: a crash while processing loses nothing.
  m_unfinished.push_back(purchase);
  // Also stores the raised transaction number, so a restart with the same memory does not give the
  // id out again.
  SaveMemory();
  Deliver(purchase);
}

std::string StoreSdkStandIn::ReceiptMessage(const std::string& productId, const std::string& accountId,
                                            const std::string& orderId) {
  // Whoever checks the signature must build the same bytes: four fields in this order, parted by
  // newlines.
  return std::string(kStoreName) + "\n" + productId + "\n" + accountId + "\n" + orderId;
}

std::string StoreSdkStandIn::Receipt(const SigningKey* key, const std::string& productId, const std::string& accountId,
                                     const std::string& transactionId, const std::string& orderId) {
  // Product, account, transaction and order ids hold no character JSON would escape.
  const std::string signature = key ? key->Sign(ReceiptMessage(productId, accountId, orderId)) : "";
  return std::string("{\"Store\":\"") + kStoreName + "\",\"TransactionID\":\"" + transactionId + "\",\"OrderID\":\"" +
         orderId + "\",\"ProductID\":\"" + productId + "\",\"Account\":\"" + accountId + "\",\"Signature\":\"" +
         signature + "\"}";
}

void StoreSdkStandIn::Fail(const std::string& productId, StorePurchaseFailureReason reason) {
  LogInfo("Store stand-in: purchase of " + productId + " failed: " + StorePurchaseFailureReasonName(reason));
  const StoreProduct* known = ProductWithId(productId);
  // An unknown id still gives the listener a product to read, with an empty price and marked as
  // not available.
  StoreProduct product = known ? *known : StoreProduct{productId, StoreProductType::Consumable, "", false};
  if (m_listener.onPurchaseFailed) m_listener.onPurchaseFailed(product, reason);
}

StorePurchaseScript StoreSdkStandIn::NextScript(const std::string& productId) {
  auto& scripts = m_scripts[productId];
  if (scripts.empty()) {
    // The generated flag tells this default apart from a scripted Paid(nullopt), which leaves the
    // purchase without a receipt.
    StorePurchaseScript paid = StorePurchaseScript::Paid(std::nullopt);
    paid.generated = true;
    return paid;
  }
  StorePurchaseScript script = std::move(scripts.front());
  scripts.pop_front();
  return script;
}

void StoreSdkStandIn::Deliver(const StorePurchase& purchase) {
  LogInfo("Store stand-in: purchase of " + purchase.productId + " delivered");
  // Without a handler the answer is Pending, so the purchase stays unfinished and comes back at
  // the next successful initialisation.
  StorePurchaseAnswer answer =
      m_listener.processPurchase ? m_listener.processPurchase(purchase) : StorePurchaseAnswer::Pending;
  if (answer == StorePurchaseAnswer::Complete) Finish(purchase.transactionId);
}

void StoreSdkStandIn::ConfirmPendingPurchase(const std::string& productId) {
  // Purchase allows one unfinished entry per product; should the memory hold more, the oldest is
  // confirmed first.
  auto it = std::find_if(m_unfinished.begin(), m_unfinished.end(),
                         [&](const StorePurchase& p) { return p.productId == productId; });
  if (it == m_unfinished.end()) {
    LogWarning("Store stand-in: no pending purchase of " + productId + " to confirm");
    return;
  }
  Finish(it->transactionId);
}

// Takes the id by value, because ConfirmPendingPurchase passes a string inside the very entry that
// is erased here.
void StoreSdkStandIn::Finish(std::string transactionId) {
  auto it = std::find_if(m_unfinished.begin(), m_unfinished.end(),
                         [&](const StorePurchase& p) { return p.transactionId == transactionId; });
  // Nothing is left to do when the game confirmed the purchase inside processPurchase and then
  // answered Complete as well.
  if (it == m_unfinished.end()) return;
  m_unfinished.erase(it);
  m_finished.push_back(std::move(transactionId));
  SaveMemory();
}

bool StoreSdkStandIn::HasUnfinished(const std::string& productId) const {
  return std::any_of(m_unfinished.begin(), m_unfinished.end(),
                     [&](const StorePurchase& p) { return p.productId == productId; });
}

void StoreSdkStandIn::LoadMemory() {
  m_nextTransaction = std::max(1, m_memory->GetInt(kNextTransactionKey, 1));
  const int count = std::max(0, m_memory->GetInt(kCountKey, 0));
  for (int i = 0; i < count; ++i) {
    const auto n = static_cast<std::size_t>(i);
    StorePurchase purchase{m_memory->GetString(EntryKey(n, "product")), std::nullopt,
                           m_memory->GetString(EntryKey(n, "transaction"))};
    // An entry cut short (a store that lost keys) is dropped rather than delivered half-known.
    if (purchase.productId.empty() || purchase.transactionId.empty()) continue;
    // An absent receipt is saved as an empty string, so this flag is what tells it from a receipt
    // that is empty.
    if (m_memory->GetInt(EntryKey(n, "hasReceipt"), 0) != 0)
      purchase.receipt = m_memory->GetString(EntryKey(n, "receipt"));
    m_unfinished.push_back(std::move(purchase));
  }
}

void StoreSdkStandIn::SaveMemory() {
  const int previous = std::max(0, m_memory->GetInt(kCountKey, 0));
  // Later entries move up when one is finished, so the tail is cleared: with three saved and two
  // left, the keys of entry 2 go and entries 0 and 1 are rewritten.
  for (int i = static_cast<int>(m_unfinished.size()); i < previous; ++i)
    for (const char* field : {"product", "transaction", "receipt", "hasReceipt"})
      m_memory->DeleteKey(EntryKey(static_cast<std::size_t>(i), field));
  for (std::size_t i = 0; i < m_unfinished.size(); ++i) {
    const StorePurchase& p = m_unfinished[i];
    m_memory->SetString(EntryKey(i, "product"), p.productId);
    m_memory->SetString(EntryKey(i, "transaction"), p.transactionId);
    m_memory->SetString(EntryKey(i, "receipt"), p.receipt.value_or(""));
    m_memory->SetInt(EntryKey(i, "hasReceipt"), p.receipt ? 1 : 0);
  }
  // Replaces the count read at the top, which had to be the old one to show which keys to delete.
  m_memory->SetInt(kCountKey, static_cast<int>(m_unfinished.size()));
  m_memory->SetInt(kNextTransactionKey, m_nextTransaction);
}

}  // namespace engine
