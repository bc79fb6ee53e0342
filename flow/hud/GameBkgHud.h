#pragma once

#include <array>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
namespace ui {
class Image;
class Sprite;
}  // namespace ui
}  // namespace engine

// The background behind every screen but the mini-games' (HUD background): its picture follows
// whether a party runs.
class GameBkgHud : public engine::Component {
 public:
  static constexpr int kSpriteNoParty = 0;
  static constexpr int kSpriteParty = 1;

  void UpdateBkg();
  const engine::ui::Image* bkgImg() const { return m_bkgImg.Get(); }
  const std::shared_ptr<const engine::ui::Sprite>& bkgSprite(int n) const { return m_bkgSprites.at(n); }

  static void Build(engine::GameObject& root);

 protected:
  void Start() override { UpdateBkg(); }

 private:
  engine::Ref<engine::ui::Image> m_bkgImg;
  std::array<std::shared_ptr<const engine::ui::Sprite>, 2> m_bkgSprites;
};
