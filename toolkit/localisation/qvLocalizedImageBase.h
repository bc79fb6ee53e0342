#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/ui/Sprite.h"

class qvLanguageManager;

// The localised-image counterpart of qvLocalizedTextBase. Image keys are not resolved: the
// component shows the sprite it was given, refreshing it on every language switch, when it
// starts and whenever it is enabled again.
class qvLocalizedImageBase : public engine::Component {
 public:
  using Sprite = std::shared_ptr<const engine::ui::Sprite>;
  using OnTranslationUpdated = std::function<void(const Sprite&)>;

  // Given the sprite after every refresh.
  OnTranslationUpdated m_onTranslationUpdatedCbk;
  // Scene value: an image key.
  std::string m_sLocalizationID;

  void Init(const Sprite& sCurrentSpriteInImageComponent);
  void UpdateImage();
  void SetSprite(const Sprite& sprite);
  void SetLocalizationId(const std::string& sLocalizationId);

  bool hasLocalizationKey() const { return !m_sLocalizationID.empty(); }
  const Sprite& sprite() const { return m_sprite; }

 protected:
  virtual void OnRelease();
  virtual void UpdateImageComponent() = 0;

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  Sprite m_sprite;

 private:
  std::weak_ptr<qvLanguageManager> m_manager;
  engine::EventToken m_token;
  bool m_bFreshlyInitialised = false;
};
