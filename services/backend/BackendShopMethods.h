#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "account/shop/ShopManager.h"
#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendDispatcher.h"
#include "services/backend/BackendSchedule.h"

namespace backend {

// "shop.buyItem" on the server: the offer comes from the ShopList catalogue the server reads
// with the client's reader, its price is checked and taken here, and the items are granted here.
// Store purchases carry their receipt; the stand-in accepts it (it has no store to ask) but
// serves each receipt once: a resend gets the first answer again and grants nothing more; an
// account that bought from the store is free of adverts from then on.
//
// An advert's reward is given as often as the adverts rule allows (after the tutorial, once every
// few paid battles or every half day), counted here. A customisation pack gives only a piece on
// sale to that player (its rotation, or the running event's or party's pieces) that it does not
// own yet, and costs nothing when it would give nothing.
class BackendShopMethods {
 public:
  BackendShopMethods(BackendAccountStore& store, const BackendSchedule& schedule);

  void RegisterOn(BackendDispatcher& dispatcher);

 private:
  BackendResult BuyItem(BackendCall& call);
  // The purchase itself, once the offer and its way of payment are accepted.
  BackendResult Deliver(BackendCall& call, const ShopInfo& offer, const std::string& sAdditionalData);
  bool IsAdvertDue(std::int32_t nUserId, std::int64_t nNow) const;
  // The blason or emote ids on sale to the player now.
  std::vector<std::string> PiecesOnSale(std::int32_t nUserId, bool bBlasons, std::int64_t nNow) const;
  // Whether the pack may give this piece.
  bool MayGive(std::int32_t nUserId, const GameItem& pack, const std::string& sPieceId, std::int64_t nNow) const;

  BackendAccountStore& m_store;
  const BackendSchedule& m_schedule;
};

}  // namespace backend
