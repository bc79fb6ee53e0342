/*
 * Shows one message and hides itself when its button is pressed. Setup only adds a localisation
 * lookup and then goes through SetupWithTxt, so a change to how the text is displayed belongs
 * there.
 */
#include "screens/popups/InfoPopup.h"

#include "engine/GameObject.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

void InfoPopup::Setup(const std::string& sTxtId) { SetupWithTxt(qvLanguageManager::instance()->GetString(sTxtId)); }

void InfoPopup::SetupWithTxt(const std::string& sTxt) {
  if (m_infoText) m_infoText->SetText(sTxt);
}

void InfoPopup::OnBtnPress() { HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false); }

void InfoPopup::Awake() {
  // The path repeats the names given in Build; renaming either object there leaves the button
  // without a handler.
  if (auto* button = gameObject().transform().Find("Panel/Button"))
    if (auto* press = button->gameObject().GetComponent<engine::ui::Button>())
      press->onClick().Add(*this, [this] { OnBtnPress(); });
}

void InfoPopup::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Dim"), engine::Color{0, 0, 0, 0.5f});
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, {900, 600});
  hud_widgets::AddImage(panel);
  auto& popup = root.AddComponent<InfoPopup>();
  popup.m_infoText = &hud_widgets::AddLabel(panel, "Text", {0, 80}, {800, 350});
  hud_widgets::AddButton(panel, "Button", {0, -200}, {400, 140});
}

// Covers the label only; a missing button is not reported.
std::vector<std::string> InfoPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_infoText", m_infoText);
  return missing;
}
