/*
 * Builds the offer catalogue from its XML text and carries a purchase from the button to the
 * inventory. LoadXml parses into a scratch object and then moves the result into the shared
 * instance. TryToBuyItem sends an offer down one of three routes: the app store, a rewarded
 * advert, or a direct request to the backend. The advert route parks the offer's id and extra data
 * in two members until HandleShowResult picks them up, so only the latest advert is remembered.
 * DoTransaction is the last step: it changes the inventory, tells the listeners and saves.
 */
#include "account/shop/ShopManager.h"

#include <algorithm>

#include "account/backend/IBackendClientHost.h"
#include "account/backend/NetworkBDDManager.h"
#include "account/design/DesignTable.h"
#include "account/game/GameConstants.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

constexpr std::string_view NOT_ENOUGH_TEXT_ID = "str_shop_nogems";
constexpr std::string_view CURRENCY_SPRITE = "<sprite=1>";
constexpr std::string_view EVENT_CURRENCY_SPRITE = "<sprite=15>";

bool IsElement(const qvXmlReader& xr, std::string_view sName) { return xr.IsNodeElement() && xr.Name() == sName; }

bool IsEndElement(const qvXmlReader& xr, std::string_view sName) {
  return xr.NodeType() == qvXmlReader::qvXmlNodeType::EndElement && xr.Name() == sName;
}

bool IsCurrency(const GameItem& item, GameItem::Currency eCurrency) {
  return item.eType() == GameItem::ItemType::Currency && item.nIndex() == static_cast<int>(eCurrency);
}

// Names and values are paired by position, and the loop stops at the end of the shorter list. An
// empty value is stored as nullopt, which keeps the key known: GetParam then answers "" and not
// the caller's default.
ShopInfo::Params ReadParams(const qvXmlReader& xr) {
  ShopInfo::Params params;
  const std::vector<std::string> names = xr.GetAttributeNames();
  const std::vector<std::string> values = xr.GetAttributeValues();
  for (std::size_t n = 0; n < names.size() && n < values.size(); ++n)
    params[names[n]] = values[n].empty() ? std::nullopt : std::optional<std::string>(values[n]);
  return params;
}

// Looked up in the scene at each call and not kept, so the pointer can be null and is tested at
// every use.
NetworkBDDManager* Backend() { return engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>(); }

}  // namespace

ShopManager::ShopInfoPtr ShopManager::ShopContext::SearchByItemId(std::string_view sItemId) const {
  const auto it = std::find_if(shopInfos.begin(), shopInfos.end(),
                               [&](const ShopInfoPtr& info) { return info->sItemId() == sItemId; });
  return it == shopInfos.end() ? nullptr : *it;
}

ShopManager::ShopInfoPtr ShopManager::ShopContext::GetFirstBuyable() const {
  const auto it =
      std::find_if(shopInfos.begin(), shopInfos.end(), [](const ShopInfoPtr& info) { return info->IsBuyable(); });
  return it == shopInfos.end() ? nullptr : *it;
}

void ShopManager::Init() {
  LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH));
  const std::shared_ptr<ShopManager> shop = instance();
  // Comes after LoadXml, which fills the product list. Without a store service the list simply
  // stays in the instance, where inAppProducts gives it out.
  if (const std::shared_ptr<IStorePurchases> store = IStorePurchases::Current()) store->InitProduct(shop->m_inAppList);
}

void ShopManager::LoadXml(std::string_view sXml) {
  // A malformed text raises its error while only this local table is being filled, so the shared
  // catalogue is not touched until the parse has succeeded.
  ShopManager table;
  InAppList inAppList;
  table.LoadDefinitions(sXml, inAppList);
  // The buying state and the subscribers stay: only the catalogue is new.
  const std::shared_ptr<ShopManager> shop = instance();
  // This destroys the earlier contexts, so a pointer obtained from GetShopContext must not be kept
  // across a reload. A ShopInfoPtr held elsewhere keeps its own offer alive.
  shop->m_shopDic = std::move(table.m_shopDic);
  shop->m_inAppList = std::move(inAppList);
}

void ShopManager::LoadDefinitions(std::string_view sXml, InAppList& inAppList) {
  DesignTable::Read(RESOURCE_PATH, sXml, [&](qvXmlReader& xr) { ReadTable(xr, inAppList); });
}

void ShopManager::ReadTable(qvXmlReader& xr, InAppList& inAppList) {
  while (xr.Read()) {
    if (!IsElement(xr, "CONTEXT")) continue;
    const std::optional<std::string> sContextId = xr.GetAttribute("sContextId");
    DesignTable::Require(sContextId.has_value(), "a CONTEXT has no sContextId");
    const std::unique_ptr<qvXmlReader> subtree = xr.ReadSubtree();
    // A CONTEXT without a subtree still enters the catalogue, with no offers, so GetShopContext
    // finds it.
    ShopContext context{subtree ? OnLoadItems(*subtree, inAppList) : std::vector<ShopInfoPtr>{}, *sContextId};
    // A context read again replaces the earlier one in its place.
    const auto it = std::find_if(m_shopDic.begin(), m_shopDic.end(),
                                 [&](const ShopContext& known) { return known.sContextId == *sContextId; });
    if (it != m_shopDic.end())
      *it = std::move(context);
    else
      m_shopDic.push_back(std::move(context));
  }
}

