/*
 * Builds a whole level from one seed and then feeds it out by time. The host draws a seed in Init,
 * while a client receives the record index and seed by message; both then go through InitData,
 * which seeds the shared generator and fills two timed queues and two lists of starting places.
 * Equal levels depend on every seeded draw happening in the same order and number on both devices.
 * During play the two Check methods pop queue heads against the time since the start. The bot's
 * plan reads the candy queue but draws from the ordinary generator.
 */
#include "minigames/trickortreat/TT_NetworkConfig.h"

#include <algorithm>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkRegistry.h"
#include "toolkit/TwRndHandler.h"
#include "toolkit/qvRndArray.h"

using engine::net::NetworkCall;
using engine::net::NetworkReader;
using engine::net::NetworkRegistry;
using engine::net::NetworkWriter;

namespace {

void BuildConfigObject(engine::GameObject& root) {
  root.AddComponent<engine::net::NetworkIdentity>();
  root.AddComponent<TT_NetworkConfig>();
}

// The end of sequence i: the next one's start, or the end of the schedule for the last one.
float SequenceEnd(const std::vector<TT_TrickOrTreatTypes::TrickOrTreatDataSequence>& sequences, std::size_t i,
                  float fEnd) {
  // With starts 0 and 20 and an end of 70, sequence 0 ends at 20 and sequence 1 at 70. The outer
  // min also cuts a sequence whose successor starts after the schedule's end.
  return std::min(i + 1 < sequences.size() ? sequences[i + 1].startTime : fEnd, fEnd);
}

}  // namespace

struct TrickOrTreatConfigMessages {
  using C = TT_NetworkConfig;

  static void Register(NetworkRegistry& r) {
    RegisterRecoverGameData<C>(r, C::kRpcRecoverGameData);
    r.RegisterNetworkedClass("TT_NetworkConfig", 0);
    // The same TEMPLATE name is registered in the catalogue by RegisterTemplates, so the two must
    // stay equal.
    r.RegisterSpawnablePrefab(C::TEMPLATE);
  }
};

namespace {
const engine::net::NetworkRegistrar s_registrar(&TrickOrTreatConfigMessages::Register);
}  // namespace

void TT_NetworkConfig::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildConfigObject);
}

float TT_NetworkConfig::EngineNow() const { return EngineTime(); }

// --- Level --------------------------------------------------------------------------------------

void TT_NetworkConfig::Init(const TrickOrTreatData& gameData, std::uint8_t nGameData) {
  m_gameData = gameData;
  m_nGameDataId = nGameData;
  // The seed comes from the ordinary generator, since the seeded one is only set up in InitData.
  // It is kept so that ServerRefreshAsk can send it to a client that asks later.
  m_nInitSeed = static_cast<std::uint32_t>(context().random().Range(1, 2147483647));
  InitData(m_nInitSeed);
}

// Clearing first lets a second call replace the level instead of appending to it. The flag is set
// before the grid check, so a refused grid still counts as initialized, with empty queues and
// lists.
void TT_NetworkConfig::InitData(std::uint32_t nSeed) {
  m_candySpawnQueue.clear();
  m_ghostSpawnQueue.clear();
  m_pumpkyList.clear();
  m_frankyList.clear();
  m_bInitialized = true;
  // A grid without cells has no level; the content check refuses such records.
  if (m_gameData.nGridColumnCount <= 0 || m_gameData.nGridRowCount <= 0) {
    engine::LogError("TT_NetworkConfig: a grid without cells has no level");
    return;
  }
  // All four builders share this one stream. Swapping them, or adding a draw to one, changes
  // everything drawn after it and must happen on both devices alike.
  TwRndHandler::RndSeed(nSeed);
  // A play time of 60 gives schedules that run to 70.
  const float fEnd = static_cast<float>(m_gameData.gameTime) + SCHEDULE_MARGIN;
  BuildCandies(fEnd);
  BuildGhosts(fEnd);
  BuildPumpkies();
  BuildFrankies();
}

