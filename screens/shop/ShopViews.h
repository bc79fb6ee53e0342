#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "account/shop/ShopManager.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
namespace ui {
class RectTransform;
class Sprite;
}  // namespace ui
}  // namespace engine

// What the shop's views share: the price and picture rules of the offer cells and the sizes of
// the special-offer card and of the pack content lists.
namespace shop_views {

using SpritePtr = std::shared_ptr<const engine::ui::Sprite>;
using SpriteArray = std::vector<SpritePtr>;

inline constexpr std::string_view kScreensData = "SceneData/Screens";

// The picture's rectangle inside the template's: the template height with the picture's
// proportions, or the template width when that is wider than the template.
engine::Vector2 FitPicture(engine::Vector2 vTemplate, engine::Vector2 vPicture);

// A cell's price text: the value with the currency's icon, the advert text, the bare value, or
// the store's price for an offer sold by the store; none when the offer has no price at all.
// bAdsDepend tells whether the offer is paid by watching an advert.
std::optional<std::string> PriceText(const ShopInfo& shopInfo, bool& bAdsDepend);

// The store's localised price. The store's text is outside input: capped and escaped, so that it
// shows as written in a rich-text label.
std::string StorePrice(const std::string& sInAppId);
// The first nMax characters (code points) of sText, shown as written.
std::string ShowAsWritten(std::string_view sText, std::size_t nMax);

// The entry at nId; null for -1 or an id outside the array.
SpritePtr SpriteAt(const SpriteArray& sprites, int nId);
// n sprites "<sPath>_<i>" from the resources; a build without the pictures gets plain
// ones of that size.
SpriteArray LoadSpriteArray(const std::string& sPath, int nCount, int nSize);
SpritePtr LoadSprite(const std::string& sPath, int nSize);

// Width the special-offer card asks for its items: the cells, then every plus sign as wide as
// the first, times the factor; never more than the width its root had the first time.
float SpecialItemsWidth(std::span<const float> cellWidths, float fPlusWidth, std::size_t nPlus, float fFactor,
                        float fInitialWidth);

// Height of a content list of n lines: the lines and the spacing between them.
float PackListHeight(std::size_t nLines, float fLineHeight, float fSpacing);

// The "Bundles" offer of that id; null when the catalogue has none.
ShopManager::ShopInfoPtr BundleOffer(std::string_view sItemId);
// True for a change of the unlimited-energy pack (Custom KidPack) in the inventory.
bool IsKidPackChange(GameItem::ItemType eType, int nIndex);

// A template's root of a fixed size, centred on its parent (a cell placed by a layout).
engine::ui::RectTransform& Sized(engine::GameObject& root, engine::Vector2 vSize);

}  // namespace shop_views
