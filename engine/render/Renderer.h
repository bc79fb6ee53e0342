#pragma once

#include <memory>

#include "engine/Component.h"

namespace engine {

class Material;

// Base of what draws its object in the world (sprites, meshes). It draws while it is enabled on
// an active object, so a whole subtree is shown or hidden by enabling its renderers; within one
// camera, higher sorting orders draw over lower ones.
class Renderer : public Component {
 public:
  int sortingOrder() const { return m_nSortingOrder; }
  void SetSortingOrder(int order) { m_nSortingOrder = order; }
  // Drawn this frame, as far as the game's state says.
  bool isVisible() const { return isActiveAndEnabled(); }

  // The material as assigned, possibly shared with other renderers.
  Material* sharedMaterial() const { return m_material.get(); }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own material: the shared one is copied on first use, so that a change
  // (a belt's scrolling, a line's colour) shows on this renderer alone. Null without a material.
  Material* material();

 private:
  std::shared_ptr<Material> m_material;
  bool m_bOwnMaterial = false;
  int m_nSortingOrder = 0;
};

}  // namespace engine
