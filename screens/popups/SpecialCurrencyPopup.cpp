#include "screens/popups/SpecialCurrencyPopup.h"

#include "account/party/EventManager.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"

void SpecialCurrencyPopup::Setup() {
  const auto events = EventManager::instance();
  const GameItem::Currency currency = events->GetCurrentSpecialCurrency();
  const auto event = events->GetCurrentEvent();
  const bool bRunning = currency != GameItem::Currency::Count && event != nullptr;
  if (m_valueText)
    m_valueText->SetText(bRunning ? std::to_string(PlayerData::instance()->inventory().GetItemValue(
                                        GameItem::ItemType::Currency, static_cast<int>(currency)))
                                  : std::string());
  if (m_dateText) m_dateText->SetText(bRunning ? event->GetEndDateString() : std::string());
}

void SpecialCurrencyPopup::Close() {
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::specialCurrency, true);
}

void SpecialCurrencyPopup::Awake() {
  if (auto* button = gameObject().transform().Find("Panel/CloseButton"))
    if (auto* press = button->gameObject().GetComponent<engine::ui::Button>())
      press->onClick().Add(*this, [this] { Close(); });
}

void SpecialCurrencyPopup::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, {900, 900});
  hud_widgets::AddImage(panel);
  auto& popup = root.AddComponent<SpecialCurrencyPopup>();
  popup.m_valueText = &hud_widgets::AddLabel(panel, "Value", {0, 150}, {700, 150});
  popup.m_dateText = &hud_widgets::AddLabel(panel, "Date", {0, -50}, {700, 150});
  hud_widgets::AddButton(panel, "CloseButton", {380, 380}, {120, 120});
}

std::vector<std::string> SpecialCurrencyPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_valueText", m_valueText);
  RequireField(missing, "m_dateText", m_dateText);
  return missing;
}
