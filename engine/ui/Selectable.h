#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// A control the player presses: it answers only while interactable, which needs its own flag and
// every canvas group above it to allow interaction. A press selects it.
class Selectable : public Component, public IPointerDownHandler {
 public:
  bool interactable() const { return m_bInteractable; }
  void SetInteractable(bool interactable) { m_bInteractable = interactable; }
  bool IsInteractable() const;

  // The graphic that shows the control's state (pressed, disabled) in a renderer.
  Graphic* targetGraphic() const { return m_targetGraphic.Get(); }
  void SetTargetGraphic(Graphic* graphic) { m_targetGraphic = graphic; }

  void Select();
  void OnPointerDown(PointerEventData& eventData) override;

 private:
  bool m_bInteractable = true;
  Ref<Graphic> m_targetGraphic;
};

}  // namespace engine::ui
