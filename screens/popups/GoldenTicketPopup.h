/*
 * Declares the popup for a single shop offer, which keeps its own copy of the item between being
 * filled and the buy press. Build wires the widget references, Setup writes through them, and
 * MissingFields reports those left unset.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "flow/hud/IPopups.h"
#include "screens/ScreenContract.h"
#include "screens/shop/SpecialPackInfos.h"

namespace engine {
class GameObject;
class Transform;
namespace ui {
class RectTransform;
class RichTextLabel;
class Text;
}  // namespace ui
}  // namespace engine

// The popup that offers a party's golden ticket: the bundle offer of one shop item, its
// contents line by line, its price and a buy button.
class GoldenTicketPopup : public engine::Component, public IGoldenTicketPopup, public IScreenContract {
 public:
  void Setup(const ShopInfo& shopInfo) override;
  void OnBought();
  void Close();
  void ClearItems() { m_list.ClearItems(); }

  const std::string& sItemId() const { return m_sItemId; }
  const engine::ui::Text* titleText() const { return m_titleText.Get(); }
  const engine::ui::RichTextLabel* priceText() const { return m_priceText.Get(); }
  const PackContentList& list() const { return m_list; }
  engine::ui::RectTransform* popupRt() const { return m_popupRt.Get(); }
  float initialHeight() const { return m_initialHeight; }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Text> m_titleText;
  engine::Ref<engine::ui::Text> m_descText;
  // Template name handed to the list when it creates its lines.
  std::string m_specialPackInfosItemPrefab = SpecialPackInfosItem::kTemplateName;
  // Parent of the content lines; while it is unset, Setup neither fills the list nor resizes the
  // panel.
  engine::Ref<engine::GameObject> m_itemsRoot;
  engine::Ref<engine::ui::RichTextLabel> m_priceText;
  engine::Ref<engine::ui::RectTransform> m_popupRt;
  // Panel height without any content, 0 until Awake measures it.
  float m_initialHeight = 0;
  // Empty until the first Setup, which OnBought relies on to know whether there is something to
  // buy.
  std::optional<ShopInfo> m_shopInfo;
  std::string m_sItemId;
  PackContentList m_list;
};
