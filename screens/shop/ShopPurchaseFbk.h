#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"
#include "screens/shop/ShopViews.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Image;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// A section title of the shop's customisation tab.
class ShopTimeOfferTitle : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "Cells/ShopTimeOfferTitle";

  void Setup(const std::string& sTxt);
  const engine::ui::RichTextLabel* title() const { return m_title.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 private:
  engine::Ref<engine::ui::RichTextLabel> m_title;
};

// The short animation that shows what was just bought: one picture for a single offer, the
// row of pictures of a special offer. Its animation switches it off at its end.
class ShopPurchaseFbk : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "Popup/ShopPurchaseFbk";
  static constexpr const char* kItemTemplateName = "Cells/ShopPurchaseFbkItem";
  static constexpr const char* kPlayState = "Purchase";
  static constexpr const char* kEndEvent = "Disable";

  void Setup(bool bIsSpecialOffer, const shop_views::SpriteArray& sprites);
  void Enable();
  void Disable();

  bool bIsSpecialOffer() const { return m_bIsSpecialOffer; }
  const engine::GameObject* root(std::size_t n) const { return n < m_roots.size() ? m_roots[n].Get() : nullptr; }
  const engine::ui::Image* simplePurchaseImage() const { return m_simplePurchaseImage.Get(); }
  // The pictures of the special-offer feedback, in order.
  std::vector<const engine::ui::Image*> specialImages() const;

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);
  static void BuildItem(engine::GameObject& root);

 private:
  engine::Ref<engine::ui::Image> m_purchaseImage;
  bool m_bIsSpecialOffer = false;
  std::array<engine::Ref<engine::GameObject>, 2> m_roots;
  std::string m_itemsPrefab = kItemTemplateName;
  engine::Ref<engine::ui::Image> m_simplePurchaseImage;
  engine::Ref<engine::Animator> m_animator;
};
