#include "toolkit/localisation/qvLocalizedText.h"

#include "engine/GameObject.h"

void qvLocalizedText::Awake() {
  m_textComponent = GetComponent<engine::ui::Text>();
  engine::ui::Text* text = m_textComponent.Get();
  Init(text != nullptr ? text->text() : std::string());
}

void qvLocalizedText::UpdateTextComponent() {
  // A label without its element shows nothing rather than failing on every switch.
  if (engine::ui::Text* text = m_textComponent.Get()) text->SetText(m_sText);
}

void qvLocalizedText::OnRelease() {
  qvLocalizedTextBase::OnRelease();
  m_textComponent.Reset();
}
