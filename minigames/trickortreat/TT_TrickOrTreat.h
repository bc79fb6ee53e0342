#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "minigames/framework/MiniGameHud.h"
#include "minigames/framework/MiniGameTemplate.h"
#include "minigames/trickortreat/TT_Balancing.h"
#include "minigames/trickortreat/TT_Candy.h"
#include "minigames/trickortreat/TT_Enemy.h"
#include "minigames/trickortreat/TT_NetworkConfig.h"
#include "minigames/trickortreat/TT_Toasty.h"
#include "minigames/trickortreat/TT_TrickOrTreatTypes.h"
#include "toolkit/qvObjectPool.h"

namespace engine {
class Catalogue;
}

// Trick or treat's HUD: the players' panels and the timer.
class TrickOrTreatHud : public MiniGameCommonHud {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/TrickOrTreatHud";
  static void Build(engine::GameObject& root);
};

// Trick or treat: the player drags the character around the area to pick up the candies that
// appear on a schedule, while ghosts cross the area, pumpkins bounce off its edges and chasers
// follow the character. A candy scores, an enemy's touch costs and makes the character
// invincible for a while, a flash candy sends every ghost away. Both devices build the same
// level from the host's seed; each plays its own character and only the scores travel. On the
// host the bot follows a plan drawn from the same candy schedule.
class TT_TrickOrTreat
    : public MiniGameTemplate<TT_NetworkConfig, TT_TrickOrTreatTypes::TrickOrTreatData,
                              TT_TrickOrTreatTypes::TrickOrTreatBotData, TrickOrTreatHud, TT_Balancing>,
      public TT_TrickOrTreatTypes {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/TrickOrTreat";
  static constexpr const char* SCENE_DATA = "SceneData/TrickOrTreat";
  static constexpr int POOL_SIZE = 10;
  // Layers of the pieces: only the character meets candies and enemies.
  static constexpr int LAYER_TOASTY = 8;
  static constexpr int LAYER_CANDY = 9;
  static constexpr int LAYER_ENEMY = 10;
  enum class TrickOrTreatStats : int { goodChoice = 0, BadChoice = 1 };

  static void Build(engine::GameObject& root);

  // --- Scene values -----------------------------------------------------------------------------
  int m_nBadPointsLost = 200;
  float m_fInvincibleTime = 2;
  CandyDatas m_candyDatas;
  // Its world position is the area's centre, its local scale x and y the area's size.
  engine::Ref<engine::GameObject> m_modelPlaneRect;
  float m_playerScale = 1;
  float m_enemyScale = 1;
  float m_candyScale = 1;
  engine::Ref<TT_Toasty> m_toastyPrefab;
  std::array<engine::Ref<TT_Candy>, 3> m_candyPrefabs;
  std::array<engine::Ref<TT_Enemy>, 3> m_enemyPrefab;

  // --- MiniGame ---------------------------------------------------------------------------------
  void Init() override;
  void Clean() override;
  void UpdateWarmUp() override;
  void UpdatePlayerBoot(MV_NetworkPlayer& player) override;
  bool UpdateGamePlay() override;
  void SetupNetworkConfigDelegate() override;

  std::optional<TrickOrTreatData> RecoverGameData(int nDataId);
  void GetInitialData();
  void ServerAskAfterGettingNetworkConfig();
  bool CanMove() const { return m_miniGameState == MiniGameState::playing; }
  void GeneratePermanentEnemy();
  void CheckCandySpawn();
  int ComputeCandyCount() const;
  void CheckGhostSpawn();
  TT_Candy* SpawnCandy(CandyType type, float fX, float fY);
  void OnCandyEndTime(TT_Candy& candy);
  void OnCandyPickup(TT_Candy& candy);
  void OnCandyDelete(TT_Candy& candy);
  void OnEnemyDelete(TT_Enemy& enemy);
  void OnToastyHit(TT_Enemy& enemy);
  void AddPoint(bool bGood, engine::Vector3 vPos, int nPoints);
  void KillGhosts();

  // For tests and the bench.
  TT_NetworkConfig* networkConfig() const { return m_networkConfig.Get(); }
  TrickOrTreatHud* hud() const { return m_hud.Get(); }
  TT_Toasty* toasty() const { return m_toasty.Get(); }
  const TrickOrTreatData& gameData() const { return m_gameData; }
  const TrickOrTreatBotData& currentBoot() const { return m_currentBoot; }
  int nGoodPointsWin() const { return m_nGoodPointsWin; }
  const TT_GameArea& gameArea() const { return m_gameArea; }
  const qvObjectPool<TT_Candy>& candyPool(CandyType type) const {
    return m_candysPool.at(static_cast<std::size_t>(type));
  }
  const qvObjectPool<TT_Enemy>& enemyPool(EnemyType type) const {
    return m_enemyPool.at(static_cast<std::size_t>(type));
  }
  const std::optional<std::vector<int>>& gameStats() const { return m_gameStats; }
  const std::optional<std::vector<TT_NetworkConfig::ItemBotInfo>>& botItemInfoList() const { return m_botItemInfoList; }
  double fBotNextEnemyTimer() const { return m_fBotNextEnemyTimer; }
  void currentBoot(const TrickOrTreatBotData& boot) { m_currentBoot = boot; }

 protected:
  // The creation hook: records and points, the area, the character, the pools, the configuration.
  void Awake() override;

 private:
  TT_Enemy* TakeEnemy(EnemyType type, engine::Vector3 vPos);

  TT_GameArea m_gameArea;
  std::array<qvObjectPool<TT_Candy>, 3> m_candysPool;
  std::array<qvObjectPool<TT_Enemy>, 3> m_enemyPool;
  engine::Ref<engine::GameObject> m_candyRoot;
  engine::Ref<engine::GameObject> m_enemyRoot;
  engine::Ref<TT_Toasty> m_toasty;
  double m_fBotNextEnemyTimer = -1;
  std::optional<std::vector<TT_NetworkConfig::ItemBotInfo>> m_botItemInfoList;
};

QV_ENUM_TRAITS(TT_TrickOrTreat::TrickOrTreatStats, QV_ENUM_ENTRY(TT_TrickOrTreat::TrickOrTreatStats, goodChoice),
               QV_ENUM_ENTRY(TT_TrickOrTreat::TrickOrTreatStats, BadChoice));

// Trick or treat's templates: the controller in the manager's slot, its HUD, its network
// configuration, the character, the candies and the enemies.
void RegisterTrickOrTreatContent(engine::Catalogue& catalogue);
