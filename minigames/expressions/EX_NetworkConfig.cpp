/*
 * Turns one seed into a round: InitData seeds TwRndHandler, draws the wanted faces, then fills a
 * queue of spawns in rising time order. Host and client get the same queue because they make the
 * same draws in the same order from the same record and counts, so adding, dropping or moving a
 * draw shifts what follows. On a client the build starts in RpcRecoverGameData, the answer to
 * ServerRefreshAsk. CheckIfItemToSpawn then takes entries from the front, and ComputeItemBotInfo
 * plans just those still queued.
 */
#include "minigames/expressions/EX_NetworkConfig.h"

#include <algorithm>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkRegistry.h"
#include "minigames/expressions/EX_Expressions.h"
#include "toolkit/TwRndHandler.h"

using engine::net::NetworkCall;
using engine::net::NetworkReader;
using engine::net::NetworkRegistry;
using engine::net::NetworkWriter;

namespace {

void BuildConfigObject(engine::GameObject& root) {
  root.AddComponent<engine::net::NetworkIdentity>();
  root.AddComponent<EX_NetworkConfig>();
}

// x is the low end, y the high one. The draw comes from the shared seeded stream, so calls must
// match in number and order on both devices.
float DrawIn(engine::Vector2 vRange) { return TwRndHandler::RndRange(vRange.x, vRange.y); }

}  // namespace

struct ExpressionsConfigMessages {
  using C = EX_NetworkConfig;

  static void Register(NetworkRegistry& r) {
    RegisterRecoverGameData<C>(r, C::kRpcRpcRecoverGameData);
    r.RegisterNetworkedClass("EX_NetworkConfig", 0);
    r.RegisterSpawnablePrefab(C::TEMPLATE);
  }
};

namespace {
const engine::net::NetworkRegistrar s_registrar(&ExpressionsConfigMessages::Register);
}  // namespace

void EX_NetworkConfig::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildConfigObject);
}

// Origin of the schedule's clock: CheckIfItemToSpawn compares spawn times with the seconds elapsed
// since this value.
void EX_NetworkConfig::Awake() { m_fGameStartTime = EngineTime(); }

// --- Build --------------------------------------------------------------------------------------

void EX_NetworkConfig::InitData(std::uint32_t nSeed, EX_Expressions& expressionsRoot) {
  m_expressionRoot = &expressionsRoot;
  // Both counts bound random draws, so a device with another number of spots or curves would get a
  // different schedule from the same seed.
  InitData(nSeed, static_cast<int>(expressionsRoot.m_hideSpotArray.size()),
           static_cast<int>(expressionsRoot.m_apparitionAnimationDataArray.size()));
}

// Without a record the previous faces and queue stay as they were. The seed is not stored here:
// ServerRefreshAsk sends m_nInitSeed, so on the host that field has to hold the seed passed in.
void EX_NetworkConfig::InitData(std::uint32_t nSeed, int nHideSpotCount, int nCurveCount) {
  if (!m_gameData) {
    engine::LogError("EX_NetworkConfig: no record to build the round from");
    return;
  }
  // A second build replaces the first rather than adding to it.
  m_itemSpawnQueue.clear();
  TwRndHandler::RndSeed(nSeed);
  // The wanted faces come first because decoys are checked against them.
  InitPlayerChoice();
  InitGameItemAppearData(nHideSpotCount, nCurveCount);
}

const EX_ExpressionsTypes::ExpressionsDataSequence& EX_NetworkConfig::FacePhase() const {
  // Static, so the returned reference outlives the call when there is no record or no phase.
  static const ExpressionsDataSequence kDefault{};
  if (!m_gameData || m_gameData->sequencesArray.empty()) return kDefault;
  return m_gameData->sequencesArray.front();
}

void EX_NetworkConfig::InitPlayerChoice() {
  const int n = m_gameData ? std::max(0, m_gameData->nPlayerChoiceCount) : 0;
  m_nGoodExpressionArray.assign(static_cast<std::size_t>(n), 0);
  m_fGoodPresentTime.assign(static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < n; ++i) {
    int nIgnored = -1;
    // Length i compares face i with the earlier ones alone. The mask is written straight into slot
    // i, so a longer length would find the candidate itself and reject every attempt.
    GenerateExpressionMask(0, false, m_nGoodExpressionArray[static_cast<std::size_t>(i)], nIgnored, i);
  }
}

