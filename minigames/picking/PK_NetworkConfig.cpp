/*
 * Turns a record and a seed into a queue of timed item drops, and answers questions about when
 * those items arrive. The record, the speed ratios and the seed must be in place before
 * InitGameItemFallDataWithSeed, which replays the seeded generator in a fixed order of draws.
 * CheckIfItemToSpawn then empties the queue from the front as time since m_fGameStartTime passes.
 * On a client the record and seed come through RpcRecoverGameData, which asks the controller for
 * the record before it builds the queue. ComputeItemBotInfo reads the same queue without changing
 * it.
 */
#include "minigames/picking/PK_NetworkConfig.h"

#include <algorithm>
#include <limits>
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
using itemType = PK_ItemType;

namespace {

void BuildConfigObject(engine::GameObject& root) {
  root.AddComponent<engine::net::NetworkIdentity>();
  root.AddComponent<PK_NetworkConfig>();
}

// Distances of the fall: from the start to the end line, to the pick line, and the second item's
// fall from the top of its flight (the pick line plus the jump) to the end line.
constexpr float kFallToEnd = PK_PickingTypes::fITEM_START_Y - PK_PickingTypes::fITEM_END_Y;
// The bot's pick dates are computed with this distance, while lane reservations use the longer
// fall to the end line.
constexpr float kFallToPick = PK_PickingTypes::fITEM_START_Y - PK_PickingTypes::fPICKZONEY;
constexpr float kSecondFall =
    PK_PickingTypes::fPICKZONEY + PK_PickingTypes::fSECONDTOUCH_JUMP - PK_PickingTypes::fITEM_END_Y;

}  // namespace

// Registers the class with its message and its spawnable template; s_registrar below passes this
// function on during static initialisation.
struct PickingConfigMessages {
  using C = PK_NetworkConfig;

  static void Register(NetworkRegistry& r) {
    RegisterRecoverGameData<C>(r, C::kRpcRpcRecoverGameData);
    r.RegisterNetworkedClass("PK_NetworkConfig", 0);
    r.RegisterSpawnablePrefab(C::TEMPLATE);
  }
};

namespace {
const engine::net::NetworkRegistrar s_registrar(&PickingConfigMessages::Register);
}  // namespace

void PK_NetworkConfig::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildConfigObject);
}

// A provisional start: PK_Picking::InitWarmUp sets the time again when the warm-up begins.
void PK_NetworkConfig::Awake() { m_fGameStartTime = static_cast<float>(context().time().time()); }

// --- Schedule -----------------------------------------------------------------------------------

float PK_NetworkConfig::Speed(itemType type) const {
  // Without a record the speed is 0, and the date functions divide by it. The schedule and the
  // bot's plan both check for a record before they use them.
  const float fReference = m_gameData ? m_gameData->referenceSpeed : 0;
  return fReference * m_itemSpeedRatio[type];
}

// The widest sequence decides, so the lanes on screen stay the same all round while narrower
// sequences use only the first ones.
int PK_NetworkConfig::ComputeLaneCount() const {
  int nCount = 0;
  if (m_gameData)
    for (const PickingDataDataSequence& s : m_gameData->sequencesArray) nCount = std::max(nCount, s.nLanes);
  return nCount;
}

// Walks time from 0 in steps of 1 / itemsBySecond and tries to place one item per step. At 2 items
// a second the steps are 0, 0.5, 1 and so on; a step that falls on the next sequence's startTime
// belongs to that next sequence. The queue comes out in spawn order, which CheckIfItemToSpawn
// relies on.
void PK_NetworkConfig::InitGameItemFallDataWithSeed(std::uint32_t nSeed) {
  m_itemSpawnQueue.clear();
  if (!m_gameData || m_gameData->sequencesArray.empty()) {
    engine::LogError("PK_NetworkConfig: no record to build the fall schedule from");
    return;
  }
  // Every kind is checked, even one without weight, since a sequence whose weights are all zero
  // can draw any of them. The negated comparisons also refuse NaN.
  for (float fRatio : m_itemSpeedRatio)
    if (!(fRatio > 0) || !(m_gameData->referenceSpeed > 0)) {
      engine::LogError("PK_NetworkConfig: an item kind does not fall, no schedule is built");
      return;
    }
  // From here the order of draws is part of the agreement between devices: kind, lane, then second
  // lane. An added, skipped or reordered draw changes all that follow, and every device must do it
  // alike.
  TwRndHandler::RndSeed(nSeed);
  std::vector<float> laneBusyEnd(static_cast<std::size_t>(ComputeLaneCount()), 0.0f);
  float fEarliestEnd = std::numeric_limits<float>::max();
  const float fEnd = static_cast<float>(m_gameData->gameTime) + SCHEDULE_MARGIN;
  const auto& sequences = m_gameData->sequencesArray;
  float t = 0;
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const PickingDataDataSequence& sequence = sequences[i];
    const float fSequenceEnd = i + 1 < sequences.size() ? sequences[i + 1].startTime : fEnd;
    if (!(sequence.itemsBySecond > 0)) continue;
    while (t < fSequenceEnd && t < fEnd) {
      const itemType type = ComputeItemTypeFromSequence(sequence);
      // Lanes are reserved by arrival at the end line, not by spawn time, so a fast item cannot be
      // put behind a slow one that it would overtake.
      const float d1 = ComputeEndItemDate(t, type);
      const float s = ComputeItemSizeTime(type);
      const int nLane = ComputeItemLaneId(sequence.nLanes, d1, s, laneBusyEnd);
      // The second half's lane is drawn and reserved even when the item finds no lane.
      const int nLane2 = type == itemType::doubleTouch
                             ? ComputeItemLaneId(sequence.nLanes, ComputeSecondEndItemDate(t), s, laneBusyEnd)
                             : 0;
      if (nLane >= 0) {
        fEarliestEnd = std::min(fEarliestEnd, d1);
        m_itemSpawnQueue.push_back({t, nLane, nLane2, type});
      }
      // Time advances even when no lane was free: that item is dropped, not delayed.
      t += 1.0f / sequence.itemsBySecond;
    }
    if (!(t < fEnd)) break;
  }
  // An item spawned at 0 that needs 2 s for its fall gives 0.5. In the 3 s of warm-up it then
  // covers 1.5 s worth of falling, three quarters of its way, and has a quarter left when play
  // starts.
  m_fWarmUpSpeedMultiplier = m_itemSpawnQueue.empty() ? 1.0f : fEarliestEnd * 0.25f;
}

