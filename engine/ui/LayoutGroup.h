#pragma once

#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

// Arranges the active children of its object (those with a RectTransform, not ignoring layout)
// inside its rectangle. The layout pass asks each group, axis by axis, first for the size its
// children need (deepest groups first), then to place them (outermost first); placed children
// are anchored at the group's top left.
class LayoutGroup : public Component {
 public:
  RectOffset padding() const { return m_padding; }
  void SetPadding(RectOffset padding) {
    m_padding = padding;
    MarkLayoutDirty();
  }
  TextAnchor childAlignment() const { return m_eChildAlignment; }
  void SetChildAlignment(TextAnchor alignment) {
    m_eChildAlignment = alignment;
    MarkLayoutDirty();
  }

  // What the last pass found the children to need.
  float minSize(Axis axis) const { return m_min[Index(axis)]; }
  float preferredSize(Axis axis) const { return m_preferred[Index(axis)]; }

  virtual void CalculateLayout(Axis axis) = 0;
  virtual void SetLayout(Axis axis) = 0;

 protected:
  LayoutGroup() : Component(TrackedKind::LayoutGroup) {}
  void Awake() override;
  static std::size_t Index(Axis axis) { return static_cast<std::size_t>(axis); }
  RectTransform& rectTransform() const;
  std::vector<RectTransform*> LayoutChildren() const;
  // 0 at the start of the axis (left, top), 1 at its end.
  float AlignmentFactor(Axis axis) const;
  float InnerSize(Axis axis) const;
  float PaddingStart(Axis axis) const { return axis == Axis::Horizontal ? m_padding.left : m_padding.top; }
  float PaddingTotal(Axis axis) const {
    return axis == Axis::Horizontal ? m_padding.horizontal() : m_padding.vertical();
  }
  // Places a child along one axis at `position` from the group's left or top edge.
  static void SetChildAlongAxis(RectTransform& child, Axis axis, float position, float size, bool setSize);
  void SetTotals(Axis axis, float min, float preferred);

 private:
  RectOffset m_padding;
  TextAnchor m_eChildAlignment = TextAnchor::UpperLeft;
  std::array<float, 2> m_min{};
  std::array<float, 2> m_preferred{};
};

// Children one after the other along one axis, with spacing; across that axis each child is
// aligned in the group. Sizes are the children's own unless the group controls them (their
// preferred size, expanded to fill the group when forced).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return m_fSpacing; }
  void SetSpacing(float spacing) {
    m_fSpacing = spacing;
    MarkLayoutDirty();
  }
  bool childControlWidth() const { return m_control[0]; }
  bool childControlHeight() const { return m_control[1]; }
  void SetChildControlSize(bool width, bool height) {
    m_control = {width, height};
    MarkLayoutDirty();
  }
  bool childForceExpandWidth() const { return m_expand[0]; }
  bool childForceExpandHeight() const { return m_expand[1]; }
  void SetChildForceExpand(bool width, bool height) {
    m_expand = {width, height};
    MarkLayoutDirty();
  }

  void CalculateLayout(Axis axis) override;
  void SetLayout(Axis axis) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_bVertical(vertical) {}

 private:
  Axis MainAxis() const { return m_bVertical ? Axis::Vertical : Axis::Horizontal; }
  float ChildSize(const RectTransform& child, Axis axis) const;

  bool m_bVertical;
  float m_fSpacing = 0;
  std::array<bool, 2> m_control{false, false};
  std::array<bool, 2> m_expand{true, true};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace engine::ui
