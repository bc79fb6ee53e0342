/*
 * Declares the cell that the shop popup instantiates by template name for each offer it lists.
 * After instantiation the owner calls Setup with the offer, a callback for the purchase picture
 * and, for a customisation piece, its id; from then on the cell handles taps and its own lock. The
 * accessors expose the state without letting callers change the stored offer or sprites. Views are
 * held through engine references, which the code tests before use.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "account/shop/ShopManager.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"
#include "screens/shop/ShopViews.h"

namespace engine {
class GameObject;
class ParticleSystem;
namespace ui {
class Button;
class Image;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// One offer of the shop: its picture, amount, label, price and buy button. The button locks
// for a moment after a tap (on real time); an offer paid by an advert can be bought only while
// an advert is ready.
class ShopItemPopup : public engine::Component, public IScreenContract {
 public:
  using SpritePtr = shop_views::SpritePtr;
  using OnPurchaseSpriteUpdate = std::function<void(SpritePtr)>;
  static constexpr const char* kTemplateName = "Cells/ShopItemPopup";

  // Can be called again on the same cell: it replaces the offer, callback and id. An empty
  // sAdditionalData selects the picture by item type.
  void Setup(ShopManager::ShopInfoPtr shopInfo, OnPurchaseSpriteUpdate onPurchaseSpriteUpdate,
             std::string sAdditionalData, bool bSpecialOffer);
  void OnBoughtButton();

  const ShopManager::ShopInfoPtr& shopInfo() const { return m_shopInfo; }
  const std::string& sAdditionalData() const { return m_sAdditionalData; }
  bool bAdsDepend() const { return m_bAdsDepend; }
  float fAvailableTimer() const { return m_fAvailableTimer; }
  engine::ui::Button* boughtButton() const { return m_boughtButton.Get(); }
  engine::ui::Image* itemImg() const { return m_itemImg.Get(); }
  const engine::ui::RichTextLabel* itemLabel() const { return m_itemLabel.Get(); }
  const engine::ui::RichTextLabel* itemValue() const { return m_itemValue.Get(); }
  const engine::ui::RichTextLabel* itemCost() const { return m_itemCost.Get(); }
  const engine::GameObject* specialBanner() const { return m_specialBanner.Get(); }
  const shop_views::SpriteArray& energySprites() const { return m_EnergySpriteArray; }
  const shop_views::SpriteArray& hardCurrencySprites() const { return m_hardCurrencySpriteArray; }
  const shop_views::SpriteArray& jokerSprites() const { return m_JokerSpriteArray; }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ShowCustomPicture(const GameItem& item);
  void ShowArrayPicture(const GameItem& item);
  // Null hides the image.
  void ShowPicture(SpritePtr sprite);
  float RealTime() const;

  shop_views::SpriteArray m_hardCurrencySpriteArray;
  shop_views::SpriteArray m_EnergySpriteArray;
  shop_views::SpriteArray m_JokerSpriteArray;
  engine::Ref<engine::ui::RichTextLabel> m_itemLabel;
  engine::Ref<engine::ui::RichTextLabel> m_itemValue;
  engine::Ref<engine::ui::RichTextLabel> m_itemCost;
  engine::Ref<engine::ui::Button> m_boughtButton;
  engine::Ref<engine::ui::Image> m_itemImg;
  engine::Ref<engine::GameObject> m_specialBanner;
  // The picture's rectangle as the template has it: pictures are fitted inside it.
  engine::Vector2 m_vImageTemplateSize{};
  ShopManager::ShopInfoPtr m_shopInfo;
  // The id of the customisation piece, empty for other offers; it is also passed on with the
  // purchase.
  std::string m_sAdditionalData;
  // May be empty, in which case a tap goes straight to the purchase.
  OnPurchaseSpriteUpdate m_onPurchaseSpriteUpdate;
  // Real time at which the lock ends, or -1 when no lock is running.
  float m_fAvailableTimer = -1;
  engine::Ref<engine::ParticleSystem> m_blasonfxSparkles;
  // When true, Update sets the button's state every frame from the lock and the advert's
  // readiness.
  bool m_bAdsDepend = false;
};