// Works on a copy of the weights. If they add up to zero, each kind gets weight 1 and all are
// equally likely.
itemType PK_NetworkConfig::ComputeItemTypeFromSequence(const PickingDataDataSequence& sequence) const {
  itemTypeFloat weights = sequence.itemsWeight;
  float fTotal = 0;
  for (float fWeight : weights) fTotal += fWeight;
  if (fTotal == 0) {
    for (float& fWeight : weights) fWeight = 1;
    fTotal = static_cast<float>(weights.nLength());
  }
  return ItemTypeAtDraw(weights, TwRndHandler::RndRange(0.0f, fTotal));
}

// With weights 3 for basic and 1 for fast, a draw of 2.5 gives basic, 3.2 leaves 0.2 and gives
// fast, and 4 passes both and gives fast as the last one that weighs. The strict comparison keeps
// a kind of weight zero from being chosen, even at a draw of 0.
itemType PK_NetworkConfig::ItemTypeAtDraw(const itemTypeFloat& weights, float r) {
  // A float draw can return the total itself and pass every weight: it then takes the last kind
  // that weighs, the same on every device.
  itemType last = itemType::basic;
  for (itemType type : qvEnumValueList<itemType>) {
    const float fWeight = weights[type];
    if (fWeight > 0) last = type;
    if (fWeight > r) return type;
    r -= fWeight;
  }
  return last;
}

float PK_NetworkConfig::ComputeEndItemDate(float fStartTime, itemType type) const {
  return fStartTime + kFallToEnd / Speed(type);
}

// Adds the first half's fall to the pick line, the flight up, and the fall from the top of the
// flight. Both falls use the double-touch speed because PK_Picking::IsItemPick gives the second
// half its first half's speed.
float PK_NetworkConfig::ComputeSecondEndItemDate(float fStartTime) const {
  return fStartTime + (kFallToPick + kSecondFall) / Speed(itemType::doubleTouch) +
         fSECONDTOUCH_JUMP / Speed(itemType::doubleTouchOther);
}

float PK_NetworkConfig::ComputeItemSizeTime(itemType type) const { return fITEM_SIZE_X / Speed(type); }

// If a lane's last item arrives at 4.0 and the size time is 0.3, an item arriving at 4.2 is
// refused there and one at 4.4 is accepted.
int PK_NetworkConfig::ComputeItemLaneId(int nSequenceLane, float fItemEndDate, float fItemSizeTime,
                                        std::vector<float>& fLaneBusyEndDate) const {
  std::vector<int> candidates;
  const int nLanes = std::min(nSequenceLane, static_cast<int>(fLaneBusyEndDate.size()));
  for (int i = 0; i < nLanes; ++i)
    if (fItemEndDate > fLaneBusyEndDate[static_cast<std::size_t>(i)] + fItemSizeTime) candidates.push_back(i);
  if (candidates.empty()) return -1;
  const int nLane =
      candidates[static_cast<std::size_t>(TwRndHandler::RndRange(0, static_cast<int>(candidates.size())))];
  fLaneBusyEndDate[static_cast<std::size_t>(nLane)] = fItemEndDate;
  return nLane;
}

