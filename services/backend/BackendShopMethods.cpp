/*
 * Answers shop.buyItem, from looking up the offer to handing over its goods. BuyItem splits
 * purchases in two: ordinary offers go straight to Deliver, while store and advert offers must
 * first pass VerifiedProof, whose id is then looked up among the stored receipts. Deliver makes
 * its checks, takes the price, grants the items and records what limits a later purchase. A proof
 * that was already honoured gets its stored answer back and delivers nothing more.
 */
#include "services/backend/BackendShopMethods.h"

#include <algorithm>
#include <exception>

#include "account/design/DesignTable.h"
#include "account/game/GameConstants.h"
#include "account/game/GameParams.h"
#include "account/party/EventManager.h"
#include "account/party/PartyInfo.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "engine/store/StoreSdkStandIn.h"
#include "services/backend/BackendAccountView.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace backend {

namespace {

using Unique = GameItem::UniquePurchase;

// The search goes from the item to its shop context and then to the offer within it; a miss at
// either step gives null.
ShopManager::ShopInfoPtr FindOffer(const std::string& sItemId) {
  const std::shared_ptr<ShopManager> shop = ShopManager::instance();
  const std::optional<std::string> sContextId = shop->GetContextId(sItemId);
  const ShopManager::ShopContext* context = sContextId ? shop->GetShopContext(*sContextId) : nullptr;
  return context != nullptr ? context->SearchByItemId(sItemId) : nullptr;
}

}  // namespace

BackendShopMethods::BackendShopMethods(BackendAccountStore& store, const BackendSchedule& schedule,
                                       const BackendConfig& config)
    : m_store(store), m_schedule(schedule), m_config(config) {}

// Returns an id that names the proof, or nothing when any check fails. The id is the key under
// which BuyItem stores the receipt, so one proof must give the same id each time it is sent.
std::optional<std::string> BackendShopMethods::VerifiedProof(const ShopInfo& offer, const std::string& sProof,
                                                             std::int32_t nUserId) const {
  qvJsonObjectPtr proof;
  try {
    proof = qvJSON::Deserialize(sProof).AsObject();
  } catch (const std::exception&) {
    // Not JSON: no proof of anything.
  }
  if (!proof) return std::nullopt;
  // A missing field reads as an empty text, which then fails the comparisons below; the order and
  // reward ids have no expected value and are therefore tested for emptiness.
  const auto Field = [&proof](const char* sKey) { return qvDicTools::GetValueString(proof, sKey, ""); };
  const std::string sAccount = std::to_string(nUserId);
  if (Field("Account") != sAccount) return std::nullopt;
  if (offer.IsInApp()) {
    const std::string sOrderId = Field("OrderID");
    const engine::SigningKey* key = m_config.pStoreKey.get();
    // Without a configured key no receipt is accepted, and the null test must stay ahead of
    // Verify. The signed message is rebuilt from the server's own offer and the calling account,
    // so a receipt signed for account 7 or for another product does not verify here.
    if (key == nullptr || Field("Store") != engine::StoreSdkStandIn::kStoreName || sOrderId.empty() ||
        Field("ProductID") != offer.sInAppId() ||
        !key->Verify(engine::StoreSdkStandIn::ReceiptMessage(offer.sInAppId(), sAccount, sOrderId), Field("Signature")))
      return std::nullopt;
    // The prefix keeps the two kinds of proof apart in the shared receipt store: order "12" and
    // reward "12" become "store:12" and "advert:12".
    return "store:" + sOrderId;
  }
  const std::string sRewardId = Field("RewardID");
  const engine::SigningKey* key = m_config.pAdvertKey.get();
  if (key == nullptr || Field("Network") != engine::ScriptedAdvertising::kNetworkName || sRewardId.empty() ||
      Field("Placement") != GameConstants::ADS_PLACEMENT_ID ||
      !key->Verify(engine::ScriptedAdvertising::RewardMessage(GameConstants::ADS_PLACEMENT_ID, sAccount, sRewardId),
                   Field("Signature")))
    return std::nullopt;
  return "advert:" + sRewardId;
}

void BackendShopMethods::RegisterOn(BackendDispatcher& dispatcher) {
  dispatcher.Register("shop.buyItem", true, [this](BackendCall& call) { return BuyItem(call); });
}

