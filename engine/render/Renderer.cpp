/*
 * Gives a renderer its own copy of a shared material, cloned at most once per assignment and only
 * on request.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Material.h"

namespace engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  m_material = std::move(material);
  m_bOwnMaterial = false;
}

Material* Renderer::material() {
  if (m_material && !m_bOwnMaterial) {
    m_material = m_material->Clone();
    m_bOwnMaterial = true;
  }
  return m_material.get();
}

}  // namespace engine
