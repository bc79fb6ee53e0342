/*
 * Runs the layout pass under a root and answers what size an object needs. Collect turns the
 * scene's tracked groups and fitters into one depth-first list, which the pass walks backwards to
 * measure and forwards to place. Results travel up through the totals each group stores, read back
 * by LayoutUtility, and down through the rectangles that SetLayout writes. One axis is finished
 * completely before the next begins.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

// A disabled element is treated as absent, so the lookups fall through to the next source.
const LayoutElement* ElementOf(const GameObject& go) {
  const LayoutElement* e = go.GetComponent<LayoutElement>();
  return e != nullptr && e->enabled() ? e : nullptr;
}

const LayoutGroup* GroupOf(const GameObject& go) {
  const LayoutGroup* g = go.GetComponent<LayoutGroup>();
  return g != nullptr && g->enabled() ? g : nullptr;
}

// The first enabled source wins: a group hides a text on the same object, and a text hides an
// image.
float ContentPreferred(const GameObject& go, Axis axis) {
  if (const LayoutGroup* group = GroupOf(go)) return group->preferredSize(axis);
  if (const TextGraphic* text = go.GetComponent<TextGraphic>(); text != nullptr && text->enabled())
    return axis == Axis::Horizontal ? text->preferredWidth() : text->preferredHeight();
  if (const Image* image = go.GetComponent<Image>(); image != nullptr && image->enabled() && image->sprite())
    return static_cast<float>(axis == Axis::Horizontal ? image->sprite()->width() : image->sprite()->height());
  return 0;
}

// The pass reaches an object from the root through objects that are active and have a rectangle.
bool Reached(const GameObject& go, const RectTransform& root) {
  if (!go.activeInHierarchy()) return false;
  // The root itself passes at once. Running out of parents means the object lies outside the
  // root's subtree; a link without a rectangle cuts off everything below it.
  for (const Transform* t = &go.transform(); t != &root.transform(); t = t->parent())
    if (t == nullptr || RectTransform::Of(t->gameObject()) == nullptr) return false;
  return true;
}

// An object the pass acts on: its enabled layout group and size fitter, as the pass finds them.
struct LayoutNode {
  LayoutGroup* group;
  ContentSizeFitter* fitter;
};

// Only objects with a layout group or a size fitter do anything in the pass: they are found from
// the scene's lists of those rather than by walking the subtree, and kept in depth-first order.
std::vector<LayoutNode> Collect(RectTransform& root) {
  Scene& scene = root.gameObject().scene();
  std::vector<GameObject*> objects;
  for (const TrackedKind kind : {TrackedKind::LayoutGroup, TrackedKind::ContentSizeFitter})
    for (Component* c : scene.Tracked(kind))
      if (Reached(c->gameObject(), root)) objects.push_back(&c->gameObject());
  std::sort(objects.begin(), objects.end(),
            [&scene](const GameObject* a, const GameObject* b) { return scene.InSceneOrder(*a, *b); });
  // An object with both a group and a fitter was found twice. Sorting has put the two entries side
  // by side, which std::unique needs.
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  std::vector<LayoutNode> nodes;
  for (GameObject* go : objects) {
    LayoutGroup* group = go->GetComponent<LayoutGroup>();
    ContentSizeFitter* fitter = go->GetComponent<ContentSizeFitter>();
    // Disabled components become null here, and the pass skips null members.
    nodes.push_back({group != nullptr && group->enabled() ? group : nullptr,
                     fitter != nullptr && fitter->enabled() ? fitter : nullptr});
  }
  return nodes;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, Axis axis) {
  const GameObject& go = rect.gameObject();
  if (const LayoutElement* e = ElementOf(go)) {
    const float v = axis == Axis::Horizontal ? e->minWidth() : e->minHeight();
    // A negative value means the element leaves this size unset.
    if (v >= 0) return v;
  }
  if (const LayoutGroup* group = GroupOf(go)) return group->minSize(axis);
  // Text and sprites have a preferred size but impose no minimum.
  return 0;
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, Axis axis) {
  const GameObject& go = rect.gameObject();
  float preferred = -1;
  if (const LayoutElement* e = ElementOf(go))
    preferred = axis == Axis::Horizontal ? e->preferredWidth() : e->preferredHeight();
  if (preferred < 0) preferred = ContentPreferred(go, axis);
  // The minimum wins over a smaller preference: a minimum of 80 with a text 50 wide gives 80.
  return std::max(GetMinSize(rect, axis), preferred);
}

void ContentSizeFitter::Fit(Axis axis) {
  const FitMode mode = axis == Axis::Horizontal ? m_eHorizontal : m_eVertical;
  if (mode == FitMode::Unconstrained) return;
  RectTransform& rect = gameObject().GetOrAddComponent<RectTransform>();
  const float size =
      mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
  // Goes through the anchors, so a stretched rectangle also ends up at exactly this size.
  rect.SetSizeWithCurrentAnchors(axis, size);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  const std::vector<LayoutNode> nodes = Collect(root);
  for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    // Reversed depth-first order reaches descendants before their ancestors, so a group reads
    // totals already computed for this axis.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      // The group comes before the fitter on the same object, since the fitter reads the totals
      // just stored.
      if (it->group != nullptr) it->group->CalculateLayout(axis);
      if (it->fitter != nullptr) it->fitter->Fit(axis);
    }
    // Forward order gives a nested group its final size from its parent before it divides that
    // size among its own children.
    for (const LayoutNode& node : nodes)
      if (node.group != nullptr) node.group->SetLayout(axis);
  }
}

}  // namespace engine::ui
