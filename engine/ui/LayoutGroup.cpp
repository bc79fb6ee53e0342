/*
 * Measures the children of a layout group and places them, one axis at a time. CalculateLayout
 * stores totals that an enclosing group or fitter can read; SetLayout reads the group's current
 * rectangle and moves the children inside it. Both gather the child list afresh, so nothing about
 * the children is kept between calls. A nested group must be measured before its parent, and
 * placed after it, because the parent's placement may change its size.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {

void LayoutGroup::Awake() { gameObject().GetOrAddComponent<RectTransform>(); }

RectTransform& LayoutGroup::rectTransform() const { return gameObject().GetOrAddComponent<RectTransform>(); }

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* child : transform().children()) {
    GameObject& go = child->gameObject();
    if (!go.activeInHierarchy()) continue;
    RectTransform* rect = RectTransform::Of(go);
    if (rect == nullptr) continue;
    const LayoutElement* element = go.GetComponent<LayoutElement>();
    // A disabled LayoutElement has no say, so its ignoreLayout does not take the child out.
    if (element != nullptr && element->enabled() && element->ignoreLayout()) continue;
    out.push_back(rect);
  }
  return out;
}

float LayoutGroup::AlignmentFactor(Axis axis) const {
  // Index 5, for example, gives 5 % 3 = 2, so 1.0 across, and 5 / 3 = 1, so 0.5 down.
  const int index = static_cast<int>(m_eChildAlignment);
  // TextAnchor runs upper row left to right, then middle, then lower.
  return axis == Axis::Horizontal ? (index % 3) * 0.5f : (index / 3) * 0.5f;
}

float LayoutGroup::InnerSize(Axis axis) const { return Along(rectTransform().size(), axis) - PaddingTotal(axis); }

void LayoutGroup::SetTotals(Axis axis, float min, float preferred) {
  m_min[Index(axis)] = min;
  m_preferred[Index(axis)] = std::max(min, preferred);
}

// Both anchors go to the same edge first: with no span between them, sizeDelta is the size itself.
// The size is needed even when setSize is false, to find the pivot.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, Axis axis, float position, float size, bool setSize) {
  Vector2 min = child.anchorMin();
  Vector2 max = child.anchorMax();
  const float edge = axis == Axis::Horizontal ? 0.0f : 1.0f;
  SetAlong(min, axis, edge);
  SetAlong(max, axis, edge);
  child.SetAnchors(min, max);
  if (setSize) {
    Vector2 delta = child.sizeDelta();
    SetAlong(delta, axis, size);
    child.SetSizeDelta(delta);
  }
  const Vector2 pivot = child.pivot();
  Vector2 anchored = child.anchoredPosition();
  // The pivot is what gets positioned, and y points up. Position 10, size 40 and a centred pivot
  // give 30 horizontally and -30 vertically.
  SetAlong(anchored, axis, axis == Axis::Horizontal ? position + size * pivot.x : -position - size * (1 - pivot.y));
  child.SetAnchoredPosition(anchored);
}

float HorizontalOrVerticalLayoutGroup::ChildSize(const RectTransform& child, Axis axis) const {
  return m_control[Index(axis)] ? LayoutUtility::GetPreferredSize(child, axis) : Along(child.size(), axis);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayout(Axis axis) {
  const std::vector<RectTransform*> children = LayoutChildren();
  const bool control = m_control[Index(axis)];
  float min = 0, preferred = 0;
  for (const RectTransform* child : children) {
    // A child whose size is not controlled counts with its current size as both minimum and
    // preferred.
    const float childMin = control ? LayoutUtility::GetMinSize(*child, axis) : Along(child->size(), axis);
    const float childPreferred = std::max(childMin, ChildSize(*child, axis));
    if (axis == MainAxis()) {
      min += childMin;
      preferred += childPreferred;
    } else {
      min = std::max(min, childMin);
      preferred = std::max(preferred, childPreferred);
    }
  }
  // The empty check also keeps size() - 1, which is unsigned, from wrapping around.
  if (axis == MainAxis() && !children.empty()) {
    const float gaps = m_fSpacing * static_cast<float>(children.size() - 1);
    min += gaps;
    preferred += gaps;
  }
  SetTotals(axis, min + PaddingTotal(axis), preferred + PaddingTotal(axis));
}

void HorizontalOrVerticalLayoutGroup::SetLayout(Axis axis) {
  const std::vector<RectTransform*> children = LayoutChildren();
  const bool control = m_control[Index(axis)];
  const bool expand = m_expand[Index(axis)];
  const float inner = InnerSize(axis);
  const float align = AlignmentFactor(axis);
  if (axis != MainAxis()) {
    for (RectTransform* child : children) {
      float size = ChildSize(*child, axis);
      // Without expansion the preferred size is cut to the inner size, but not below the child's
      // minimum, so a child may still overflow.
      if (control) size = expand ? inner : std::max(LayoutUtility::GetMinSize(*child, axis), std::min(size, inner));
      SetChildAlongAxis(*child, axis, PaddingStart(axis) + (inner - size) * align, size, control);
    }
    return;
  }
  std::vector<float> sizes;
  float total = children.empty() ? 0 : m_fSpacing * static_cast<float>(children.size() - 1);
  for (const RectTransform* child : children) total += sizes.emplace_back(ChildSize(*child, axis));
  const float surplus = inner - total;
  // Forced expansion shares the surplus between the children's cells; otherwise the row as a
  // whole is aligned in the group.
  const float share = expand && surplus > 0 && !children.empty() ? surplus / static_cast<float>(children.size()) : 0;
  // A negative surplus counts as 0 here, so a row that is too long starts at the padding and
  // overflows at the far end.
  float position = PaddingStart(axis) + (share > 0 ? 0 : std::max(surplus, 0.0f) * align);
  for (std::size_t i = 0; i < children.size(); ++i) {
    const float cell = sizes[i] + share;
    // A controlled child fills its cell; another keeps its size and is aligned within the cell.
    const float size = control ? cell : sizes[i];
    SetChildAlongAxis(*children[i], axis, position + (cell - size) * align, size, control);
    position += cell + m_fSpacing;
  }
}

}  // namespace engine::ui
