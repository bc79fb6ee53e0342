#include "screens/popups/GoldenTicketPopup.h"

#include "engine/GameObject.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

void GoldenTicketPopup::Setup(const ShopInfo& shopInfo) {
  m_sItemId = shopInfo.sItemId();
  const auto languages = qvLanguageManager::instance();
  if (m_titleText) m_titleText->SetText(languages->GetString(shopInfo.sTextId()));
  if (m_descText) m_descText->SetText(languages->GetString(shopInfo.sDescTextId()));
}

void GoldenTicketPopup::Close() {
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::GoldenTicketPopup, true);
}

void GoldenTicketPopup::Awake() {
  if (auto* button = gameObject().transform().Find("Panel/CloseButton"))
    if (auto* press = button->gameObject().GetComponent<engine::ui::Button>())
      press->onClick().Add(*this, [this] { Close(); });
}

void GoldenTicketPopup::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, {900, 1000});
  hud_widgets::AddImage(panel);
  auto& popup = root.AddComponent<GoldenTicketPopup>();
  popup.m_titleText = &hud_widgets::AddLabel(panel, "Title", {0, 380}, {800, 150});
  popup.m_descText = &hud_widgets::AddLabel(panel, "Desc", {0, 0}, {800, 400});
  hud_widgets::AddButton(panel, "CloseButton", {380, 430}, {120, 120});
}

std::vector<std::string> GoldenTicketPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_titleText", m_titleText);
  RequireField(missing, "m_descText", m_descText);
  return missing;
}
