#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "minigames/framework/MiniGame.h"
#include "minigames/picking/PK_Balancing.h"
#include "minigames/picking/PK_Item.h"
#include "minigames/picking/PK_NetworkConfig.h"
#include "minigames/picking/PK_PickingTypes.h"
#include "minigames/picking/PickingHud.h"
#include "toolkit/qvObjectPool.h"

namespace engine {
class Catalogue;
}

// Picking: items fall down lanes; the player presses a lane's button while an item of that lane
// crosses the pick line. Good items score when caught and cost when they fall past, bad items the
// other way round; a catch close to the line is perfect and worth double, and a double-touch item
// flies up into another lane as a second item once caught. Both devices drop the same schedule,
// drawn from the host's seed; the host plays the bot from its curves or from a plan drawn from
// the same schedule.
class PK_Picking : public MiniGame, public PK_PickingTypes {
 public:
  static constexpr const char* TEMPLATE = "MiniGame/Picking";
  static constexpr int ITEM_POOL_SIZE = 20;
  static constexpr int BASKET_POOL_SIZE = 10;

  static void Build(engine::GameObject& root);

  // --- Scene values -----------------------------------------------------------------------------
  int m_nGoodPickingPointsWin = 100;
  int m_nBadPickingPointsLost = 15;
  itemTypeFloat m_itemSpeedRatio;
  // Sound events of a catch and of a perfect catch, by kind; empty plays none, and an empty
  // perfect sound falls back to the ordinary one.
  itemTypeString m_itemsSound;
  itemTypeString m_itemsSoundPerfect;
  engine::Ref<PK_Balancing> m_pickingBalancing;
  std::string m_networkConfigPrefab = PK_NetworkConfig::TEMPLATE;
  engine::Ref<PK_Item> m_itemPrefab;
  engine::Ref<PK_Basket> m_basketPrefab;

  // --- MiniGame ---------------------------------------------------------------------------------
  void Init() override;
  void Clean() override;
  std::optional<StatsDic> ComputeStatsDic() override;
  void StartGame() override;
  void InitWarmUp() override;
  void UpdateWarmUp() override;
  void ServerRefreshAsk(int nAskId) override;
  void UpdatePlayerBoot(MV_NetworkPlayer& player) override;
  bool UpdateGamePlay() override;

  void SetupNetworkConfigDelegate();
  engine::Routine FindNetworkConfigRoutine();
  // The record of that index; none (logged) for an index this device has no record of.
  std::optional<PickingData> RecoverGameData(int nDataId);
  void CheckSpawn();
  PK_Item* SpawnItem(int nLaneId, int nReboundLaneId, PK_ItemType type);
  float GetMoveMultiplier() const;
  void DeleteItem(PK_Item& item);
  void DeleteBasket(PK_Basket& basket);
  bool IsItemPick(PK_Item& item);
  void AddPoint(bool bGood, engine::Vector3 vPos, bool bPerfect);
  void OnItemFallout(PK_Item& item);
  bool CanPlayItem() const;
  bool OnSlotPress(int nLaneId);

  PK_NetworkConfig* networkConfig() const { return m_networkConfig.Get(); }
  PickingHud* hud() const { return m_hud.Get(); }
  const PickingData& pickingData() const { return m_pickingData; }
  const PickingBootData& currentBoot() const { return m_currentBoot; }
  int nTotalLane() const { return m_nTotalLane; }
  const std::vector<int>& pickingStats() const { return m_pickingStats; }
  const qvObjectPool<PK_Item>& itemPool() const { return m_itemPool; }
  const qvObjectPool<PK_Basket>& basketPool() const { return m_basketPool; }
  const std::optional<std::vector<PK_NetworkConfig::ItemBotInfo>>& botItemInfoList() const { return m_botItemInfoList; }

 protected:
  // The creation hook: the pools, the records and points, the configuration.
  void Awake() override;

 private:
  engine::Ref<PK_NetworkConfig> m_networkConfig;
  engine::Ref<PickingHud> m_hud;
  PickingData m_pickingData;
  int m_nTotalLane = -1;
  qvObjectPool<PK_Item> m_itemPool;
  engine::Ref<engine::GameObject> m_itemRoot;
  qvObjectPool<PK_Basket> m_basketPool;
  engine::Ref<engine::GameObject> m_basketRoot;
  PickingBootData m_currentBoot;
  std::vector<int> m_pickingStats;
  double m_fBootNextActionTimer = 0;
  std::optional<std::vector<PK_NetworkConfig::ItemBotInfo>> m_botItemInfoList;
};

// The picking game's templates: the controller in the manager's slot, its HUD and lane button,
// its network configuration, the item and the catch effect.
void RegisterPickingContent(engine::Catalogue& catalogue);
