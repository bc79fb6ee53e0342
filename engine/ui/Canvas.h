#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine::ui {

class Graphic;
class RectTransform;

// The root of a screen-space UI tree, drawn over the scene. A root canvas covers the whole
// screen: its rectangle is the screen in reference units (its CanvasScaler's factor, 1 without
// one), centred on the world origin with y up, so a child at world (0, 0) sits at the screen's
// centre. Canvases draw in increasing sorting order; within one, objects draw in hierarchy order
// (parents before children, siblings in order), so later ones are on top. A nested canvas with
// overrideSorting draws its subtree at its own sorting order instead.
class Canvas : public Component {
 public:
  Canvas() : Component(TrackedKind::Canvas) {}
  int sortingOrder() const { return m_nSortingOrder; }
  void SetSortingOrder(int order) {
    m_nSortingOrder = order;
    MarkStructureDirty();
  }
  bool overrideSorting() const { return m_bOverrideSorting; }
  void SetOverrideSorting(bool override) {
    m_bOverrideSorting = override;
    MarkStructureDirty();
  }

  // No enabled canvas above this one.
  bool isRootCanvas() const;
  Canvas& rootCanvas();
  const Canvas& rootCanvas() const;
  RectTransform& rectTransform() const;

  // Screen pixels per reference unit, from the root canvas's scaler.
  float scaleFactor() const;
  // Screen pixels (bottom left, y up) to world (canvas) units and back, through the root canvas.
  Vector3 ScreenToWorldPoint(Vector2 screen) const;
  Vector2 WorldToScreenPoint(Vector3 world) const;

  // The graphics of the current device in the order they are drawn (first drawn first): what
  // hit-testing walks backwards and a renderer walks forwards.
  static std::vector<Graphic*> DrawOrder();
  // Sizes every root canvas to the screen and runs the layout pass on every canvas: positions
  // read afterwards reflect every change made so far.
  static void ForceUpdateCanvases();

 protected:
  void Awake() override;

 private:
  void FitToScreen();

  int m_nSortingOrder = 0;
  bool m_bOverrideSorting = false;
};

}  // namespace engine::ui
