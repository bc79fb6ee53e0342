#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "flow/hud/IMainPlaceMenu.h"
#include "flow/hud/IMainPlacePopup.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
}

// The base of the building popups: it knows its building and closes itself through the HUD
// manager, with a closing sound (none when the sound is empty). The HUD manager binds a tap on
// the popup mask to ClosePopup, so a derived popup's override runs on a mask tap too.
class MainPlacePopup : public engine::Component, public IMainPlacePopup, public IScreenContract {
 public:
  static constexpr const char* kDefaultCloseSound = "event:/Menu/BuildingClose";

  void ClosePopup() override;

  IMainPlaceMenu::placeBatiment placeBatimentPopup() const { return m_placeBatimentPopup; }
  const std::string& sCloseSound() const { return m_sCloseSound; }
  void sCloseSound(std::string sSound) { m_sCloseSound = std::move(sSound); }

  std::vector<std::string> MissingFields() const override { return {}; }

  // The panel every building popup shares: its title ("str_batiment_<building>") and its close
  // button ("Panel/CloseButton"), without the popup's component.
  static void BuildPanel(engine::GameObject& root, IMainPlaceMenu::placeBatiment eBatiment);
  // A building popup with nothing but its panel, for the buildings whose own popup is not built.
  static void Build(engine::GameObject& root, IMainPlaceMenu::placeBatiment eBatiment);

 protected:
  void Awake() override;

  IMainPlaceMenu::placeBatiment m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::castle;
  std::string m_sCloseSound = kDefaultCloseSound;
};
