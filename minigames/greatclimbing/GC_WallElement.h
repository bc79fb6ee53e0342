#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "minigames/greatclimbing/GC_GreatClimbingTypes.h"
#include "minigames/greatclimbing/GC_Grip.h"
#include "toolkit/qvObjectPool.h"

namespace engine {
class Catalogue;
class SpriteRenderer;
namespace ui {
class Sprite;
}
}  // namespace engine

// One shown cell of the wall, from the wall pool: its wall sprite, its foliage and the pooled
// grips its data holds.
class GC_WallElement : public engine::Component, public GC_GreatClimbingTypes {
 public:
  using PointerDlg = GC_Grip::PointerDlg;
  static constexpr const char* TEMPLATE = "GC_WallElement";

  static void RegisterTemplates(engine::Catalogue& catalogue);

  engine::Ref<engine::SpriteRenderer> m_spriteRenderer;
  // By wallEltId.
  std::vector<std::shared_ptr<const engine::ui::Sprite>> m_wallSprite;
  engine::Ref<engine::SpriteRenderer> m_foliageSprite;

  void Setup(WallEltPtr data, qvObjectPool<GC_Grip>& gripPool, const PointerDlg& onGripClickDlg,
             const PointerDlg& onGripDownDlg, const std::function<void()>& onObstacleTouch);
  // The grips go back to their pool.
  void Clean();
  // The width of the first wall sprite, in world units: the cell size.
  float GetEltSize() const;

  const WallEltPtr& data() const { return m_data; }
  const std::vector<engine::Ref<GC_Grip>>& gripsList() const { return m_gripsList; }

 private:
  qvObjectPool<GC_Grip>* m_gripPool = nullptr;
  WallEltPtr m_data;
  std::vector<engine::Ref<GC_Grip>> m_gripsList;
};
