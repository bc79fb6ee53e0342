/*
 * Starts the base class from the rich-text label's present text and writes each refreshed text
 * back; without a label the text starts empty and refreshes write nothing.
 */
#include "toolkit/localisation/qvLocalizedTextMP.h"

#include "engine/GameObject.h"

void qvLocalizedTextMP::Awake() {
  m_textComponent = GetComponent<engine::ui::RichTextLabel>();
  engine::ui::RichTextLabel* label = m_textComponent.Get();
  Init(label != nullptr ? label->text() : std::string());
}

void qvLocalizedTextMP::UpdateTextComponent() {
  if (engine::ui::RichTextLabel* label = m_textComponent.Get()) label->SetText(m_sText);
}

void qvLocalizedTextMP::OnRelease() {
  qvLocalizedTextBase::OnRelease();
  m_textComponent.Reset();
}
