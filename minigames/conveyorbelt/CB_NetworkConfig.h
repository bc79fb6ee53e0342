#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/net/NetworkBehaviour.h"
#include "minigames/conveyorbelt/CB_ConveyorBeltTypes.h"
#include "minigames/framework/MG_NetworkConfig.h"

namespace engine {
class Catalogue;
}

// The conveyor belt's network configuration: the host spawns it for the round, every client finds
// its copy. From the round's seed it builds what both players share: the queue of orders (100 a
// batch), the times of the meals with their good or bad marks (50 a batch), the dish picture of
// each element and the phases with their belt speed. Which element and colour a due meal gets is
// chosen on each device from the orders on its own screen.
class CB_NetworkConfig : public engine::net::NetworkBehaviour, public CB_ConveyorBeltTypes {
 public:
  enum class RefreshAsk : int { speed = 0, recoverGameData = 1, order = 2, refillOrder = 3 };

  struct MealSpawn {
    float fSpawnTime = 0;  // seconds since the schedule's start time
    bool bGood = true;
    friend bool operator==(const MealSpawn&, const MealSpawn&) = default;
  };

  using RecoverGameDataDlg = std::function<std::optional<ConveyorBeltData>(int nDataId)>;
  using OnConveyorSpeedChangeDlg = std::function<void(float fSpeed)>;

  static constexpr const char* TEMPLATE = "CB_NetworkConfig";
  static constexpr int ORDERS_BY_REFILL = 100;
  static constexpr int MEALS_BY_REFILL = 50;

  static constexpr std::uint32_t kCmdCmdSetRefill = MiniGameMessageId("CB_NetworkConfig", "CmdSetRefill");
  static constexpr std::uint32_t kRpcRpcSendRefillDataSeed =
      MiniGameMessageId("CB_NetworkConfig", "RpcSendRefillDataSeed");
  static constexpr std::uint32_t kRpcRpcSentOrderSeed = MiniGameMessageId("CB_NetworkConfig", "RpcSentOrderSeed");
  static constexpr std::uint32_t kRpcRpcRecoverGameData = MiniGameMessageId("CB_NetworkConfig", "RpcRecoverGameData");

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // The sub-seeds are drawn over the whole unsigned range [1, 4294967295): the product goes
  // through a signed 64-bit whole number, which holds it exactly, before it becomes 32 bits, so
  // every device gets the same value with no undefined conversion.
  static std::uint32_t DrawSubSeed();

  // Properties.
  void recoverGameData(RecoverGameDataDlg dlg) { m_recoverGameData = std::move(dlg); }
  void onConveyorSpeedChange(OnConveyorSpeedChangeDlg dlg) { m_onConveyorSpeedChange = std::move(dlg); }
  void fGameStartTime(float fTime) { m_fGameStartTime = fTime; }
  float fGameStartTime() const { return m_fGameStartTime; }
  float gameTime() const;
  bool bIsInitialized() const { return m_gameData.has_value(); }
  const std::array<int, DISH_COUNT>& reorderEltId() const { return m_nReorderEltId; }
  const std::optional<ConveyorBeltData>& gameData() const { return m_gameData; }
  std::uint8_t nGameDataId() const { return m_nGameDataId; }
  int gameDataCurrentSequenceId() const { return m_gameDataCurrentSequenceId; }
  int nBadElementInRow() const { return m_nBadElementInRow; }
  std::uint32_t nGlobalInitSeed() const { return m_nGlobalInitSeed; }
  std::uint32_t nReorderInitSeed() const { return m_nReorderInitSeed; }
  std::uint32_t nMealInitSeed() const { return m_nMealInitSeed; }
  std::uint32_t nOrderInitSeed() const { return m_nOrderInitSeed; }
  const std::deque<MealSpawn>& mealSpawnQueue() const { return m_mealSpawnQueue; }
  const std::deque<OrderSpawn>& orderSpawnQueue() const { return m_orderSpawnQueue; }
  const std::vector<OrderSpawn>& currentOrderList() const { return m_currentOrderList; }
  bool bHaveToRefill() const { return m_bHaveToRefill; }
  bool bHaveToRefillOrder() const { return m_bHaveToRefillOrder; }
  int nLastItemId() const { return m_nLastItemId; }
  int nLastColorId() const { return m_nLastColorId; }

