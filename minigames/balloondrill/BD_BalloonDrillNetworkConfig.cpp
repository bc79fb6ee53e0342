/*
 * Keeps the devices on one balloon schedule and one objective. The host sends the record number
 * and the coming objective, then seeds; a seed is unfolded into a batch of balloons, so the
 * balloons themselves need not travel. CheckIfBalloonToSpawn hands out the due ones and asks for a
 * refill when the queue runs dry, which Update answers on the host. Update also follows the
 * record's sequences and reports the wind's changes. A device needs its record before the first
 * seed.
 */
#include "minigames/balloondrill/BD_BalloonDrillNetworkConfig.h"

#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkRegistry.h"
#include "toolkit/TwRndHandler.h"

using engine::net::NetworkCall;
using engine::net::NetworkReader;
using engine::net::NetworkRegistry;
using engine::net::NetworkWriter;
using RefillMode = BD_BalloonDrillNetworkConfig::RefillMode;

namespace {

void BuildConfigObject(engine::GameObject& root) {
  root.AddComponent<engine::net::NetworkIdentity>();
  root.AddComponent<BD_BalloonDrillNetworkConfig>();
}

}  // namespace

// The receivers: each reads its arguments, checks them, and gives back the body.
struct BalloonDrillConfigMessages {
  using C = BD_BalloonDrillNetworkConfig;

  static void Register(NetworkRegistry& r) {
    r.RegisterCommand<C>(C::kCmdCmdSetRefillMode, "CmdSetRefillMode", [](C& c, NetworkReader& in) {
      // The enum travels as a plain 4-byte integer.
      const std::int32_t nMode = in.ReadFixedInt32();
      // A failed read is left to its own error; the range is tested only on a value that was
      // really read. The cast below relies on this check.
      if (in.ok() && !qvEnumIsDefined<RefillMode>(nMode)) {
        in.Fail("CmdSetRefillMode: refill mode " + std::to_string(nMode) + " is out of range");
        return NetworkCall();
      }
      return NetworkCall([&c, nMode] { c.CmdSetRefillMode(static_cast<RefillMode>(nMode)); });
    });
    r.RegisterRpc<C>(C::kRpcRpcSentBalloonDataSeed, "RpcSentBalloonDataSeed", [](C& c, NetworkReader& in) {
      const std::uint32_t nSeed = in.ReadPackedUInt32();
      return NetworkCall([&c, nSeed] { c.RpcSentBalloonDataSeed(nSeed); });
    });
    r.RegisterRpc<C>(C::kRpcRpcSentInitDatas, "RpcSentInitDatas", [](C& c, NetworkReader& in) {
      // The record number is not limited here, because the valid range depends on the table; the
      // controller's RecoverGameData checks it.
      const std::uint8_t nGameDataId = in.ReadPackedByte();
      const std::uint8_t nFuturObjective = in.ReadPackedByte();
      // The objective is used as a colour number, so it must lie in the range Awake draws from.
      if (in.ok() && nFuturObjective >= C::COLOR_COUNT_MAX) {
        in.Fail("RpcSentInitDatas: objective " + std::to_string(nFuturObjective) + " is out of range");
        return NetworkCall();
      }
      return NetworkCall([&c, nGameDataId, nFuturObjective] { c.RpcSentInitDatas(nGameDataId, nFuturObjective); });
    });
    r.RegisterNetworkedClass("BD_BalloonDrillNetworkConfig", 0);
    r.RegisterSpawnablePrefab(C::TEMPLATE);
  }
};

namespace {
// A static object, so the messages are registered during program start-up.
const engine::net::NetworkRegistrar s_registrar(&BalloonDrillConfigMessages::Register);
}  // namespace

void BD_BalloonDrillNetworkConfig::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildConfigObject);
}

// --- Life cycle ---------------------------------------------------------------------------------

void BD_BalloonDrillNetworkConfig::Awake() {
  // Zero stands for a clock that has not started: Elapsed then reports 0.
  m_fGameStartTime = 0;
  SetObjectiveId(-1);
  // Every device draws; the clients' values are replaced by the host's with the init data.
  m_nFuturObjectiveId = static_cast<std::uint8_t>(context().random().Range(0, COLOR_COUNT_MAX));
}

