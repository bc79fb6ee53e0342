/*
 * Holds a sprite and pushes it to the derived class's image through UpdateImage, the single path
 * used by Init, both setters, Start, later enables and the language event. Init joins that event
 * and keeps the token that OnRelease needs to leave it again.
 */
#include "toolkit/localisation/qvLocalizedImageBase.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "toolkit/localisation/qvLanguageManager.h"

void qvLocalizedImageBase::Init(const Sprite& sCurrentSpriteInImageComponent) {
  m_sprite = sCurrentSpriteInImageComponent;
  // A repeated Init while the joined manager still lives keeps the first subscription, so no
  // second handler is added.
  if (m_manager.expired()) {
    std::shared_ptr<qvLanguageManager> manager = qvLanguageManager::instance();
    m_manager = manager;
    m_token = manager->m_onLanguageChangedEvent.Add([self = engine::Ref<qvLocalizedImageBase>(this)] {
      if (self) self->UpdateImage();
    });
  }
  UpdateImage();
  m_bFreshlyInitialised = true;
}

void qvLocalizedImageBase::UpdateImage() {
  if (hasLocalizationKey()) engine::LogWarning("not integrated yet");
  UpdateImageComponent();
  if (m_onTranslationUpdatedCbk) m_onTranslationUpdatedCbk(m_sprite);
}

void qvLocalizedImageBase::SetSprite(const Sprite& sprite) {
  if (!hasLocalizationKey() && sprite == m_sprite) return;
  m_sLocalizationID.clear();
  m_sprite = sprite;
  UpdateImage();
}

void qvLocalizedImageBase::SetLocalizationId(const std::string& sLocalizationId) {
  if (sLocalizationId == m_sLocalizationID) return;
  m_sLocalizationID = sLocalizationId;
  m_sprite.reset();
  UpdateImage();
}

void qvLocalizedImageBase::Start() { UpdateImage(); }

void qvLocalizedImageBase::OnEnable() {
  // Init has just refreshed the image, so the first enable after it does nothing but clear the
  // flag.
  if (!m_bFreshlyInitialised) UpdateImage();
  m_bFreshlyInitialised = false;
}

void qvLocalizedImageBase::OnDestroy() { OnRelease(); }

void qvLocalizedImageBase::OnRelease() {
  if (std::shared_ptr<qvLanguageManager> manager = m_manager.lock()) manager->m_onLanguageChangedEvent.Remove(m_token);
  m_manager.reset();
}