// Walks time through the sequences, one candy per step of 1 / itemsBySecond. The clock t is not
// reset between sequences: at 0.5 items per second and an end of 3, candies fall at 0 and 2, and
// the next sequence starts at 4, not 3.
void TT_NetworkConfig::BuildCandies(float fEnd) {
  const int C = m_gameData.nGridColumnCount, R = m_gameData.nGridRowCount;
  const float cw = m_gameArea.width / static_cast<float>(C), ch = m_gameArea.height / static_cast<float>(R);
  qvRndArray bag(static_cast<std::uint32_t>(C * R));
  // With every cell a centre cell the early redraw could never end: the cell drawn then stands.
  const bool bCanAvoidCentre = HasOuterCell(C, R);
  const auto& sequences = m_gameData.sequencesArray;
  float t = 0;
  for (std::size_t i = 0; i < sequences.size() && t < fEnd; ++i) {
    const TrickOrTreatDataSequence& sequence = sequences[i];
    const float fSeqEnd = SequenceEnd(sequences, i, fEnd);
    // The last step may have carried t past this whole sequence, which then drops nothing.
    if (!(fSeqEnd > t)) continue;
    // A sequence that drops nothing would never move on; the content check refuses it.
    if (!(sequence.itemsBySecond > 0)) {
      t = fSeqEnd;
      continue;
    }
    while (t < fSeqEnd) {
      const CandyType type = DrawCandyType(sequence.candyWeight);
      int nCell = static_cast<int>(bag.ChooseValue(true));
      // Redraws use up values of the stream too, which is harmless as both devices redraw the same
      // number of times.
      while (bCanAvoidCentre && t < CENTRE_FREE_TIME && IsCentreCell(nCell % C, nCell / C, C, R))
        nCell = static_cast<int>(bag.ChooseValue(true));
      // A cell number counts along the rows: with 5 columns, cell 7 is column 2, row 1. The added
      // draw places the candy anywhere inside that cell.
      const float x = m_gameArea.x + static_cast<float>(nCell % C) * cw + TwRndHandler::RndRange(0.0f, cw);
      const float y = m_gameArea.y + static_cast<float>(nCell / C) * ch + TwRndHandler::RndRange(0.0f, ch);
      m_candySpawnQueue.emplace_back(type, t, x, y);
      t += 1.0f / sequence.itemsBySecond;
    }
  }
}

// Works like the candy schedule, but a ghost only needs a row, a height within it, a side and a
// speed. The queue stays ordered by time because t only grows.
void TT_NetworkConfig::BuildGhosts(float fEnd) {
  const int R = m_gameData.nGridRowCount;
  const float ch = m_gameArea.height / static_cast<float>(R);
  qvRndArray bag(static_cast<std::uint32_t>(R));
  const auto& sequences = m_gameData.sequencesArray;
  float t = 0;
  for (std::size_t i = 0; i < sequences.size() && t < fEnd; ++i) {
    const TrickOrTreatDataSequence& sequence = sequences[i];
    const float fSeqEnd = SequenceEnd(sequences, i, fEnd);
    // A rate of zero is a valid stretch without ghosts. The max keeps t from going back when an
    // earlier step already passed this sequence's end.
    if (!(sequence.ghostBySecond > 0)) {
      t = std::max(t, fSeqEnd);
      continue;
    }
    while (t < fSeqEnd) {
      const auto nRow = static_cast<int>(bag.ChooseValue(true));
      const float fOffset = TwRndHandler::RndRange(0.0f, ch);
      const bool bReverse = TwRndHandler::RndRange(0, 2) == 1;
      const float fSpeed = TwRndHandler::RndRange(sequence.fGhostSpeed.x, sequence.fGhostSpeed.y);
      m_ghostSpawnQueue.push_back({t, ch * static_cast<float>(nRow) + fOffset + m_gameArea.y, bReverse, fSpeed});
      t += 1.0f / sequence.ghostBySecond;
    }
  }
}

// Places the pumpkins in the outer ring of cells, away from the middle. A grid of one cell has a
// ring count of 0 and gets none, which also avoids an empty bag.
void TT_NetworkConfig::BuildPumpkies() {
  const int C = m_gameData.nGridColumnCount, R = m_gameData.nGridRowCount;
  if (m_gameData.nPumpkyCount <= 0 || RingCellCount(C, R) <= 0) return;
  const float cw = m_gameArea.width / static_cast<float>(C), ch = m_gameArea.height / static_cast<float>(R);
  qvRndArray bag(static_cast<std::uint32_t>(RingCellCount(C, R)));
  for (int i = 0; i < m_gameData.nPumpkyCount; ++i) {
    int nColumn = 0, nRow = 0;
    RingCell(static_cast<int>(bag.ChooseValue(true)), C, R, nColumn, nRow);
    PumpkySpawnInfo info;
    info.fX = cw * static_cast<float>(nColumn) + m_gameArea.x + TwRndHandler::RndRange(0.0f, cw);
    info.fY = ch * static_cast<float>(nRow) + m_gameArea.y + TwRndHandler::RndRange(0.0f, ch);
    // The direction fields are floats, so the float draw: [-10, 10) on each axis.
    info.fDirX = TwRndHandler::RndRange(-10.0f, 10.0f);
    info.fDirY = TwRndHandler::RndRange(-10.0f, 10.0f);
    info.fSpeed = TwRndHandler::RndRange(m_gameData.fPumpkySpeed.x, m_gameData.fPumpkySpeed.y);
    m_pumpkyList.push_back(info);
  }
}

