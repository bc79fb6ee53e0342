#include "screens/popups/MainPlacePopup.h"

#include "engine/GameObject.h"
#include "engine/sound/SoundSystem.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"

void MainPlacePopup::ClosePopup() {
  if (!m_sCloseSound.empty()) engine::CurrentSoundSystem().PlayOneShot(m_sCloseSound);
  HudManager::instance()->HidePopup(m_placeBatimentPopup);
}

void MainPlacePopup::Awake() {
  if (auto* close = gameObject().transform().Find("Panel/CloseButton"))
    if (auto* button = close->gameObject().GetComponent<engine::ui::Button>())
      button->onClick().Add(*this, [this] { ClosePopup(); });
}

void MainPlacePopup::Build(engine::GameObject& root, IMainPlaceMenu::placeBatiment eBatiment) {
  hud_widgets::Stretch(root);
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, {960, 1400});
  hud_widgets::AddImage(panel);
  hud_widgets::AddLabel(panel, "Title", {0, 620}, {800, 120}).SetText(std::string(qvEnumName(eBatiment)));
  hud_widgets::AddButton(panel, "CloseButton", {400, 620}, {120, 120});
  root.AddComponent<MainPlacePopup>().m_placeBatimentPopup = eBatiment;
}
