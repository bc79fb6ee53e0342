/*
 * Loads an image's sprite, sizes its rectangle and refines pointer hits by the sprite's alpha.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// A failed load still replaces the previous sprite.
void Image::SetSprite(const std::string& path) {
  m_sprite = Sprite::Load(path);
  MarkLayoutDirty();
  if (!m_sprite) LogWarning("Image on '" + name() + "': no sprite at '" + path + "'");
}

// NaN fails the comparison and so becomes 0.
void Image::SetFillAmount(float amount) { m_fFillAmount = amount >= 0 ? std::min(amount, 1.0f) : 0.0f; }

void Image::SetNativeSize() {
  if (!m_sprite) return;
  rectTransform().SetSize({static_cast<float>(m_sprite->width()), static_cast<float>(m_sprite->height())});
}

bool Image::IsRaycastLocationValid(Vector3 world) const {
  if (m_fAlphaThreshold <= 0 || !m_sprite || !m_sprite->hasAlpha()) return true;
  const Rect r = rectTransform().rect();
  if (r.width <= 0 || r.height <= 0) return false;
  const Vector3 local = transform().InverseTransformPoint(world);
  // Turns the local point into a fraction of the rectangle: with x from -100 and width 200, local
  // 50 gives 0.75.
  return m_sprite->AlphaAt((local.x - r.x) / r.width, (local.y - r.y) / r.height) >= m_fAlphaThreshold;
}

}  // namespace engine::ui
