/*
 * Builds the prefab of a wall cell and fills pooled copies with a cell's sprite, grips and
 * foliage. Setup borrows grips from the pool it is given and remembers that pool, so that Clean
 * can hand them back. Setup only appends to the list of grips, so Clean must run before the same
 * element is set up again.
 */
#include "minigames/greatclimbing/GC_WallElement.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Sprite.h"
#include "flow/SceneData.h"

namespace {

// When nothing loads, a sprite of the given size is created under the same path, so the element
// still has a width to measure.
std::shared_ptr<const engine::ui::Sprite> LoadSprite(const std::string& sPath, int nWidth, int nHeight) {
  if (auto loaded = engine::ui::Sprite::Load(sPath)) return loaded;
  return engine::ui::Sprite::Create(sPath, nWidth, nHeight);
}

void BuildWallElement(engine::GameObject& root) {
  const int nSide = static_cast<int>(SceneData::Of(GC_Grip::SCENE_DATA).Float("WallElt.Size", 384));
  auto& renderer = root.AddComponent<engine::SpriteRenderer>();
  engine::GameObject& foliage = root.scene().CreateObject("Foliage", &root.transform());
  foliage.transform().SetLocalPosition({0, 0, -5});
  auto& foliageRenderer = foliage.AddComponent<engine::SpriteRenderer>();
  foliageRenderer.SetSprite(LoadSprite("Sprites/GreatClimbing/Foliage", nSide / 2, nSide / 2));
  auto& element = root.AddComponent<GC_WallElement>();
  element.m_spriteRenderer = &renderer;
  element.m_foliageSprite = &foliageRenderer;
  // The position in this list is the wallEltId that Setup looks up.
  for (int i = 0; i < 2; ++i)
    element.m_wallSprite.push_back(LoadSprite("Sprites/GreatClimbing/Wall_" + std::to_string(i), nSide, nSide));
  renderer.SetSprite(element.m_wallSprite.front());
}

}  // namespace

void GC_WallElement::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildWallElement);
}

// Measures the first sprite whichever one is shown, so all wall types share one cell size; without
// a sprite the size is 1, not 0.
float GC_WallElement::GetEltSize() const {
  if (m_wallSprite.empty() || !m_wallSprite.front()) return 1;
  return static_cast<float>(m_wallSprite.front()->width());
}

void GC_WallElement::Setup(WallEltPtr data, qvObjectPool<GC_Grip>& gripPool, const PointerDlg& onGripClickDlg,
                           const PointerDlg& onGripDownDlg, const std::function<void()>& onObstacleTouch) {
  m_data = std::move(data);
  m_gripPool = &gripPool;
  if (!m_data) return;
  const auto nSprite = static_cast<std::size_t>(m_data->wallEltId);
  // An id beyond the list leaves the sprite as it was.
  if (m_spriteRenderer && nSprite < m_wallSprite.size()) m_spriteRenderer->SetSprite(m_wallSprite[nSprite]);
  const float S = GetEltSize();
  for (std::size_t i = 0; i < m_data->gripsArray.size(); ++i) {
    GC_Grip* grip = gripPool.GetInstance(&transform());
    // The pool may give no grip; that one is skipped, so m_gripsList can be shorter than
    // gripsArray.
    if (grip == nullptr) continue;
    grip->gameObject().SetName("GripRoot_" + std::to_string(m_data->nX) + "_" + std::to_string(m_data->nY) + "_" +
                               std::to_string(i));
    // The pointer given to the grip shares ownership of the whole cell, so the cell lives as long
    // as a grip holds it. gripsArray must not grow meanwhile, as that could move its elements.
    const GripData& gripData = m_data->gripsArray[i];
    // vPos counts from the cell's corner and the local position from its centre: with S = 384,
    // 0.75 becomes 288 - 192 = 96.
    grip->transform().SetLocalPosition({S * gripData.vPos.x - S / 2, S * gripData.vPos.y - S / 2, -10});
    // The grip's data lives in the cell, which the configuration's cache keeps.
    grip->Setup(std::shared_ptr<GripData>(m_data, &m_data->gripsArray[i]), onGripClickDlg, onGripDownDlg,
                onObstacleTouch);
    m_gripsList.emplace_back(grip);
  }
  if (engine::SpriteRenderer* foliage = m_foliageSprite.Get()) {
    foliage->gameObject().SetActive(m_data->bHaveFoliage);
    foliage->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, static_cast<float>(m_data->foliageRotation)));
  }
}

// Grips that no longer exist are passed over. m_data stays, so data() still returns the last cell.
void GC_WallElement::Clean() {
  for (const auto& ref : m_gripsList)
    if (GC_Grip* grip = ref.Get(); grip != nullptr && m_gripPool != nullptr) m_gripPool->PoolObject(grip);
  m_gripsList.clear();
}
