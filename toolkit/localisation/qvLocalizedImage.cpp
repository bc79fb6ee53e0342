/*
 * Passes the sprite on the object's UI image to the base class at wake-up, then writes the base's
 * current sprite back on each refresh.
 */
#include "toolkit/localisation/qvLocalizedImage.h"

#include "engine/GameObject.h"

void qvLocalizedImage::Awake() {
  m_imageComponent = GetComponent<engine::ui::Image>();
  engine::ui::Image* image = m_imageComponent.Get();
  Init(image != nullptr ? image->sprite() : Sprite());
}

void qvLocalizedImage::UpdateImageComponent() {
  if (engine::ui::Image* image = m_imageComponent.Get()) image->SetSprite(m_sprite);
}

void qvLocalizedImage::OnRelease() {
  qvLocalizedImageBase::OnRelease();
  m_imageComponent.Reset();
}
