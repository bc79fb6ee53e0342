#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "account/shop/ShopManager.h"
#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendConfig.h"
#include "services/backend/BackendDispatcher.h"
#include "services/backend/BackendSchedule.h"

namespace backend {

// "shop.buyItem" on the server: the offer comes from the ShopList catalogue the server reads
// with the client's reader, its price is checked and taken here, and the items are granted here.
// Store purchases carry their receipt, accepted only when the store stand-in's key signed it for
// this offer's product and this account, and served once per purchase: a resend gets the first
// answer again and grants nothing more; an account that bought from the store is free of
// adverts from then on.
//
// An advert's reward carries the advertising stand-in's token for an advert watched to its end
// by this account, taken once as a receipt is, and is given as often as the adverts rule allows
// (after the tutorial, once every few paid battles or every half day), counted here. A customisation pack gives only a
// piece on sale to that player (its rotation, or the running event's or party's pieces) that it does not own yet, and
// costs nothing when it would give nothing.
class BackendShopMethods {
 public:
  BackendShopMethods(BackendAccountStore& store, const BackendSchedule& schedule, const BackendConfig& config);

  void RegisterOn(BackendDispatcher& dispatcher);

 private:
  BackendResult BuyItem(BackendCall& call);
  // The purchase itself, once the offer and its way of payment are accepted.
  BackendResult Deliver(BackendCall& call, const ShopInfo& offer, const std::string& sAdditionalData);
  bool IsAdvertDue(std::int32_t nUserId, std::int64_t nNow) const;
  // The unique id of the purchase or reward the proof stands for, when the stand-in's key signed
  // it for this offer and this account; none otherwise.
  std::optional<std::string> VerifiedProof(const ShopInfo& offer, const std::string& sProof,
                                           std::int32_t nUserId) const;
  // The blason or emote ids on sale to the player now.
  std::vector<std::string> PiecesOnSale(std::int32_t nUserId, bool bBlasons, std::int64_t nNow) const;
  // Whether the pack may give this piece.
  bool MayGive(std::int32_t nUserId, const GameItem& pack, const std::string& sPieceId, std::int64_t nNow) const;

  BackendAccountStore& m_store;
  const BackendSchedule& m_schedule;
  const BackendConfig& m_config;
};

}  // namespace backend
