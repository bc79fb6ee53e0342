#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/Collider2D.h"
#include "minigames/trickortreat/TT_TrickOrTreatTypes.h"

namespace engine {
class Animator;
class BoxCollider2D;
class Catalogue;
}  // namespace engine

class TT_Toasty;

// An enemy of trick or treat on a pooled instance: it moves itself each frame while the
// controller lets it and reports the character's touch. The base moves towards a target, or in a
// straight line that bounces off the game area's edges.
class TT_Enemy : public engine::Component, public engine::ITriggerEnter2DHandler {
 public:
  using EnemyDlg = std::function<void(TT_Enemy&)>;
  using CanMoveDlg = std::function<bool()>;

  static constexpr float DEFAULT_SPEED = 100;

  // --- Scene values -----------------------------------------------------------------------------
  engine::Ref<engine::Animator> m_animator;

  virtual void Setup(TT_EnemyType type, engine::Vector3 vDir, CanMoveDlg canMove, EnemyDlg onEndAction,
                     EnemyDlg onToastyHit, float fSpeed);
  // A chaser: it follows the target; its direction is zero.
  void Setup(TT_EnemyType type, TT_Toasty& target, CanMoveDlg canMove, EnemyDlg onEndAction, EnemyDlg onToastyHit,
             float fSpeed);
  void CatchPlayer();
  virtual void Kill() {}

  void OnTriggerEnter2D(engine::Collider2D& other) override;

  // The area the enemy bounces in; given by the controller before the set-up.
  void gameArea(const TT_GameArea& area) { m_gameArea = area; }
  TT_EnemyType enemyType() const { return m_enemyType; }
  engine::Vector3 vDirection() const { return m_vDirection; }
  float fSpeed() const { return m_fSpeed; }
  TT_Toasty* target() const { return m_target.Get(); }

 protected:
  void Update() override;
  bool CanMove() const { return m_canMove && m_canMove(); }
  // The straight move of one frame from the current position, bouncing off the edges; false
  // when a ghost reached an edge (its end callback ran, it did not move). nBounces counts the
  // edges met.
  bool MoveBouncing(float fDistance, int& nBounces);
  float DeltaTime() const;

  EnemyDlg m_onEndAction;
  EnemyDlg m_onToastyHit;
  CanMoveDlg m_canMove;
  TT_EnemyType m_enemyType = TT_EnemyType::ghosty;
  engine::Ref<TT_Toasty> m_target;
  engine::Vector3 m_vDirection;
  float m_fSpeed = DEFAULT_SPEED;
  TT_GameArea m_gameArea;
};

// The ghost: it enters from one side outside the area, crosses it along x once its entry
// animation has ended (harmless until then), and leaves beyond the far edge, or at once when a
// flash candy sends it away.
class TT_EnemyGhost : public TT_Enemy {
 public:
  enum class ghostState : int { appearing = 0, moving = 1, leaving = 2 };

  engine::Ref<engine::BoxCollider2D> m_boxCollider;

  void Setup(TT_EnemyType type, engine::Vector3 vDir, CanMoveDlg canMove, EnemyDlg onEndAction, EnemyDlg onToastyHit,
             float fSpeed) override;
  void Kill() override;
  void Disappear();
  void OnInAnimEnd();
  void OnOutAnimEnd();

  ghostState state() const { return m_ghostState; }
  float xGap() const { return m_xGap; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SetColliderEnabled(bool bEnabled);

  ghostState m_ghostState = ghostState::appearing;
  float m_width = 0;
  float m_xGap = 0;
};

// The pumpkin: the straight bouncing move, and its "bouncing" animation at every frame that met
// an edge.
class TT_EnemyPumpky : public TT_Enemy {
 protected:
  void Update() override;
};

// The chaser: it follows the character and faces its way; it is not held inside the area.
class TT_EnemyReaper : public TT_Enemy {
 protected:
  void Update() override;
};

// On the ghost's animated child: forwards the end events of its entry and leaving animations.
class TT_GhostWrapper : public engine::Component {
 public:
  engine::Ref<TT_EnemyGhost> m_ghost;
  void OnInAnimEnd();
  void OnOutAnimEnd();

 protected:
  void Awake() override;
};

// The templates of the three enemies.
void RegisterTrickOrTreatEnemyTemplates(engine::Catalogue& catalogue);
