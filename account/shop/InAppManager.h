#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "account/shop/IStorePurchases.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "toolkit/qvSingleton.h"

class NetworkBDDManager;

namespace engine {
class IStoreController;
struct StorePurchase;
struct StoreProduct;
enum class StoreInitFailureReason;
enum class StorePurchaseFailureReason;
enum class StorePurchaseAnswer;
}  // namespace engine

// The shop's way to the app store: registers the store offers, starts purchases, shows prices,
// and hands each paid purchase with its receipt to the backend. The store is told a purchase is
// done only once the backend has delivered it; until then the purchase is kept on the device
// and sent again after each login, so money paid is never lost to a crash or a failed request.
// A purchase the backend refuses (OperationDenied) would be refused at every resend: it is
// logged, dropped and finished with the store, which would otherwise hand it over at every run.
class InAppManager : public qvSingleton<InAppManager>,
                     public IStorePurchases,
                     public std::enable_shared_from_this<InAppManager> {
 public:
  static constexpr const char* PENDING_KEY = "InAppPendingPurchases";

  ~InAppManager() override;

  // The device's instance, registered as its store service.
  static std::shared_ptr<InAppManager> Install();

  void InitProduct(const std::vector<Product>& products) override;
  void InitiatePurchase(const std::string& sInAppId, const std::string& sItemId) override;
  // The store's localised price; "" until the store has initialised or for an unknown product.
  std::string GetPrice(const std::string& sInAppId) const;

  bool IsInitialized() const { return m_controller != nullptr; }
  const std::optional<std::string>& sShopItemId() const { return m_sShopItemId; }
  // Paid and not yet delivered by the backend, by store product id.
  const std::map<std::string, PlayerData::Purchase>& pendingPurchases() const { return m_pending; }

  // The store's listener.
  void OnInitialized(engine::IStoreController& controller);
  void OnInitializeFailed(engine::StoreInitFailureReason reason);
  engine::StorePurchaseAnswer ProcessPurchase(const engine::StorePurchase& purchase);
  void OnPurchaseFailed(const engine::StoreProduct& product, engine::StorePurchaseFailureReason reason);

 private:
  // The shop offer a purchase of that product delivers; none when nothing names it.
  std::optional<std::string> FindOffer(const std::string& sInAppId) const;
  NetworkBDDManager* HookBackend();
  void OnBackendResult(int eMethod, bool bSuccess);
  // The backend's answer to the purchase of one product.
  void OnPurchaseAnswered(const std::string& sInAppId, int eError, const std::string& sItemId);
  // No longer pending: saved, and the store may consume it.
  void FinishPending(const std::string& sInAppId);
  void SendPending(const std::string& sInAppId);
  void ResendAllPending();
  void LoadPending();
  void SavePending() const;

  // The store's controller lives with the device's store SDK.
  engine::IStoreController* m_controller = nullptr;
  std::optional<std::string> m_sShopItemId;
  // The offer of each purchase started in this run, by store product id.
  std::map<std::string, std::string> m_startedOffers;
  std::map<std::string, PlayerData::Purchase> m_pending;
  // Sent since the last login, waiting for their answer.
  std::set<std::string> m_sentThisSession;
  bool m_bPendingLoaded = false;
  engine::Ref<NetworkBDDManager> m_bdd;
  engine::EventToken m_resultToken{};
};
