#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "minigames/conveyorbelt/CB_Balancing.h"
#include "minigames/conveyorbelt/CB_Belt.h"
#include "minigames/conveyorbelt/CB_ConveyorBeltTypes.h"
#include "minigames/conveyorbelt/CB_Meal.h"
#include "minigames/conveyorbelt/CB_NetworkConfig.h"
#include "minigames/conveyorbelt/CB_OrderView.h"
#include "minigames/conveyorbelt/ConveyorBeltHud.h"
#include "minigames/framework/MiniGame.h"
#include "toolkit/qvObjectPool.h"

namespace engine {
class Catalogue;
}

// The conveyor belt (the banquet): meals ride down the belt, orders slide in on plates around it,
// and the player drags each meal onto a plate whose order it satisfies. Both devices play the
// host's orders and meal times; the host plays the bot from its curves.
class CB_ConveyorBelt : public MiniGame, public CB_ConveyorBeltTypes {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/ConveyorBelt";
  static constexpr float fMEAL_START_Y = 2000;
  static constexpr float fMEAL_END_Y = CB_Meal::fEND_Y;
  static constexpr int MEAL_POOL_SIZE = 20;
  // The spots' used mask has one bit a spot.
  static constexpr int MAX_ORDER_SPOTS = 32;

  static void Build(engine::GameObject& root);

  // --- Scene values -----------------------------------------------------------------------------
  int m_nBeltSize = 100;
  int m_nGoodPointsWin = 100;
  int m_nBadPointsLost = 50;
  std::vector<engine::Ref<CB_OrderSpot>> m_orderSpots;
  float m_fDistBetweenPlateAndBubble = 200;
  engine::Ref<CB_Balancing> m_conveyorBeltBalancing;
  engine::Ref<CB_Meal> m_mealPrefab;
  std::string m_orderViewPrefab = CB_OrderView::TEMPLATE;
  std::string m_orderBubblePrefab = CB_OrderBubble::TEMPLATE;
  std::string m_networkConfigPrefab = CB_NetworkConfig::TEMPLATE;
  engine::Ref<CB_Belt> m_belt;

  // --- MiniGame ---------------------------------------------------------------------------------
  void Init() override;
  void Clean() override;
  std::optional<StatsDic> ComputeStatsDic() override;
  void InitWarmUp() override;
  void UpdateWarmUp() override;
  void ServerRefreshAsk(int nAskId) override;
  void UpdatePlayerBoot(MV_NetworkPlayer& player) override;
  bool UpdateGamePlay() override;

  void SpawnMeal(float fSpawnerRatioPos, int nItemId, int nColorId);
  void CheckSpawn();
  void CheckOrder();
  int GetSpotId();
  int ComputeFreeSpotCount() const;
  engine::Routine FindNetworkConfigRoutine();
  void SetupNetworkConfigDelegate();
  // The host's record of that index, which then times this device's round too; none (logged)
  // for an index this device has no record of.
  std::optional<ConveyorBeltData> RecoverGameData(int nDataId);
  void SetConveyorSpeed(float fSpeed);
  float GetBeltSpeed() const { return m_fConveyorSpeed; }
  void DeleteMeal(CB_Meal& meal);
  bool CanMoveMeal() const { return m_miniGameState == MiniGameState::playing; }
  bool IsMealOnTheBelt(engine::Vector3 vPos) const;
  void OnOrderFinish(int nSpotId);
  void TellValidMeal(bool bValid, int nSpotId);

  CB_NetworkConfig* networkConfig() const { return m_networkConfig.Get(); }
  ConveyorBeltHud* hud() const { return m_hud.Get(); }
  // The record that times the round: the host's, on every device.
  const ConveyorBeltData& conveyorBeltData() const { return m_conveyorBeltData; }
  const ConveyorBeltBootData& currentBoot() const { return m_currentBoot; }
  const std::vector<int>& conveyorBeltStats() const { return m_conveyorBeltStats; }
  const std::vector<engine::Ref<CB_OrderView>>& orderViews() const { return m_orderViews; }
  const std::vector<CB_Order>& orderList() const { return m_orderList; }
  const qvObjectPool<CB_Meal>& mealPool() const { return m_mealPool; }
  std::uint32_t xPlotUsedMask() const { return m_xPlotUsedMask; }
  float fConveyorSpeed() const { return m_fConveyorSpeed; }
  double fBootNextActionTimer() const { return m_fBootNextActionTimer; }

 protected:
  // The creation hook: the pool, the records and points, the plates, the configuration.
  void Awake() override;

 private:
  engine::Ref<CB_NetworkConfig> m_networkConfig;
  qvObjectPool<CB_Meal> m_mealPool;
  engine::Ref<engine::GameObject> m_mealRoot;
  engine::Ref<ConveyorBeltHud> m_hud;
  ConveyorBeltData m_conveyorBeltData;
  float m_fConveyorSpeed = 0;
  std::vector<engine::Ref<CB_OrderView>> m_orderViews;
  std::uint32_t m_xPlotUsedMask = 0;
  std::vector<int> m_conveyorBeltStats;
  ConveyorBeltBootData m_currentBoot;
  // Engine time of the bot's next action; -1 before its first.
  double m_fBootNextActionTimer = -1;
  std::vector<CB_Order> m_orderList;
};

// The conveyor belt's templates: the controller in the manager's slot, its HUD, its network
// configuration, the meal and its dishes, the plate and its bubble.
void RegisterConveyorBeltContent(engine::Catalogue& catalogue);