void BD_BalloonDrillNetworkConfig::Update() {
  if (m_fGameStartTime < 0) return;
  if (m_gameData && !m_gameData->sequencesArray.empty()) {
    // GetCurrentSequence moves the index forward, so the old one has to be read before the call.
    const int nOldId = m_gameDataCurrentSequenceId;
    const BalloonDrillDataSequence& sequence = GetCurrentSequence();
    if (m_gameDataCurrentSequenceId != nOldId) {
      // Elements are sorted into ended, new and continuing. With old mask 1 and new mask 3,
      // nothing ends, 2 appears and 1 is altered to the new speed. Before the first sequence the
      // old mask counts as 0.
      const int a = nOldId == -1 ? 0 : m_gameData->sequencesArray[static_cast<std::size_t>(nOldId)].GetDisruptiveMask();
      const int b = sequence.GetDisruptiveMask();
      const int c = a & b;
      if (a != b) {
        DisableDisruptiveElement(a & ~c);
        SetDisruptiveElement(b & ~c, sequence.disruptiveElementSpeed);
      }
      if (c != 0) AlterateDisruptiveElement(c, sequence.disruptiveElementSpeed);
    }
  }
  if (m_refillMode != RefillMode::none) {
    // However often a refill was asked for since the last frame, one seed goes out. Clients only
    // clear the request.
    if (isServer()) SetGameRefill();
    m_refillMode = RefillMode::none;
  }
}

float BD_BalloonDrillNetworkConfig::Elapsed() const {
  if (m_fGameStartTime <= 0) return 0;
  // The subtraction is done in double and only the small result is narrowed, which keeps precision
  // when the engine has run for long.
  return static_cast<float>(context().time().time() - static_cast<double>(m_fGameStartTime));
}

// --- Records and objective ----------------------------------------------------------------------

void BD_BalloonDrillNetworkConfig::SetGameData(std::uint8_t nGameDataId, BalloonDrillData data) {
  m_nGameDataId = nGameDataId;
  m_gameData = std::move(data);
}

void BD_BalloonDrillNetworkConfig::SetObjectiveId(int nObjectiveId) {
  SetSyncVar(m_nObjectiveId, nObjectiveId, kSyncObjectiveId, [this](int n) { OnObjectiveChange(n); });
}

void BD_BalloonDrillNetworkConfig::OnObjectiveChange(int nObjectivId) {
  // The value goes in before the callback, so that a listener reading the objective finds the new
  // one.
  SetObjectiveId(nObjectivId);
  if (m_onObjectiveChangeDlg) m_onObjectiveChangeDlg(nObjectivId);
}

void BD_BalloonDrillNetworkConfig::SelectObjective() {
  // Only the host selects; the other devices receive the objective as a synchronised value.
  if (isServer()) SetObjectiveId(m_nFuturObjectiveId);
}

void BD_BalloonDrillNetworkConfig::ServerRefreshAsk(RefreshAsk refreshAsk) {
  if (refreshAsk == RefreshAsk::init) CallRpcSentInitDatas(m_nGameDataId, m_nFuturObjectiveId);
}

void BD_BalloonDrillNetworkConfig::RpcSentInitDatas(std::uint8_t nGameDataId, std::uint8_t nFuturObjective) {
  // The host holds these since it spawned the configuration.
  if (isServer()) return;
  m_nGameDataId = nGameDataId;
  m_nFuturObjectiveId = nFuturObjective;
  // When the lookup fails the record stays as it was. A device that never had one then schedules
  // no balloons.
  if (m_recoverGameData)
    if (std::optional<BalloonDrillData> data = m_recoverGameData(nGameDataId)) m_gameData = std::move(*data);
}

// --- Schedule -----------------------------------------------------------------------------------

void BD_BalloonDrillNetworkConfig::SetGameRefill() { CallRpcSentBalloonDataSeed(TwRndHandler::DrawSeed()); }

