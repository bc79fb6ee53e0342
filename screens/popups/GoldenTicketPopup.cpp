/*
 * Shows one shop item as an offer and passes it to the shop manager when the player buys. Awake
 * measures the unfilled panel, Setup then fills the texts and list and stretches the panel, and
 * OnBought uses the item Setup stored. Awake therefore has to come before Setup.
 */
#include "screens/popups/GoldenTicketPopup.h"

#include "account/shop/ShopManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

void GoldenTicketPopup::Setup(const ShopInfo& shopInfo) {
  m_shopInfo = shopInfo;
  m_sItemId = shopInfo.sItemId();
  const auto languages = qvLanguageManager::instance();
  if (m_titleText) m_titleText->SetText(languages->GetString(shopInfo.sTextId()));
  if (m_descText) m_descText->SetText(languages->GetString(shopInfo.sDescTextId()));
  if (m_itemsRoot) {
    // The height is computed from the stored initial one, not the current one, so repeated Setup
    // calls do not add up. With an initial height of 600, a list of 240 gives 840, and a later
    // list of 120 gives 720.
    const float fHeight = m_list.Fill(shopInfo, m_itemsRoot->transform(), m_specialPackInfosItemPrefab);
    if (m_popupRt) m_popupRt->SetSizeWithCurrentAnchors(engine::ui::Axis::Vertical, fHeight + m_initialHeight);
  }
  if (m_priceText)
    m_priceText->SetText(shopInfo.IsInApp() ? shop_views::StorePrice(shopInfo.sInAppId())
                                            : languages->GetString("str_shop_free"));
}

void GoldenTicketPopup::OnBought() {
  Close();
  // The pointer refers to this popup's own copy of the item, so it holds only while the component
  // lives. Before any Setup the optional is empty and the press just closes the popup.
  if (m_shopInfo) ShopManager::instance()->TryToBuyItem(&*m_shopInfo, "");
}

void GoldenTicketPopup::Close() {
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::GoldenTicketPopup, true);
}

void GoldenTicketPopup::Awake() {
  if (m_popupRt) m_initialHeight = m_popupRt->rect().height;
  const std::pair<const char*, void (GoldenTicketPopup::*)()> buttons[] = {
      {"Panel/CloseButton", &GoldenTicketPopup::Close}, {"Panel/BuyButton", &GoldenTicketPopup::OnBought}};
  // Each lambda keeps its own copy of the member pointer, because the table is gone once Awake
  // returns.
  for (const auto& [sPath, handler] : buttons)
    if (auto* child = gameObject().transform().Find(sPath))
      if (auto* button = child->gameObject().GetComponent<engine::ui::Button>())
        button->onClick().Add(*this, [this, handler = handler] { (this->*handler)(); });
}

void GoldenTicketPopup::Build(engine::GameObject& root) {
  const shop_views::PackPanel panel = shop_views::BuildPackPanel(root, "GoldenTicketPopup");
  auto& popup = root.AddComponent<GoldenTicketPopup>();
  engine::GameObject& panelObject = panel.panel->gameObject();
  popup.m_itemsRoot = panel.itemsRoot;
  popup.m_popupRt = panel.panel;
  // The result of Find is dereferenced directly, so BuildPackPanel has to have created
  // "BuyButton/Price".
  popup.m_priceText =
      panelObject.transform().Find("BuyButton/Price")->gameObject().GetComponent<engine::ui::RichTextLabel>();
  // Offsets count from the panel's centre, so half the height is its top edge: a height of 1000
  // puts the heading at 360 and the description at 280.
  const float fTop = panel.panel->rect().height / 2;
  popup.m_titleText = &hud_widgets::AddLabel(panelObject, "Heading", {0, fTop - 140}, {800, 90});
  popup.m_descText = &hud_widgets::AddLabel(panelObject, "Desc", {0, fTop - 220}, {800, 90});
}

std::vector<std::string> GoldenTicketPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_titleText", m_titleText);
  RequireField(missing, "m_descText", m_descText);
  RequireField(missing, "m_itemsRoot", m_itemsRoot);
  RequireField(missing, "m_priceText", m_priceText);
  RequireField(missing, "m_popupRt", m_popupRt);
  return missing;
}
