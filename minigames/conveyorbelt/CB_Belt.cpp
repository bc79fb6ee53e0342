/*
 * Gives the belt a drawable square and scrolls its texture. SetSpeed turns a world speed into a
 * texture offset rate, which Update applies each frame to the renderer's own material; a rate of 0
 * or a missing material leaves the frame untouched.
 */
#include "minigames/conveyorbelt/CB_Belt.h"

#include "engine/Context.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

CB_Belt::CB_Belt() = default;
CB_Belt::~CB_Belt() = default;

void CB_Belt::Awake() {
  FetchMaterial();
  engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
  if (filter == nullptr || filter->sharedMesh() != nullptr) return;
  // The filter is handed a plain pointer, so the belt must keep owning the quad for as long as the
  // filter uses it.
  m_quad = std::make_unique<engine::Mesh>("ConveyorBelt");
  m_quad->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
  m_quad->SetTriangles({0, 1, 2, 0, 2, 3});
  m_quad->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  const engine::Color grey = engine::Color::FromBytes(96, 92, 88);
  m_quad->SetColors({grey, grey, grey, grey});
  filter->SetSharedMesh(m_quad.get());
}

void CB_Belt::FetchMaterial() { m_mainMaterial = GetComponent<engine::MeshRenderer>(); }

engine::Material* CB_Belt::mainMaterial() const {
  engine::MeshRenderer* renderer = m_mainMaterial.Get();
  return renderer != nullptr ? renderer->material() : nullptr;
}

void CB_Belt::SetSpeed(float fSpeed) {
  // The lookup is repeated for a call that comes while no renderer has been found yet. Speed 256
  // on a texture 1024 high gives 0.25 offsets a second.
  if (!m_mainMaterial) FetchMaterial();
  const engine::Material* material = mainMaterial();
  const engine::Texture2D* texture = material != nullptr ? material->mainTexture().get() : nullptr;
  // Without a texture there is nothing to scroll.
  m_fSpeed = texture != nullptr && texture->height() > 0 ? fSpeed / static_cast<float>(texture->height()) : 0;
}

void CB_Belt::Update() {
  engine::Material* material = m_fSpeed != 0 ? mainMaterial() : nullptr;
  if (material == nullptr) return;
  engine::Vector2 vOffset = material->mainTextureOffset();
  vOffset.y -= m_fSpeed * static_cast<float>(context().time().deltaTime());
  material->SetMainTextureOffset(vOffset);
}
