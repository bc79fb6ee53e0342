/*
 * Scrolls by moving the content's transform while the viewport stays put. Both rectangles are
 * compared as min and max corners in viewport space, so positions and drags reduce to arithmetic
 * along one axis at a time. Dragging and setting a normalised position each work out an offset,
 * hand it to MoveContent and then raise the change event. Drag moves count only between
 * OnBeginDrag and OnEndDrag, which share one flag.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

RectTransform& ScrollRect::ViewRect() const {
  if (RectTransform* v = m_viewport.Get()) return *v;
  return gameObject().GetOrAddComponent<RectTransform>();
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  const Rect r = ViewRect().rect();
  return {{r.x, r.y}, {r.xMax(), r.yMax()}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
  const RectTransform* content = m_content.Get();
  if (content == nullptr) return ViewBounds();
  const Transform& view = ViewRect().transform();
  // Starts inside out so that the first corner replaces both ends. All corners are checked because
  // rotation can make any of them the extreme one.
  Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (const Vector3& corner : content->GetWorldCorners()) {
    const Vector3 p = view.InverseTransformPoint(corner);
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  return b;
}

float ScrollRect::NormalizedPosition(Axis axis) const {
  const Bounds content = ContentBounds();
  const Bounds view = ViewBounds();
  const float contentSize = Along(content.max, axis) - Along(content.min, axis);
  const float viewSize = Along(view.max, axis) - Along(view.min, axis);
  // With nothing hidden the division below would have a zero or negative divisor, so the answer is
  // one end or the other.
  if (contentSize <= viewSize) return Along(view.min, axis) > Along(content.min, axis) ? 1.0f : 0.0f;
  // Content from -50 to 250 in a view from 0 to 100 hides 200 units, 50 of them before the view,
  // which gives 0.25.
  return (Along(view.min, axis) - Along(content.min, axis)) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  SetNormalizedPosition(Axis::Horizontal, position.x);
  SetNormalizedPosition(Axis::Vertical, position.y);
}

void ScrollRect::SetNormalizedPosition(Axis axis, float value) {
  if (m_content.Get() == nullptr) return;
  const Bounds content = ContentBounds();
  const Bounds view = ViewBounds();
  const float hidden =
      (Along(content.max, axis) - Along(content.min, axis)) - (Along(view.max, axis) - Along(view.min, axis));
  const float wantedMin = Along(view.min, axis) - value * hidden;
  Vector2 offset;
  SetAlong(offset, axis, wantedMin - Along(content.min, axis));
  // Setting the position already shown moves nothing and raises no event.
  if (std::abs(Along(offset, axis)) < 0.001f) return;
  MoveContent(offset);
  m_onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::MoveContent(Vector2 offset) {
  RectTransform* content = m_content.Get();
  if (content == nullptr) return;
  const Transform& view = ViewRect().transform();
  // Subtracting the transformed origin drops the view's translation and keeps its rotation and
  // scale.
  const Vector3 worldOffset = view.TransformPoint({offset.x, offset.y, 0}) - view.TransformPoint({});
  content->transform().SetPosition(content->transform().position() + worldOffset);
}

void ScrollRect::OnBeginDrag(PointerEventData& /*eventData*/) { m_bDragging = true; }

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!m_bDragging || m_content.Get() == nullptr) return;
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  const float scale = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
  Vector2 offset{m_bHorizontal ? eventData.delta.x / scale : 0, m_bVertical ? eventData.delta.y / scale : 0};
  // The content may not uncover the viewport: clamp the move to what keeps it covered (or, for
  // content smaller than the view, inside it).
  const Bounds content = ContentBounds();
  const Bounds view = ViewBounds();
  for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    const float size = Along(content.max, axis) - Along(content.min, axis);
    // In a view from 0 to 100, content of size 300 may start between -200 and 0, and content of
    // size 40 between 0 and 60. An axis with scrolling off is clamped too.
    const float lo = std::min(Along(view.min, axis), Along(view.max, axis) - size);
    const float hi = std::max(Along(view.min, axis), Along(view.max, axis) - size);
    const float wanted = std::clamp(Along(content.min, axis) + Along(offset, axis), lo, hi);
    SetAlong(offset, axis, wanted - Along(content.min, axis));
  }
  if (offset == Vector2{}) return;
  MoveContent(offset);
  m_onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnEndDrag(PointerEventData& /*eventData*/) { m_bDragging = false; }

}  // namespace engine::ui
