/*
 * Works out what the shop's offer views display: price strings, sprites, and picture, card and
 * list sizes. The size functions are pure arithmetic on their arguments, while prices come from
 * the offer itself, from InAppManager or from the language strings. Store prices pass through
 * StorePrice and then ShowAsWritten before reaching a label. No state is kept here between calls.
 */
#include "screens/shop/ShopViews.h"

#include <algorithm>
#include <numeric>

#include "account/shop/InAppManager.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace shop_views {

namespace {

// Icons of the price currencies inside rich text, by GameItem::Currency.
std::optional<std::string_view> CurrencyIcon(int nCurrency) {
  switch (static_cast<GameItem::Currency>(nCurrency)) {
    case GameItem::Currency::Real:
      return "<sprite=1>";
    case GameItem::Currency::Virtual:
      return "<sprite=0>";
    case GameItem::Currency::WinterEvent:
      return "<sprite=15>";
    default:
      return std::nullopt;
  }
}

}  // namespace

// A 300x100 picture in a 200x100 template would be 300 wide at full height, so it becomes 200 wide
// and about 67 high; a 50x100 picture stays 50x100. An empty picture returns the template size,
// which also avoids dividing by zero.
engine::Vector2 FitPicture(engine::Vector2 vTemplate, engine::Vector2 vPicture) {
  if (vPicture.x <= 0 || vPicture.y <= 0) return vTemplate;
  const float fWidth = vPicture.x * vTemplate.y / vPicture.y;
  if (fWidth <= vTemplate.x) return {fWidth, vTemplate.y};
  return {vTemplate.x, vTemplate.x * vPicture.y / vPicture.x};
}

// An item price wins over the store price, which is looked up only when itemSpend is empty.
// bAdsDepend is reset first, so a value left by an earlier call cannot survive. A currency without
// an icon shows its bare number.
std::optional<std::string> PriceText(const ShopInfo& shopInfo, bool& bAdsDepend) {
  bAdsDepend = false;
  if (const std::optional<GameItem>& price = shopInfo.itemSpend()) {
    const std::string sValue = std::to_string(price->nValue());
    if (price->eType() != GameItem::ItemType::Currency) return sValue;
    if (price->nIndex() == static_cast<int>(GameItem::Currency::WatchAd)) {
      bAdsDepend = true;
      return qvLanguageManager::instance()->GetString("str_shop_tickets_watchAd");
    }
    const std::optional<std::string_view> sIcon = CurrencyIcon(price->nIndex());
    return sIcon ? sValue + std::string(*sIcon) : sValue;
  }
  if (shopInfo.IsInApp()) return StorePrice(shopInfo.sInAppId());
  return std::nullopt;
}

std::string StorePrice(const std::string& sInAppId) {
  const auto nMax = static_cast<std::size_t>(SceneData::Of(kScreensData).Float("Shop.StorePriceMaxLength", 16));
  return ShowAsWritten(InAppManager::instance()->GetPrice(sInAppId), nMax);
}

std::string ShowAsWritten(std::string_view sText, std::size_t nMax) {
  std::size_t nEnd = 0;
  for (std::size_t nCount = 0; nEnd < sText.size() && nCount < nMax; ++nCount) {
    // Steps over one lead byte, then its continuation bytes, so the cut never splits a code point:
    // "5 €" counts as three characters although it takes five bytes.
    ++nEnd;
    // Continuation bytes belong to the code point they follow.
    while (nEnd < sText.size() && (static_cast<unsigned char>(sText[nEnd]) & 0xC0) == 0x80) ++nEnd;
  }
  // The cut comes before the escape, so nMax counts the original characters and no escape sequence
  // can be cut in half.
  return engine::ui::RichText::Escape(sText.substr(0, nEnd));
}

SpritePtr SpriteAt(const SpriteArray& sprites, int nId) {
  if (nId < 0 || static_cast<std::size_t>(nId) >= sprites.size()) return nullptr;
  return sprites[static_cast<std::size_t>(nId)];
}

SpritePtr LoadSprite(const std::string& sPath, int nSize) {
  if (SpritePtr loaded = engine::ui::Sprite::Load(sPath)) return loaded;
  return engine::ui::Sprite::Create(sPath, nSize, nSize);
}

SpriteArray LoadSpriteArray(const std::string& sPath, int nCount, int nSize) {
  SpriteArray sprites;
  for (int n = 0; n < nCount; ++n) sprites.push_back(LoadSprite(sPath + "_" + std::to_string(n), nSize));
  return sprites;
}

float SpecialItemsWidth(std::span<const float> cellWidths, float fPlusWidth, std::size_t nPlus, float fFactor,
                        float fInitialWidth) {
  // Cells of 100 and 150 with one plus sign of 30 and a factor of 1.2 ask for 336; with an initial
  // width of 300 the result is 300.
  const float fSum = std::accumulate(cellWidths.begin(), cellWidths.end(), 0.0f) +
                     (nPlus > 0 ? fPlusWidth * static_cast<float>(nPlus) : 0.0f);
  return std::min(fInitialWidth, fSum * fFactor);
}

float PackListHeight(std::size_t nLines, float fLineHeight, float fSpacing) {
  if (nLines == 0) return 0;
  // Three lines of 100 with a spacing of 10 give 320, as there is one gap fewer than lines.
  const auto n = static_cast<float>(nLines);
  return n * fLineHeight + fSpacing * (n - 1);
}

ShopManager::ShopInfoPtr BundleOffer(std::string_view sItemId) {
  const ShopManager::ShopContext* bundles = ShopManager::instance()->GetShopContext("Bundles");
  return bundles != nullptr ? bundles->SearchByItemId(sItemId) : nullptr;
}

bool IsKidPackChange(GameItem::ItemType eType, int nIndex) {
  return eType == GameItem::ItemType::Custom && nIndex == static_cast<int>(GameItem::CustoType::KidPack);
}

engine::ui::RectTransform& Sized(engine::GameObject& root, engine::Vector2 vSize) {
  auto& rect = root.GetOrAddComponent<engine::ui::RectTransform>();
  rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rect.SetSizeDelta(vSize);
  rect.SetAnchoredPosition({0, 0});
  return rect;
}

}  // namespace shop_views