  // Host, from the controller's creation: the record, the round's seed and what follows from it.
  void Init(std::uint8_t nGameData, ConveyorBeltData gameData);
  std::optional<ConveyorBeltSpawn> CheckIfMealToSpawn();
  std::optional<OrderSpawn> CheckIfOrderToSpawn();
  void ReleaseOrder(int nEltId, int nColorId, bool bIsElt);
  void SetGameRefillWithSeed(std::uint32_t nSeed);
  float GetCurrentSpeed();
  const ConveyorBeltDataSequence& GetCurrentSequence();
  const ConveyorBeltDataSequence& GetSequence(float fTime) const;
  bool HasColorInGame() const;
  void ServerRefreshAsk(RefreshAsk refreshAsk);

  void GenerateOrderWithSeed(std::uint32_t nSeed);
  void GenerateReorderElts(std::uint32_t nSeed);
  // Ignores its arguments: one draw in [-1, 2), which truncation toward zero never makes -1.
  static int RandomSort(int a, int b);
  // The meal's element and colour from the orders on this device's screen: bSearch asks for a
  // meal that satisfies one of them, otherwise for one that satisfies none.
  void SearchMeal(bool bSearch, int& nEltId, int& nColorId);
  static void UpdateAllowedMeal(std::vector<bool>& allowedMeal, const OrderSpawn& order, int nEltCount, int nClrCount);
  void SetConveyorSpeed(float fSpeed);

  // Messages: the senders, and the bodies their receivers run.
  void CallCmdSetRefill();
  void CallRpcSendRefillDataSeed(std::uint32_t nSeed);
  void CallRpcSentOrderSeed(std::uint32_t nOrderInitSeed);
  void CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t initSeed);
  void CmdSetRefill() { m_bHaveToRefill = true; }
  void RpcSendRefillDataSeed(std::uint32_t nSeed) { SetGameRefillWithSeed(nSeed); }
  void RpcSentOrderSeed(std::uint32_t nOrderInitSeed);
  void RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t initSeed);

  // Nothing is synchronised: nothing written, nothing changed, nothing read.
  bool OnSerialize(engine::net::NetworkWriter&, bool) override { return false; }
  void OnDeserialize(engine::net::NetworkReader&, bool) override {}
  void PreStartClient() override {}

 protected:
  void Awake() override;
  void Update() override;

 private:
  // The sub-seeds of the round's seed, in the order the host draws them.
  void DeriveSubSeeds(std::uint32_t nGlobalSeed);
  bool HasSequences() const { return m_gameData && !m_gameData->sequencesArray.empty(); }

  RecoverGameDataDlg m_recoverGameData;
  std::deque<MealSpawn> m_mealSpawnQueue;
  std::deque<OrderSpawn> m_orderSpawnQueue;
  bool m_bHaveToRefill = false;
  bool m_bHaveToRefillOrder = false;
  float m_fGameStartTime = -1;
  // Where the next meal batch starts: the last meal of the batch before, the first from 0.
  float m_fScheduleEndTime = 0;
  std::optional<ConveyorBeltData> m_gameData;
  int m_gameDataCurrentSequenceId = 0;
  int m_nBadElementInRow = 0;
  std::uint8_t m_nGameDataId = 0;
  std::array<int, DISH_COUNT> m_nReorderEltId{0, 1, 2, 3, 4, 5};
  OnConveyorSpeedChangeDlg m_onConveyorSpeedChange;
  // The orders shown on this device now, in the order they appeared.
  std::vector<OrderSpawn> m_currentOrderList;
  int m_nLastColorId = 0;
  int m_nLastItemId = 0;
  std::uint32_t m_nGlobalInitSeed = 1;
  std::uint32_t m_nOrderInitSeed = 1;
  std::uint32_t m_nMealInitSeed = 1;
  std::uint32_t m_nReorderInitSeed = 1;
};