// Same ring placement as the pumpkins, without a direction because chasers follow a target. The
// bag is a new one, so a chaser can share a cell with a pumpkin.
void TT_NetworkConfig::BuildFrankies() {
  const int C = m_gameData.nGridColumnCount, R = m_gameData.nGridRowCount;
  if (m_gameData.nFrankyCount <= 0 || RingCellCount(C, R) <= 0) return;
  const float cw = m_gameArea.width / static_cast<float>(C), ch = m_gameArea.height / static_cast<float>(R);
  qvRndArray bag(static_cast<std::uint32_t>(RingCellCount(C, R)));
  for (int i = 0; i < m_gameData.nFrankyCount; ++i) {
    int nColumn = 0, nRow = 0;
    RingCell(static_cast<int>(bag.ChooseValue(true)), C, R, nColumn, nRow);
    FrankySpawnInfo info;
    info.fX = cw * static_cast<float>(nColumn) + m_gameArea.x + TwRndHandler::RndRange(0.0f, cw);
    info.fY = ch * static_cast<float>(nRow) + m_gameArea.y + TwRndHandler::RndRange(0.0f, ch);
    info.fSpeed = TwRndHandler::RndRange(m_gameData.fFrankySpeed.x, m_gameData.fFrankySpeed.y);
    m_frankyList.push_back(info);
  }
}

TT_TrickOrTreatTypes::CandyType TT_NetworkConfig::DrawCandyType(const CandyFloat& weights) {
  float fTotal = 0;
  for (float fWeight : weights) fTotal += fWeight;
  CandyFloat used = weights;
  // Without any positive weight, all kinds become equally likely. The total must match the number
  // of kinds, each now weighing 1.
  if (!(fTotal > 0)) {
    for (float& fWeight : used) fWeight = 1;
    fTotal = 3;
  }
  return CandyTypeAtDraw(used, TwRndHandler::RndRange(0.0f, fTotal));
}

// Subtracts each weight from r until one exceeds what is left. With weights 5, 3, 2 and r = 6, the
// first leaves 1 and the second is chosen; r = 10 passes all three and gives the third. The strict
// comparison keeps a kind of weight 0 from being chosen.
TT_TrickOrTreatTypes::CandyType TT_NetworkConfig::CandyTypeAtDraw(const CandyFloat& weights, float r) {
  // A float draw can return the total itself and pass every weight: it then takes the last kind
  // that weighs, the same on every device.
  CandyType last = CandyType::normal;
  for (CandyType type : qvEnumValueList<CandyType>) {
    const float fWeight = weights[type];
    if (fWeight > 0) last = type;
    if (fWeight > r) return type;
    r -= fWeight;
  }
  return last;
}

// Goes round the ring in four runs, each leaving out corners already used. With 4 columns and 3
// rows, 0 to 3 are row 0, 4 and 5 the last column's rows 1 and 2, 6 to 8 the last row's columns 0
// to 2, and 9 is column 0, row 1.
void TT_NetworkConfig::RingCell(int v, int C, int R, int& nColumn, int& nRow) {
  if (v < C) {
    nColumn = v;
    nRow = 0;
  } else if (v < C + R - 1) {
    nColumn = C - 1;
    nRow = v - C + 1;
  } else if (v < 2 * C + R - 2) {
    nColumn = v - C - R + 1;
    nRow = R - 1;
  } else {
    nColumn = 0;
    nRow = v - 2 * C - R + 3;
  }
}

// --- Play ---------------------------------------------------------------------------------------

