/*
 * A press selects the control through the event system only while it is active, enabled and
 * interactable; calling Select directly skips those checks.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

bool Selectable::IsInteractable() const { return m_bInteractable && CanvasGroup::AllowsInteraction(gameObject()); }

void Selectable::Select() { EventSystem::Current().SetSelectedGameObject(&gameObject()); }

void Selectable::OnPointerDown(PointerEventData& /*eventData*/) {
  if (isActiveAndEnabled() && IsInteractable()) Select();
}

}  // namespace engine::ui
