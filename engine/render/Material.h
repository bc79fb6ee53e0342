#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Texture2D.h"

namespace engine {

// How a renderer colours what it draws: a tint and a main texture placed by an offset and a
// scale of its coordinates (a scrolling belt moves the offset every frame). Headless, the values
// are what a renderer would draw and what a test reads.
class Material final : public Asset {
 public:
  explicit Material(std::string name = "Material") : Asset(std::move(name)) {}
  // A separate material with the same values, as a renderer makes its own instance.
  std::shared_ptr<Material> Clone() const;

  Color color() const { return m_color; }
  void SetColor(Color color) { m_color = color; }
  const std::shared_ptr<const Texture2D>& mainTexture() const { return m_mainTexture; }
  void SetMainTexture(std::shared_ptr<const Texture2D> texture) { m_mainTexture = std::move(texture); }
  Vector2 mainTextureOffset() const { return m_mainTextureOffset; }
  void SetMainTextureOffset(Vector2 offset) { m_mainTextureOffset = offset; }
  Vector2 mainTextureScale() const { return m_mainTextureScale; }
  void SetMainTextureScale(Vector2 scale) { m_mainTextureScale = scale; }

  std::int64_t RuntimeMemorySize() const override;

 private:
  Color m_color = Color::White();
  std::shared_ptr<const Texture2D> m_mainTexture;
  Vector2 m_mainTextureOffset;
  Vector2 m_mainTextureScale{1, 1};
};

}  // namespace engine
