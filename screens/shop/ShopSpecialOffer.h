#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "account/shop/ShopManager.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"
#include "screens/shop/ShopViews.h"

namespace engine {
class GameObject;
class Transform;
namespace ui {
class Button;
class Image;
class RectTransform;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// One item of the special-offer card: a plain picture by sprite id, the picture of a blason or
// an emote, or the golden ticket (and the unlimited pack); the cell is as wide as its picture.
// It works on its own copy of the item, so that the catalogue never changes.
class ShopSpecialItemPopup : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "Cells/ShopSpecialItemPopup";

  void Setup(const GameItem& gameItem, const std::string& sFontMaterial);
  // The picture the purchase feedback shows for this item.
  shop_views::SpritePtr GetSprite() const;
  // Once the unlimited pack is owned, energy shows as gems.
  void CheckIfChangeToKidMode();

  const GameItem* gameItem() const { return m_gameItem ? &*m_gameItem : nullptr; }
  const engine::ui::Image* image() const { return m_image.Get(); }
  const engine::ui::Image* customItemImage() const { return m_customItemImage.Get(); }
  const engine::ui::Image* goldenTicketImage() const { return m_GoldenTicketimage.Get(); }
  const engine::ui::RichTextLabel* valueText() const { return m_valueText.Get(); }
  const shop_views::SpriteArray& sprites() const { return m_sprites; }
  float width() const;

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  // Shows the picture on one of the three images, hides the two others, and returns the cell's width.
  float ShowOn(engine::ui::Image* shown, shop_views::SpritePtr sprite, float fFactor);

  engine::Ref<engine::ui::Image> m_image;
  engine::Ref<engine::ui::Image> m_customItemImage;
  engine::Ref<engine::ui::Image> m_GoldenTicketimage;
  shop_views::SpritePtr m_GoldenTicketSprite;
  engine::Ref<engine::ui::RichTextLabel> m_valueText;
  engine::Ref<engine::ui::RichTextLabel> m_labelText;
  shop_views::SpriteArray m_sprites;
  engine::Ref<engine::ui::RectTransform> m_rectTransform;
  std::optional<GameItem> m_gameItem;
};

// The card of the current special offer in the shop: title, the pack's items with a plus sign
// between them, the discount, the time left (refreshed every minute, real time) and the price.
class ShopSpecialOffer : public engine::Component, public IScreenContract {
 public:
  using OnPurchaseSpriteUpdate = std::function<void(const shop_views::SpriteArray&)>;

  void Setup(ShopManager::ShopInfoPtr shopInfo, OnPurchaseSpriteUpdate onPurchaseSpriteUpdate);
  void ClearItems();
  void UpdateRemainTime();
  void OnBoughtButton();
  void OnInfoButton();
  void UpdateToKidMode();

  const ShopManager::ShopInfoPtr& shopInfo() const { return m_shopInfo; }
  const std::vector<engine::Ref<ShopSpecialItemPopup>>& specialItemList() const { return m_specialItemList; }
  const std::vector<engine::Ref<engine::GameObject>>& plusItems() const { return m_plusItems; }
  const engine::ui::RichTextLabel* titleText() const { return m_titleText.Get(); }
  const engine::ui::RichTextLabel* priceText() const { return m_priceText.Get(); }
  const engine::ui::RichTextLabel* remainTimeText() const { return m_remainTimeText.Get(); }
  const engine::ui::RichTextLabel* reductionText() const { return m_reductionText.Get(); }
  const engine::GameObject* reductionObject() const { return m_reductionObject.Get(); }
  engine::ui::Button* boughtButton() const { return m_boughtButton.Get(); }
  const engine::ui::Image* bkg() const { return m_bkg.Get(); }
  engine::Transform* itemsRoot() const { return m_itemsRoot ? &m_itemsRoot->transform() : nullptr; }
  float fAvailableTimer() const { return m_fAvailableTimer; }
  float fInitialItemsWidht() const { return m_fInitialItemsWidht; }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);
  // The plus sign between two items, the template an offer gets without its own.
  static void BuildItemPlus(engine::GameObject& root);

 protected:
  void Awake() override;
  void Update() override;

 private:
  float RealTime() const;
  void ResizeItemsRoot();

  std::string m_specialItemPrefab = ShopSpecialItemPopup::kTemplateName;
  engine::Ref<engine::GameObject> m_itemsRoot;
  engine::Ref<engine::ui::RichTextLabel> m_titleText;
  engine::Ref<engine::ui::RichTextLabel> m_priceText;
  engine::Ref<engine::ui::RichTextLabel> m_remainTimeText;
  engine::Ref<engine::ui::RichTextLabel> m_reductionText;
  engine::Ref<engine::GameObject> m_reductionObject;
  engine::Ref<engine::ui::Button> m_boughtButton;
  engine::Ref<engine::ui::Image> m_bkg;
  ShopManager::ShopInfoPtr m_shopInfo;
  float m_fAvailableTimer = -1;
  OnPurchaseSpriteUpdate m_onPurchaseSpriteUpdate;
  std::vector<engine::Ref<ShopSpecialItemPopup>> m_specialItemList;
  std::vector<engine::Ref<engine::GameObject>> m_plusItems;
  float m_fEndTimer = -1;
  float m_fTimeRefreshTimer = 0;
  float m_fInitialItemsWidht = -1;
};
