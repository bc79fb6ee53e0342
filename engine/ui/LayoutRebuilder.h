#pragma once

#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Sizes the layout pass reads from an object: a LayoutElement's values first, then a layout
// group's totals, then its text's or sprite's own size; 0 for anything else.
class LayoutUtility {
 public:
  static float GetMinSize(const RectTransform& rect, Axis axis);
  static float GetPreferredSize(const RectTransform& rect, Axis axis);
};

// The layout pass over a subtree: for each axis (horizontal, then vertical, so that wrapped text
// knows its width before its height is asked), layout groups and content size fitters compute
// what their content needs from the deepest up, then groups place their children from the top
// down. The same tree always gives the same result.
class LayoutRebuilder {
 public:
  static void ForceRebuildLayoutImmediate(RectTransform& root);
};

}  // namespace engine::ui
