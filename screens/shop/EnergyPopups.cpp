/*
 * Runs two popups around the unlimited-energy bundle, both built in code and wired up by child
 * path. The first is prepared by Setup, which stores the caller's advert and shop actions and
 * shows a purchase cell when the bundle is the player's current offer; the second prepares itself
 * in OnEnable. Both hold one inventory subscription, whose token is shared between subscribing,
 * Close and OnDestroy. A purchase goes out through ShopManager, and the popup closes when the
 * inventory reports the pack, not when the buy button is pressed.
 */
#include "screens/shop/EnergyPopups.h"

#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

// A missing child or a child without a Button is passed over silently, so a path that no longer
// matches the names used in Build leaves that button dead without any error.
void BindButton(engine::Component& owner, const char* sPath, std::function<void()> action) {
  if (auto* child = owner.gameObject().transform().Find(sPath))
    if (auto* button = child->gameObject().GetComponent<engine::ui::Button>())
      button->onClick().Add(owner, std::move(action));
}

// An inventory subscription that calls the component while it lives.
template <class T>
engine::EventToken SubscribeInventory(T& owner) {
  const engine::Ref<T> self(&owner);
  // The inventory is not told who the owner is, so the caller must keep the returned token and
  // hand it to Unsubscribe. The check on self only keeps a forgotten callback from reaching a
  // destroyed component.
  return PlayerData::instance()->inventory().AddCallback(
      [self](GameItem::ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd) {
        if (self) self->OnItemValueChangedCallback(eType, nIndex, nValue, nOldValue, bAdd);
      });
}

// Clearing the token makes repeated calls do nothing, which lets Setup, Close and OnDestroy all
// call this in any order. During teardown PlayerData may already be gone, and its inventory with
// it, so the removal is then skipped.
void Unsubscribe(engine::EventToken& token) {
  if (!token) return;
  if (PlayerData::IsInstanceValid()) PlayerData::instance()->inventory().RemoveCallback(token);
  token = {};
}

// Sizes come from scene data under the popup's own prefix, 900 by 900 by default. Only the close
// button's height follows the panel: 900 / 2 - 60 gives y = 390, while its x stays 390 whatever
// the width.
engine::GameObject& PopupPanel(engine::GameObject& root, const char* sPrefix) {
  const SceneData& data = SceneData::Of(shop_views::kScreensData);
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(
      root, "Panel", {0, 0},
      {data.Float(std::string(sPrefix) + ".Width", 900), data.Float(std::string(sPrefix) + ".Height", 900)});
  hud_widgets::AddImage(panel);
  hud_widgets::AddButton(panel, "CloseButton", {390, data.Float(std::string(sPrefix) + ".Height", 900) / 2 - 60},
                         {110, 110});
  return panel;
}

// A null key leaves the label empty for the caller to fill later, as the buy button of
// InfiniteTicketsPopup does with its price. The child must keep the name "Label", because that
// popup's Build finds it by name.
engine::ui::Button& LabelledButton(engine::GameObject& panel, const char* sName, engine::Vector2 vPos,
                                   const char* sKey) {
  auto& button = hud_widgets::AddButton(panel, sName, vPos, {360, 120});
  hud_widgets::AddRichLabel(button.gameObject(), "Label", {0, 0}, {360, 120})
      .SetText(sKey != nullptr ? qvLanguageManager::instance()->GetString(sKey) : "");
  return button;
}

}  // namespace

// --- ShopItemKid ---------------------------------------------------------------------------------

void ShopItemKid::Setup(ShopManager::ShopInfoPtr shopInfo) {
  m_shopInfo = std::move(shopInfo);
  // An offer that is not an in-app purchase, or a null one, leaves the cost label as it was.
  if (m_shopInfo && m_shopInfo->IsInApp() && m_itemCost)
    m_itemCost->SetText(shop_views::StorePrice(m_shopInfo->sInAppId()));
}

void ShopItemKid::OnBoughtButton() { ShopManager::instance()->TryToBuyItem(m_shopInfo, ""); }

void ShopItemKid::Awake() {
  // The cell sits on the button's own object, so the button is looked up there and not by a child
  // path.
  if (auto* button = gameObject().GetComponent<engine::ui::Button>())
    button->onClick().Add(*this, [this] { OnBoughtButton(); });
}

std::vector<std::string> ShopItemKid::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_itemCost", m_itemCost);
  return missing;
}

// --- NoEnoughTicketPopup -------------------------------------------------------------------------

void NoEnoughTicketPopup::Setup(std::function<void()> onAdDlg, std::function<void()> onShopDlg) {
  m_onAdDlg = std::move(onAdDlg);
  m_onShopDlg = std::move(onShopDlg);
  // A popup hidden by another's close was never closed itself: one subscription at a time.
  Unsubscribe();
  m_inventoryToken = SubscribeInventory(*this);
  // Stays null, which hides the cell, both when another pack is on offer and when no offer is
  // found for this one.
  ShopManager::ShopInfoPtr kidsBundle;
  if (PlayerData::instance()->playerShopData().sAvailableBundlePack() == kKidsBundle)
    kidsBundle = shop_views::BundleOffer(kKidsBundle);
  if (!m_shopItemKid) return;
  // Visibility must be settled before the pointer is moved into the cell on the next line.
  m_shopItemKid->gameObject().SetActive(kidsBundle != nullptr);
  if (kidsBundle) m_shopItemKid->Setup(std::move(kidsBundle));
}

