#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Material;
class Mesh;
class MeshRenderer;
}  // namespace engine

// The belt's mesh: its texture scrolls down at the belt's speed.
class CB_Belt : public engine::Component {
 public:
  CB_Belt();
  ~CB_Belt() override;

  // The meals' speed, world units per second; the texture moves by its own height per that many.
  void SetSpeed(float fSpeed);
  float fSpeed() const { return m_fSpeed; }
  // The renderer's own material, so that the scrolling shows on this belt alone; null without one.
  engine::Material* mainMaterial() const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void FetchMaterial();

  engine::Ref<engine::MeshRenderer> m_mainMaterial;
  // A unit square the object's scale sizes, for a mesh filter that has no mesh of its own.
  std::unique_ptr<engine::Mesh> m_quad;
  // Texture offset per second.
  float m_fSpeed = 0;
};
