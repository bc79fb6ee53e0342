/*
 * Derives a rectangle from its anchors and its parent's rectangle, and converts between the
 * anchored position and the Transform's local position. Sizes are not cached: each query climbs
 * through the parent rectangles. Setters that change the rectangle first pull outside moves from
 * the whole subtree, then store the new value, then call Apply, which writes the Transform and
 * refreshes the children. The remembered local position and parent are how an outside move is told
 * from this component's own writes.
 */
#include "engine/ui/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine::ui {

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

RectTransform* RectTransform::Of(const GameObject& object) {
  // The one an object has is kept; only one about to be destroyed sends the search on.
  RectTransform* rect = object.m_rectTransform;
  if (rect != nullptr && !rect->isPendingDestroy()) return rect;
  return rect == nullptr ? nullptr : object.GetComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
  const Transform* parent = transform().parent();
  // Only the direct parent counts; an object without a rectangle in between breaks the chain.
  return parent != nullptr ? Of(parent->gameObject()) : nullptr;
}

Rect RectTransform::ParentRect() const {
  const RectTransform* parent = parentRect();
  // With no parent rectangle everything is zero, so the size is sizeDelta and the reference point
  // is the origin.
  return parent != nullptr ? parent->rect() : Rect{};
}

// The point at the pivot's fraction between the two anchors, in the parent's own space. In a
// parent 200 wide with a centred pivot, anchors at 0 and 1 and a pivot of 0.5 give -100 + 200 *
// 0.5 = 0.
Vector2 RectTransform::AnchorReference() const {
  const Rect parent = ParentRect();
  return {parent.x + parent.width * Lerp(m_anchorMin.x, m_anchorMax.x, m_pivot.x),
          parent.y + parent.height * Lerp(m_anchorMin.y, m_anchorMax.y, m_pivot.y)};
}

Vector2 RectTransform::size() const {
  const Rect parent = ParentRect();
  // Anchors spanning a parent 200 wide with a sizeDelta of -20 give 180.
  return {m_sizeDelta.x + (m_anchorMax.x - m_anchorMin.x) * parent.width,
          m_sizeDelta.y + (m_anchorMax.y - m_anchorMin.y) * parent.height};
}

Rect RectTransform::rect() const {
  const Vector2 s = size();
  return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

void RectTransform::Remember() const {
  m_lastLocal = transform().localPosition();
  m_lastParent = transform().parent();
  m_bSynced = true;
}

void RectTransform::Pull() const {
  const Transform& t = transform();
  // Nothing moved since the last read or write, so the stored anchored position stands. Before the
  // first sync it is always derived from the Transform.
  if (m_bSynced && t.parent() == m_lastParent && t.localPosition() == m_lastLocal) return;
  const Vector3 local = t.localPosition();
  const Vector2 reference = AnchorReference();
  m_anchoredPosition = {local.x - reference.x, local.y - reference.y};
  Remember();
}

// Stops at children without a rectangle: what hangs below them does not depend on this one.
void RectTransform::PullSubtree() const {
  Pull();
  for (const Transform* child : transform().children())
    if (const RectTransform* rt = Of(child->gameObject())) rt->PullSubtree();
}

void RectTransform::Apply() {
  Transform& t = transform();
  const Vector2 reference = AnchorReference();
  const Vector3 local = t.localPosition();
  // Local z does not belong to the rectangle and is carried over.
  const Vector3 wanted{reference.x + m_anchoredPosition.x, reference.y + m_anchoredPosition.y, local.z};
  if (!(wanted == local)) t.SetLocalPosition(wanted);
  // Must follow the write, or the next Pull would take it for an outside move.
  Remember();
  for (Transform* child : t.children())
    if (RectTransform* rt = Of(child->gameObject())) rt->RefreshFromParent();
}

void RectTransform::RefreshFromParent() {
  // If the Transform was not moved, this changes nothing and Apply shifts the object with its
  // parent. A move still unread would be measured against the parent's new rectangle, which is why
  // setters pull the subtree beforehand.
  Pull();
  Apply();
}

Vector2 RectTransform::anchoredPosition() const {
  Pull();
  return m_anchoredPosition;
}

Vector3 RectTransform::anchoredPosition3D() const {
  Pull();
  return {m_anchoredPosition.x, m_anchoredPosition.y, transform().localPosition().z};
}

void RectTransform::SetAnchorMin(Vector2 v) { SetAnchors(v, m_anchorMax); }
void RectTransform::SetAnchorMax(Vector2 v) { SetAnchors(m_anchorMin, v); }

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  // Setting equal values does not mark the layout dirty.
  if (min == m_anchorMin && max == m_anchorMax) return;
  MarkLayoutDirty();
  PullSubtree();
  m_anchorMin = min;
  m_anchorMax = max;
  Apply();
}

void RectTransform::SetPivot(Vector2 v) {
  if (v == m_pivot) return;
  MarkLayoutDirty();
  PullSubtree();
  m_pivot = v;
  Apply();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  if (v == m_sizeDelta) return;
  MarkLayoutDirty();
  PullSubtree();
  m_sizeDelta = v;
  Apply();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  // Comes before the comparison, because the stored position may be out of date until the
  // Transform is read.
  PullSubtree();
  if (v == m_anchoredPosition) return;
  MarkLayoutDirty();
  m_anchoredPosition = v;
  Apply();
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
  MarkLayoutDirty();
  PullSubtree();
  m_anchoredPosition = {v.x, v.y};
  const Vector3 local = transform().localPosition();
  // Only z is written directly; x and y reach the Transform through Apply, which keeps the z it
  // finds.
  transform().SetLocalPosition({local.x, local.y, v.z});
  Remember();
  Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float value) {
  const Rect parent = ParentRect();
  Vector2 delta = m_sizeDelta;
  if (axis == Axis::Horizontal) {
    // The inverse of size(): a width of 150 across the full span of a parent 200 wide needs a
    // delta of -50.
    delta.x = value - (m_anchorMax.x - m_anchorMin.x) * parent.width;
  } else {
    delta.y = value - (m_anchorMax.y - m_anchorMin.y) * parent.height;
  }
  SetSizeDelta(delta);
}

void RectTransform::SetSize(Vector2 value) {
  SetSizeWithCurrentAnchors(Axis::Horizontal, value.x);
  SetSizeWithCurrentAnchors(Axis::Vertical, value.y);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = rect();
  const Transform& t = transform();
  return {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.yMax(), 0}),
          t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMax(), r.y, 0})};
}

Vector3 RectTransform::worldCenter() const {
  const Vector2 c = rect().center();
  return transform().TransformPoint({c.x, c.y, 0});
}

bool RectTransform::ContainsWorldPoint(Vector3 world) const {
  const Vector3 scale = transform().lossyScale();
  // A flattened rectangle covers nothing, though the inverse transform would map every point onto it.
  if (scale.x == 0 || scale.y == 0) return false;
  const Vector3 local = transform().InverseTransformPoint(world);
  // Depth is ignored; a point on the border counts as inside.
  return rect().Contains({local.x, local.y});
}

}  // namespace engine::ui
