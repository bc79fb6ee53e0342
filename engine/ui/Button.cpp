/*
 * Sends clicks and submits through one gate, so an inactive or non-interactable button raises
 * nothing.
 */
#include "engine/ui/Button.h"

namespace engine::ui {

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  m_onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& /*eventData*/) { Press(); }
void Button::OnSubmit() { Press(); }

}  // namespace engine::ui
