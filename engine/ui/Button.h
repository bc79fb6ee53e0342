#pragma once

#include "engine/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

// Raises onClick when tapped (pressed and released over it) or submitted, while interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Event<>& onClick() { return m_onClick; }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit() override;

 private:
  void Press();
  Event<> m_onClick;
};

}  // namespace engine::ui
