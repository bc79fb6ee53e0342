/*
 * Collects the objects below a root as curve nodes, gives each a time and a rotation, and loads
 * them into the interpolator on the same object. Init gathers the nodes once; FollowSpline
 * rebuilds the curve from that stored list, so objects added below the root later are not picked
 * up.
 */
#include "toolkit/mesh/SplineController.h"

#include <algorithm>

#include "engine/Transform.h"
#include "toolkit/debug/qvCultureCompare.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

void SplineController::Init() {
  mSplineInterp = GetComponent<SplineInterpolator>();
  // The nodes are taken before the root is hidden, because GetTransforms lists active objects.
  mTransforms = GetTransforms().value_or(NodeList{});
  if (HideOnExecute) DisableTransforms();
  if (AutoStart && !mTransforms.empty()) SetupAndStart();
}

void SplineController::FollowSpline() {
  if (!mTransforms.empty()) SetupAndStart();
}

void SplineController::SetupAndStart() {
  if (!mSplineInterp) return;
  SetupSplineInterpolator(*mSplineInterp, mTransforms);
  mSplineInterp->StartInterpolation(nullptr, true, WrapMode);
}

void SplineController::Reset() {
  if (mSplineInterp) mSplineInterp->Reset();
}

Vector3 SplineController::GetPositionAtTime(float fTime) const {
  return mSplineInterp ? mSplineInterp->GetHermiteAtTime(fTime) : Vector3{};
}

std::optional<SplineController::NodeList> SplineController::GetTransforms() const {
  if (!SplineRoot) return std::nullopt;
  NodeList nodes;
  SplineRoot->VisitDepthFirst(false, [&](GameObject& go) {
    if (&go != SplineRoot.Get()) nodes.emplace_back(&go);
    return true;
  });
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const auto& a, const auto& b) { return qvCultureCompare(a->name(), b->name()) < 0; });
  return nodes;
}

void SplineController::DisableTransforms() {
  if (SplineRoot) SplineRoot->SetActive(false);
}

// In TANGENT mode a node looks towards the next one. The last node looks at the first on a closed
// curve and keeps its own rotation on an open one, having nothing ahead of it.
Quaternion SplineController::NodeRotation(const std::vector<GameObject*>& nodes, std::size_t i) const {
  const engine::Transform& node = nodes[i]->transform();
  if (OrientationMode == eOrientationMode::NODE) return node.rotation();
  const bool last = i + 1 == nodes.size();
  if (last && !AutoClose) return node.rotation();
  const engine::Transform& next = nodes[last ? 0 : i + 1]->transform();
  return Quaternion::LookRotation(next.position() - node.position(), node.up());
}

void SplineController::SetupSplineInterpolator(SplineInterpolator& interp, const NodeList& trans) const {
  interp.Reset();
  // A node destroyed since it was found is gone from the curve.
  std::vector<GameObject*> nodes;
  for (const auto& node : trans)
    if (node) nodes.push_back(node.Get());
  const int n = static_cast<int>(nodes.size());
  // A closed curve has one more segment, the way back to the first node. With Duration 10 and five
  // nodes, closed gives steps of 2 and the join at 10; open gives steps of 2.5 with the last node
  // at 10.
  const float step = Duration / static_cast<float>(n - 1 + (AutoClose ? 1 : 0));
  for (std::size_t i = 0; i < nodes.size(); ++i)
    interp.AddPoint(nodes[i]->transform().localPosition(), NodeRotation(nodes, i), step * static_cast<float>(i),
                    engine::Vector2{0, 1});
  if (AutoClose) interp.SetAutoCloseMode(step * static_cast<float>(n));
}
