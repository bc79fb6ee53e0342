#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "engine/Math.h"
#include "engine/net/NetworkBehaviour.h"
#include "minigames/balloondrill/BD_BalloonDrillTypes.h"
#include "minigames/framework/MG_NetworkConfig.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class Catalogue;
}

// The balloon drill's network configuration: the host spawns it for the round, every client
// finds its copy. It carries the host's record index and future objective to the clients,
// synchronises the objective colour, turns the host's seeds into a schedule of launches that is
// the same on every device, asks the host for a new seed when a schedule runs out, and fires
// the wind of the record's sequences on each device's own clock.
class BD_BalloonDrillNetworkConfig : public engine::net::NetworkBehaviour, public BD_BalloonDrillTypes {
 public:
  // Any value but none is a pending request for a new seed.
  enum class RefillMode : int { none = 0, warmup = 1, running = 2 };
  enum class RefreshAsk : int { init = 0 };

  using OnObjectiveChangeDlg = std::function<void(int nObjectiveId)>;
  using OnDisruptiveElementDlg = std::function<void(int xMask, engine::Vector2 vSpeed)>;
  using OnDisruptiveElementDisAppearDlg = std::function<void(int xMask)>;
  using RecoverGameDataDlg = std::function<std::optional<BalloonDrillData>(int nDataId)>;

  static constexpr const char* TEMPLATE = "BD_BalloonDrillNetworkConfig";
  static constexpr int BALLOONS_BY_REFILL = 100;
  static constexpr std::uint32_t kSyncObjectiveId = 0x01;

  static constexpr std::uint32_t kCmdCmdSetRefillMode =
      MiniGameMessageId("BD_BalloonDrillNetworkConfig", "CmdSetRefillMode");
  static constexpr std::uint32_t kRpcRpcSentBalloonDataSeed =
      MiniGameMessageId("BD_BalloonDrillNetworkConfig", "RpcSentBalloonDataSeed");
  static constexpr std::uint32_t kRpcRpcSentInitDatas =
      MiniGameMessageId("BD_BalloonDrillNetworkConfig", "RpcSentInitDatas");

  // The configuration's template: its network identity and this component.
  static void RegisterTemplates(engine::Catalogue& catalogue);

  // Properties.
  float fGameStartTime() const { return m_fGameStartTime; }
  void fGameStartTime(float fTime) { m_fGameStartTime = fTime; }
  int nObjectiveId() const { return m_nObjectiveId; }
  bool bIsInitialized() const { return m_gameData.has_value(); }
  void onObjectiveChangeDlg(OnObjectiveChangeDlg dlg) { m_onObjectiveChangeDlg = std::move(dlg); }
  void onDisruptiveElementAppear(OnDisruptiveElementDlg dlg) { m_onDisruptiveElementAppear = std::move(dlg); }
  void onDisruptiveElementDisAppear(OnDisruptiveElementDisAppearDlg dlg) {
    m_onDisruptiveElementDisAppear = std::move(dlg);
  }
  void onDisruptiveElementAlterate(OnDisruptiveElementDlg dlg) { m_onDisruptiveElementAlterate = std::move(dlg); }
  void recoverGameData(RecoverGameDataDlg dlg) { m_recoverGameData = std::move(dlg); }

  // The host's record and its index, stored by the controller when it spawns the configuration.
  void SetGameData(std::uint8_t nGameDataId, BalloonDrillData data);
  const std::optional<BalloonDrillData>& gameData() const { return m_gameData; }
  std::uint8_t nGameDataId() const { return m_nGameDataId; }
  std::uint8_t nFuturObjectiveId() const { return m_nFuturObjectiveId; }
  int gameDataCurrentSequenceId() const { return m_gameDataCurrentSequenceId; }
  RefillMode refillMode() const { return m_refillMode; }
  const std::deque<BalloonSpawn>& balloonSpawnQueue() const { return m_balloonSpawnQueue; }
  // Where the next batch of launches starts.
  float fScheduleEndTime() const { return m_fScheduleEndTime; }

  // Host: the objective becomes the future objective and is synchronised.
  void SelectObjective();
  void ServerRefreshAsk(RefreshAsk refreshAsk);
  // Host: draws a seed and sends it to every device, itself included.
  void SetGameRefill();
  void SetGameRefillWithSeed(std::uint32_t nSeed);
  // The head of the schedule once it is due, removed; none while nothing is due.
  std::optional<BalloonSpawn> CheckIfBalloonToSpawn(RefillMode refillMode);
  const BalloonDrillDataSequence& GetSequence(float fTime) const;
  const BalloonDrillDataSequence& GetCurrentSequence();
  void SetDisruptiveElement(int xMask, engine::Vector2 vSpeed);
  void AlterateDisruptiveElement(int xMask, engine::Vector2 vSpeed);
  void DisableDisruptiveElement(int xMask);
  // The hook of the synchronised objective.
  void OnObjectiveChange(int nObjectivId);

  // Messages: the senders, and the bodies their receivers run.
  void CallCmdSetRefillMode(RefillMode refillMode);
  void CallRpcSentBalloonDataSeed(std::uint32_t nSeed);
  void CallRpcSentInitDatas(std::uint8_t nGameDataId, std::uint8_t nFuturObjective);
  void CmdSetRefillMode(RefillMode refillMode) { m_refillMode = refillMode; }
  void RpcSentBalloonDataSeed(std::uint32_t nSeed) { SetGameRefillWithSeed(nSeed); }
  void RpcSentInitDatas(std::uint8_t nGameDataId, std::uint8_t nFuturObjective);

  bool OnSerialize(engine::net::NetworkWriter& writer, bool initialState) override;
  void OnDeserialize(engine::net::NetworkReader& reader, bool initialState) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SetObjectiveId(int nObjectiveId);
  float Elapsed() const;

  int m_nObjectiveId = -1;
  RefillMode m_refillMode = RefillMode::none;
  OnObjectiveChangeDlg m_onObjectiveChangeDlg;
  OnDisruptiveElementDlg m_onDisruptiveElementAppear;
  OnDisruptiveElementDlg m_onDisruptiveElementAlterate;
  OnDisruptiveElementDisAppearDlg m_onDisruptiveElementDisAppear;
  RecoverGameDataDlg m_recoverGameData;
  float m_fGameStartTime = -1;
  std::optional<BalloonDrillData> m_gameData;
  int m_gameDataCurrentSequenceId = -1;
  std::uint8_t m_nFuturObjectiveId = 0;
  std::uint8_t m_nGameDataId = 0;
  std::deque<BalloonSpawn> m_balloonSpawnQueue;
  // Every batch continues from the last launch of the one before (the first from 0), so that the
  // devices, which receive the seeds at different moments of their own clocks, still schedule the
  // same launches at the same times.
  float m_fScheduleEndTime = 0;
};

QV_ENUM_TRAITS(BD_BalloonDrillNetworkConfig::RefillMode, QV_ENUM_ENTRY(BD_BalloonDrillNetworkConfig::RefillMode, none),
               QV_ENUM_ENTRY(BD_BalloonDrillNetworkConfig::RefillMode, warmup),
               QV_ENUM_ENTRY(BD_BalloonDrillNetworkConfig::RefillMode, running));