// Hands out at most one item, so the caller repeats the call until it gets none. The host logs an
// error if the queue runs dry, since SCHEDULE_MARGIN should keep items in it past the end of the
// round.
std::optional<PK_NetworkConfig::ItemSpawnInfo> PK_NetworkConfig::CheckIfItemToSpawn() {
  const float e = static_cast<float>(context().time().time() - static_cast<double>(m_fGameStartTime));
  if (m_itemSpawnQueue.empty() || !(m_itemSpawnQueue.front().fSpawnTime < e)) return std::nullopt;
  const ItemSpawnInfo info = m_itemSpawnQueue.front();
  m_itemSpawnQueue.pop_front();
  if (m_itemSpawnQueue.empty() && isServer()) engine::LogError("bad initial compute");
  return info;
}

// An item that starts in the warm-up falls at the reduced speed until WARMUP_TIME and at full
// speed after it. With speed 400, distance 1600, start 1 and factor 0.5, it has fallen 400 at
// second 3 and needs 3 s more, so it arrives at 6 instead of 5.
float PK_NetworkConfig::ComputeItemDateWithWarmupMultiplicator(float fStartTime, float fDist, itemType type) const {
  const float v = Speed(type);
  if (fStartTime < WARMUP_TIME)
    return WARMUP_TIME + (fDist - v * (WARMUP_TIME - fStartTime) * m_fWarmUpSpeedMultiplier) / v;
  return fStartTime + fDist / v;
}

std::vector<PK_NetworkConfig::ItemBotInfo> PK_NetworkConfig::ComputeItemBotInfo(
    const engine::AnimationCurve& goodItemChance, const engine::AnimationCurve& badItemChance,
    const engine::AnimationCurve& perfectChance) const {
  std::vector<ItemBotInfo> plan;
  if (!m_gameData || m_gameData->gameTime <= 0) return plan;
  // Not the seeded generator, whose draws must stay the same on every device.
  engine::Random& random = context().random();
  const auto G = static_cast<float>(m_gameData->gameTime);
  auto draw = [&random] { return static_cast<float>(random.Range(0, 100)) / 100.0f; };
  for (const ItemSpawnInfo& info : m_itemSpawnQueue) {
    const float fEnd = ComputeItemDateWithWarmupMultiplicator(info.fSpawnTime, kFallToEnd, info.itemType);
    const float fPick = ComputeItemDateWithWarmupMultiplicator(info.fSpawnTime, kFallToPick, info.itemType);
    const float r = draw();
    if (info.itemType == itemType::bad) {
      plan.push_back({r > badItemChance.Evaluate(fPick / G) ? fPick : fEnd, BotAction::bad});
      continue;
    }
    // With a chance of 0.8, a draw of 0.80 catches the item and 0.81 leaves it out of the plan.
    if (!(r <= goodItemChance.Evaluate(fPick / G))) continue;
    plan.push_back({fPick, perfectChance.Evaluate(fPick / G) >= draw() ? BotAction::perfect : BotAction::good});
    if (info.itemType != itemType::doubleTouch) continue;
    const float d = ComputeSecondEndItemDate(fPick);
    if (goodItemChance.Evaluate(d / G) >= draw())
      plan.push_back({d, perfectChance.Evaluate(d / G) >= draw() ? BotAction::perfect : BotAction::good});
  }
  // A fast item can be due before a slower one spawned earlier, and the controller stops at the
  // first entry that is not due, so the order matters. Entries with equal dates keep the
  // schedule's order.
  std::stable_sort(plan.begin(), plan.end(),
                   [](const ItemBotInfo& a, const ItemBotInfo& b) { return ItemBotInfoSort(a, b) < 0; });
  return plan;
}

int PK_NetworkConfig::ItemBotInfoSort(const ItemBotInfo& a, const ItemBotInfo& b) {
  if (a.fIATime < b.fIATime) return -1;
  if (a.fIATime > b.fIATime) return 1;
  return 0;
}

// --- Messages -----------------------------------------------------------------------------------

void PK_NetworkConfig::ServerRefreshAsk(RefreshAsk refreshAsk) {
  if (refreshAsk == RefreshAsk::recoverGameData) CallRpcRecoverGameData(m_nGameDataId, m_nInitSeed);
}

void PK_NetworkConfig::CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nSeed) {
  SendRpc(kRpcRpcRecoverGameData, "RpcRecoverGameData",
          [nGameDataId, nSeed](NetworkWriter& w) { WriteRecoverGameData(w, nGameDataId, nSeed); });
}

// A rebuild on the host would put back items that have already dropped, hence the early return. On
// a client the callback must run before the schedule is built, because it supplies the record that
// the seed is applied to.
void PK_NetworkConfig::RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nSeed) {
  // The host built its schedule when the controller was created.
  if (isServer()) return;
  m_nGameDataId = nGameDataId;
  if (m_recoverGameData) {
    std::optional<PickingData> data = m_recoverGameData(nGameDataId);
    // A record this device does not have cannot be played; the controller has logged it.
    if (!data) return;
    m_gameData = std::move(*data);
  }
  m_nInitSeed = nSeed;
  InitGameItemFallDataWithSeed(nSeed);
}
