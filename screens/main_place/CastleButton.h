#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
namespace ui {
class Image;
class Sprite;
}  // namespace ui
}  // namespace engine
class MainPlaceBatiment;

// The castle building's extras: the running party's champion blason and banners (the defaults
// without a party), its inactive look and caption, and the fiesta emotes.
class CastleButton : public engine::Component, public IScreenContract {
 public:
  using SpritePtr = std::shared_ptr<const engine::ui::Sprite>;

  void SetInteractableSprite(bool bInteractable);
  void SetFiestaEmotes(bool bFiestaEmotes);

  const engine::ui::Image* blason() const { return m_blason.Get(); }
  const std::vector<engine::Ref<engine::ui::Image>>& banners() const { return m_banners; }
  const engine::GameObject* descriptionText() const { return m_descriptionText.Get(); }
  const engine::GameObject* fiestaEmotes() const { return m_fiestaEmotes.Get(); }
  const engine::ui::Image* btnImg() const { return m_btnImg.Get(); }
  SpritePtr inactiveSprite() const { return m_inactiveSprite; }
  SpritePtr blasonDefault() const { return m_blasonDefault; }
  SpritePtr bannerDefault() const { return m_bannerDefault; }

  std::vector<std::string> MissingFields() const override;

  // Adds the extras to the castle building's object (made by MainPlaceBatiment::Build).
  static CastleButton& AddTo(engine::GameObject& castle);

 protected:
  void OnEnable() override;

 private:
  engine::Ref<MainPlaceBatiment> m_mainPlaceBat;
  engine::Ref<engine::ui::Image> m_btnImg;
  SpritePtr m_inactiveSprite;
  engine::Ref<engine::GameObject> m_descriptionText;
  engine::Ref<engine::ui::Image> m_blason;
  SpritePtr m_blasonDefault;
  std::vector<engine::Ref<engine::ui::Image>> m_banners;
  SpritePtr m_bannerDefault;
  engine::Ref<engine::GameObject> m_fiestaEmotes;
};

// A castle decoration showing the running party's champion emote and banner, the defaults
// otherwise.
class CastlePartyBatiment : public engine::Component, public IScreenContract {
 public:
  using SpritePtr = std::shared_ptr<const engine::ui::Sprite>;

  const engine::ui::Image* championImg() const { return m_championImg.Get(); }
  const std::vector<engine::Ref<engine::ui::Image>>& bannersImg() const { return m_bannersImg; }
  SpritePtr defaultChampion() const { return m_defaultChampion; }
  SpritePtr defaultBanner() const { return m_defaultBanner; }

  std::vector<std::string> MissingFields() const override;

  static CastlePartyBatiment& AddTo(engine::GameObject& decoration);

 protected:
  void OnEnable() override;

 private:
  engine::Ref<engine::ui::Image> m_championImg;
  SpritePtr m_defaultChampion;
  std::vector<engine::Ref<engine::ui::Image>> m_bannersImg;
  SpritePtr m_defaultBanner;
};
