/*
 * Declares a message popup that can be filled either from a localisation key or from finished
 * text.
 */
#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "flow/hud/IPopups.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// A one-text information popup, closed by its button.
class InfoPopup : public engine::Component, public IInfoPopup, public IScreenContract {
 public:
  // Takes a localisation key, not the text itself.
  void Setup(const std::string& sTxtId) override;
  // Shows the string exactly as given, for text already translated or composed.
  void SetupWithTxt(const std::string& sTxt) override;
  void OnBtnPress();

  const engine::ui::Text* infoText() const { return m_infoText.Get(); }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Text> m_infoText;
};
