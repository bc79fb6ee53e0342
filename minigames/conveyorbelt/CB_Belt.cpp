#include "minigames/conveyorbelt/CB_Belt.h"

#include "engine/Context.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

void CB_Belt::Awake() { FetchMaterial(); }

void CB_Belt::FetchMaterial() { m_mainMaterial = GetComponent<engine::MeshRenderer>(); }

engine::Material* CB_Belt::mainMaterial() const {
  engine::MeshRenderer* renderer = m_mainMaterial.Get();
  return renderer != nullptr ? renderer->material() : nullptr;
}

void CB_Belt::SetSpeed(float fSpeed) {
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
