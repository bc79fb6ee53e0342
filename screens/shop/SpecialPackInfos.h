#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "account/shop/ShopInfo.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"
#include "screens/shop/ShopViews.h"

namespace engine {
class GameObject;
class Transform;
namespace ui {
class Image;
class RectTransform;
class RichTextLabel;
class VerticalLayoutGroup;
}  // namespace ui
}  // namespace engine

// One line of a pack's contents: a picture and its text, or the pictures of all the pack's
// blasons (or emotes) with their count. It works on its own copy of the item.
class SpecialPackInfosItem : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "Cells/SpecialPackInfosItem";
  static constexpr const char* kImageTemplateName = "Cells/SpecialPackInfosImage";

  void Setup(const GameItem& gameItem);
  void Setup(const std::vector<GameItem>& gameItems, const std::string& sTxt);
  void SetText(const std::string& sTxtId, int nValue, const GameItem* gameItem);

  const engine::ui::Image* image() const { return m_image.Get(); }
  const engine::GameObject* imageRoot() const { return m_imageRoot.Get(); }
  const engine::ui::RichTextLabel* label() const { return m_label.Get(); }
  const shop_views::SpriteArray& sprites() const { return m_sprites; }
  // The pictures of a several-item line, in order.
  std::vector<const engine::ui::Image*> rootImages() const;

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);
  static void BuildImage(engine::GameObject& root);

 private:
  engine::Ref<engine::ui::Image> m_image;
  std::string m_imagePrefab = kImageTemplateName;
  engine::Ref<engine::GameObject> m_imageRoot;
  engine::Ref<engine::ui::RichTextLabel> m_label;
  shop_views::SpriteArray m_sprites;
};

// A pack's contents, one line per item, the blasons and the emotes each on one line of their
// own; what the information, golden-ticket and advert-reward popups share.
class PackContentList {
 public:
  // Rebuilds the lines under the root and sizes it; the height of the list.
  float Fill(const ShopInfo& shopInfo, engine::Transform& itemsRoot, const std::string& sLineTemplate);
  void ClearItems();
  const std::vector<engine::Ref<SpecialPackInfosItem>>& lines() const { return m_lines; }

 private:
  SpecialPackInfosItem* AddLine(engine::Transform& itemsRoot, const std::string& sLineTemplate);
  std::vector<engine::Ref<SpecialPackInfosItem>> m_lines;
};

// The special offer's information popup, over the shop without the popup root's animation; it
// can buy the pack too.
class SpecialPackInfosPopup : public engine::Component, public IScreenContract {
 public:
  void Setup(const ShopInfo& shopInfo, std::function<void()> onBoughtAction);
  void OnBought();
  void OnClose() { Close(); }
  void Close();
  void ClearItems() { m_list.ClearItems(); }

  const PackContentList& list() const { return m_list; }
  const engine::ui::RichTextLabel* titleText() const { return m_titleText.Get(); }
  const engine::ui::RichTextLabel* descText() const { return m_descText.Get(); }
  const engine::ui::RichTextLabel* priceText() const { return m_priceText.Get(); }
  const engine::ui::Image* titleBanner() const { return m_titleBanner.Get(); }
  engine::Transform* itemsRoot() const { return m_itemsRoot ? &m_itemsRoot->transform() : nullptr; }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::RichTextLabel> m_titleText;
  engine::Ref<engine::ui::RichTextLabel> m_descText;
  engine::Ref<engine::ui::RichTextLabel> m_priceText;
  engine::Ref<engine::ui::Image> m_titleBanner;
  std::string m_specialPackInfosItemPrefab = SpecialPackInfosItem::kTemplateName;
  engine::Ref<engine::GameObject> m_itemsRoot;
  engine::Ref<engine::ui::VerticalLayoutGroup> m_rootVerticalLayoutGroup;
  std::function<void()> m_onBoughtAction;
  PackContentList m_list;
};

// What a rewarded advert gave, shown with the popup root's animation.
class AdRewardPopup : public engine::Component, public IScreenContract {
 public:
  void Setup(const ShopInfo& shopInfo);
  void Close();
  void ClearItems() { m_list.ClearItems(); }

  const PackContentList& list() const { return m_list; }
  const std::optional<ShopInfo>& shopInfo() const { return m_shopInfo; }
  engine::ui::RectTransform* popupRt() const { return m_popupRt.Get(); }
  float initialHeight() const { return m_initialHeight; }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  std::string m_specialPackInfosItemPrefab = SpecialPackInfosItem::kTemplateName;
  engine::Ref<engine::GameObject> m_itemsRoot;
  engine::Ref<engine::ui::RectTransform> m_popupRt;
  float m_initialHeight = 0;
  std::optional<ShopInfo> m_shopInfo;
  PackContentList m_list;
};

namespace shop_views {
// The panel, title, content list and close button of the pack popups; the list's root and the
// panel's rectangle for the caller's fields.
struct PackPanel {
  engine::GameObject* itemsRoot = nullptr;
  engine::ui::RectTransform* panel = nullptr;
};
PackPanel BuildPackPanel(engine::GameObject& root, const std::string& sPrefix);
}  // namespace shop_views
