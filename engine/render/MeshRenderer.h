#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// Holds the mesh its object shows; the MeshRenderer on the same object draws it. The mesh is
// owned elsewhere (by the code that builds it) and reads absent once destroyed.
class MeshFilter : public Component {
 public:
  const Mesh* sharedMesh() const { return m_mesh.Get(); }
  void SetSharedMesh(const Mesh* mesh) { m_mesh = mesh; }

 private:
  Ref<const Mesh> m_mesh;
};

// Draws the mesh of the object's MeshFilter with its material.
class MeshRenderer : public Renderer {};

}  // namespace engine
