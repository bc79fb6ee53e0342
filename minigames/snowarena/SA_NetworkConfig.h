#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "minigames/framework/MG_NetworkConfig.h"
#include "minigames/snowarena/SA_SnowArenaTypes.h"

namespace engine {
class Catalogue;
}

// The snow arena's network configuration: the host spawns it for the round, every client finds
// its copy. It draws the level from one seed (the fixed obstacles, the snowmen with their paths,
// start points, directions and speeds, and the target schedule), so that every device builds the
// same arena; a client asks for the host's record index and seed and builds it itself. It then
// hands the controller the targets that fall due.
class SA_NetworkConfig : public MG_NetworkConfig, public SA_SnowArenaTypes {
 public:
  struct ObstacleSpawnInfo {
    ObstacleType obstacleType = ObstacleType::nomobile;
    float fX = 0, fY = 0;  // the cell's centre
    friend bool operator==(const ObstacleSpawnInfo&, const ObstacleSpawnInfo&) = default;
  };
  struct MobileObstacleSpawnInfo {
    std::vector<int> path;  // cell ids
    int nStartCell = 0;     // index in path where the snowman starts
    bool bReverse = false;  // it starts walking towards the path's beginning
    float fSpeed = 0;       // units per second
    friend bool operator==(const MobileObstacleSpawnInfo&, const MobileObstacleSpawnInfo&) = default;
  };
  struct TargetSpawnInfo {
    float fSpawnTime = 0;  // seconds since the configuration's start time
    int nCellId = 0;
    bool bGold = false;
    friend bool operator==(const TargetSpawnInfo&, const TargetSpawnInfo&) = default;
  };
  enum class RefreshAsk : int { recoverGameData = 0 };
  // Group value and its cells in row-major order, the groups in the order their values are first
  // met in a row-major scan.
  using MobileCells = std::vector<std::pair<int, std::vector<int>>>;
  using RecoverGameDataDlg = std::function<std::optional<SnowArenaData>(int nDataId)>;

  static constexpr const char* TEMPLATE = "SA_NetworkConfig";
  // The schedule runs this much past the play time, so that it outlasts the round.
  static constexpr float SCHEDULE_MARGIN = 10;
  static constexpr std::uint32_t kRpcRecoverGameData = MiniGameMessageId("SA_NetworkConfig", "RpcRecoverGameData");

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // Properties.
  void recoverGameData(RecoverGameDataDlg dlg) { m_recoverGameData = std::move(dlg); }
  void onInitialDataGet(std::function<void()> dlg) { m_onInitialDataGet = std::move(dlg); }
  const std::vector<ObstacleSpawnInfo>& noMobileSpawns() const { return m_noMobileSpawns; }
  const std::vector<MobileObstacleSpawnInfo>& mobileSpawns() const { return m_mobileSpawns; }
  const std::deque<TargetSpawnInfo>& targetSpawnQueue() const { return m_targetSpawnQueue; }

  SnowArenaData m_gameData;
  std::uint32_t m_nInitSeed = 0;

  // Builds the whole level from the seed, in one go with nothing else drawing from the seeded
  // generator: fixed obstacles, snowmen, targets.
  void InitData(std::uint32_t nSeed);
  void InitNoMobileObstacle();
  void InitMobileObstacle();
  void InitTargets();

  std::vector<int> GetGridCellsWithValue(int nValue) const;
  MobileCells ComputeMobileDictionnaryCells() const;
  // A walk through one group, one seeded draw per step. A group with a cell that has no
  // neighbour (which the records' check refuses) gives its first cell alone, without a draw.
  std::vector<int> ComputePath(const std::vector<int>& cells) const;
  std::vector<engine::Vector2> ComputePathFromCells(const std::vector<int>& cells) const;
  // The head of the schedule once it is due, removed; none while nothing is due.
  std::optional<TargetSpawnInfo> CheckIfTargetToSpawn();

  void ServerRefreshAsk(int nRefreshAsk) override;
  void CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);
  void RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);

 protected:
  void Awake() override;

 private:
  RecoverGameDataDlg m_recoverGameData;
  std::function<void()> m_onInitialDataGet;
  std::vector<ObstacleSpawnInfo> m_noMobileSpawns;
  std::vector<MobileObstacleSpawnInfo> m_mobileSpawns;
  std::deque<TargetSpawnInfo> m_targetSpawnQueue;
};

QV_ENUM_TRAITS(SA_NetworkConfig::RefreshAsk, QV_ENUM_ENTRY(SA_NetworkConfig::RefreshAsk, recoverGameData));
