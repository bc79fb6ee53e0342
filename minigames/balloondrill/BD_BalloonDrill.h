#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "minigames/balloondrill/BD_Balancing.h"
#include "minigames/balloondrill/BD_Balloon.h"
#include "minigames/balloondrill/BD_BalloonDrillNetworkConfig.h"
#include "minigames/balloondrill/BD_BalloonDrillTypes.h"
#include "minigames/balloondrill/BD_BalloonSpawner.h"
#include "minigames/balloondrill/BalloonDrillHud.h"
#include "minigames/balloondrill/WindFx.h"
#include "minigames/framework/MiniGame.h"
#include "toolkit/qvObjectPool.h"

namespace engine {
class Animator;
class Catalogue;
}  // namespace engine

// The balloon drill: balloons of several colours rise from a launch band; touching one of the
// objective's colour scores, touching any other costs points, and from time to time the wind
// blows them sideways. Both devices launch the same balloons from the host's seeds; the host
// plays the bot from its curves.
class BD_BalloonDrill : public MiniGame, public BD_BalloonDrillTypes {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/BalloonDrill";
  static constexpr int BALLOON_POOL_SIZE = 100;
  static constexpr float CLOUD_PERIOD = 5;

  static void Build(engine::GameObject& root);

  // --- Scene values -----------------------------------------------------------------------------
  int m_nGoodBalloonPointsWin = 100;
  int m_nBadBalloonPointsLost = 50;
  engine::Ref<BD_Balancing> m_balloonDrillBalancing;
  engine::Ref<BD_Balloon> m_balloonPrefab;
  std::vector<engine::Ref<BD_BalloonSpawner>> m_balloonSpawner;
  std::string m_networkConfigPrefab = BD_BalloonDrillNetworkConfig::TEMPLATE;
  engine::Ref<engine::Animator> m_cloudAnimator;
  engine::Ref<WindFx> m_windFx;

  // --- MiniGame ---------------------------------------------------------------------------------
  void Init() override;
  void Clean() override;
  std::optional<StatsDic> ComputeStatsDic() override;
  void StartGame() override;
  void InitWarmUp() override;
  void UpdateWarmUp() override;
  bool UpdateInit() override;
  void ServerRefreshAsk(int nAskId) override;
  void UpdatePlayerBoot(MV_NetworkPlayer& player) override;
  bool UpdateGamePlay() override;

  void SetupNetworkConfigDelegate();
  engine::Routine FindNetworkConfigRoutine();
  void SetObjective(int nObjectiveId);
  void CheckSpawn();
  void CheckCloud();
  bool DrillBalloon(int nColorId, engine::Vector3 vBalloonPos);
  bool CanDestroyBalloon() const;
  float GetSpeedMultiplier() const { return 1; }
  engine::Vector2 GetMoveModificator() const { return m_vMoveModificator; }
  // The record of that index; none (logged) for an index this device has no record of.
  std::optional<BalloonDrillData> RecoverGameData(int nDataId);
  void OnDisruptiveElementAppear(int xMask, engine::Vector2 vSpeed);
  void OnDisruptiveElementAlterate(int xMask, engine::Vector2 vSpeed);
  void OnDisruptiveElementDisappear(int xMask);

  BD_BalloonDrillNetworkConfig* networkConfig() const { return m_networkConfig.Get(); }
  BD_BalloonSpawner* selectedSpawner() const { return m_selectedSpawner.Get(); }
  const BalloonDrillData& balloonDrillData() const { return m_balloonDrillData; }
  const BalloonDrillBootData& currentBoot() const { return m_currentBoot; }
  const std::vector<int>& ballonsDrillsStats() const { return m_ballonsDrillsStats; }
  engine::Vector2 vMoveModificator() const { return m_vMoveModificator; }
  const qvObjectPool<BD_Balloon>& balloonPool() const { return m_balloonPool; }
  BalloonDrillHud* hud() const { return m_hud.Get(); }
  double fCloudTime() const { return m_fCloudTime; }

 protected:
  // The creation hook: the pool, the band, the records and points, the configuration.
  void Awake() override;

 private:
  bool IsWindIn(int xMask) const { return (xMask & DisruptiveBit(DisruptiveElt::wind)) != 0; }

  engine::Ref<BD_BalloonDrillNetworkConfig> m_networkConfig;
  qvObjectPool<BD_Balloon> m_balloonPool;
  engine::Ref<engine::GameObject> m_balloonRoot;
  engine::Ref<BD_BalloonSpawner> m_selectedSpawner;
  engine::Ref<BalloonDrillHud> m_hud;
  BalloonDrillData m_balloonDrillData;
  double m_fCloudTime = 0;
  engine::Vector2 m_vMoveModificator;
  std::vector<int> m_ballonsDrillsStats;
  BalloonDrillBootData m_currentBoot;
  // Engine time of the bot's next tap; -1 before its first.
  double m_fBootNextActionTimer = -1;
};

// The balloon drill's templates: the controller in the manager's slot, its HUD, its network
// configuration, the balloon and the wind's effect.
void RegisterBalloonDrillContent(engine::Catalogue& catalogue);