std::vector<ShopManager::ShopInfoPtr> ShopManager::OnLoadItems(qvXmlReader& xr, InAppList& inAppList) {
  std::vector<ShopInfoPtr> items;
  while (xr.Read())
    if (IsElement(xr, "ITEM")) items.push_back(ReadItem(xr, inAppList));
  return items;
}

// The ITEM's attributes, then its children up to the end tag ITEM.
ShopManager::ShopInfoPtr ShopManager::ReadItem(qvXmlReader& xr, InAppList& inAppList) {
  // The attributes are taken before the loop below, because Read moves the reader off the ITEM
  // node. An absent text attribute reads as "" and an absent reduction as 0.
  std::string sItemId = xr.GetAttribute("sItemId", "");
  std::string sInAppId = xr.GetAttribute("sInAppId", "");
  std::string sTextId = xr.GetAttribute("sTextId", "");
  std::string sDescTextId = xr.GetAttribute("sDescTextId", "");
  const int nReduction = xr.GetAttributeInt("nReduction", 0);
  const auto eUnique = DesignTable::GetAttributeEnum(xr, "eUniqueId", GameItem::UniquePurchase::None);
  // Only offers with a store id are listed for the store; the others are paid by advert or from
  // the inventory. The id is copied here since it is moved into the offer at the end.
  if (!sInAppId.empty()) inAppList.push_back({sInAppId, IStorePurchases::ProductType::Consumable});

  std::vector<GameItem> itemsGet;
  std::vector<GameItem> itemsSpend;
  // Stays empty when the ITEM has no PARAM. A second PARAM replaces the whole set of the first;
  // the two are not merged.
  std::optional<ShopInfo::Params> params;
  // Read comes first in the test so that each turn looks at a new node. The end of the input also
  // ends the loop.
  while (xr.Read() && !IsEndElement(xr, "ITEM")) {
    if (IsElement(xr, "GET"))
      itemsGet.emplace_back(xr);
    else if (IsElement(xr, "SPEND"))
      itemsSpend.emplace_back(xr);
    else if (IsElement(xr, "PARAM"))
      params = ReadParams(xr);
  }
  // An offer has one price: the first SPEND counts and later ones are read but dropped. With no
  // SPEND the price stays empty and IsBuyable is false.
  std::optional<GameItem> itemSpend;
  if (!itemsSpend.empty()) itemSpend = itemsSpend.front();
  return std::make_shared<const ShopInfo>(std::move(sItemId), std::move(sInAppId), std::move(itemsGet),
                                          std::move(itemSpend), std::move(sTextId), eUnique, nReduction,
                                          std::move(sDescTextId), std::move(params));
}

// The pointer goes into m_shopDic itself and lasts until the catalogue is next changed.
const ShopManager::ShopContext* ShopManager::GetShopContext(std::string_view sContextId) const {
  const auto it = std::find_if(m_shopDic.begin(), m_shopDic.end(),
                               [&](const ShopContext& context) { return context.sContextId == sContextId; });
  return it == m_shopDic.end() ? nullptr : &*it;
}

// An unknown name gives Count, which is no real context, so callers test for it before using the
// value. For example "Bundles" gives 5 and "Other" gives 6.
ShopManager::ContextType ShopManager::ParseContext(std::string_view sContextId) {
  return qvEnumFromName<ContextType>(sContextId).value_or(ContextType::Count);
}

std::optional<std::string> ShopManager::GetContextId(std::string_view sItemId) const {
  for (const ShopContext& context : m_shopDic)
    if (context.SearchByItemId(sItemId)) return context.sContextId;
  return std::nullopt;
}

// The store route is tested first and returns before the inventory is looked at, so a SPEND on a
// store offer is not checked here. The remaining offers must pass the price test, and only then is
// the advert told apart from a direct purchase.
bool ShopManager::TryToBuyItem(const ShopInfo* shopInfo, const std::string& sAdditionalData) {
  if (shopInfo == nullptr) return false;
  if (shopInfo->IsInApp()) {
    const std::shared_ptr<IStorePurchases> store = IStorePurchases::Current();
    if (!store) {
      engine::LogWarning("Shop: no store service to sell " + shopInfo->sItemId());
      return false;
    }
    store->InitiatePurchase(shopInfo->sInAppId(), shopInfo->sItemId());
    return true;
  }
  const std::optional<GameItem>& price = shopInfo->itemSpend();
  // The price is seen as a span of one item, and a free offer as an empty span. The refusal branch
  // reads the price, so it relies on HasItems accepting an empty span.
  const std::span<const GameItem> priceItems =
      price ? std::span<const GameItem>(&*price, 1) : std::span<const GameItem>();
  if (!PlayerData::instance()->inventory().HasItems(priceItems)) {
    // Only a currency gets the popup; an offer priced in another kind of item is refused without a
    // message.
    if (price->eType() == GameItem::ItemType::Currency) ShowNotEnough(*price);
    return false;
  }
  if (shopInfo->IsInAd())
    ShowRewardedAdvert(shopInfo->sItemId(), sAdditionalData);
  else
    BuyItem(shopInfo->sItemId(), "", sAdditionalData);
  return true;
}

