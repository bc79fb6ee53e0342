#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "account/party/PartyTypes.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Button;
class Image;
class Sprite;
}  // namespace ui
}  // namespace engine

// One building of the hub: its picture by day or night, with a notification look when it has
// one, and a party type's own picture while such a party runs.
class MainPlaceBatiment : public engine::Component, public IScreenContract {
 public:
  using SpritePtr = std::shared_ptr<const engine::ui::Sprite>;
  static constexpr const char* kTemplateName = "MainPlace/Batiment";
  static constexpr std::size_t kPartyTypes = 4;

  void SetBatimentSprite(bool bDay);
  void SetNotificationSprite(bool bEnable);

  engine::ui::Button* btn() const { return m_btn.Get(); }
  const engine::ui::Image* batimentImage() const { return m_batimentImage.Get(); }
  // Day, night, and (when given) day and night with a notification.
  void batimentSprites(std::vector<SpritePtr> sprites) { m_batimentSprite = std::move(sprites); }
  void specialEventSprite(PartyTypes::PartyType eType, SpritePtr sprite) {
    m_specialEventSprites[static_cast<std::size_t>(eType)] = std::move(sprite);
  }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 private:
  void Show(const SpritePtr& sprite);

  engine::Ref<engine::ui::Button> m_btn;
  engine::Ref<engine::ui::Image> m_batimentImage;
  std::vector<SpritePtr> m_batimentSprite{nullptr, nullptr};
  std::array<SpritePtr, kPartyTypes> m_specialEventSprites;
  bool m_bDay = true;
};

// The construction site drawn where a building is not available yet; it plays its completion
// when the building opens.
class FxConstruction : public engine::Component, public IScreenContract {
 public:
  static constexpr const char* kUnlockTrigger = "Unlock";

  void PlayCompleteAnim();
  const engine::Animator* animator() const { return m_animator.Get(); }

  std::vector<std::string> MissingFields() const override;

  // Adds the component and its animator to a site object.
  static FxConstruction& AddTo(engine::GameObject& site);

 private:
  engine::Ref<engine::Animator> m_animator;
};
