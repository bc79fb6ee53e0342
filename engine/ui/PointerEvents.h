#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/ui/EventData.h"

namespace engine::ui {

// Pointer events of its object as multicast events, for game code that reacts to presses and
// drags without a control of its own (a carousel, a draggable piece). Its object takes presses,
// clicks and drags like any handler.
class PointerEvents : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler {
 public:
  Event<PointerEventData&>& onPointerDown() { return m_onDown; }
  Event<PointerEventData&>& onPointerUp() { return m_onUp; }
  Event<PointerEventData&>& onPointerClick() { return m_onClick; }
  Event<PointerEventData&>& onBeginDrag() { return m_onBeginDrag; }
  Event<PointerEventData&>& onDrag() { return m_onDrag; }
  Event<PointerEventData&>& onEndDrag() { return m_onEndDrag; }

  void OnPointerDown(PointerEventData& e) override { m_onDown.Invoke(e); }
  void OnPointerUp(PointerEventData& e) override { m_onUp.Invoke(e); }
  void OnPointerClick(PointerEventData& e) override { m_onClick.Invoke(e); }
  void OnBeginDrag(PointerEventData& e) override { m_onBeginDrag.Invoke(e); }
  void OnDrag(PointerEventData& e) override { m_onDrag.Invoke(e); }
  void OnEndDrag(PointerEventData& e) override { m_onEndDrag.Invoke(e); }

 private:
  Event<PointerEventData&> m_onDown, m_onUp, m_onClick, m_onBeginDrag, m_onDrag, m_onEndDrag;
};

}  // namespace engine::ui
