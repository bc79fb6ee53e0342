#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/net/NetworkBehaviour.h"
#include "minigames/framework/MG_NetworkConfig.h"
#include "minigames/picking/PK_PickingTypes.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class Catalogue;
}

// The picking game's network configuration: the host spawns it for the round, every client finds
// its copy. It holds the round's fall schedule, drawn from one seed, so that every device drops
// the same items in the same lanes at the same times; a client asks for the host's record index
// and seed and builds the schedule itself. It hands the due items to the controller, gives the
// warm-up's speed factor, and on the host draws the bot's plan from the schedule.
class PK_NetworkConfig : public engine::net::NetworkBehaviour, public PK_PickingTypes {
 public:
  struct ItemSpawnInfo {
    float fSpawnTime = 0;  // seconds since the configuration's start time
    int nLineId = 0;
    // The lane of a double-touch item's second half: 0 for other kinds, -1 when none was free.
    int nLineId2 = 0;
    PK_ItemType itemType = PK_ItemType::basic;
    friend bool operator==(const ItemSpawnInfo&, const ItemSpawnInfo&) = default;
  };
  enum class BotAction : int { bad = 0, good = 1, perfect = 2 };
  struct ItemBotInfo {
    float fIATime = 0;  // seconds since the configuration's start time
    BotAction botAction = BotAction::good;
    friend bool operator==(const ItemBotInfo&, const ItemBotInfo&) = default;
  };
  enum class RefreshAsk : int { fruitsInit = 0, recoverGameData = 1 };

  using RecoverGameDataDlg = std::function<std::optional<PickingData>(int nDataId)>;

  static constexpr const char* TEMPLATE = "PK_NetworkConfig";
  // The warm-up's 3-2-1, during which items fall at the warm-up's factor.
  static constexpr float WARMUP_TIME = 3;
  // The schedule runs this much past the play time, so that it outlasts the round.
  static constexpr float SCHEDULE_MARGIN = 10;
  static constexpr std::uint32_t kRpcRpcRecoverGameData = MiniGameMessageId("PK_NetworkConfig", "RpcRecoverGameData");

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // Properties.
  void recoverGameData(RecoverGameDataDlg dlg) { m_recoverGameData = std::move(dlg); }
  void gameData(PickingData data) { m_gameData = std::move(data); }
  const std::optional<PickingData>& gameData() const { return m_gameData; }
  bool bIsInitialized() const { return m_gameData.has_value(); }
  float fWarmUpSpeedMultiplier() const { return m_fWarmUpSpeedMultiplier; }
  float fGameStartTime() const { return m_fGameStartTime; }
  void fGameStartTime(float fTime) { m_fGameStartTime = fTime; }
  const std::deque<ItemSpawnInfo>& itemSpawnQueue() const { return m_itemSpawnQueue; }

  // Scene values given by the controller.
  itemTypeFloat m_itemSpeedRatio;
  std::uint8_t m_nGameDataId = 0;
  std::uint32_t m_nInitSeed = 0;

  void InitGameItemFallDataWithSeed(std::uint32_t nSeed);
  int ComputeLaneCount() const;
  // One seeded draw; a draw that falls through every weight takes the last kind that weighs.
  itemType ComputeItemTypeFromSequence(const PickingDataDataSequence& sequence) const;
  // The kind a draw r in [0, total of the weights] falls on, the weights walked in kind order.
  static itemType ItemTypeAtDraw(const itemTypeFloat& weights, float r);
  float ComputeEndItemDate(float fStartTime, itemType type) const;
  float ComputeSecondEndItemDate(float fStartTime) const;
  float ComputeItemSizeTime(itemType type) const;
  // A lane among the first nSequenceLane whose last item reaches the end line more than the
  // item's size time before this one, drawn with the seeded generator and reserved; -1 (and no
  // draw) when none is free.
  int ComputeItemLaneId(int nSequenceLane, float fItemEndDate, float fItemSizeTime,
                        std::vector<float>& fLaneBusyEndDate) const;
  // The head of the schedule once it is due, removed; none while nothing is due.
  std::optional<ItemSpawnInfo> CheckIfItemToSpawn();
  float ComputeItemDateWithWarmupMultiplicator(float fStartTime, float fDist, itemType type) const;
  // Host: the bot's plan from the items not handed out yet, in time order; its draws use the
  // device's ordinary generator.
  std::vector<ItemBotInfo> ComputeItemBotInfo(const engine::AnimationCurve& goodItemChance,
                                              const engine::AnimationCurve& badItemChance,
                                              const engine::AnimationCurve& perfectChance) const;
  static int ItemBotInfoSort(const ItemBotInfo& a, const ItemBotInfo& b);
  void ServerRefreshAsk(RefreshAsk refreshAsk);

  // The message: its sender, and the body its receivers run.
  void CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nSeed);
  void RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nSeed);

  // Nothing is synchronised: nothing written, nothing changed, nothing read.
  bool OnSerialize(engine::net::NetworkWriter&, bool) override { return false; }
  void OnDeserialize(engine::net::NetworkReader&, bool) override {}
  void PreStartClient() override {}

 protected:
  void Awake() override;

 private:
  float Speed(itemType type) const;

  RecoverGameDataDlg m_recoverGameData;
  std::optional<PickingData> m_gameData;
  float m_fWarmUpSpeedMultiplier = 1;
  float m_fGameStartTime = 0;
  std::deque<ItemSpawnInfo> m_itemSpawnQueue;
};

QV_ENUM_TRAITS(PK_NetworkConfig::BotAction, QV_ENUM_ENTRY(PK_NetworkConfig::BotAction, bad),
               QV_ENUM_ENTRY(PK_NetworkConfig::BotAction, good), QV_ENUM_ENTRY(PK_NetworkConfig::BotAction, perfect));
QV_ENUM_TRAITS(PK_NetworkConfig::RefreshAsk, QV_ENUM_ENTRY(PK_NetworkConfig::RefreshAsk, fruitsInit),
               QV_ENUM_ENTRY(PK_NetworkConfig::RefreshAsk, recoverGameData));
