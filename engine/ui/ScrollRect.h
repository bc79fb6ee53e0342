#pragma once

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// A viewport onto larger content, scrolled by dragging or by setting the normalised position
// (0 = left or bottom end of the content in view, 1 = right or top end). Dragging keeps the
// content covering the viewport. The content is a child of the viewport (of this object when no
// viewport is set).
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  RectTransform* content() const { return m_content.Get(); }
  void SetContent(RectTransform* content) { m_content = content; }
  RectTransform* viewport() const { return m_viewport.Get(); }
  void SetViewport(RectTransform* viewport) { m_viewport = viewport; }
  bool horizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool on) { m_bHorizontal = on; }
  bool vertical() const { return m_bVertical; }
  void SetVertical(bool on) { m_bVertical = on; }

  Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vector2 position);
  float horizontalNormalizedPosition() const { return NormalizedPosition(Axis::Horizontal); }
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(Axis::Horizontal, value); }
  float verticalNormalizedPosition() const { return NormalizedPosition(Axis::Vertical); }
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(Axis::Vertical, value); }

  Event<Vector2>& onValueChanged() { return m_onValueChanged; }
  bool isDragging() const { return m_bDragging; }

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;

 private:
  struct Bounds {
    Vector2 min, max;
  };
  RectTransform& ViewRect() const;
  // Content and view in the viewport's own space.
  Bounds ContentBounds() const;
  Bounds ViewBounds() const;
  float NormalizedPosition(Axis axis) const;
  void SetNormalizedPosition(Axis axis, float value);
  // Moves the content by an offset in viewport space.
  void MoveContent(Vector2 offset);

  Ref<RectTransform> m_content;
  Ref<RectTransform> m_viewport;
  bool m_bHorizontal = true;
  bool m_bVertical = true;
  bool m_bDragging = false;
  Event<Vector2> m_onValueChanged;
};

}  // namespace engine::ui
