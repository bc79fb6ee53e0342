/*
 * Carries a paid purchase from the store to the backend and back. The store's listener calls
 * ProcessPurchase, which records product, offer and receipt in m_pending, saves them and, if the
 * player is logged in, sends them. The backend's answer reaches OnPurchaseAnswered, and
 * FinishPending then drops the record and confirms the purchase to the store. A successful login
 * sends everything still pending again. m_sentThisSession keeps one purchase from being sent twice
 * between logins, and callbacks given to the store or the backend hold the manager weakly.
 */
#include "account/shop/InAppManager.h"

#include <sstream>

#include "account/backend/NetworkBDDManager.h"
#include "account/shop/ShopManager.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/store/IStoreSdk.h"

namespace {

using Method = NetworkBDDManager::RequestMethod;

// Each purchase has its own preference key: product "gems" is stored under
// "InAppPendingPurchases.gems", while PENDING_KEY alone holds the list of product ids.
std::string EntryKey(const std::string& sInAppId) { return std::string(InAppManager::PENDING_KEY) + "." + sInAppId; }

engine::StoreProductType ToStoreType(IStorePurchases::ProductType eType) {
  switch (eType) {
    case IStorePurchases::ProductType::NonConsumable:
      return engine::StoreProductType::NonConsumable;
    case IStorePurchases::ProductType::Subscription:
      return engine::StoreProductType::Subscription;
    default:
      return engine::StoreProductType::Consumable;
  }
}

}  // namespace

// The backend may already be gone, in which case there is no callback left to remove.
InAppManager::~InAppManager() {
  if (NetworkBDDManager* bdd = m_bdd.Get()) bdd->RemoveResultCallback(m_resultToken);
}

// Hooking the backend here, before the shop calls InitProduct, lets an early login already resend
// purchases kept from an earlier run. If the scene has no backend yet, a later HookBackend call
// makes the connection.
std::shared_ptr<InAppManager> InAppManager::Install() {
  const std::shared_ptr<InAppManager> manager = instance();
  IStorePurchases::Register(manager);
  manager->LoadPending();
  manager->HookBackend();
  return manager;
}

void InAppManager::InitProduct(const std::vector<Product>& products) {
  engine::LogInfo("InAppManager Creation");
  // Both calls may be repeated: the first returns once the purchases are loaded, the second when
  // the backend is unchanged.
  LoadPending();
  HookBackend();
  engine::StoreConfiguration configuration;
  for (const Product& product : products) configuration.AddProduct(product.sProductId, ToStoreType(product.eType));
  // The listener is handed to the store SDK, so a shared pointer in it could keep the manager
  // alive for as long as the SDK holds the listener.
  const std::weak_ptr<InAppManager> weak = weak_from_this();
  engine::StoreListener listener;
  listener.onInitialized = [weak](engine::IStoreController& controller) {
    if (const auto self = weak.lock()) self->OnInitialized(controller);
  };
  listener.onInitializeFailed = [weak](engine::StoreInitFailureReason reason) {
    if (const auto self = weak.lock()) self->OnInitializeFailed(reason);
  };
  // Gone before the store's answer: nothing was sent, so the store keeps the purchase.
  listener.processPurchase = [weak](const engine::StorePurchase& purchase) {
    const auto self = weak.lock();
    return self ? self->ProcessPurchase(purchase) : engine::StorePurchaseAnswer::Pending;
  };
  listener.onPurchaseFailed = [weak](const engine::StoreProduct& product, engine::StorePurchaseFailureReason reason) {
    if (const auto self = weak.lock()) self->OnPurchaseFailed(product, reason);
  };
  engine::IStoreSdk::Of(engine::Context::Require()).Initialize(std::move(listener), configuration);
}

void InAppManager::InitiatePurchase(const std::string& sInAppId, const std::string& sItemId) {
  // Until OnInitialized has delivered a controller, a purchase request is dropped without a
  // message.
  if (m_controller == nullptr) return;
  m_sShopItemId = sItemId;
  // Recorded before the store is called, because FindOffer needs it when the purchase comes back.
  // If offers A and B both sell product p, starting B stores p with B, which the catalogue alone
  // could not tell.
  m_startedOffers[sInAppId] = sItemId;
  // The receipt names the account it pays for: the backend takes it from no other.
  const NetworkBDDManager* bdd = HookBackend();
  // With no backend or a user id of -1, the account id is set to an empty string, which also
  // replaces the one set for an earlier purchase.
  m_controller->SetAccountId(bdd != nullptr && bdd->nUserId() != -1 ? std::to_string(bdd->nUserId()) : "");
  m_controller->InitiatePurchase(sInAppId);
}

