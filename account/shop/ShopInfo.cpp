/*
 * Keeps one offer as read-only data and turns its free parameters into the art shown for it. The
 * constructor stores what it is given and every other method is const, so one object can be shared
 * by several screens. GetParam chooses between the offer's own name and a default, and ArtPath
 * puts the art folder in front of it. Sprites and the plus template are then loaded, with a null
 * result when that fails.
 */
#include "account/shop/ShopInfo.h"

#include "engine/Context.h"
#include "engine/Log.h"

namespace {

std::string ArtPath(std::string_view sName) {
  return std::string(ShopInfo::sSPECIALOFFER_FILE_PATH) + std::string(sName);
}

// The art of an offer is named by the catalogue: one file name inside the offer art's folder,
// never a path that reaches elsewhere.
bool IsArtName(std::string_view sName) {
  // "." and ".." hold no separator, so they need tests of their own. "BAN_Title" passes; "a/b" and
  // "c:d" are refused by the character search.
  return !sName.empty() && sName != "." && sName != ".." && sName.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

ShopInfo::ShopInfo(std::string sItemId, std::string sInAppId, std::vector<GameItem> itemsGet,
                   std::optional<GameItem> itemSpend, std::string sTextId, GameItem::UniquePurchase eUnique,
                   int nReduction, std::string sDescTextId, std::optional<Params> params)
    : m_sItemId(std::move(sItemId)),
      m_sInAppId(std::move(sInAppId)),
      m_itemsGet(std::move(itemsGet)),
      m_itemSpend(std::move(itemSpend)),
      m_sTextId(std::move(sTextId)),
      m_sDescTextId(std::move(sDescTextId)),
      m_eUnique(eUnique),
      m_nReduction(nReduction),
      m_params(std::move(params)) {}

bool ShopInfo::IsInAd() const {
  return m_itemSpend && m_itemSpend->eType() == GameItem::ItemType::Currency &&
         m_itemSpend->nIndex() == static_cast<int>(GameItem::Currency::WatchAd);
}

std::string ShopInfo::GetParam(std::string_view sId, std::string_view sDefault) const {
  if (!m_params) return std::string(sDefault);
  const auto it = m_params->find(sId);
  if (it == m_params->end()) return std::string(sDefault);
  // A parameter that is present but empty must not fall back to the default. With itemPlus written
  // empty, LoadItemPlus gets "" instead of "ItemPlus", refuses it and returns null.
  return it->second.value_or("");
}

// True only says that the offer names a background. The sprite can still be null, when
// LoadItemSprite refuses the name or finds no picture, so callers test both.
bool ShopInfo::LoadBkgSprite(SpritePtr& sprite) const {
  sprite = nullptr;
  const std::string sName = GetParam("sOfferBkgFileName", "");
  if (sName.empty()) return false;
  sprite = LoadItemSprite(sName);
  return true;
}

std::string ShopInfo::LoadFontMaterial() const { return ArtPath(GetParam("fontMaterial", "CurseCasual_shadowBrown")); }

std::string ShopInfo::LoadPackInfoFontMaterial() const {
  return ArtPath(GetParam("packInfoPopupFont", "MorrisRoman_brownShadow"));
}

const engine::PrefabBuilder* ShopInfo::LoadItemPlus() const {
  const std::string sName = GetParam("itemPlus", "ItemPlus");
  if (!IsArtName(sName)) {
    engine::LogWarning("Shop offer " + m_sItemId + ": refused art name " + sName);
    return nullptr;
  }
  const std::string sPath = ArtPath(sName);
  const engine::PrefabBuilder* builder = engine::Context::Require().catalogue().FindPrefab(sPath);
  if (builder == nullptr) engine::LogWarning("Shop offer " + m_sItemId + ": no template " + sPath);
  return builder;
}

ShopInfo::SpritePtr ShopInfo::LoadItemSprite(std::string_view sName) const {
  if (!IsArtName(sName)) {
    engine::LogWarning("Shop offer " + m_sItemId + ": refused art name " + std::string(sName));
    return nullptr;
  }
  const std::string sPath = ArtPath(sName);
  SpritePtr sprite = engine::ui::Sprite::Load(sPath);
  if (!sprite) engine::LogWarning("Shop offer " + m_sItemId + ": no sprite " + sPath);
  return sprite;
}
