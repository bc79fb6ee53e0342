#pragma once

#include <functional>
#include <string>
#include <vector>

#include "account/shop/ShopManager.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
namespace ui {
class Button;
class RichTextLabel;
}  // namespace ui
}  // namespace engine

// The cell of the energy-shortage popup that buys the unlimited pack directly.
class ShopItemKid : public engine::Component, public IScreenContract {
 public:
  void Setup(ShopManager::ShopInfoPtr shopInfo);
  void OnBoughtButton();

  const engine::ui::RichTextLabel* itemCost() const { return m_itemCost.Get(); }
  const ShopManager::ShopInfoPtr& shopInfo() const { return m_shopInfo; }

  std::vector<std::string> MissingFields() const override;

 protected:
  void Awake() override;

 private:
  friend class NoEnoughTicketPopup;
  engine::Ref<engine::ui::RichTextLabel> m_itemCost;
  ShopManager::ShopInfoPtr m_shopInfo;
};

// Energy ran short: watch an advert, go to the shop, or, while the special offer is the
// unlimited pack, buy it here. The pack's arrival, by any route, closes the popup.
class NoEnoughTicketPopup : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kKidsBundle = "KidsBundle";

  void Setup(std::function<void()> onAdDlg, std::function<void()> onShopDlg);
  void OnAdPress();
  void OnShopPress();
  void OnClose() { Close(); }
  void Close();
  void OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd);

  ShopItemKid* shopItemKid() const { return m_shopItemKid.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();

  engine::Ref<ShopItemKid> m_shopItemKid;
  std::function<void()> m_onAdDlg;
  std::function<void()> m_onShopDlg;
  engine::EventToken m_inventoryToken{};
};

// The advert for the unlimited pack, shown once per installation.
class InfiniteTicketsPopup : public engine::Component, public IScreenContract {
 public:
  void OnBoughtButton();
  void OnClose() { Close(); }
  void Close();
  void OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd);

  engine::ui::Button* boughtButton() const { return m_boughtButton.Get(); }
  const engine::ui::RichTextLabel* itemCost() const { return m_itemCost.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();

  engine::Ref<engine::ui::Button> m_boughtButton;
  engine::Ref<engine::ui::RichTextLabel> m_itemCost;
  engine::EventToken m_inventoryToken{};
};
