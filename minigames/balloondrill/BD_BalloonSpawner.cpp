/*
 * Turns a scheduled launch into a balloon on screen. SpawnBalloon takes an instance from the pool
 * given to Init, places and scales it, then hands it the game's callbacks, through which it later
 * asks to be removed. Init has to come first: without a pool SpawnBalloon returns null and
 * DeleteBalloon does nothing.
 */
#include "minigames/balloondrill/BD_BalloonSpawner.h"

void BD_BalloonSpawner::Init(BD_Balloon::GetSpeedMulDlg getSpeedMul,
                             BD_Balloon::GetMoveModificatorDlg getMoveModificator, BalloonPool* balloonPool,
                             BD_Balloon::IsGoodTouchDlg drillBalloon,
                             BD_Balloon::CanDestroyBalloonDlg canDestroyBalloon) {
  m_getSpeedMul = std::move(getSpeedMul);
  m_getMoveModificator = std::move(getMoveModificator);
  m_balloonPool = balloonPool;
  m_drillBalloon = std::move(drillBalloon);
  m_canDestroyBalloon = std::move(canDestroyBalloon);
}

BD_Balloon* BD_BalloonSpawner::SpawnBalloon(float fPosRatio, float fSpeed, int nColorId, float fDepth) {
  if (m_balloonPool == nullptr) return nullptr;
  // The ratio is centred on the band: with a width of 900, 0.25 gives x = -225. Depths from 0 to 1
  // map to z from -10 to 10.
  const engine::Vector3 vLocal((fPosRatio - 0.5f) * m_fSize, 0, fDepth * 20 - 10);
  BD_Balloon* balloon = m_balloonPool->GetInstance(vLocal, &transform());
  if (balloon == nullptr) return nullptr;
  const float fScale = 1 - 0.5f * fDepth;
  balloon->transform().SetLocalScale({fScale, fScale, fScale});
  // The callbacks test this reference, so a balloon whose band is gone gets false instead of a
  // call into it.
  engine::Ref<BD_BalloonSpawner> self(this);
  balloon->Setup(
      nColorId, m_vDir, fSpeed, m_getSpeedMul, m_getMoveModificator,
      [self](BD_Balloon& b) {
        if (self) self->DeleteBalloon(b);
      },
      [self] { return self && self->CanDestroyBalloon(); }, m_drillBalloon);
  return balloon;
}

void BD_BalloonSpawner::DeleteBalloon(BD_Balloon& balloon) {
  if (m_balloonPool != nullptr) m_balloonPool->PoolObject(&balloon);
}

bool BD_BalloonSpawner::CanDestroyBalloon() const { return m_canDestroyBalloon && m_canDestroyBalloon(); }
