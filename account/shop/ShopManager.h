#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "account/player/GameItem.h"
#include "account/shop/IStorePurchases.h"
#include "account/shop/ShopInfo.h"
#include "engine/Event.h"
#include "engine/ads/Advertising.h"
#include "toolkit/qvEnumTraits.h"
#include "toolkit/qvSingleton.h"

class qvXmlReader;

// The shop: the catalogue of offers by context, read once per device from "GameDesign/ShopList",
// and the buying. The backend confirms every purchase: the client asks and applies what the
// reply says. An offer is paid by the app store, by watching a rewarded advert, or from the
// inventory.
class ShopManager : public qvSingleton<ShopManager> {
 public:
  enum class ContextType : int {
    RealPacks = 0,
    EnergyPacks = 1,
    JokerPacks = 2,
    CustoPacks = 3,
    AdReward = 4,
    Bundles = 5,
    Count = 6
  };
  using ShopInfo = ::ShopInfo;
  using ShopInfoPtr = std::shared_ptr<const ShopInfo>;
  using OnTransactionComplete = engine::Event<const ShopInfo&>;
  // How the rewarded advert shown for an offer ended (its id); a skipped or failed one buys nothing.
  using OnAdvertEnd = engine::Event<const std::string&, engine::AdShowResult>;
  using InAppList = std::vector<IStorePurchases::Product>;

  class ShopContext {
   public:
    std::vector<ShopInfoPtr> shopInfos;
    std::string sContextId;

    // Null when none has that id.
    ShopInfoPtr SearchByItemId(std::string_view sItemId) const;
    // The first offer with a price; null when none has one.
    ShopInfoPtr GetFirstBuyable() const;
  };

  static constexpr std::string_view RESOURCE_PATH = "GameDesign/ShopList";
  static constexpr std::string_view sSPECIALOFFER_FILE_PATH = ShopInfo::sSPECIALOFFER_FILE_PATH;

  // Reads the resource and hands the store products to the store service when one is registered.
  static void Init();
  // The same from a text; the catalogue is replaced only when the whole text reads.
  static void LoadXml(std::string_view sXml);

  // Reads a catalogue text into this object, collecting the store products; a malformed text
  // raises a DesignTableError and may leave this object half read.
  void LoadDefinitions(std::string_view sXml, InAppList& inAppList);
  // The offers of one context, read to the end of the reader.
  static std::vector<ShopInfoPtr> OnLoadItems(qvXmlReader& xr, InAppList& inAppList);

  // Null for a context the catalogue does not have.
  const ShopContext* GetShopContext(std::string_view sContextId) const;
  static ContextType ParseContext(std::string_view sContextId);
  // The first context, in file order, holding an offer of that id.
  std::optional<std::string> GetContextId(std::string_view sItemId) const;
  const std::vector<ShopContext>& shopContexts() const { return m_shopDic; }
  // The store products of the catalogue, kept for a store service that registers later.
  const InAppList& inAppProducts() const { return m_inAppList; }

  // True when a purchase was started. Called by the shop's buttons.
  bool TryToBuyItem(const ShopInfo* shopInfo, const std::string& sAdditionalData);
  bool TryToBuyItem(const ShopInfoPtr& shopInfo, const std::string& sAdditionalData) {
    return TryToBuyItem(shopInfo.get(), sAdditionalData);
  }
  void BuyItem(const std::string& sItemId, const std::string& sInAppId, const std::string& sAdditionalData);
  // The rewarded advert's end: only an advert watched to the end buys the offer waiting for it.
  void HandleShowResult(engine::AdShowResult result);
  // Applies a purchase the backend confirmed.
  void DoTransaction(std::span<const GameItem> itemsSpend, std::span<const GameItem> itemsGet,
                     GameItem::UniquePurchase eUnique, const ShopInfo& shopInfo);

  OnTransactionComplete m_onTransactionComplete;
  OnAdvertEnd m_onAdvertEnd;

 private:
  void ReadTable(qvXmlReader& xr, InAppList& inAppList);
  static ShopInfoPtr ReadItem(qvXmlReader& xr, InAppList& inAppList);
  // The offer waits for the advert's result.
  void ShowRewardedAdvert(const std::string& sItemId, const std::string& sAdditionalData);
  // Opens the info popup saying the price cannot be paid.
  static void ShowNotEnough(const GameItem& price);

  std::vector<ShopContext> m_shopDic;
  InAppList m_inAppList;
  std::string m_sLastItemId;
  std::string m_sLastAdditionalData;
};

QV_ENUM_TRAITS(ShopManager::ContextType, QV_ENUM_ENTRY(ShopManager::ContextType, RealPacks),
               QV_ENUM_ENTRY(ShopManager::ContextType, EnergyPacks),
               QV_ENUM_ENTRY(ShopManager::ContextType, JokerPacks), QV_ENUM_ENTRY(ShopManager::ContextType, CustoPacks),
               QV_ENUM_ENTRY(ShopManager::ContextType, AdReward), QV_ENUM_ENTRY(ShopManager::ContextType, Bundles));