bool EX_NetworkConfig::IsGood(std::uint16_t nTestedExpression, int nLength) const {
  // A negative length counts as 0 and too long a one as the array's size, so the search stays
  // inside the array.
  const auto nEnd = std::min(static_cast<std::size_t>(std::max(0, nLength)), m_nGoodExpressionArray.size());
  return std::find(m_nGoodExpressionArray.begin(), m_nGoodExpressionArray.begin() + static_cast<std::ptrdiff_t>(nEnd),
                   nTestedExpression) != m_nGoodExpressionArray.begin() + static_cast<std::ptrdiff_t>(nEnd);
}

// A wanted face comes back with its index; a fresh one leaves the index at -1, so the caller marks
// no wanted face as out. False means no wanted face was available, and nothing was drawn.
bool EX_NetworkConfig::GenerateExpressionMask(float fGameTime, bool bGood, std::uint16_t& nExpressionMask,
                                              int& nSelectedExpressionId, int nControlLength) {
  nSelectedExpressionId = -1;
  nExpressionMask = 0;
  if (bGood) {
    std::vector<int> candidates;
    for (std::size_t i = 0; i < m_nGoodExpressionArray.size(); ++i)
      if (m_bAllowMultipleSameGoodExpression || m_fGoodPresentTime[i] < fGameTime)
        candidates.push_back(static_cast<int>(i));
    if (candidates.empty()) return false;
    const int nPick =
        candidates[static_cast<std::size_t>(TwRndHandler::RndRange(0, static_cast<int>(candidates.size())))];
    nSelectedExpressionId = nPick;
    nExpressionMask = m_nGoodExpressionArray[static_cast<std::size_t>(nPick)];
    return true;
  }
  // Decoys and the wanted faces alike take the first phase's counts, on every device.
  const ExpressionsDataSequence& phase = FacePhase();
  const int nEye = phase.nEyeDifferentSpriteCount;
  const int nMouth = phase.nMouthDifferentSpriteCount;
  const int nLength = nControlLength == -1 ? static_cast<int>(m_nGoodExpressionArray.size()) : nControlLength;
  // The limit ends the loop when the counts allow too few faces: one eye and one mouth variant
  // give only mask 0. The last face drawn is then kept, even if it is a wanted one.
  for (int nAttempt = 0; nAttempt < MASK_ATTEMPTS; ++nAttempt) {
    const int nLeft = TwRndHandler::RndRange(0, nEye);
    const int nRight = TwRndHandler::RndRange(0, nEye);
    const int nMouthId = TwRndHandler::RndRange(0, nMouth);
    nExpressionMask = MakeMask(nLeft, nRight, nMouthId);
    if (!IsGood(nExpressionMask, nLength)) break;
  }
  return true;
}

// Extends or ends the current row of wanted faces or decoys. With goodInRow (2, 4), a row of 1
// must grow, a row of 2 or 3 is settled by a draw, and a row of 4 switches to decoys.
bool EX_NetworkConfig::ComputeIfGoodChoice(const ExpressionsDataSequence& sequence, bool& bRowIsGood, int& nInRow) {
  const engine::Vector2 vBounds = bRowIsGood ? sequence.goodInRow : sequence.badInRow;
  const auto fInRow = static_cast<float>(nInRow);
  if (vBounds.x > fInRow) {
    ++nInRow;
  } else if (fInRow >= vBounds.y) {
    bRowIsGood = !bRowIsGood;
    // The character being chosen already belongs to the new row, hence 1 and not 0.
    nInRow = 1;
  } else {
    const int r = TwRndHandler::RndRange(0, 100);
    const bool bGood = r <= sequence.goodExpressionPercent;
    if (bGood == bRowIsGood) {
      ++nInRow;
    } else {
      bRowIsGood = bGood;
      nInRow = 1;
    }
  }
  return bRowIsGood;
}