BackendResult BackendShopMethods::BuyItem(BackendCall& call) {
  const std::string sItemId = qvDicTools::GetValueString(call.params, "sItemId", "");
  const std::string sPaymentData = qvDicTools::GetValueString(call.params, "sPaymentData", "");
  const std::string sAdditionalData = qvDicTools::GetValueString(call.params, "sAdditionalData", "");
  const ShopManager::ShopInfoPtr offer = FindOffer(sItemId);
  if (!offer) return BackendResult::Error(BackendError::OperationDenied, "no such offer");
  // A store offer is paid by the store alone and an advert's reward by an advert watched: only
  // these come with a proof, a receipt or a reward token.
  const bool bProved = offer->IsInApp() || offer->IsInAd();
  // Equality means a mismatch: either the offer needs a proof and none came (true, true), or it
  // needs none and one was sent (false, false).
  if (bProved == sPaymentData.empty())
    return BackendResult::Error(BackendError::OperationDenied, "this offer is not paid that way");
  if (sPaymentData.empty()) return Deliver(call, *offer, sAdditionalData);
  const std::optional<std::string> sProofId = VerifiedProof(*offer, sPaymentData, call.nUserId);
  if (!sProofId)
    return BackendResult::Error(BackendError::OperationDenied, offer->IsInApp()
                                                                   ? "the store did not issue this receipt"
                                                                   : "no advert was watched for this reward");

  // This lookup must come before Deliver. Otherwise a client resending after a lost answer would
  // be refused by the one-time or advert limits that its own first purchase had set.
  if (const std::optional<std::string> sFirst = m_store.FindReceipt(*sProofId)) {
    const qvJsonObjectPtr first = qvJSON::Deserialize(*sFirst).AsObject();
    if (!first || qvDicTools::GetValueInt32(first, "nUserId", -1) != call.nUserId)
      return BackendResult::Error(BackendError::OperationDenied, "this receipt was used by another account");
    // The account was added only for storage; without it the resend gets the same fields as the
    // first answer.
    first->Remove("nUserId");
    return BackendResult::Ok(first);
  }
  BackendResult result = Deliver(call, *offer, sAdditionalData);
  // Only a successful delivery uses up the proof; after a refusal the same proof can be sent
  // again.
  if (result.eError == BackendError::None) {
    if (offer->IsInApp()) {
      BackendAdverts adverts = m_store.LoadAdverts(call.nUserId);
      adverts.bFreeAds = true;
      m_store.SaveAdverts(call.nUserId, adverts);
    }
    // The answer is kept with its account, so that a resend from elsewhere is refused.
    const qvJsonObjectPtr kept = qvJSON::Deserialize(qvJSON::Serialize(qvJsonValue(result.params))).AsObject();
    // kept is a separate copy made through text, so this field does not show up in the answer
    // returned below.
    kept->Set("nUserId", call.nUserId);
    m_store.StoreReceipt(*sProofId, call.nUserId, qvJSON::Serialize(qvJsonValue(kept)));
  }
  return result;
}

bool BackendShopMethods::IsAdvertDue(std::int32_t nUserId, std::int64_t nNow) const {
  // The device's rule, on the server's counts: none during the tutorial, then one every few
  // battles or after half a day.
  if (!m_store.Load(nUserId).sTutoId.empty()) return false;
  // A player with no advert on record is due at once. Otherwise either limit is enough: the battle
  // count that Deliver set at the last advert, or the elapsed time, which must be exceeded and not
  // just reached.
  const BackendAdverts adverts = m_store.LoadAdverts(nUserId);
  return adverts.nLastAdAt == 0 || adverts.nBattlesPaid >= adverts.nNextAdBattles ||
         adverts.nLastAdAt + static_cast<std::int64_t>(GameParams::TIME_FOR_ADREWARD) < nNow;
}

// Gives the player's own stored shop list followed by the pieces of the running event or party.
// The two parts are simply joined, so an id found in both appears twice, which does not matter to
// the membership test in MayGive.
std::vector<std::string> BackendShopMethods::PiecesOnSale(std::int32_t nUserId, bool bBlasons,
                                                          std::int64_t nNow) const {
  const BackendEconomy economy = m_store.Load(nUserId);
  std::vector<std::string> ids;
  for (const std::string_view sId : DesignTable::Split(bBlasons ? economy.sShopBlasons : economy.sShopEmoticones, "|"))
    if (!sId.empty()) ids.emplace_back(sId);
  // The running event's pieces, else the running party's, as the shop shows them.
  std::optional<std::vector<std::string>> special;
  // The schedule may return an event that has not begun, hence the IsRunning test; the same holds
  // for the party below.
  const auto event = m_schedule.CurrentOrNextEvent(nNow);
  const EventManager::EventDataPtr eventModel =
      event && event->IsRunning(nNow) ? EventManager::GetEventData(event->sModelId) : nullptr;
  // The party is consulted only when no running event has a model. An event with a model takes
  // precedence even if it offers no pieces of this kind.
  if (eventModel) {
    special = bBlasons ? eventModel->GetBlasonsEvent() : eventModel->GetEmotesEvent();
  } else if (const auto party = m_schedule.CurrentOrNextParty(nNow); party && party->IsRunning(nNow)) {
    // Only the model and the unpacked overrides are filled in from the schedule row before the
    // piece lists are asked for.
    PartyInfo info;
    info.m_sPartyModelId = party->sModelId;
    info.m_params = PartyParams::FromPacked(party->sParam);
    special = bBlasons ? info.GetBlasonsParty() : info.GetEmotesParty();
  }
  if (special) ids.insert(ids.end(), special->begin(), special->end());
  return ids;
}