void BD_BalloonDrillNetworkConfig::SetGameRefillWithSeed(std::uint32_t nSeed) {
  if (!m_gameData) return;
  if (m_gameData->sequencesArray.empty()) {
    engine::LogError("BD_BalloonDrillNetworkConfig: the record has no sequence, no balloon is scheduled");
    return;
  }
  // The devices get equal balloons only if they make the same draws in the same order from the
  // same record. Adding, removing or moving a draw in the loop changes everything after it.
  TwRndHandler::RndSeed(nSeed);
  // The batch continues where the last one ended, so its sequences are chosen by the balloons' own
  // times and not by the current time.
  float t = m_fScheduleEndTime;
  for (int i = 0; i < BALLOONS_BY_REFILL; ++i) {
    const BalloonDrillDataSequence& s = GetSequence(t);
    BalloonSpawn spawn;
    spawn.fSpawnerRatioPos = TwRndHandler::RndRange(0.0f, 1.0f);
    spawn.fSpeed = TwRndHandler::RndRange(s.speed.x, s.speed.y);
    const int p = TwRndHandler::RndRange(0, 100);
    // Before play starts the synchronised objective is still -1, so the coming one is used and
    // warm-up balloons suit the later goal.
    const int o = m_nObjectiveId != -1 ? m_nObjectiveId : m_nFuturObjectiveId;
    // A percentage of 30 takes the draws 0 to 29 for the objective's colour.
    if (p < s.goodColorPercent) {
      spawn.nColorId = o;
    } else {
      // Draws from one colour fewer and steps over the objective. With 4 colours and objective 1,
      // the draws 0, 1 and 2 become 0, 2 and 3.
      const int b = TwRndHandler::RndRange(0, s.colorCount - 1);
      spawn.nColorId = b >= o ? b + 1 : b;
    }
    // Four balloons per second are 0.25 s apart. The step comes before the time is stored, so the
    // first balloon is one gap after the previous batch.
    t = t + 1.0f / static_cast<float>(s.balloonBySecond);
    spawn.fSpawnTime = t;
    spawn.fDepth = TwRndHandler::RndRange(0.0f, 1.0f);
    m_balloonSpawnQueue.push_back(spawn);
  }
  m_fScheduleEndTime = t;
}

std::optional<BD_BalloonDrillTypes::BalloonSpawn> BD_BalloonDrillNetworkConfig::CheckIfBalloonToSpawn(
    RefillMode refillMode) {
  if (m_balloonSpawnQueue.empty()) {
    // The host can set the request on itself directly. A client just waits here, having sent its
    // request when it took the last balloon.
    if (isServer()) CmdSetRefillMode(refillMode);
    return std::nullopt;
  }
  const float e = static_cast<float>(context().time().time() - static_cast<double>(m_fGameStartTime));
  // Balloons are queued in order of time, so if the first is not due, none behind it is.
  if (!(e > m_balloonSpawnQueue.front().fSpawnTime)) return std::nullopt;
  const BalloonSpawn spawn = m_balloonSpawnQueue.front();
  m_balloonSpawnQueue.pop_front();
  // Asks as soon as the last balloon is taken. It goes out as a command because only the host may
  // send a seed.
  if (m_balloonSpawnQueue.empty()) CallCmdSetRefillMode(refillMode);
  return spawn;
}

// Finds the sequence for any time without moving the current index, since the schedule runs ahead
// of the clock. With starts at 0, 20 and 40, time 19.9 gives the first and 20 the second. The
// sequences must be in time order.
const BD_BalloonDrillTypes::BalloonDrillDataSequence& BD_BalloonDrillNetworkConfig::GetSequence(float fTime) const {
  static const BalloonDrillDataSequence kNone{};
  if (!m_gameData || m_gameData->sequencesArray.empty()) return kNone;
  const auto& sequences = m_gameData->sequencesArray;
  std::size_t i = 0;
  while (i + 1 < sequences.size() && fTime >= sequences[i + 1].startTime) ++i;
  return sequences[i];
}

