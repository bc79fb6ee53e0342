/*
 * Presents the currency of the running event and leads to the shop. Setup reads the currency, the
 * event and the player's inventory once and writes them into the labels, so an amount that changes
 * later shows only after another Setup. OnShop closes the popup first and then passes the request
 * to whichever hub is shown.
 */
#include "screens/popups/SpecialCurrencyPopup.h"

#include "account/party/EventInfo.h"
#include "account/party/EventManager.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

std::string Text(const std::string& sKey) { return qvLanguageManager::instance()->GetString(sKey); }

// The hub the main-place state shows now: a party that ended while the popup was open may have
// swapped the day and the night hub.
MainPlaceMenu* ShownHub() {
  HudManager* hud = HudManager::instance();
  // The day hub is tried first; a type that is shown but yields no MainPlaceMenu does not end the
  // search.
  for (GameHudType eType : {GameHudType::mainPlace, GameHudType::mainPlaceNight})
    if (hud->IsHudShown(eType))
      if (auto* hub = hud->GetHud<MainPlaceMenu>(eType)) return hub;
  return nullptr;
}

}  // namespace

void SpecialCurrencyPopup::Setup() {
  const auto events = EventManager::instance();
  const GameItem::Currency eCurrency = events->GetCurrentSpecialCurrency();
  // Count stands for no special currency, so leaving here avoids building text keys from a value
  // that names none.
  if (eCurrency == GameItem::Currency::Count) return;
  const std::string sName(qvEnumName(eCurrency));
  const auto event = events->GetCurrentEvent();
  std::string sInfo = Text("str_newcurrency_infotext_" + sName);
  // Only the first placeholder is replaced, and 6 is the length of "%DATE%". "Until %DATE%!" with
  // the end date "Sunday" becomes "Until Sunday!"; without an event the placeholder is simply
  // removed.
  if (const auto n = sInfo.find("%DATE%"); n != std::string::npos)
    sInfo.replace(n, 6, event ? event->GetEndDateString() : std::string());
  if (m_title) m_title->SetText(Text("str_newcurrency_title_" + sName));
  if (m_bodyText) m_bodyText->SetText(Text("str_newcurrency_bodytext_" + sName));
  if (m_infoText) m_infoText->SetText(sInfo);
  if (m_valueText)
    m_valueText->SetText(std::to_string(
        PlayerData::instance()->inventory().GetItemValue(GameItem::ItemType::Currency, static_cast<int>(eCurrency))));
}

void SpecialCurrencyPopup::OnShop() {
  // The request is set after the close: the hide ends in a later frame, so the chain sees it.
  Close();
  // With neither hub shown, the press only closes the popup.
  if (MainPlaceMenu* hub = ShownHub()) hub->OnOpenCustomShopAsk();
}

void SpecialCurrencyPopup::Close() {
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::specialCurrency, true);
}

void SpecialCurrencyPopup::Awake() {
  const std::pair<const char*, void (SpecialCurrencyPopup::*)()> buttons[] = {
      {"Panel/CloseButton", &SpecialCurrencyPopup::Close}, {"Panel/ShopButton", &SpecialCurrencyPopup::OnShop}};
  // The member pointer is copied into each lambda, since the table is local to Awake. A path that
  // finds no button is skipped silently.
  for (const auto& [sPath, action] : buttons)
    if (auto* button = gameObject().transform().Find(sPath))
      if (auto* press = button->gameObject().GetComponent<engine::ui::Button>())
        press->onClick().Add(*this, [this, method = action] { (this->*method)(); });
}

void SpecialCurrencyPopup::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, {900, 1000});
  hud_widgets::AddImage(panel);
  auto& popup = root.AddComponent<SpecialCurrencyPopup>();
  popup.m_title = &hud_widgets::AddLabel(panel, "Title", {0, 380}, {760, 120});
  popup.m_valueText = &hud_widgets::AddLabel(panel, "Value", {0, 230}, {400, 120});
  popup.m_bodyText = &hud_widgets::AddLabel(panel, "Body", {0, 40}, {760, 220});
  popup.m_infoText = &hud_widgets::AddLabel(panel, "Info", {0, -180}, {760, 140});
  // The names of this button and the shop button are the paths Awake searches for, so they must
  // stay in step with its table.
  hud_widgets::AddButton(panel, "CloseButton", {380, 430}, {120, 120});
  auto& shop = hud_widgets::AddButton(panel, "ShopButton", {0, -380}, {460, 140});
  // This caption does not depend on the event, so it is set once here and Setup leaves it alone.
  hud_widgets::AddLabel(shop.gameObject(), "Label", {0, 0}, {440, 120})
      .SetText(qvLanguageManager::instance()->GetString("str_newcurrency_shop"));
}

// Lists the four labels Setup writes to; each is null-checked there, so an unset one shows up here
// rather than as a crash.
std::vector<std::string> SpecialCurrencyPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_title", m_title);
  RequireField(missing, "m_bodyText", m_bodyText);
  RequireField(missing, "m_infoText", m_infoText);
  RequireField(missing, "m_valueText", m_valueText);
  return missing;
}
