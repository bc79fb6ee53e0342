#pragma once

#include <functional>
#include <string>
#include <vector>

#include "account/shop/ShopManager.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "screens/popups/MainPlacePopup.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvEnumTraits.h"

class ShopItemPopup;
class ShopPurchaseFbk;
class ShopSpecialOffer;
namespace engine {
class GameObject;
class Transform;
namespace ui {
class ScrollRect;
class Toggle;
}  // namespace ui
}  // namespace engine

// The shop's tabs (ShopPopup::shopTabs); declared first so that the popup's arrays can use it.
enum class ShopPopupTabs : int { hardCurrency = 0, energy = 1, custo = 2, jokers = 3 };
QV_ENUM_TRAITS(ShopPopupTabs, QV_ENUM_ENTRY(ShopPopupTabs, hardCurrency), QV_ENUM_ENTRY(ShopPopupTabs, energy),
               QV_ENUM_ENTRY(ShopPopupTabs, custo), QV_ENUM_ENTRY(ShopPopupTabs, jokers));

// The shop building's popup: the gems, energy, customisation and jokers tabs of offers, the
// special-offer card above them, and the purchase feedback. Built once and kept for the run:
// what it shows follows the catalogue's and the player's change events.
class ShopPopup : public MainPlacePopup {
 public:
  using shopTabs = ShopPopupTabs;
  static constexpr const char* kRowTemplateName = "Cells/ShopItemRow";
  static constexpr const char* kEmptyPlaceTemplateName = "Cells/ShopItemEmpty";
  static constexpr const char* kSwitchTabSound = "event:/Menu/SwitchTab";

  void OnPopupShown();
  void SelectTab(shopTabs eTab, bool bFirst);
  void OnHardCurrency() { OnTab(shopTabs::hardCurrency); }
  void OnEnergy() { OnTab(shopTabs::energy); }
  void OnCustomisation() { OnTab(shopTabs::custo); }
  void OnJokers() { OnTab(shopTabs::jokers); }
  // Another screen opens the shop on a tab: it is selected each time the popup has appeared.
  void SelectToggle(shopTabs eTab);
  void SelectToggleAfterShown();
  void UpdateSpecialOffer(const std::string& sBundlePackId);
  void OnPurchaseSpriteUpdate(const shop_views::SpritePtr& sprite);
  void OnPurchaseSpriteUpdate(const shop_views::SpriteArray& sprites);
  void OnTransactionComplete(const ShopInfo& shopInfo);
  void UpdateNewCustomItems();
  void OnCustomisationAcquisition(GameItem::CustoType eType, const std::string& sId);
  void OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd);
  void OnNewLevel();
  void RefreshCustomTabPosition();

  shopTabs currentTab() const { return m_currentTabs; }
  shopTabs askedTab() const { return m_askedTab; }
  bool bIsShownAnimation() const { return m_bIsShownAnimation; }
  engine::ui::Toggle* tabToggle(shopTabs eTab) const { return m_tabToggle[eTab].Get(); }
  engine::GameObject* tabPage(shopTabs eTab) const;
  engine::Transform* tabContainer(shopTabs eTab) const {
    return m_tabContainer[eTab] ? &m_tabContainer[eTab]->transform() : nullptr;
  }
  // The offer cells of a tab, in order; the customisation cells as built.
  std::vector<ShopItemPopup*> Cells(shopTabs eTab) const;
  const std::vector<engine::Ref<ShopItemPopup>>& currentCustomItemList() const { return m_currentCustomItemList; }
  ShopSpecialOffer* specialOffer() const { return m_specialOffer.Get(); }
  engine::GameObject* noSpecialOffer() const { return m_noSpecialOffer.Get(); }
  ShopPurchaseFbk* shopPurchaseFbk() const { return m_shopPurchaseFbk.Get(); }
  engine::ui::ScrollRect* customScroll() const { return m_customScroll.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);
  static void BuildRow(engine::GameObject& root);
  static void BuildEmptyPlace(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  class TabTransform : public qvEnumArray<shopTabs, engine::Ref<engine::GameObject>> {};
  class TabToggle : public qvEnumArray<shopTabs, engine::Ref<engine::ui::Toggle>> {};

  void OnTab(shopTabs eTab);
  void FillTab(shopTabs eTab, const char* sContextId);
  void InitCustomItems();
  ShopItemPopup* AddCell(engine::Transform& parent);
  void SetToggleShown(shopTabs eTab, bool bShown);
  void PutCustomScrollAtTop();

  std::string m_shopItemPrefab;
  std::string m_shopItemRowPrefab = kRowTemplateName;
  std::string m_timeOfferTitlePrefab;
  TabTransform m_tabTransform;
  TabTransform m_tabContainer;
  engine::Ref<ShopSpecialOffer> m_specialOffer;
  engine::Ref<engine::GameObject> m_noSpecialOffer;
  engine::Ref<ShopPurchaseFbk> m_shopPurchaseFbk;
  TabToggle m_tabToggle;
  engine::Ref<engine::ui::ScrollRect> m_customScroll;
  shopTabs m_currentTabs = shopTabs::custo;
  shopTabs m_askedTab = shopTabs::custo;
  std::vector<engine::Ref<ShopItemPopup>> m_currentCustomItemList;
  std::function<void()> m_onPopupShownAction;
  bool m_bIsShownAnimation = false;
  engine::EventToken m_customToken{};
  engine::EventToken m_inventoryToken{};
};
