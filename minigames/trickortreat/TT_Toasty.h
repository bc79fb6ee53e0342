#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventData.h"

namespace engine {
class Animator;
class Catalogue;
}  // namespace engine

// The character the player drags around the area: a pickup plays "GetCandy", a hit "Wrong" and
// a while of invincibility (game time). It moves only while the controller lets it, its centre
// keeping the offset to the pointer it had when the drag began (none when the drag began while
// it could not move).
class TT_Toasty : public engine::Component,
                  public engine::ui::IBeginDragHandler,
                  public engine::ui::IDragHandler,
                  public engine::ui::IEndDragHandler {
 public:
  static constexpr const char* TEMPLATE = "TT_Toasty";
  static constexpr float DRAG_DEPTH = 30;

  static void RegisterTemplates(engine::Catalogue& catalogue);

  engine::Ref<engine::Animator> m_animator;

  // Properties.
  void canMove(std::function<bool()> dlg) { m_canMove = std::move(dlg); }
  void fInvincibleTime(float fTime) { m_fInvincibleTime = fTime; }
  float fHitTimer() const { return m_fHitTimer; }
  engine::Vector3 offsetToMouse() const { return _offsetToMouse; }
  bool bDragged() const { return m_bDragged; }

  void GetCandy();
  void GetHit();
  bool IsInvincible() const { return m_fHitTimer > 0; }

  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;
  void SetupBeginDrag(engine::Vector2 vScreen);

  // The pointer's world point at that depth, through the main camera (the screen point itself
  // without one).
  static engine::Vector3 ScreenToWorld(engine::Vector2 vScreen, float fDepth);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool CanMove() const { return m_canMove && m_canMove(); }

  std::function<bool()> m_canMove;
  engine::Vector3 _startPosition;
  engine::Vector3 _offsetToMouse;
  float m_fHitTimer = -1;
  float m_fInvincibleTime = 2;
  // One character per device: it is the dragged element while this is set.
  bool m_bDragged = false;
};
