#pragma once

#include <cstdint>
#include <string>

#include "account/shop/ShopManager.h"
#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendDispatcher.h"

namespace backend {

// "shop.buyItem" on the server: the offer comes from the ShopList catalogue the server reads
// with the client's reader, its price is checked and taken here, and the items are granted here.
// Store purchases carry their receipt; the stand-in accepts it (it has no store to ask) but
// serves each receipt once: a resend gets the first answer again and grants nothing more.
class BackendShopMethods {
 public:
  explicit BackendShopMethods(BackendAccountStore& store);

  void RegisterOn(BackendDispatcher& dispatcher);

 private:
  BackendResult BuyItem(BackendCall& call);
  // The purchase itself, once the offer and its way of payment are accepted.
  BackendResult Deliver(BackendCall& call, const ShopInfo& offer, const std::string& sAdditionalData);

  BackendAccountStore& m_store;
};

}  // namespace backend