void ShopManager::ShowRewardedAdvert(const std::string& sItemId, const std::string& sAdditionalData) {
  // Both members are set before Show, so HandleShowResult finds them even if the result comes back
  // at once.
  m_sLastItemId = sItemId;
  m_sLastAdditionalData = sAdditionalData;
  // The callback holds the shop weakly: an advert that ends after the shop is gone is ignored and
  // does not keep it alive.
  const std::weak_ptr<ShopManager> shop = instance();
  engine::Advertising& adverts = engine::Advertising::Of(engine::Context::Require());
  // The reward's proof names the account, as the backend checks it.
  const NetworkBDDManager* bdd = Backend();
  // An id of -1 counts as no account and is sent as "", as is the case without a client. User 42
  // is sent as "42".
  adverts.SetRewardUserId(bdd != nullptr && bdd->nUserId() != -1 ? std::to_string(bdd->nUserId()) : "");
  adverts.Show(GameConstants::ADS_PLACEMENT_ID, [shop](engine::AdShowResult result) {
    if (const std::shared_ptr<ShopManager> alive = shop.lock()) alive->HandleShowResult(result);
  });
}

void ShopManager::ShowNotEnough(const GameItem& price) {
  std::string sText = qvLanguageManager::instance()->GetString(std::string(NOT_ENOUGH_TEXT_ID));
  // The text is written with the icon of the usual currency. For a winter event price each
  // "<sprite=1>" in this local copy becomes "<sprite=15>".
  if (IsCurrency(price, GameItem::Currency::WinterEvent))
    qvTools::ReplaceAll(sText, CURRENCY_SPRITE, EVENT_CURRENCY_SPRITE);
  if (const std::shared_ptr<IBackendClientHost> host = IBackendClientHost::Current()) host->ShowInfoPopup(sText);
}

void ShopManager::BuyItem(const std::string& sItemId, const std::string& sInAppId, const std::string& sAdditionalData) {
  NetworkBDDManager* bdd = Backend();
  if (bdd == nullptr) {
    engine::LogWarning("Shop: no backend client to buy " + sItemId);
    return;
  }
  // The third argument is the advert's proof, which only HandleShowResult has; here it is left
  // empty.
  bdd->ShopBuyItem(sItemId, sInAppId, "", sAdditionalData);
}

// The request goes out before the event, while the two members still belong to this advert. A
// result other than Finished sends no request but is still announced, so listeners hear of every
// ending.
void ShopManager::HandleShowResult(engine::AdShowResult result) {
  if (result == engine::AdShowResult::Finished) {
    // The advert's reward is paid with the advertising network's proof that it was watched.
    if (NetworkBDDManager* bdd = Backend())
      bdd->ShopBuyItem(m_sLastItemId, "", engine::Advertising::Of(engine::Context::Require()).LastRewardToken(),
                       m_sLastAdditionalData);
    else
      engine::LogWarning("Shop: no backend client to buy " + m_sLastItemId);
  }
  // Copied: a listener may start another advert, which replaces the last offer.
  const std::string sItemId = m_sLastItemId;
  m_onAdvertEnd(sItemId, result);
}

// What is given and taken comes from the two spans and not from the offer, which only labels the
// rewards and is passed to the listeners.
void ShopManager::DoTransaction(std::span<const GameItem> itemsSpend, std::span<const GameItem> itemsGet,
                                GameItem::UniquePurchase eUnique, const ShopInfo& shopInfo) {
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  PlayerInventory& inventory = player->inventory();
  // The context id is looked up from the offer's id; an offer the current catalogue does not hold
  // is labelled with "".
  inventory.GiveRewards(itemsGet, GetContextId(shopInfo.sItemId()).value_or(""), shopInfo.sItemId(), "Shop", true);
  inventory.RemoveItems(itemsSpend, true);
  // A one-time purchase leaves a mark in the inventory: one item of type UniquePurchase whose
  // index is the enum value. Except for KidsBundle, it also clears the special offer, since an
  // empty pack id means no offer.
  if (eUnique != GameItem::UniquePurchase::None) {
    inventory.AddItem(GameItem(GameItem::ItemType::UniquePurchase, static_cast<int>(eUnique), 1,
                               GameItem::ItemSource::Unknown, -1, "", ""),
                      true);
    if (eUnique != GameItem::UniquePurchase::KidsBundle) player->playerShopData().SetAvailableBundlePack("");
  }
  // The listeners run after the inventory has changed, so they read the new amounts, and the save
  // comes last.
  m_onTransactionComplete(shopInfo);
  player->InternalSave();
}
