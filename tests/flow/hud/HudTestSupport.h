#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "flow/FlowContent.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/hud/IMainPlacePopup.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace hud_testing {

// A template's component that counts how it was woken and switched, and closes like a building
// popup.
class Probe : public engine::Component, public IMainPlacePopup {
 public:
  int nAwake = 0, nEnable = 0, nClose = 0;
  std::string sTag;
  void ClosePopup() override { ++nClose; }

 protected:
  void Awake() override { ++nAwake; }
  void OnEnable() override { ++nEnable; }
};

inline engine::PrefabBuilder ProbeTemplate(std::string sTag) {
  return [sTag](engine::GameObject& root) {
    hud_widgets::Stretch(root);
    root.AddComponent<Probe>().sTag = sTag;
  };
}

// The shipped texts on the current device, as the start-up registers them.
inline void LoadTexts() {
  const auto languages = qvLanguageManager::instance();
  for (int n = 0; n < languages->nLanguageCount(); ++n) {
    const std::string& sCulture = languages->Item(n)->m_sLanguageCulture;
    languages->AddTextFile(sCulture, sCulture, "Texts");
  }
  languages->SetDefaultLanguage();
}

// One device with the flow's HUD templates and a HUD canvas, without the game's root.
class HudDeviceTest : public testing_support::DeviceTest {
 protected:
  HudDeviceTest() {
    RegisterFlowContent(device().catalogue());
    LoadTexts();
  }

  // The canvas is built on first use, so that a test registers its templates before.
  HudManager& Hud() {
    if (m_hud == nullptr) m_hud = &HudManager::BuildCanvas(scene());
    return *m_hud;
  }
  void Register(const std::string& sName, engine::PrefabBuilder builder) {
    device().catalogue().RegisterPrefab(sName, std::move(builder));
  }
  Probe* ProbeOf(engine::GameObject* object) { return object != nullptr ? object->GetComponent<Probe>() : nullptr; }
  // Frames until that much game time has passed.
  void Seconds(double fSeconds) { sim().RunFor(fSeconds); }

 private:
  HudManager* m_hud = nullptr;
};

}  // namespace hud_testing
