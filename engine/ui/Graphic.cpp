/*
 * Ties a graphic to its rectangle, its canvas and the pointer, climbing the transform parents to
 * find the canvas and the masks, and asking CanvasGroup for inherited alpha and raycast
 * permission.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Graphic::Awake() { gameObject().GetOrAddComponent<RectTransform>(); }

RectTransform& Graphic::rectTransform() const { return gameObject().GetOrAddComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
  // Which canvas is nearest depends on the hierarchy alone: found again only after it changed.
  const std::uint64_t version = gameObject().scene().structureVersion();
  // A null result is cached too, so a graphic outside any canvas does not climb again until the
  // version moves.
  if (m_canvasAt == version) return m_canvas;
  m_canvas = nullptr;
  for (const Transform* t = &transform(); t != nullptr && m_canvas == nullptr; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c != nullptr && c->enabled()) m_canvas = c;
  m_canvasAt = version;
  return m_canvas;
}

Color Graphic::EffectiveColor() const {
  Color c = m_color;
  c.a *= CanvasGroup::EffectiveAlpha(gameObject());
  return c;
}

bool Graphic::Raycast(Vector3 world) const {
  if (!m_bRaycastTarget || !isActiveAndEnabled()) return false;
  if (!rectTransform().ContainsWorldPoint(world)) return false;
  // The climb starts at the graphic's own object, so a mask beside it clips it too; a disabled
  // mask or one without a RectTransform clips nothing.
  for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
    const Mask* mask = t->gameObject().GetComponent<Mask>();
    if (mask == nullptr || !mask->enabled()) continue;
    const RectTransform* clip = RectTransform::Of(t->gameObject());
    if (clip != nullptr && !clip->ContainsWorldPoint(world)) return false;
  }
  if (!CanvasGroup::AllowsRaycasts(gameObject())) return false;
  // Runs last, so overrides see only points already inside the rectangle and its masks.
  return IsRaycastLocationValid(world);
}

}  // namespace engine::ui
