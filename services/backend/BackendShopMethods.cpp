#include "services/backend/BackendShopMethods.h"

#include "services/backend/BackendAccountView.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace backend {

namespace {

using Unique = GameItem::UniquePurchase;

ShopManager::ShopInfoPtr FindOffer(const std::string& sItemId) {
  const std::shared_ptr<ShopManager> shop = ShopManager::instance();
  const std::optional<std::string> sContextId = shop->GetContextId(sItemId);
  const ShopManager::ShopContext* context = sContextId ? shop->GetShopContext(*sContextId) : nullptr;
  return context != nullptr ? context->SearchByItemId(sItemId) : nullptr;
}

}  // namespace

BackendShopMethods::BackendShopMethods(BackendAccountStore& store) : m_store(store) {}

void BackendShopMethods::RegisterOn(BackendDispatcher& dispatcher) {
  dispatcher.Register("shop.buyItem", true, [this](BackendCall& call) { return BuyItem(call); });
}

BackendResult BackendShopMethods::BuyItem(BackendCall& call) {
  const std::string sItemId = qvDicTools::GetValueString(call.params, "sItemId", "");
  const std::string sPaymentData = qvDicTools::GetValueString(call.params, "sPaymentData", "");
  const std::string sAdditionalData = qvDicTools::GetValueString(call.params, "sAdditionalData", "");
  const ShopManager::ShopInfoPtr offer = FindOffer(sItemId);
  if (!offer) return BackendResult::Error(BackendError::OperationDenied, "no such offer");
  // A store offer is paid by the store alone, and only a store offer comes with a receipt.
  if (offer->IsInApp() == sPaymentData.empty())
    return BackendResult::Error(BackendError::OperationDenied, "this offer is not paid that way");
  if (sPaymentData.empty()) return Deliver(call, *offer, sAdditionalData);

  if (const std::optional<std::string> sFirst = m_store.FindReceipt(sPaymentData)) {
    const qvJsonObjectPtr first = qvJSON::Deserialize(*sFirst).AsObject();
    if (!first || qvDicTools::GetValueInt32(first, "nUserId", -1) != call.nUserId)
      return BackendResult::Error(BackendError::OperationDenied, "this receipt was used by another account");
    first->Remove("nUserId");
    return BackendResult::Ok(first);
  }
  BackendResult result = Deliver(call, *offer, sAdditionalData);
  if (result.eError == BackendError::None) {
    // The answer is kept with its account, so that a resend from elsewhere is refused.
    const qvJsonObjectPtr kept = qvJSON::Deserialize(qvJSON::Serialize(qvJsonValue(result.params))).AsObject();
    kept->Set("nUserId", call.nUserId);
    m_store.StoreReceipt(sPaymentData, call.nUserId, qvJSON::Serialize(qvJsonValue(kept)));
  }
  return result;
}

BackendResult BackendShopMethods::Deliver(BackendCall& call, const ShopInfo& offer,
                                          const std::string& sAdditionalData) {
  const Unique eUnique = offer.eUnique();
  if (eUnique != Unique::None && m_store.HasUnique(call.nUserId, static_cast<int>(eUnique)))
    return BackendResult::Error(BackendError::OperationDenied, "a one-time offer already bought");
  auto itemsSpend = qvMakeJsonList();
  if (const std::optional<GameItem>& price = offer.itemSpend()) {
    if (!m_store.Spend(call.nUserId, price->eType(), price->nIndex(), price->nValue())) {
      BackendResult refusal = BackendResult::Error(BackendError::LackCurrency, "the price cannot be paid");
      refusal.params->Set("sInventory", m_store.Inventory(call.nUserId));
      return refusal;
    }
    itemsSpend->emplace_back(BackendAccountView::Item(*price));
  }
  auto itemsGet = qvMakeJsonList();
  for (GameItem item : offer.itemsGet()) {
    // A customisation pack gives the piece the buyer chose.
    if (item.eType() == GameItem::ItemType::Custom && item.sAdditionalData().empty())
      item.SetAdditionalData(sAdditionalData);
    m_store.GrantItem(call.nUserId, item, call.nNow);
    itemsGet->emplace_back(BackendAccountView::Item(item));
  }
  if (eUnique != Unique::None) {
    m_store.AddUnique(call.nUserId, static_cast<int>(eUnique));
    m_store.AddItem(call.nUserId, GameItem::ItemType::UniquePurchase, static_cast<int>(eUnique),
                    GameItem::ItemSource::Unknown, 1);
    if (eUnique != Unique::KidsBundle) {
      BackendEconomy economy = m_store.Load(call.nUserId);
      economy.sOfferId.clear();
      economy.nOfferEnd = -1;
      m_store.Save(call.nUserId, economy);
    }
  }
  return BackendResult::Ok(JsonObject({{"sItemId", offer.sItemId()},
                                       {"sTextId", offer.sTextId()},
                                       {"aItemsGet", itemsGet},
                                       {"aItemsSpend", itemsSpend},
                                       {"eUniqueId", static_cast<int>(eUnique)}}));
}

}  // namespace backend
