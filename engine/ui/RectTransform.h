#pragma once

#include <array>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace engine::ui {

// An axis-aligned rectangle: the corner with the smallest coordinates and a size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  friend constexpr bool operator==(Rect, Rect) = default;
};

enum class Axis { Horizontal = 0, Vertical = 1 };

// One coordinate of a 2D vector by axis, for code written once for both axes.
inline float Along(Vector2 v, Axis axis) { return axis == Axis::Horizontal ? v.x : v.y; }
inline void SetAlong(Vector2& v, Axis axis, float value) { (axis == Axis::Horizontal ? v.x : v.y) = value; }

// Placement of a UI object inside its parent's rectangle, in canvas reference units (y up):
// anchors (fractions of the parent's rectangle), pivot (fraction of its own), size beyond the
// anchors' span (sizeDelta) and the pivot's offset from the anchors' reference point
// (anchoredPosition). Added to an object as a component; the object's Transform stays the one
// placement the scene knows, and this keeps it in step in both directions: changing the rectangle
// moves the Transform (and the children that hang on it), and moving the Transform (SetParent
// keeping the world position, SetPosition) is read back as a new anchored position.
class RectTransform : public Component {
 public:
  // The object's RectTransform, or null.
  static RectTransform* Of(const GameObject& object);

  Vector2 anchorMin() const { return m_anchorMin; }
  Vector2 anchorMax() const { return m_anchorMax; }
  Vector2 pivot() const { return m_pivot; }
  Vector2 sizeDelta() const { return m_sizeDelta; }
  Vector2 anchoredPosition() const;
  Vector3 anchoredPosition3D() const;
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetAnchoredPosition3D(Vector3 v);
  // Sets the size along one axis, whatever the anchors' span.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetSize(Vector2 size);

  // The rectangle in the object's own space (the pivot at the origin).
  Rect rect() const;
  Vector2 size() const;

  // Corners in world (canvas) space: bottom left, top left, top right, bottom right.
  std::array<Vector3, 4> GetWorldCorners() const;
  Vector3 worldCenter() const;
  // The world point lies inside the rectangle (rotation and scale taken into account).
  bool ContainsWorldPoint(Vector3 world) const;

  // The parent's RectTransform, or null.
  RectTransform* parentRect() const;

  // Brings the Transform in line after the parent's rectangle changed; layout and canvases call it.
  void RefreshFromParent();

 private:
  Vector2 AnchorReference() const;
  Rect ParentRect() const;
  // Takes a move of the Transform made behind this component's back as a new anchored position.
  void Pull() const;
  // Before anything changes a rectangle, the rectangles below it must have read their Transforms
  // against the old one.
  void PullSubtree() const;
  // Writes the Transform from the rectangle, then lets the children follow.
  void Apply();
  void Remember() const;

  Vector2 m_anchorMin{0.5f, 0.5f};
  Vector2 m_anchorMax{0.5f, 0.5f};
  Vector2 m_pivot{0.5f, 0.5f};
  Vector2 m_sizeDelta{100, 100};
  mutable Vector2 m_anchoredPosition;
  // What the Transform looked like when this component last read or wrote it.
  mutable Vector3 m_lastLocal;
  mutable const Transform* m_lastParent = nullptr;
  mutable bool m_bSynced = false;
};

}  // namespace engine::ui
