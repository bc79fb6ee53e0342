#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Object.h"
#include "minigames/expressions/EX_ExpressionsTypes.h"
#include "minigames/framework/MG_NetworkConfig.h"

namespace engine {
class AnimationCurve;
class Catalogue;
}  // namespace engine
class EX_Expressions;

// The expressions game's network configuration. From one seed it builds, the same on every
// device with the shared seeded generator, the wanted faces and the whole round's schedule of
// characters (when each comes out, at which hiding spot, with which face and arrival curve, and
// how long it comes in, stays and hides), hands the controller the characters that fall due, and
// makes the bot's plan on the host. The host builds it when the controller is created; a client
// asks once and rebuilds from the record index and the seed the host sends back.
class EX_NetworkConfig : public MG_NetworkConfig, public EX_ExpressionsTypes {
 public:
  struct ItemSpawnInfo {
    float fSpawnTime = 0;  // seconds from the schedule's start
    int nComeInCurve = 0;
    int nSpotId = 0;
    std::uint16_t nExpressionMask = 0;
    float fAppearTime = 0;
    float fIdleTime = 0;
    float fDisAppearTime = 0;
    friend bool operator==(const ItemSpawnInfo&, const ItemSpawnInfo&) = default;
  };
  struct ItemBotInfo {
    float fSpawnTime = 0;
    bool bGood = false;
    float fEndTime = 0;  // hidden again
    float fIATime = 0;   // when the bot reacts
    friend bool operator==(const ItemBotInfo&, const ItemBotInfo&) = default;
  };
  enum class RefreshAsk : int { recoverGameData = 0 };

  using RecoverGameDataDlg = std::function<std::optional<ExpressionsData>(int nDataId)>;

  static constexpr const char* TEMPLATE = "EX_NetworkConfig";
  static constexpr std::uint32_t kRpcRpcRecoverGameData = MiniGameMessageId("EX_NetworkConfig", "RpcRecoverGameData");
  // The schedule runs this long past the round, since its clock starts with the warm-up.
  static constexpr float SCHEDULE_EXTRA_TIME = 10;
  static constexpr int MASK_ATTEMPTS = 100;

  static void RegisterTemplates(engine::Catalogue& catalogue);

  // --- Fields ---------------------------------------------------------------------------------
  // The controller; set when the host's record index arrives (and by InitData).
  engine::Ref<EX_Expressions> m_expressionRoot;
  // The record in play.
  std::optional<ExpressionsData> m_gameData;
  // A wanted face may be scheduled again while a character showing it is still out.
  bool m_bAllowMultipleSameGoodExpression = true;
  std::uint32_t m_nInitSeed = 0;

  bool bIsInitialized() const { return m_gameData.has_value(); }
  const std::vector<std::uint16_t>& goodExpressionArray() const { return m_nGoodExpressionArray; }
  const std::vector<float>& goodPresentTime() const { return m_fGoodPresentTime; }
  const std::deque<ItemSpawnInfo>& itemSpawnQueue() const { return m_itemSpawnQueue; }
  void recoverGameData(RecoverGameDataDlg dlg) { m_recoverGameData = std::move(dlg); }
  void onInitialDataGet(std::function<void()> dlg) { m_onInitialDataGet = std::move(dlg); }

  // --- Operations -----------------------------------------------------------------------------
  // Builds the wanted faces and the schedule from a seed; the root's hiding spots and arrival
  // curves give two of the counts.
  void InitData(std::uint32_t nSeed, EX_Expressions& expressionsRoot);
  // The same build from the two counts alone.
  void InitData(std::uint32_t nSeed, int nHideSpotCount, int nCurveCount);
  // The schedule's head once it is due, removed; none while nothing is due.
  std::optional<ItemSpawnInfo> CheckIfItemToSpawn();
  void ServerRefreshAsk(int nRefreshAsk) override;
  // Host, for the bot: a plan of the characters still in the schedule.
  std::vector<ItemBotInfo> ComputeItemBotInfo(const engine::AnimationCurve& characterAnimationRatioReactionTime,
                                              float fReactRandomGap) const;
  // The face is one of the first nLength wanted ones.
  bool IsGood(std::uint16_t nTestedExpression, int nLength) const;

  // --- Steps of the build ---------------------------------------------------------------------
  void InitPlayerChoice();
  void InitGameItemAppearData(int nHideSpotCount, int nCurveCount);
  bool GenerateExpressionMask(float fGameTime, bool bGood, std::uint16_t& nExpressionMask, int& nSelectedExpressionId,
                              int nControlLength);
  static bool ComputeIfGoodChoice(const ExpressionsDataSequence& sequence, bool& bRowIsGood, int& nInRow);
  static int ComputeItemSpotId(int nHideCount, float fGameTime, float fItemEndDate,
                               std::vector<float>& fHideBusyEndDate);
  const ExpressionsDataSequence& GetSequenceForTime(float fCurrentTime) const;

  // --- Messages -------------------------------------------------------------------------------
  void CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);
  void RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed);

 protected:
  void Awake() override;

 private:
  // The phase every face made without a wanted one is drawn from: the first.
  const ExpressionsDataSequence& FacePhase() const;

  std::deque<ItemSpawnInfo> m_itemSpawnQueue;
  std::vector<std::uint16_t> m_nGoodExpressionArray;
  std::vector<float> m_fGoodPresentTime;
  RecoverGameDataDlg m_recoverGameData;
  std::function<void()> m_onInitialDataGet;
};
