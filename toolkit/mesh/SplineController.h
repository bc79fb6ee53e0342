#pragma once

#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "toolkit/mesh/SplineInterpolator.h"
#include "toolkit/qvComponent.h"

// A smooth curve through the objects below SplineRoot, evenly timed over Duration and evaluated
// by the SplineInterpolator on the same object. Fields are scene data, set before Init.
class SplineController : public qvComponent {
 public:
  using NodeList = std::vector<engine::Ref<engine::GameObject>>;

  engine::Ref<engine::GameObject> SplineRoot;
  float Duration = 10;
  eOrientationMode OrientationMode = eOrientationMode::NODE;
  eWrapMode WrapMode = eWrapMode::ONCE;
  bool AutoStart = true;
  bool AutoClose = true;
  bool HideOnExecute = true;
  // Editor-view drawing only; a headless engine has no editor view to draw it in.
  bool DisplayOnDrawGizmos = true;
  int SegmentCount = 250;

  void Init();
  void FollowSpline();
  void Reset();
  // The zero vector when there is no interpolator.
  engine::Vector3 GetPositionAtTime(float fTime) const;
  // Null without SplineRoot; else the active objects below it (not itself), by name in the
  // device's text order, equal names in hierarchy order.
  std::optional<NodeList> GetTransforms() const;
  void DisableTransforms();
  void SetupSplineInterpolator(SplineInterpolator& interp, const NodeList& trans) const;

  SplineInterpolator* interpolator() const { return mSplineInterp.Get(); }
  const NodeList& transforms() const { return mTransforms; }

 private:
  void SetupAndStart();
  engine::Quaternion NodeRotation(const std::vector<engine::GameObject*>& nodes, std::size_t i) const;

  engine::Ref<SplineInterpolator> mSplineInterp;
  NodeList mTransforms;
};