std::optional<TT_NetworkConfig::CandySpawnInfo> TT_NetworkConfig::CheckIfCandyToSpawn() {
  const float t = EngineNow() - m_fGameStartTime;
  // Only the head needs testing, as the queue is in time order. One call returns at most one
  // candy, so several due at once take several calls.
  if (m_candySpawnQueue.empty() || !(m_candySpawnQueue.front().fSpawnTime < t)) return std::nullopt;
  CandySpawnInfo info = m_candySpawnQueue.front();
  m_candySpawnQueue.pop_front();
  // The schedule's margin should outlast the round, so running dry is reported on the host. The
  // last candy is still returned.
  if (m_candySpawnQueue.empty() && isServer()) engine::LogError("bad initial compute");
  return info;
}

std::optional<TT_NetworkConfig::GhostSpawnInfo> TT_NetworkConfig::CheckIfGhostToSpawn() {
  const float t = EngineNow() - m_fGameStartTime;
  // A queue that was empty from the start returns here, before the report below.
  if (m_ghostSpawnQueue.empty() || !(m_ghostSpawnQueue.front().fSpawnTime < t)) return std::nullopt;
  GhostSpawnInfo info = m_ghostSpawnQueue.front();
  m_ghostSpawnQueue.pop_front();
  if (m_ghostSpawnQueue.empty() && isServer()) engine::LogError("bad initial compute");
  return info;
}

// Simulates the candies lying on the field, at most nCandyMax at a time. Candies the bot leaves
// also hold a place until they expire. With a limit of 2 and places held until 3.0 and 4.5, a
// candy at 2.0 is skipped, while one at 3.5 finds the first place free.
std::vector<TT_NetworkConfig::ItemBotInfo> TT_NetworkConfig::ComputeItemBotInfo(
    const engine::AnimationCurve& percentChanceToTakeFlashCandy, engine::Vector2 timeToTakeCandy,
    float goldCandyTime) const {
  std::vector<ItemBotInfo> plan;
  std::vector<ItemBotInfo> occupied;
  engine::Random& random = context().random();
  // At least 1, so the division that scales spawn times for the curve is defined; 30 of 60 seconds
  // reads the curve at 0.5.
  const auto G = static_cast<float>(std::max(1, m_gameData.gameTime));
  // Clamped before the cast, since a negative count would become a huge unsigned limit.
  const auto nMax = static_cast<std::size_t>(std::max(0, m_gameData.nCandyMax));
  for (const CandySpawnInfo& candy : m_candySpawnQueue) {
    std::erase_if(occupied, [&](const ItemBotInfo& o) { return o.fTakeTime < candy.fSpawnTime; });
    if (occupied.size() >= nMax) continue;
    const bool bTake = candy.candyType != CandyType::gold ||
                       random.Value() < percentChanceToTakeFlashCandy.Evaluate(candy.fSpawnTime / G);
    if (bTake) {
      const ItemBotInfo info{candy.fSpawnTime, candy.fSpawnTime + random.Range(timeToTakeCandy.x, timeToTakeCandy.y),
                             candy.candyType};
      plan.push_back(info);
      occupied.push_back(info);
    } else {
      occupied.push_back({candy.fSpawnTime, candy.fSpawnTime + goldCandyTime, candy.candyType});
    }
  }
  return plan;
}

// --- Messages -----------------------------------------------------------------------------------

void TT_NetworkConfig::ServerRefreshAsk(int nRefreshAsk) {
  // Two numbers suffice as the answer, because the receiver rebuilds the level from them. Other
  // request values are ignored.
  if (nRefreshAsk == static_cast<int>(RefreshAsk::recoverGameData)) CallRpcRecoverGameData(m_nGameDataId, m_nInitSeed);
}

void TT_NetworkConfig::CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  SendRpc(kRpcRecoverGameData, "RpcRecoverGameData",
          [nGameDataId, nInitSeed](NetworkWriter& w) { WriteRecoverGameData(w, nGameDataId, nInitSeed); });
}

void TT_NetworkConfig::RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  // The host built its level when the controller was created.
  if (isServer()) return;
  m_nGameDataId = nGameDataId;
  m_nInitSeed = nInitSeed;
  // Without a callback, the record already set through gameData is used.
  if (m_recoverGameData) {
    std::optional<TrickOrTreatData> data = m_recoverGameData(nGameDataId);
    // A record this device does not have cannot be played; the controller has logged it.
    if (!data) return;
    m_gameData = std::move(*data);
  }
  // Must follow the record's assignment, as the builders read it. The callback comes last so that
  // its receiver finds a complete level.
  InitData(nInitSeed);
  if (m_onInitialDataGet) m_onInitialDataGet();
}