// Picks a free spot and books it until fItemEndDate, or returns -1 without a draw. The test is
// strict: a spot busy until 8.0 is still refused at 8.0, and as the dates start at 0, no spot is
// free at time 0.
int EX_NetworkConfig::ComputeItemSpotId(int nHideCount, float fGameTime, float fItemEndDate,
                                        std::vector<float>& fHideBusyEndDate) {
  const int nSpots = std::min(nHideCount, static_cast<int>(fHideBusyEndDate.size()));
  std::vector<int> free;
  for (int s = 0; s < nSpots; ++s)
    if (fGameTime > fHideBusyEndDate[static_cast<std::size_t>(s)]) free.push_back(s);
  if (free.empty()) return -1;
  const int nSpot = free[static_cast<std::size_t>(TwRndHandler::RndRange(0, static_cast<int>(free.size())))];
  fHideBusyEndDate[static_cast<std::size_t>(nSpot)] = fItemEndDate;
  return nSpot;
}

void EX_NetworkConfig::InitGameItemAppearData(int nHideSpotCount, int nCurveCount) {
  if (!m_gameData) return;
  const float fEnd = static_cast<float>(m_gameData->gameTime) + SCHEDULE_EXTRA_TIME;
  if (fEnd <= 0) return;
  std::vector<float> busy(static_cast<std::size_t>(std::max(0, nHideSpotCount)), 0.0f);
  bool bRowIsGood = false;
  int nInRow = 0;
  float t = 0;
  const auto& phases = m_gameData->sequencesArray;
  for (std::size_t i = 0; i < phases.size(); ++i) {
    const ExpressionsDataSequence& phase = phases[i];
    // With starts at 20 and 40 and a 60 second round, the phases run to 20, 40 and 70. The time
    // carries over between phases, so one whose end has already passed adds nothing.
    const float fPhaseEnd = i + 1 < phases.size() ? phases[i + 1].startTime : fEnd;
    while (t < fPhaseEnd) {
      // These draws are made before it is known whether the character gets a face and a spot, so a
      // dropped one uses them up too.
      const float tbs = DrawIn(phase.timebetweenSpawn);
      const float idle = DrawIn(phase.idleTime);
      const float appear = DrawIn(phase.apparitionTime);
      const float dis = DrawIn(phase.disappearTime);
      const int nCurve = TwRndHandler::RndRange(0, nCurveCount);
      const bool bGood = ComputeIfGoodChoice(phase, bRowIsGood, nInRow);
      std::uint16_t nMask = 0;
      int nId = -1;
      if (GenerateExpressionMask(t, bGood, nMask, nId, -1)) {
        const float fEndDate = t + appear + idle + dis;
        const int nSpot = ComputeItemSpotId(nHideSpotCount, t, fEndDate, busy);
        if (nSpot >= 0) {
          // Marked only once a spot is found; a dropped character must not keep its face out of
          // the choice.
          if (nId != -1) m_fGoodPresentTime[static_cast<std::size_t>(nId)] = fEndDate;
          m_itemSpawnQueue.push_back({t, nCurve, nSpot, nMask, appear, idle, dis});
        }
      }
      // Written as a negation so that a NaN gap stops the schedule as well.
      if (!(tbs > 0)) {
        // Refused by the records' check; a record made otherwise must not hang the device.
        engine::LogError("EX_NetworkConfig: no time between characters, the schedule stops at " + std::to_string(t));
        return;
      }
      // The gap runs from one start to the next, not from the end of a character, so several can
      // be out together. It also passes when a character was dropped.
      t += tbs;
    }
    if (t >= fEnd) break;
  }
}

// Gives the last phase whose start has been reached: with starts at 20 and 40, time 20 is already
// in the second phase.
const EX_ExpressionsTypes::ExpressionsDataSequence& EX_NetworkConfig::GetSequenceForTime(float fCurrentTime) const {
  if (!m_gameData || m_gameData->sequencesArray.empty()) return FacePhase();
  const auto& phases = m_gameData->sequencesArray;
  std::size_t i = 0;
  while (i + 1 < phases.size() && fCurrentTime >= phases[i + 1].startTime) ++i;
  return phases[i];
}

