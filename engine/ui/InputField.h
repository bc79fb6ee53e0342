#pragma once

#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/input/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// A one-line text entry. A tap focuses it; while focused, typed text goes into it (up to the
// character limit) and enter, or losing focus, ends the edit. Setting the text from code also
// raises onValueChanged, as the engines the game was written for do.
class InputField : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  const std::string& text() const { return m_sText; }
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  // Characters (code points) allowed; 0 for no limit.
  int characterLimit() const { return m_nCharacterLimit; }
  void SetCharacterLimit(int limit);

  Event<const std::string&>& onValueChanged() { return m_onValueChanged; }
  Event<const std::string&>& onEndEdit() { return m_onEndEdit; }

  bool isFocused() const { return m_bFocused; }
  void ActivateInputField();
  void DeactivateInputField();

  // The label that shows the text, and the one shown while the text is empty.
  TextGraphic* textComponent() const { return m_textComponent.Get(); }
  void SetTextComponent(TextGraphic* label);
  Graphic* placeholder() const { return m_placeholder.Get(); }
  void SetPlaceholder(Graphic* placeholder);

  // Keyboard input while focused: text (control characters dropped), backspace, enter.
  void ProcessText(std::string_view typed);
  void ProcessKey(KeyCode key);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit() override;

 protected:
  void OnDisable() override;

 private:
  void Assign(std::string text, bool notify);
  std::string Limited(std::string text) const;
  void UpdateLabel();

  std::string m_sText;
  int m_nCharacterLimit = 0;
  bool m_bFocused = false;
  Ref<TextGraphic> m_textComponent;
  Ref<Graphic> m_placeholder;
  Event<const std::string&> m_onValueChanged;
  Event<const std::string&> m_onEndEdit;
};

}  // namespace engine::ui
