#include "engine/render/Material.h"

namespace engine {

std::shared_ptr<Material> Material::Clone() const {
  auto copy = std::make_shared<Material>(name() + " (Instance)");
  copy->m_color = m_color;
  copy->m_mainTexture = m_mainTexture;
  copy->m_mainTextureOffset = m_mainTextureOffset;
  copy->m_mainTextureScale = m_mainTextureScale;
  return copy;
}

// The texture is an asset of its own and counts there.
std::int64_t Material::RuntimeMemorySize() const {
  return static_cast<std::int64_t>(sizeof(Material) + name().capacity());
}

}  // namespace engine