// --- Play ---------------------------------------------------------------------------------------

std::optional<EX_NetworkConfig::ItemSpawnInfo> EX_NetworkConfig::CheckIfItemToSpawn() {
  const float t = EngineTime() - m_fGameStartTime;
  // Looking at the front is enough because the queue is in time order. One call hands out one
  // character at most, so several due together take several calls.
  if (m_itemSpawnQueue.empty() || !(m_itemSpawnQueue.front().fSpawnTime < t)) return std::nullopt;
  const ItemSpawnInfo spawn = m_itemSpawnQueue.front();
  m_itemSpawnQueue.pop_front();
  // The schedule outlasts the round, so running dry on the host is logged; the last character is
  // still returned.
  if (m_itemSpawnQueue.empty() && isServer()) engine::LogError("bad initial compute");
  return spawn;
}

std::vector<EX_NetworkConfig::ItemBotInfo> EX_NetworkConfig::ComputeItemBotInfo(
    const engine::AnimationCurve& characterAnimationRatioReactionTime, float fReactRandomGap) const {
  std::vector<ItemBotInfo> plan;
  if (!m_gameData) return plan;
  const auto fGameTime = static_cast<float>(m_gameData->gameTime);
  engine::Random& random = context().random();
  const int nWanted = static_cast<int>(m_nGoodExpressionArray.size());
  for (const ItemSpawnInfo& spawn : m_itemSpawnQueue) {
    // Shifts the ratio by up to the gap either way. A curve value of 0.5 with a gap of 0.1 gives
    // 0.4 to 0.6, so a character spawned at 12 and visible for 2 seconds gets a reaction between
    // 12.8 and 13.2. The clamp keeps it within the visible time.
    const float fGap = random.Range(0.0f, 2 * fReactRandomGap) - fReactRandomGap;
    const float fRatio =
        std::clamp(characterAnimationRatioReactionTime.Evaluate(spawn.fSpawnTime / fGameTime) + fGap, 0.0f, 1.0f);
    const float fVisible = spawn.fAppearTime + spawn.fIdleTime + spawn.fDisAppearTime;
    plan.push_back({spawn.fSpawnTime, IsGood(spawn.nExpressionMask, nWanted),
                    spawn.fSpawnTime + spawn.fAppearTime + spawn.fIdleTime + spawn.fDisAppearTime,
                    spawn.fSpawnTime + fRatio * fVisible});
  }
  return plan;
}

// --- Messages -----------------------------------------------------------------------------------

void EX_NetworkConfig::ServerRefreshAsk(int nRefreshAsk) {
  if (nRefreshAsk == static_cast<int>(RefreshAsk::recoverGameData)) CallRpcRecoverGameData(m_nGameDataId, m_nInitSeed);
}

void EX_NetworkConfig::CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  SendRpc(kRpcRpcRecoverGameData, "RpcRecoverGameData",
          [nGameDataId, nInitSeed](NetworkWriter& w) { WriteRecoverGameData(w, nGameDataId, nInitSeed); });
}

void EX_NetworkConfig::RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  // The host built its round from this very seed when the controller was created.
  if (isServer()) return;
  if (m_recoverGameData) {
    std::optional<ExpressionsData> data = m_recoverGameData(nGameDataId);
    // A record this device does not hold builds nothing and changes nothing: the client never
    // reports ready.
    if (!data) return;
    m_gameData = std::move(*data);
  }
  m_nGameDataId = nGameDataId;
  m_nInitSeed = nInitSeed;
  // Read after the record delegate has run, since the controller is set when the index arrives. If
  // it is missing, the record and seed stay stored but the callback is not called.
  EX_Expressions* root = m_expressionRoot.Get();
  if (root == nullptr) {
    engine::LogError("EX_NetworkConfig: the round's data came before its controller; nothing is built");
    return;
  }
  InitData(nInitSeed, *root);
  // Comes last, so the listener finds the faces and the queue already built.
  if (m_onInitialDataGet) m_onInitialDataGet();
}
