#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/physics/Collider2D.h"
#include "minigames/snowarena/SA_SnowArenaTypes.h"

namespace engine {
class Animator;
}
class SA_Snowball;

// An obstacle of the arena: a snowball that touches it stops. The fixed ones stand still; the
// snowmen (SA_MobileObstacle) walk their path while play lasts.
class SA_Obstacle : public engine::Component, public engine::ITriggerEnter2DHandler {
 public:
  using BallHitDlg = std::function<void(SA_Obstacle&, SA_Snowball*)>;
  using CanMoveDlg = std::function<bool()>;

  engine::Ref<engine::Animator> m_animator;

  void Setup(SA_ObstacleType type, CanMoveDlg canMove, BallHitDlg onBallHit);
  // The snowman's catch ("gotcha").
  void CatchBall();
  // A contact without a snowball (another layer set up wrongly) still reaches the controller.
  void OnTriggerEnter2D(engine::Collider2D& other) override;

  SA_ObstacleType obstacleType() const { return m_obstacleType; }

 protected:
  void Update() override { UpdateObstacle(); }
  // The per-frame step: nothing for a fixed obstacle.
  virtual void UpdateObstacle() {}

  BallHitDlg m_onBallHit;
  CanMoveDlg m_canMove;
  SA_ObstacleType m_obstacleType = SA_ObstacleType::nomobile;
};

// A snowman: walks its path at its speed, back and forth along a chain, round and round a ring.
class SA_MobileObstacle : public SA_Obstacle {
 public:
  void Setup(SA_ObstacleType type, CanMoveDlg canMove, BallHitDlg onBallHit, std::vector<engine::Vector2> path,
             int nStartCell, bool bReverse, float fSpeed);
  void ComputeNextCell();

  const std::vector<engine::Vector2>& vPath() const { return m_vPath; }
  int nCurrentCell() const { return m_nCurrentCell; }
  int nNextCell() const { return m_nNextCell; }
  bool bReverse() const { return m_bReverse; }
  bool bLoop() const { return m_bLoop; }
  float fSpeed() const { return m_fSpeed; }

 protected:
  void UpdateObstacle() override;

 private:
  std::vector<engine::Vector2> m_vPath;
  int m_nCurrentCell = 0;
  int m_nNextCell = 0;
  bool m_bReverse = false;
  float m_fSpeed = 0;
  bool m_bLoop = false;
};
