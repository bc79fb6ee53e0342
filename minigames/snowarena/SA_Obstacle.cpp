/*
 * Reports contacts with the arena's obstacles to the controller and walks the snowmen along their
 * paths. Setup supplies the callbacks and the path and has to come before any movement.
 * UpdateObstacle then heads for the next point and has ComputeNextCell choose another each time it
 * gets there.
 */
#include "minigames/snowarena/SA_Obstacle.h"

#include <cmath>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "minigames/snowarena/SA_Snowball.h"

void SA_Obstacle::Setup(SA_ObstacleType type, CanMoveDlg canMove, BallHitDlg onBallHit) {
  m_obstacleType = type;
  m_canMove = std::move(canMove);
  m_onBallHit = std::move(onBallHit);
}

void SA_Obstacle::CatchBall() {
  if (engine::Animator* animator = m_animator.Get()) animator->SetTrigger("gotcha");
}

void SA_Obstacle::OnTriggerEnter2D(engine::Collider2D& other) {
  if (m_onBallHit) m_onBallHit(*this, other.gameObject().GetComponent<SA_Snowball>());
}

// --- Snowman ------------------------------------------------------------------------------------

void SA_MobileObstacle::Setup(SA_ObstacleType type, CanMoveDlg canMove, BallHitDlg onBallHit,
                              std::vector<engine::Vector2> path, int nStartCell, bool bReverse, float fSpeed) {
  SA_Obstacle::Setup(type, std::move(canMove), std::move(onBallHit));
  m_vPath = std::move(path);
  m_nCurrentCell = nStartCell;
  m_bReverse = bReverse;
  m_fSpeed = fSpeed;
  // ComputePath ends a ring with its start cell again, and the same cell gives the same centre, so
  // an exact comparison is enough here.
  m_bLoop = !m_vPath.empty() && m_vPath.front().x == m_vPath.back().x && m_vPath.front().y == m_vPath.back().y;
  ComputeNextCell();
}

// A ring's last point repeats its first, so wrapping round skips it: with five points, index 4
// leads to 1, and in reverse 0 leads to 3. A chain turns instead, from 4 back to 3.
void SA_MobileObstacle::ComputeNextCell() {
  const int L = static_cast<int>(m_vPath.size());
  const int c = m_nCurrentCell;
  // A path of one point (a group the records' check refuses) leaves the snowman where it is.
  if (L < 2) {
    m_nNextCell = c;
    return;
  }
  if (m_bReverse) {
    if (c > 0) {
      m_nNextCell = c - 1;
    } else if (m_bLoop) {
      m_nNextCell = L - 2;
    } else {
      m_bReverse = false;
      m_nNextCell = 1;
    }
    return;
  }
  if (c < L - 1) {
    m_nNextCell = c + 1;
  } else if (m_bLoop) {
    m_nNextCell = 1;
  } else {
    m_bReverse = true;
    m_nNextCell = L - 2;
  }
}

void SA_MobileObstacle::UpdateObstacle() {
  if (!m_canMove || !m_canMove() || m_vPath.size() < 2) return;
  float d = m_fSpeed * static_cast<float>(context().time().deltaTime());
  const engine::Vector3 vPos = transform().position();
  engine::Vector2 p{vPos.x, vPos.y};
  // Distance left over at a point is spent on the next leg: with 30 to go and the point 20 away,
  // the snowman takes the point and walks 10 further.
  while (d > 0) {
    const engine::Vector2 target = m_vPath[static_cast<std::size_t>(m_nNextCell)];
    const float dx = target.x - p.x, dy = target.y - p.y;
    const float fDist = std::sqrt(dx * dx + dy * dy);
    // With d above zero, this also proves fDist is above zero, so the division below cannot be by
    // zero.
    if (d < fDist) {
      p = {p.x + dx / fDist * d, p.y + dy / fDist * d};
      break;
    }
    p = target;
    m_nCurrentCell = m_nNextCell;
    ComputeNextCell();
    d -= fDist;
  }
  const SA_SnowArenaTypes::Rect& area = SA_SnowArenaTypes::CurrentAreas().s_gameArea;
  transform().SetPosition({p.x, p.y, SA_SnowArenaTypes::Depth(area, p.y)});
}
