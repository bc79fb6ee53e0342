#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "minigames/framework/MG_NetworkConfig.h"
#include "minigames/trickortreat/TT_TrickOrTreatTypes.h"

namespace engine {
class Catalogue;
}

// Trick or treat's network configuration: the host spawns it for the round, every client finds
// its copy. It holds the level, all drawn from one seed: the candy schedule, the ghost schedule
// and the starting places of the pumpkins and chasers, so that both devices play the same level;
// a client asks for the host's record index and seed and builds the level itself. It hands the
// due candies and ghosts to the controller and, on the host, draws the bot's plan.
class TT_NetworkConfig : public MG_NetworkConfig, public TT_TrickOrTreatTypes {
 public:
  struct CandySpawnInfo {
    CandySpawnInfo() = default;
    CandySpawnInfo(CandyType type, float fTime, float x, float y) : fSpawnTime(fTime), fX(x), fY(y), candyType(type) {}
    float fSpawnTime = 0;  // seconds since the configuration's start time
    float fX = 0;
    float fY = 0;
    CandyType candyType = CandyType::normal;
    friend bool operator==(const CandySpawnInfo&, const CandySpawnInfo&) = default;
  };
  struct GhostSpawnInfo {
    float fSpawnTime = 0;
    float fY = 0;
    bool bReverse = false;  // enters at the right edge and moves left
    float fSpeed = 0;
    friend bool operator==(const GhostSpawnInfo&, const GhostSpawnInfo&) = default;
  };
  struct PumpkySpawnInfo {
    float fX = 0, fY = 0, fDirX = 0, fDirY = 0, fSpeed = 0;
    friend bool operator==(const PumpkySpawnInfo&, const PumpkySpawnInfo&) = default;
  };
  struct FrankySpawnInfo {
    float fX = 0, fY = 0, fSpeed = 0;
    friend bool operator==(const FrankySpawnInfo&, const FrankySpawnInfo&) = default;
  };
  struct ItemBotInfo {
    float fSpawnTime = 0;
    float fTakeTime = 0;
    CandyType candyType = CandyType::normal;
    friend bool operator==(const ItemBotInfo&, const ItemBotInfo&) = default;
  };
  enum class RefreshAsk : int { recoverGameData = 0 };

  using RecoverGameDataDlg = std::function<std::optional<TrickOrTreatData>(int nDataId)>;

  static constexpr const char* TEMPLATE = "TT_NetworkConfig";
  // The schedules run this much past the play time, so that they outlast the round.
  static constexpr float SCHEDULE_MARGIN = 10;
  // No candy lies in a centre cell before this time of the schedule.
  static constexpr float CENTRE_FREE_TIME = 5;
  static constexpr std::uint32_t kRpcRecoverGameData = MiniGameMessageId("TT_NetworkConfig", "RpcRecoverGameData");

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // Properties.
  void recoverGameData(RecoverGameDataDlg dlg) { m_recoverGameData = std::move(dlg); }
  void onInitialDataGet(std::function<void()> dlg) { m_onInitialDataGet = std::move(dlg); }
  const TrickOrTreatData& gameData() const { return m_gameData; }
  void gameData(TrickOrTreatData data) { m_gameData = std::move(data); }
  const std::deque<CandySpawnInfo>& candySpawnQueue() const { return m_candySpawnQueue; }
  const std::deque<GhostSpawnInfo>& ghostSpawnQueue() const { return m_ghostSpawnQueue; }
  const std::vector<PumpkySpawnInfo>& pumpkyList() const { return m_pumpkyList; }
  const std::vector<FrankySpawnInfo>& frankyList() const { return m_frankyList; }
  bool bIsInitialized() const { return m_bInitialized; }

  // The controller's game area, given before any level is built.
  TT_GameArea m_gameArea;
  std::uint32_t m_nInitSeed = 0;

  // Host, at the controller's creation: the record, its index, a fresh seed, the level.
  void Init(const TrickOrTreatData& gameData, std::uint8_t nGameData);
  // The whole level from a seed: candies, ghosts, pumpkins, chasers, in this order.
  void InitData(std::uint32_t nSeed);
  // One seeded draw; a draw that falls through every weight takes the last kind that weighs.
  static CandyType DrawCandyType(const CandyFloat& weights);
  // The kind a draw r in [0, total] falls on, the weights walked in kind order.
  static CandyType CandyTypeAtDraw(const CandyFloat& weights, float r);
  // Column and row of the outer ring's cell of a bag value, each ring cell once.
  static void RingCell(int v, int nColumns, int nRows, int& nColumn, int& nRow);
  static int RingCellCount(int nColumns, int nRows) { return 2 * (nColumns + nRows) - 4; }

  // The head of a schedule once it is due, removed; none while nothing is due.
  std::optional<CandySpawnInfo> CheckIfCandyToSpawn();
  std::optional<GhostSpawnInfo> CheckIfGhostToSpawn();

  // Host: the bot's plan from the candies not handed out yet, with the device's ordinary
  // generator. The curve decides whether a gold candy is taken.
  std::vector<ItemBotInfo> ComputeItemBotInfo(const engine::AnimationCurve& percentChanceToTakeFlashCandy,
                                              engine::Vector2 timeToTakeCandy, float goldCandyTime) const;

  void ServerRefreshAsk(int nRefreshAsk) override;
  // The message: its sender, and the body its receivers run.
  void CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);
  void RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);

 private:
  void BuildCandies(float fEnd);
  void BuildGhosts(float fEnd);
  void BuildPumpkies();
  void BuildFrankies();
  float EngineNow() const;

  RecoverGameDataDlg m_recoverGameData;
  std::function<void()> m_onInitialDataGet;
  TrickOrTreatData m_gameData;
  std::deque<CandySpawnInfo> m_candySpawnQueue;
  std::deque<GhostSpawnInfo> m_ghostSpawnQueue;
  std::vector<PumpkySpawnInfo> m_pumpkyList;
  std::vector<FrankySpawnInfo> m_frankyList;
  bool m_bInitialized = false;
};

QV_ENUM_TRAITS(TT_NetworkConfig::RefreshAsk, QV_ENUM_ENTRY(TT_NetworkConfig::RefreshAsk, recoverGameData));