std::string InAppManager::GetPrice(const std::string& sInAppId) const {
  if (m_controller == nullptr) return "";
  const engine::StoreProduct* product = m_controller->ProductWithId(sInAppId);
  return product ? product->localizedPriceString : "";
}

void InAppManager::OnInitialized(engine::IStoreController& controller) {
  engine::LogInfo("OnInitialized: PASS");
  m_controller = &controller;
}

void InAppManager::OnInitializeFailed(engine::StoreInitFailureReason reason) {
  if (NetworkBDDManager* bdd = HookBackend())
    bdd->DebugAddLog(
        "Store initialisation",
        std::string("OnInitializeFailed InitializationFailureReason:") + engine::StoreInitFailureReasonName(reason), 0);
}

// Each path answers Pending, even after a successful send, because the backend replies later. The
// store is told of completion only by FinishPending.
engine::StorePurchaseAnswer InAppManager::ProcessPurchase(const engine::StorePurchase& purchase) {
  LoadPending();
  const std::string sReceipt = purchase.receipt.value_or("");
  const auto known = m_pending.find(purchase.productId);
  // The store may hand over the same purchase again. With receipt R1 on record, a second R1 keeps
  // the record and its sent mark, so SendPending does nothing while the answer is awaited. A
  // receipt R2 writes a new record and clears the mark, so it is sent.
  if (known == m_pending.end() || known->second.sPaymentData != sReceipt) {
    const std::optional<std::string> sItemId = FindOffer(purchase.productId);
    if (!sItemId) {
      // Kept with the store: a later run that knows the offer delivers it.
      engine::LogError("InAppManager: no shop offer for the purchase of " + purchase.productId);
      return engine::StorePurchaseAnswer::Pending;
    }
    m_pending[purchase.productId] = PlayerData::Purchase{*sItemId, sReceipt, ""};
    m_sentThisSession.erase(purchase.productId);
    // Saved before sending, so the purchase is on record whatever becomes of the request.
    SavePending();
  }
  const NetworkBDDManager* bdd = HookBackend();
  // Before the login it waits: the login sends every kept purchase.
  if (bdd && bdd->bLoggedIn()) SendPending(purchase.productId);
  return engine::StorePurchaseAnswer::Pending;
}

void InAppManager::OnPurchaseFailed(const engine::StoreProduct& product, engine::StorePurchaseFailureReason reason) {
  engine::LogError("OnPurchaseFailed: FAIL. Product: '" + product.id +
                   "', PurchaseFailureReason: " + engine::StorePurchaseFailureReasonName(reason));
}

// The sources are tried from most to least exact: the offer started in this run, the one kept with
// a pending purchase, then the first catalogue entry that sells the product.
std::optional<std::string> InAppManager::FindOffer(const std::string& sInAppId) const {
  if (const auto started = m_startedOffers.find(sInAppId); started != m_startedOffers.end()) return started->second;
  if (const auto kept = m_pending.find(sInAppId); kept != m_pending.end()) return kept->second.sItemId;
  // A purchase of an earlier run: the catalogue names the offer of that product.
  if (!ShopManager::IsInstanceValid()) return std::nullopt;
  for (const ShopManager::ShopContext& context : ShopManager::instance()->shopContexts())
    for (const ShopManager::ShopInfoPtr& info : context.shopInfos)
      if (info && info->sInAppId() == sInAppId) return info->sItemId();
  return std::nullopt;
}

// Returns the backend of the current scene and moves the login callback to it when it has changed.
// Callers use it each time they need the backend, so a replaced client is picked up. If the scene
// has none, it returns null and leaves the existing hook alone.
NetworkBDDManager* InAppManager::HookBackend() {
  NetworkBDDManager* bdd = engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>();
  if (bdd == nullptr || bdd == m_bdd.Get()) return bdd;
  // Must come before m_bdd and m_resultToken are overwritten, as the old token is needed to
  // unsubscribe from the old backend.
  if (NetworkBDDManager* old = m_bdd.Get()) old->RemoveResultCallback(m_resultToken);
  m_bdd = bdd;
  const std::weak_ptr<InAppManager> weak = weak_from_this();
  m_resultToken = bdd->AddResultCallback([weak](const NetworkBDDManager::NetMessage& result) {
    if (const auto self = weak.lock())
      self->OnBackendResult(static_cast<int>(result.eMethod), result.eError == NetworkBDDManager::RequestError::None);
  });
  return bdd;
}

// The method arrives as an int because the header only forward-declares NetworkBDDManager and
// cannot name its nested enums.
void InAppManager::OnBackendResult(int eMethod, bool bSuccess) {
  if (bSuccess && eMethod == static_cast<int>(Method::UserLogin)) ResendAllPending();
}

