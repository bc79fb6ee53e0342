#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Graphic::Awake() { gameObject().GetOrAddComponent<RectTransform>(); }

RectTransform& Graphic::rectTransform() const { return gameObject().GetOrAddComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  for (const Transform* t = &transform(); t != nullptr; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c != nullptr && c->enabled()) return c;
  return nullptr;
}

Color Graphic::EffectiveColor() const {
  Color c = m_color;
  c.a *= CanvasGroup::EffectiveAlpha(gameObject());
  return c;
}

bool Graphic::Raycast(Vector3 world) const {
  if (!m_bRaycastTarget || !isActiveAndEnabled()) return false;
  if (!rectTransform().ContainsWorldPoint(world)) return false;
  for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
    const Mask* mask = t->gameObject().GetComponent<Mask>();
    if (mask == nullptr || !mask->enabled()) continue;
    const RectTransform* clip = RectTransform::Of(t->gameObject());
    if (clip != nullptr && !clip->ContainsWorldPoint(world)) return false;
  }
  if (!CanvasGroup::AllowsRaycasts(gameObject())) return false;
  return IsRaycastLocationValid(world);
}

}  // namespace engine::ui
