#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "minigames/balloondrill/BD_Balloon.h"
#include "toolkit/qvObjectPool.h"

// One launch band of the scene: balloons appear across its width and rise along its direction.
class BD_BalloonSpawner : public engine::Component {
 public:
  using BalloonPool = qvObjectPool<BD_Balloon>;

  float m_fSize = 900;           // width of the band
  engine::Vector2 m_vDir{0, 1};  // direction of rise

  void Init(BD_Balloon::GetSpeedMulDlg getSpeedMul, BD_Balloon::GetMoveModificatorDlg getMoveModificator,
            BalloonPool* balloonPool, BD_Balloon::IsGoodTouchDlg drillBalloon,
            BD_Balloon::CanDestroyBalloonDlg canDestroyBalloon);
  // Takes a balloon from the pool under the band; null when there is no pool.
  BD_Balloon* SpawnBalloon(float fPosRatio, float fSpeed, int nColorId, float fDepth);
  void DeleteBalloon(BD_Balloon& balloon);
  // Forwards to the game's; false when none is bound.
  bool CanDestroyBalloon() const;

 private:
  BD_Balloon::GetSpeedMulDlg m_getSpeedMul;
  BD_Balloon::GetMoveModificatorDlg m_getMoveModificator;
  BD_Balloon::CanDestroyBalloonDlg m_canDestroyBalloon;
  // The controller owns the pool and outlives its bands' balloons.
  BalloonPool* m_balloonPool = nullptr;
  BD_Balloon::IsGoodTouchDlg m_drillBalloon;
};
