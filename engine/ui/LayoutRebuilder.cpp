#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

const LayoutElement* ElementOf(const GameObject& go) {
  const LayoutElement* e = go.GetComponent<LayoutElement>();
  return e != nullptr && e->enabled() ? e : nullptr;
}

const LayoutGroup* GroupOf(const GameObject& go) {
  const LayoutGroup* g = go.GetComponent<LayoutGroup>();
  return g != nullptr && g->enabled() ? g : nullptr;
}

float ContentPreferred(const GameObject& go, Axis axis) {
  if (const LayoutGroup* group = GroupOf(go)) return group->preferredSize(axis);
  if (const TextGraphic* text = go.GetComponent<TextGraphic>(); text != nullptr && text->enabled())
    return axis == Axis::Horizontal ? text->preferredWidth() : text->preferredHeight();
  if (const Image* image = go.GetComponent<Image>(); image != nullptr && image->enabled() && image->sprite())
    return static_cast<float>(axis == Axis::Horizontal ? image->sprite()->width() : image->sprite()->height());
  return 0;
}

void Collect(RectTransform& rect, std::vector<RectTransform*>& out) {
  if (!rect.gameObject().activeInHierarchy()) return;
  out.push_back(&rect);
  for (Transform* child : rect.transform().children())
    if (RectTransform* r = RectTransform::Of(child->gameObject())) Collect(*r, out);
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, Axis axis) {
  const GameObject& go = rect.gameObject();
  if (const LayoutElement* e = ElementOf(go)) {
    const float v = axis == Axis::Horizontal ? e->minWidth() : e->minHeight();
    if (v >= 0) return v;
  }
  if (const LayoutGroup* group = GroupOf(go)) return group->minSize(axis);
  return 0;
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, Axis axis) {
  const GameObject& go = rect.gameObject();
  float preferred = -1;
  if (const LayoutElement* e = ElementOf(go))
    preferred = axis == Axis::Horizontal ? e->preferredWidth() : e->preferredHeight();
  if (preferred < 0) preferred = ContentPreferred(go, axis);
  return std::max(GetMinSize(rect, axis), preferred);
}

void ContentSizeFitter::Fit(Axis axis) {
  const FitMode mode = axis == Axis::Horizontal ? m_eHorizontal : m_eVertical;
  if (mode == FitMode::Unconstrained) return;
  RectTransform& rect = gameObject().GetOrAddComponent<RectTransform>();
  const float size =
      mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
  rect.SetSizeWithCurrentAnchors(axis, size);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  std::vector<RectTransform*> order;
  Collect(root, order);
  for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      GameObject& go = (*it)->gameObject();
      if (LayoutGroup* group = go.GetComponent<LayoutGroup>(); group != nullptr && group->enabled())
        group->CalculateLayout(axis);
      if (ContentSizeFitter* fitter = go.GetComponent<ContentSizeFitter>(); fitter != nullptr && fitter->enabled())
        fitter->Fit(axis);
    }
    for (RectTransform* rect : order)
      if (LayoutGroup* group = rect->gameObject().GetComponent<LayoutGroup>(); group != nullptr && group->enabled())
        group->SetLayout(axis);
  }
}

}  // namespace engine::ui
