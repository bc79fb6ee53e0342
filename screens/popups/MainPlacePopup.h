#pragma once

#include <string>

#include "engine/Component.h"
#include "flow/hud/IMainPlaceMenu.h"
#include "flow/hud/IMainPlacePopup.h"

namespace engine {
class GameObject;
}

// The base of the building popups: it knows its building and closes itself through the HUD
// manager, with a closing sound. A tap on the popup mask runs ClosePopup too.
class MainPlacePopup : public engine::Component, public IMainPlacePopup {
 public:
  static constexpr const char* kDefaultCloseSound = "event:/Menu/BuildingClose";

  void ClosePopup() override;

  IMainPlaceMenu::placeBatiment placeBatimentPopup() const { return m_placeBatimentPopup; }
  const std::string& sCloseSound() const { return m_sCloseSound; }
  void sCloseSound(std::string sSound) { m_sCloseSound = std::move(sSound); }

  // A panel with its title and close button, for the building.
  static void Build(engine::GameObject& root, IMainPlaceMenu::placeBatiment eBatiment);

 protected:
  void Awake() override;

  IMainPlaceMenu::placeBatiment m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::castle;
  std::string m_sCloseSound = kDefaultCloseSound;
};
