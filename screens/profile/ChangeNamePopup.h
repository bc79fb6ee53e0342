#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

class NetworkBDDManager;
namespace engine {
class GameObject;
namespace ui {
class Button;
class InputField;
class TextGraphic;
}  // namespace ui
}  // namespace engine

// The paid rename, a hidden child of the profile popup: the current name in a field, a confirm
// button that takes only a new name of more than two 16-bit units, and the request sent behind
// the waiting mask. Whatever the backend answers, the mask goes and the player gets the popup
// back (the field and button after a refusal), so no error leaves the screen locked.
class ChangeNamePopup : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kTemplateName = "Profil/ChangeNamePopup";
  static constexpr int kMinNameUnits = 3;

  // The rename's rule on a typed name, shared by the field and its tests.
  static bool IsAcceptableName(const std::string& sName, const std::string& sPreviousName);

  void OnNameChange(const std::string& sName);
  void OnConfirm();
  void OnClose();
  void OnEndUpdateNameCbk();
  void OnFailUpdateNameCbk();

  engine::ui::InputField* nameInput() const { return m_nameInput.Get(); }
  engine::ui::Button* validButton() const { return m_validButton.Get(); }
  const engine::ui::TextGraphic* buttonText() const { return m_buttonText.Get(); }
  const std::string& previousName() const { return m_previousName; }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  NetworkBDDManager* Backend() const;
  void ForgetCallbacks();

  engine::Ref<engine::ui::InputField> m_nameInput;
  engine::Ref<engine::ui::Button> m_validButton;
  engine::Ref<engine::ui::TextGraphic> m_buttonText;
  std::string m_previousName;
};