const BD_BalloonDrillTypes::BalloonDrillDataSequence& BD_BalloonDrillNetworkConfig::GetCurrentSequence() {
  static const BalloonDrillDataSequence kNone{};
  if (!m_gameData || m_gameData->sequencesArray.empty()) return kNone;
  const auto& sequences = m_gameData->sequencesArray;
  const int nCount = static_cast<int>(sequences.size());
  const float fElapsed = Elapsed();
  // The index only moves forward and may pass several sequences after a long pause; Update then
  // compares just the first and the last of them.
  while (m_gameDataCurrentSequenceId < nCount - 1 &&
         fElapsed >= sequences[static_cast<std::size_t>(m_gameDataCurrentSequenceId + 1)].startTime)
    ++m_gameDataCurrentSequenceId;
  if (m_gameDataCurrentSequenceId < 0) return kNone;
  return sequences[static_cast<std::size_t>(m_gameDataCurrentSequenceId)];
}

// Without a callback the change is lost: Update reports it only in the frame where the sequence
// changes.
void BD_BalloonDrillNetworkConfig::SetDisruptiveElement(int xMask, engine::Vector2 vSpeed) {
  if (m_onDisruptiveElementAppear) m_onDisruptiveElementAppear(xMask, vSpeed);
}

void BD_BalloonDrillNetworkConfig::AlterateDisruptiveElement(int xMask, engine::Vector2 vSpeed) {
  if (m_onDisruptiveElementAlterate) m_onDisruptiveElementAlterate(xMask, vSpeed);
}

void BD_BalloonDrillNetworkConfig::DisableDisruptiveElement(int xMask) {
  if (m_onDisruptiveElementDisAppear) m_onDisruptiveElementDisAppear(xMask);
}

// --- Messages -----------------------------------------------------------------------------------

void BD_BalloonDrillNetworkConfig::CallCmdSetRefillMode(RefillMode refillMode) {
  SendCommand(
      kCmdCmdSetRefillMode, "CmdSetRefillMode",
      [refillMode](NetworkWriter& w) { w.WriteFixedInt32(static_cast<std::int32_t>(refillMode)); },
      [this, refillMode] { CmdSetRefillMode(refillMode); });
}

void BD_BalloonDrillNetworkConfig::CallRpcSentBalloonDataSeed(std::uint32_t nSeed) {
  SendRpc(kRpcRpcSentBalloonDataSeed, "RpcSentBalloonDataSeed",
          [nSeed](NetworkWriter& w) { w.WritePackedUInt32(nSeed); });
}

void BD_BalloonDrillNetworkConfig::CallRpcSentInitDatas(std::uint8_t nGameDataId, std::uint8_t nFuturObjective) {
  // The order must match the receiver, which reads the record number first and then the objective.
  SendRpc(kRpcRpcSentInitDatas, "RpcSentInitDatas", [nGameDataId, nFuturObjective](NetworkWriter& w) {
    w.WritePackedUInt32(nGameDataId);
    w.WritePackedUInt32(nFuturObjective);
  });
}

bool BD_BalloonDrillNetworkConfig::OnSerialize(NetworkWriter& w, bool initialState) {
  if (initialState) {
    // The value -1 travels as the largest 32-bit number and turns back into -1 through the signed
    // cast on reading.
    w.WritePackedUInt32(static_cast<std::uint32_t>(m_nObjectiveId));
    return true;
  }
  const std::uint32_t xMask = syncVarDirtyBits();
  // The mask is written even when it is 0, since the reader expects it at the start of each
  // update.
  w.WritePackedUInt32(xMask);
  if (xMask & kSyncObjectiveId) w.WritePackedUInt32(static_cast<std::uint32_t>(m_nObjectiveId));
  return xMask != 0;
}

void BD_BalloonDrillNetworkConfig::OnDeserialize(NetworkReader& r, bool initialState) {
  if (initialState) {
    const auto nValue = static_cast<std::int32_t>(r.ReadPackedUInt32());
    // The first state is stored without running the change callback; later updates go through
    // OnObjectiveChange.
    if (r.ok()) m_nObjectiveId = nValue;
    return;
  }
  const std::uint32_t xMask = r.ReadPackedUInt32();
  if (!(xMask & kSyncObjectiveId)) return;
  const auto nValue = static_cast<std::int32_t>(r.ReadPackedUInt32());
  // A value that could not be read in full is dropped, and the old objective stays.
  if (r.ok()) OnObjectiveChange(nValue);
}