// An answer for a product no longer pending is ignored. Success finishes the purchase only if the
// answer names the offer on record; an answer without sItemId is compared as an empty string.
void InAppManager::OnPurchaseAnswered(const std::string& sInAppId, int eError, const std::string& sItemId) {
  const auto it = m_pending.find(sInAppId);
  if (it == m_pending.end()) return;
  if (eError == static_cast<int>(NetworkBDDManager::RequestError::OperationDenied)) {
    // The receipt stays out of the log: the product and the offer say which purchase it was.
    engine::LogError("InAppManager: the backend refused the purchase of " + sInAppId + " (offer " + it->second.sItemId +
                     "); it is not sent again");
    return FinishPending(sInAppId);
  }
  // Delivered: only now may the store consume it. Any other failure leaves it for the next login.
  if (eError == static_cast<int>(NetworkBDDManager::RequestError::None) && sItemId == it->second.sItemId)
    FinishPending(sInAppId);
}

// The entry must leave m_pending before SavePending, which writes the map as it stands and deletes
// the stored keys of products missing from it.
void InAppManager::FinishPending(const std::string& sInAppId) {
  m_pending.erase(sInAppId);
  m_sentThisSession.erase(sInAppId);
  SavePending();
  if (m_controller != nullptr) m_controller->ConfirmPendingPurchase(sInAppId);
}

void InAppManager::SendPending(const std::string& sInAppId) {
  const auto it = m_pending.find(sInAppId);
  NetworkBDDManager* bdd = m_bdd.Get();
  if (it == m_pending.end() || bdd == nullptr || m_sentThisSession.contains(sInAppId)) return;
  // Marked before the call, so that an answer arriving during it can clear the mark through
  // FinishPending without it being set again afterwards.
  m_sentThisSession.insert(sInAppId);
  // A copy, since the answer may erase the map entry.
  const PlayerData::Purchase purchase = it->second;
  const std::weak_ptr<InAppManager> weak = weak_from_this();
  bdd->ShopBuyItem(purchase.sItemId, sInAppId, purchase.sPaymentData, purchase.sAdditionalData,
                   [weak, sInAppId](const NetworkBDDManager::NetMessage& result) {
                     if (const auto self = weak.lock())
                       self->OnPurchaseAnswered(sInAppId, static_cast<int>(result.eError),
                                                result.GetParamString("sItemId").value_or(""));
                   });
}

void InAppManager::ResendAllPending() {
  LoadPending();
  // Once per login: a purchase whose answer was lost goes again with the new session.
  m_sentThisSession.clear();
  // The ids are collected first because an answer may erase from m_pending, which would break a
  // loop running over the map itself.
  std::vector<std::string> sIds;
  for (const auto& [sInAppId, purchase] : m_pending) sIds.push_back(sInAppId);
  for (const std::string& sInAppId : sIds) SendPending(sInAppId);
}

void InAppManager::LoadPending() {
  // Loading a second time could put stored values over newer ones in the map.
  if (m_bPendingLoaded) return;
  m_bPendingLoaded = true;
  const engine::IPreferenceStore& store = engine::Context::Require().preferences();
  std::istringstream index(store.GetString(PENDING_KEY, ""));
  // The index holds one product id per line. An id whose entry is missing or names no offer is
  // skipped, as there would be nothing to deliver for it.
  for (std::string sInAppId; std::getline(index, sInAppId);) {
    const std::string sEntry = store.GetString(EntryKey(sInAppId), "");
    if (sInAppId.empty() || sEntry.empty()) continue;
    PlayerData::Purchase purchase;
    purchase.Deserialize(sEntry);
    if (!purchase.sItemId.empty()) m_pending[sInAppId] = purchase;
  }
}

void InAppManager::SavePending() const {
  engine::IPreferenceStore& store = engine::Context::Require().preferences();
  // The old index is read before it is replaced, as it is the only list of entries to clean up. If
  // it names a and b and only b is still pending, the entry of a is deleted and the new index
  // holds b alone.
  std::istringstream previous(store.GetString(PENDING_KEY, ""));
  for (std::string sInAppId; std::getline(previous, sInAppId);)
    if (!m_pending.contains(sInAppId)) store.DeleteKey(EntryKey(sInAppId));
  std::string sIndex;
  for (const auto& [sInAppId, purchase] : m_pending) {
    store.SetString(EntryKey(sInAppId), purchase.Serialize());
    sIndex += sInAppId + "\n";
  }
  store.SetString(PENDING_KEY, sIndex);
}
