/*
 * Builds the panel shared by the building popups and closes a popup through the HUD manager by its
 * building. Awake binds the close button to the virtual ClosePopup, so a derived override runs on
 * that button too.
 */
#include "screens/popups/MainPlacePopup.h"

#include "engine/GameObject.h"
#include "engine/sound/SoundSystem.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

void MainPlacePopup::ClosePopup() {
  if (!m_sCloseSound.empty()) engine::CurrentSoundSystem().PlayOneShot(m_sCloseSound);
  HudManager::instance()->HidePopup(m_placeBatimentPopup);
}

void MainPlacePopup::Awake() {
  if (auto* close = gameObject().transform().Find("Panel/CloseButton"))
    if (auto* button = close->gameObject().GetComponent<engine::ui::Button>())
      button->onClick().Add(*this, [this] { ClosePopup(); });
}

void MainPlacePopup::BuildPanel(engine::GameObject& root, IMainPlaceMenu::placeBatiment eBatiment) {
  const SceneData& data = SceneData::Of("SceneData/Screens");
  const engine::Vector2 vPanel{data.Float("MainPlacePopup.PanelWidth", 960),
                               data.Float("MainPlacePopup.PanelHeight", 1400)};
  // With the default sizes the title centre is at 1400 / 2 - 80 = 620 above the panel's centre.
  const float fTitleY = vPanel.y / 2 - data.Float("MainPlacePopup.TitleInset", 80);
  const float fClose = data.Float("MainPlacePopup.CloseSize", 120);
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, vPanel);
  hud_widgets::AddImage(panel);
  // The width leaves room for the close button on both sides, keeping the title centred: 960 - 240
  // - 40 = 680, so it ends at x = 340. The button, centred at 400 and 120 wide, starts there. The
  // text key contains the enumerator's name, so renaming one changes the key.
  hud_widgets::AddLabel(panel, "Title", {0, fTitleY}, {vPanel.x - 2 * fClose - 40, fClose})
      .SetText(qvLanguageManager::instance()->GetString("str_batiment_" + std::string(qvEnumName(eBatiment))));
  hud_widgets::AddButton(panel, "CloseButton", {vPanel.x / 2 - fClose / 2 - 20, fTitleY}, {fClose, fClose});
}

void MainPlacePopup::Build(engine::GameObject& root, IMainPlaceMenu::placeBatiment eBatiment) {
  BuildPanel(root, eBatiment);
  // ClosePopup hides by this value; left at its default, the popup would ask to hide the castle's.
  root.AddComponent<MainPlacePopup>().m_placeBatimentPopup = eBatiment;
}