void NoEnoughTicketPopup::OnAdPress() {
  // Calls a copy, so the action may itself call Setup and replace m_onAdDlg without destroying the
  // function that is running. An empty action is skipped and the popup still closes.
  if (const std::function<void()> action = m_onAdDlg) action();
  Close();
}

void NoEnoughTicketPopup::OnShopPress() {
  if (const std::function<void()> action = m_onShopDlg) action();
  Close();
}

void NoEnoughTicketPopup::Close() {
  Unsubscribe();
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::NotEnoughPopup, true);
}

// The values do not matter, only which item changed. Close runs inside the inventory's own
// notification here, so the callback is removed while it is being called.
void NoEnoughTicketPopup::OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int, int, bool) {
  if (shop_views::IsKidPackChange(eType, nIndex)) Close();
}

void NoEnoughTicketPopup::Unsubscribe() { ::Unsubscribe(m_inventoryToken); }

void NoEnoughTicketPopup::Awake() {
  BindButton(*this, "Panel/AdButton", [this] { OnAdPress(); });
  BindButton(*this, "Panel/ShopButton", [this] { OnShopPress(); });
  BindButton(*this, "Panel/CloseButton", [this] { OnClose(); });
}

void NoEnoughTicketPopup::OnDestroy() { Unsubscribe(); }

std::vector<std::string> NoEnoughTicketPopup::MissingFields() const {
  // The kid cell is optional.
  return {};
}

void NoEnoughTicketPopup::Build(engine::GameObject& root) {
  engine::GameObject& panel = PopupPanel(root, "NoEnoughTicketPopup");
  hud_widgets::AddRichLabel(panel, "Text", {0, 300}, {800, 160})
      .SetText(qvLanguageManager::instance()->GetString("str_shop_noenergy"));
  LabelledButton(panel, "AdButton", {-200, 100}, "str_shop_tickets_watchAd");
  LabelledButton(panel, "ShopButton", {200, 100}, "str_shop_goToShop");
  auto& kidButton = LabelledButton(panel, "ShopItemKid", {0, -200}, "str_shop_bundle_kids");
  auto& kid = kidButton.gameObject().AddComponent<ShopItemKid>();
  kid.m_itemCost = &hud_widgets::AddRichLabel(kidButton.gameObject(), "Cost", {0, -90}, {360, 60});
  // Hidden until Setup finds the bundle on offer.
  kidButton.gameObject().SetActive(false);
  root.AddComponent<NoEnoughTicketPopup>().m_shopItemKid = &kid;
}

// --- InfiniteTicketsPopup ------------------------------------------------------------------------

void InfiniteTicketsPopup::OnEnable() {
  // The popup can be enabled again without having gone through Close; dropping the old token first
  // keeps it from listening twice.
  Unsubscribe();
  m_inventoryToken = SubscribeInventory(*this);
  // Undoes the lock that OnBoughtButton set during an earlier showing.
  if (m_boughtButton) m_boughtButton->SetInteractable(true);
  const ShopManager::ShopInfoPtr offer = shop_views::BundleOffer(NoEnoughTicketPopup::kKidsBundle);
  if (offer && offer->IsInApp() && m_itemCost) m_itemCost->SetText(shop_views::StorePrice(offer->sInAppId()));
}

void InfiniteTicketsPopup::OnBoughtButton() {
  // Locked before the request goes out, so a second tap cannot ask for the same purchase again.
  if (m_boughtButton) m_boughtButton->SetInteractable(false);
  ShopManager::instance()->TryToBuyItem(shop_views::BundleOffer(NoEnoughTicketPopup::kKidsBundle), "");
}

void InfiniteTicketsPopup::Close() {
  Unsubscribe();
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::unlimitedPack, true);
}

void InfiniteTicketsPopup::OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int, int, bool) {
  if (shop_views::IsKidPackChange(eType, nIndex)) Close();
}

void InfiniteTicketsPopup::Unsubscribe() { ::Unsubscribe(m_inventoryToken); }

void InfiniteTicketsPopup::Awake() {
  if (m_boughtButton) m_boughtButton->onClick().Add(*this, [this] { OnBoughtButton(); });
  BindButton(*this, "Panel/CloseButton", [this] { OnClose(); });
}

void InfiniteTicketsPopup::OnDestroy() { Unsubscribe(); }

std::vector<std::string> InfiniteTicketsPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_boughtButton", m_boughtButton);
  RequireField(missing, "m_itemCost", m_itemCost);
  return missing;
}

void InfiniteTicketsPopup::Build(engine::GameObject& root) {
  engine::GameObject& panel = PopupPanel(root, "InfiniteTicketsPopup");
  const auto languages = qvLanguageManager::instance();
  hud_widgets::AddRichLabel(panel, "Title", {0, 300}, {800, 120}).SetText(languages->GetString("str_shop_bundle_kids"));
  hud_widgets::AddRichLabel(panel, "Desc", {0, 100}, {800, 200})
      .SetText(languages->GetString("str_shop_bundle_kids_desc"));
  auto& popup = root.AddComponent<InfiniteTicketsPopup>();
  // The label starts empty and doubles as the price field: OnEnable writes the store price into
  // it.
  popup.m_boughtButton = &LabelledButton(panel, "BuyButton", {0, -250}, nullptr);
  popup.m_itemCost = popup.m_boughtButton->gameObject()
                         .transform()
                         .Find("Label")
                         ->gameObject()
                         .GetComponent<engine::ui::RichTextLabel>();
}