bool BackendShopMethods::MayGive(std::int32_t nUserId, const GameItem& pack, const std::string& sPieceId,
                                 std::int64_t nNow) const {
  // Only blasons and emotes have a sale list to check the choice against, so a pack of another
  // kind is refused.
  if (!pack.IsBlason() && !pack.IsEmote()) return false;
  const bool bBlason = pack.IsBlason();
  if (bBlason ? m_store.OwnsBlason(nUserId, sPieceId) : m_store.OwnsEmote(nUserId, sPieceId)) return false;
  const std::vector<std::string> onSale = PiecesOnSale(nUserId, bBlason, nNow);
  return std::find(onSale.begin(), onSale.end(), sPieceId) != onSale.end();
}

BackendResult BackendShopMethods::Deliver(BackendCall& call, const ShopInfo& offer,
                                          const std::string& sAdditionalData) {
  // The checks up to the price come before anything is written, so a purchase they refuse costs
  // the player nothing. Taking the price is the last step that can refuse, and the grants follow
  // it.
  const Unique eUnique = offer.eUnique();
  if (eUnique != Unique::None && m_store.HasUnique(call.nUserId, static_cast<int>(eUnique)))
    return BackendResult::Error(BackendError::OperationDenied, "a one-time offer already bought");
  if (offer.IsInAd() && !IsAdvertDue(call.nUserId, call.nNow))
    return BackendResult::Error(BackendError::OperationDenied, "no advert reward is due yet");
  // All packs are checked before the price is taken; testing each one as it is granted could
  // refuse after payment. The single sAdditionalData serves as the choice for each open pack in
  // the offer.
  for (const GameItem& item : offer.itemsGet()) {
    // A pack of pieces leaves the piece to the buyer's choice.
    const bool bPack = (item.IsBlason() || item.IsEmote() || item.IsCusto(GameItem::CustoType::Title)) &&
                       item.sAdditionalData().empty();
    if (bPack && !MayGive(call.nUserId, item, sAdditionalData, call.nNow))
      return BackendResult::Error(BackendError::OperationDenied, "that piece is not on sale to this player");
  }
  auto itemsSpend = qvMakeJsonList();
  if (const std::optional<GameItem>& price = offer.itemSpend()) {
    if (!m_store.Spend(call.nUserId, price->eType(), price->nIndex(), price->nValue())) {
      BackendResult refusal = BackendResult::Error(BackendError::LackCurrency, "the price cannot be paid");
      // The refusal carries the inventory as the server holds it, next to the error.
      refusal.params->Set("sInventory", m_store.Inventory(call.nUserId));
      return refusal;
    }
    itemsSpend->emplace_back(BackendAccountView::Item(*price));
  }
  auto itemsGet = qvMakeJsonList();
  // Each item is copied, because the chosen piece is written into it and the shop's own offer must
  // keep its open choice for the next buyer.
  for (GameItem item : offer.itemsGet()) {
    // A customisation pack gives the piece the buyer chose.
    if (item.eType() == GameItem::ItemType::Custom && item.sAdditionalData().empty())
      item.SetAdditionalData(sAdditionalData);
    m_store.GrantItem(call.nUserId, item, call.nNow);
    itemsGet->emplace_back(BackendAccountView::Item(item));
  }
  if (offer.IsInAd()) {
    BackendAdverts adverts = m_store.LoadAdverts(call.nUserId);
    adverts.nLastAdAt = call.nNow;
    // The next limit counts on from the battles paid so far: with 12 paid and an interval of 3,
    // the next advert is due at 15, or earlier once enough time has passed.
    adverts.nNextAdBattles = adverts.nBattlesPaid + GameParams::INTER_ADREWARD_BATTLECOUNT;
    m_store.SaveAdverts(call.nUserId, adverts);
  }
  if (eUnique != Unique::None) {
    // This mark is what the HasUnique check at the top finds on a second attempt; the inventory
    // also gets an item for it.
    m_store.AddUnique(call.nUserId, static_cast<int>(eUnique));
    m_store.AddItem(call.nUserId, GameItem::ItemType::UniquePurchase, static_cast<int>(eUnique),
                    GameItem::ItemSource::Unknown, 1);
    if (eUnique != Unique::KidsBundle) {
      // The economy is loaded only now, after the price and the grants, so that saving it does not
      // write back a copy older than those changes. Buying any one-time offer but KidsBundle ends
      // the player's current offer.
      BackendEconomy economy = m_store.Load(call.nUserId);
      economy.sOfferId.clear();
      economy.nOfferEnd = -1;
      m_store.Save(call.nUserId, economy);
    }
  }
  // For a proved purchase BuyItem also stores these fields as the answer to a resend.
  return BackendResult::Ok(JsonObject({{"sItemId", offer.sItemId()},
                                       {"sTextId", offer.sTextId()},
                                       {"aItemsGet", itemsGet},
                                       {"aItemsSpend", itemsSpend},
                                       {"eUniqueId", static_cast<int>(eUnique)}}));
}

}  // namespace backend
