#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Sprite.h"

namespace engine {

// Draws a sprite in the world at its object's placement, tinted by a colour.
class SpriteRenderer : public Renderer {
 public:
  const std::shared_ptr<const ui::Sprite>& sprite() const { return m_sprite; }
  void SetSprite(std::shared_ptr<const ui::Sprite> sprite) { m_sprite = std::move(sprite); }
  // The path of the sprite shown; empty without one.
  std::string spritePath() const { return m_sprite ? m_sprite->path() : std::string(); }
  Color color() const { return m_color; }
  void SetColor(Color color) { m_color = color; }

 private:
  std::shared_ptr<const ui::Sprite> m_sprite;
  Color m_color = Color::White();
};

}  // namespace engine
