/*
 * Edits UTF-8 text and keeps its label and placeholder in step. Typing, backspace and changes from
 * code all pass through Assign, which applies the limit, ignores unchanged text, refreshes the
 * label and then notifies. Focus is shared with the EventSystem: activation registers the field
 * there, deactivation withdraws it and raises the end-edit event.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/RichText.h"

namespace engine::ui {

namespace {
// UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a code point.
bool IsGlyphStart(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
}  // namespace

std::string InputField::Limited(std::string text) const {
  if (m_nCharacterLimit <= 0) return text;
  int glyphs = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsGlyphStart(text[i])) continue;
    // Cuts where the first surplus character starts, so none is split: a limit of 2 on "aéb" keeps
    // 3 bytes.
    if (++glyphs > m_nCharacterLimit) {
      text.resize(i);
      break;
    }
  }
  return text;
}

void InputField::Assign(std::string text, bool notify) {
  text = Limited(std::move(text));
  // Compared after trimming, so typing into a full field raises no event.
  if (text == m_sText) return;
  m_sText = std::move(text);
  UpdateLabel();
  if (notify) m_onValueChanged.Invoke(m_sText);
}

void InputField::SetText(std::string text) { Assign(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }

void InputField::SetCharacterLimit(int limit) {
  m_nCharacterLimit = limit < 0 ? 0 : limit;
  // Trims text already over the new limit, and notifies if that changed it.
  Assign(m_sText, true);
}

void InputField::SetTextComponent(TextGraphic* label) {
  m_textComponent = label;
  UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
  m_placeholder = placeholder;
  UpdateLabel();
}

void InputField::UpdateLabel() {
  // What the player typed is shown as typed, never read as markup.
  if (TextGraphic* label = m_textComponent.Get())
    label->SetText(label->richText() ? RichText::Escape(m_sText) : m_sText);
  if (Graphic* placeholder = m_placeholder.Get()) placeholder->SetEnabled(m_sText.empty());
}

void InputField::ActivateInputField() {
  if (m_bFocused || !isActiveAndEnabled() || !IsInteractable()) return;
  m_bFocused = true;
  EventSystem::Current().SetFocusedInputField(this);
}

void InputField::DeactivateInputField() {
  if (!m_bFocused) return;
  // Cleared before the calls below, so a nested call returns at once and the end-edit event is
  // raised once per edit.
  m_bFocused = false;
  EventSystem& events = EventSystem::Current();
  if (events.focusedInputField() == this) events.SetFocusedInputField(nullptr);
  m_onEndEdit.Invoke(m_sText);
}

void InputField::ProcessText(std::string_view typed) {
  if (!m_bFocused) return;
  std::string text = m_sText;
  for (const char c : typed) {
    const auto byte = static_cast<unsigned char>(c);
    // Drops control characters, line breaks included; bytes of multi-byte characters are 0x80 or
    // above and pass.
    if (byte < 0x20 || byte == 0x7F) continue;
    text += c;
  }
  SetText(std::move(text));
}

void InputField::ProcessKey(KeyCode key) {
  if (!m_bFocused) return;
  if (key == KeyCode::Return) {
    DeactivateInputField();
  } else if (key == KeyCode::Backspace && !m_sText.empty()) {
    std::string text = m_sText;
    // Steps back to the start of the last character, so "é" loses both its bytes at once.
    std::size_t end = text.size() - 1;
    while (end > 0 && !IsGlyphStart(text[end])) --end;
    text.resize(end);
    SetText(std::move(text));
  }
}

void InputField::OnPointerClick(PointerEventData& /*eventData*/) { ActivateInputField(); }
void InputField::OnSubmit() { ActivateInputField(); }
// Disabling a focused field ends its edit like enter does, with the text kept.
void InputField::OnDisable() { DeactivateInputField(); }

}  // namespace engine::ui
