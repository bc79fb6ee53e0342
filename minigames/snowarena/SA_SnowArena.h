#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "minigames/framework/MiniGameHud.h"
#include "minigames/framework/MiniGameTemplate.h"
#include "minigames/snowarena/SA_Balancing.h"
#include "minigames/snowarena/SA_NetworkConfig.h"
#include "minigames/snowarena/SA_Obstacle.h"
#include "minigames/snowarena/SA_SnowArenaTypes.h"
#include "minigames/snowarena/SA_Snowball.h"
#include "minigames/snowarena/SA_Target.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvObjectPool.h"

namespace engine {
class Catalogue;
}

// Snow arena: the player drags a snowball in the launch area and flings it up into the arena.
// Targets pop up in the grid's target cells on the schedule both devices draw from the host's
// seed; a ball scores on every target it flies through (a gold one double, and it leaves by
// itself after a few seconds); fixed obstacles and snowmen stop it, and a snowman hit counts as
// bad. Each device plays its own copy of the arena and only the scores travel; the host plays
// the bot from its curves.
class SA_SnowArena : public MiniGameTemplate<SA_NetworkConfig, SA_SnowArenaTypes::SnowArenaData,
                                             SA_SnowArenaTypes::SnowArenaBotData, MiniGameCommonHud, SA_Balancing>,
                     public SA_SnowArenaTypes {
 public:
  class ObstaclePrefab : public qvEnumArray<ObstacleType, engine::Ref<SA_Obstacle>> {};

  static constexpr const char* TEMPLATE = "MiniGame/SnowArena";
  static constexpr const char* HUD_TEMPLATE = "MiniGame/SnowArenaHud";
  static constexpr const char* SCENE_DATA = "SceneData/SnowArena";
  static constexpr int POOL_SIZE = 10;
  // Layers of the arena's objects: balls meet targets and obstacles, nothing else meets.
  static constexpr int BALL_LAYER = 8;
  static constexpr int TARGET_LAYER = 9;
  static constexpr int OBSTACLE_LAYER = 10;
  // Targets and obstacles are touched by balls only: the layer pairs that ignore each other while
  // the round runs, given back to the device's collision matrix by Clean.
  static constexpr std::array<std::pair<int, int>, 4> IGNORED_LAYER_PAIRS = {{{BALL_LAYER, BALL_LAYER},
                                                                              {TARGET_LAYER, TARGET_LAYER},
                                                                              {OBSTACLE_LAYER, OBSTACLE_LAYER},
                                                                              {TARGET_LAYER, OBSTACLE_LAYER}}};

  static void Build(engine::GameObject& root);

  // --- Scene values -----------------------------------------------------------------------------
  float m_fGoldTargetTime = 3;
  engine::Ref<SA_Snowball> m_snowballPrefab;
  engine::Ref<SA_Target> m_targetPrefab;
  // World position: the area's centre; local scale x, y: its size.
  engine::Ref<engine::GameObject> m_modelPlaneRect;
  engine::Ref<engine::GameObject> m_gamePlaneRect;
  ObstaclePrefab m_obstaclePrefab;
  float m_playerScale = 1;
  float m_obstacleScale = 1;
  float m_mobileObstacleScale = 1;
  float m_targetScale = 1;
  float m_snowBallMinSpeed = 200;

  // --- MiniGame ---------------------------------------------------------------------------------
  void Init() override;
  void Clean() override;
  void UpdateWarmUp() override;
  void UpdatePlayerBoot(MV_NetworkPlayer& player) override;
  bool UpdateGamePlay() override;
  void SetupNetworkConfigDelegate() override;

  void GenerateObstacles();
  SA_Snowball* SpawnSnowBall();
  void CheckTargetSpawn();
  SA_Target* SpawnTarget(int nCellId, bool bGold);
  int ComputeTargetCount() const;
  // The record of that index, now this device's; none (logged) for an index it has no record of.
  std::optional<SnowArenaData> RecoverGameData(int nDataId);
  void GetInitialData();
  void ServerAskAfterGettingNetworkConfig();
  bool CanMove() const;
  bool IsInLaunchArea(engine::Vector3 vPos) const;
  void OnSnowBallThrown();
  void OnBallDelete(SA_Snowball& ball);
  void OnTargetHit(SA_Target& target, SA_Snowball* ball);
  void OnTargetEndTime(SA_Target& target);
  void OnTargetDelete(SA_Target& target);
  void OnObstacleHit(SA_Obstacle& obstacle, SA_Snowball* ball);
  void AddPoint(bool bGood, engine::Vector3 vPos, int nPoints);
  // The sound of a normal target, k counting the targets the ball touched before it; a contact
  // without a ball (k = -1) plays the first.
  static std::string TargetSoundPath(int k);

  SA_NetworkConfig* networkConfig() const { return m_networkConfig.Get(); }
  MiniGameCommonHud* hud() const { return m_hud.Get(); }
  const SnowArenaData& gameData() const { return m_gameData; }
  const SnowArenaBotData& currentBoot() const { return m_currentBoot; }
  int nGoodPointsWin() const { return m_nGoodPointsWin; }
  const std::vector<int>& gameStats() const { return *m_gameStats; }
  const std::vector<int>& availableTargetCells() const { return m_nAvailableTargetCells; }
  const std::vector<int>& usedTargetCells() const { return m_nUsedTargetCells; }
  const qvObjectPool<SA_Snowball>& snowballPool() const { return m_snowballPool; }
  const qvObjectPool<SA_Target>& targetPool() const { return m_targetPool; }
  const qvObjectPool<SA_Obstacle>& obstaclePool(ObstacleType type) const { return m_obstaclePool[type]; }
  double fBootNextActionTimer() const { return m_fBootNextActionTimer; }

 protected:
  // The creation hook: areas, pools, records and points, the configuration, the first ball.
  void Awake() override;

 private:
  class ObstaclePools : public qvEnumArray<ObstacleType, qvObjectPool<SA_Obstacle>> {};

  static Rect AreaOf(const engine::GameObject* plane, bool bUpperEdge);

  qvObjectPool<SA_Snowball> m_snowballPool;
  engine::Ref<engine::GameObject> m_ballsRoot;
  ObstaclePools m_obstaclePool;
  engine::Ref<engine::GameObject> m_obstacleRoot;
  qvObjectPool<SA_Target> m_targetPool;
  engine::Ref<engine::GameObject> m_targetRoot;
  std::vector<int> m_nAvailableTargetCells;
  std::vector<int> m_nUsedTargetCells;
  double m_fBootNextActionTimer = -1;
};

// The snow arena's templates: the controller in the manager's slot, its HUD, its network
// configuration, the ball, the target and both obstacles.
void RegisterSnowArenaContent(engine::Catalogue& catalogue);
