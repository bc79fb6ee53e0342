#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/player/GameItem.h"
#include "engine/Scene.h"
#include "engine/ui/Sprite.h"

// One offer of the shop: what it gives, its price (none for a free offer), its texts, whether it
// can be bought only once, and free parameters read by the special-offer views.
class ShopInfo {
 public:
  // A parameter written empty has no value.
  using Params = std::map<std::string, std::optional<std::string>, std::less<>>;
  using SpritePtr = std::shared_ptr<const engine::ui::Sprite>;

  static constexpr std::string_view sSPECIALOFFER_FILE_PATH = "ShopSpecialOffer/";

  ShopInfo(std::string sItemId, std::string sInAppId, std::vector<GameItem> itemsGet, std::optional<GameItem> itemSpend,
           std::string sTextId, GameItem::UniquePurchase eUnique, int nReduction, std::string sDescTextId,
           std::optional<Params> params);

  const std::string& sItemId() const { return m_sItemId; }
  // Empty: not sold by the app store.
  const std::string& sInAppId() const { return m_sInAppId; }
  const std::vector<GameItem>& itemsGet() const { return m_itemsGet; }
  const std::optional<GameItem>& itemSpend() const { return m_itemSpend; }
  const std::string& sTextId() const { return m_sTextId; }
  const std::string& sDescTextId() const { return m_sDescTextId; }
  GameItem::UniquePurchase eUnique() const { return m_eUnique; }
  int nReduction() const { return m_nReduction; }
  const std::optional<Params>& params() const { return m_params; }

  bool IsInApp() const { return !m_sInAppId.empty(); }
  // Paid by watching a rewarded advert.
  bool IsInAd() const;
  bool IsBuyable() const { return m_itemSpend.has_value(); }

  // sDefault when the offer has no parameters or not that one; a parameter without value reads empty.
  std::string GetParam(std::string_view sId, std::string_view sDefault) const;

  // The special-offer art under sSPECIALOFFER_FILE_PATH. A picture or template that is not there
  // is logged and gives null; the views then go without it.
  // False with a null sprite when the offer names no background.
  bool LoadBkgSprite(SpritePtr& sprite) const;
  std::string LoadFontMaterial() const;
  std::string LoadPackInfoFontMaterial() const;
  const engine::PrefabBuilder* LoadItemPlus() const;
  SpritePtr LoadItemSprite(std::string_view sName) const;
  SpritePtr LoadPackInfoBannerSprite() const {
    return LoadItemSprite(GetParam("packInfoPopupBannerSprite", "BAN_Title"));
  }

 private:
  std::string m_sItemId;
  std::string m_sInAppId;
  std::vector<GameItem> m_itemsGet;
  std::optional<GameItem> m_itemSpend;
  std::string m_sTextId;
  std::string m_sDescTextId;
  GameItem::UniquePurchase m_eUnique;
  int m_nReduction;
  std::optional<Params> m_params;
};
