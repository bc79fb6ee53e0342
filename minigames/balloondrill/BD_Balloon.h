#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventData.h"

namespace engine {
class Animator;
class Catalogue;
class CircleCollider2D;
class GameObject;
class ParticleSystem;
class SpriteRenderer;
namespace ui {
class Sprite;
}
}  // namespace engine

// One balloon: it rises along its band's direction, drifts with the wind, bursts when touched
// while the game is playing and goes back to its pool at the end of the burst or above the top
// of the screen.
class BD_Balloon : public engine::Component, public engine::ui::IPointerDownHandler {
 public:
  using GetSpeedMulDlg = std::function<float()>;
  using GetMoveModificatorDlg = std::function<engine::Vector2()>;
  using DeleteActionDlg = std::function<void(BD_Balloon&)>;
  using CanDestroyBalloonDlg = std::function<bool()>;
  using IsGoodTouchDlg = std::function<bool(int nColorId, engine::Vector3 vBalloonPos)>;

  static constexpr const char* TEMPLATE = "BD_Balloon";
  // A balloon this high in the world has left the screen.
  static constexpr float DELETE_HEIGHT = 2000;
  static constexpr const char* SCENE_DATA = "SceneData/BalloonDrill";

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // One sprite and one colour per colour number.
  std::vector<std::shared_ptr<const engine::ui::Sprite>> m_spritesArray;
  std::vector<engine::Color> m_colorArray;
  engine::Ref<engine::SpriteRenderer> m_balloonSprite;
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::CircleCollider2D> m_collider;
  engine::Ref<engine::ParticleSystem> m_explosionFlatFx;
  std::vector<engine::Ref<engine::SpriteRenderer>> m_explosionSprites;

  int colorId() const { return m_nColorId; }
  float fSpeed() const { return m_fSpeed; }
  engine::Vector2 vDir() const { return m_vDir; }

  void Setup(int nColorId, engine::Vector2 vDir, float fSpeed, GetSpeedMulDlg getSpeedMul,
             GetMoveModificatorDlg getMoveModificator, DeleteActionDlg deleteAction,
             CanDestroyBalloonDlg canDestroyBalloon, IsGoodTouchDlg isGoodTouch);
  void SetColorId(int nColorId);
  void DeleteBalloon();
  void OnEndExplodeAnim();

  // A touch on the balloon's collider.
  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void Touch();

 protected:
  void Awake() override;
  void Update() override;

 private:
  int m_nColorId = 0;
  GetSpeedMulDlg m_getSpeedMul;
  GetMoveModificatorDlg m_getMoveModificator;
  DeleteActionDlg m_deleteAction;
  IsGoodTouchDlg m_isGoodTouch;
  CanDestroyBalloonDlg m_canDestroyBalloon;
  float m_fSpeed = 0;
  engine::Vector2 m_vDir;
};
