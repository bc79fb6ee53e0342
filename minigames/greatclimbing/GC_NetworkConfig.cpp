/*
 * Grows the wall from one seed and hands it out as cells. Init draws that seed and
 * InitAfterRecover uses the stored one; both go through StartGrowth, which resets the growth and
 * grows area 0. GetWallElt first grows the areas still missing, and each finished area moves its
 * grips from the waiting list to a map by cell, from which BuildCell fills a cell that is then
 * cached. The growth draws come from TwRndHandler in a fixed order, so one draw added, dropped or
 * moved changes the grips after it and must happen on every device alike.
 */
#include "minigames/greatclimbing/GC_NetworkConfig.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkRegistry.h"
#include "toolkit/TwRndHandler.h"

using engine::net::NetworkCall;
using engine::net::NetworkReader;
using engine::net::NetworkRegistry;
using engine::net::NetworkWriter;

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr std::uint32_t SEED_MAX = 2147483646;

void BuildConfigObject(engine::GameObject& root) {
  root.AddComponent<engine::net::NetworkIdentity>();
  root.AddComponent<GC_NetworkConfig>();
}

// A curve value rounded to the nearest whole number, halves to even.
int RoundCurve(const engine::AnimationCurve& curve, float fAt) {
  // nearbyint follows the current rounding mode; under the default one 2.5 becomes 2 and 3.5
  // becomes 4.
  return static_cast<int>(std::nearbyint(curve.Evaluate(fAt)));
}

}  // namespace

struct GreatClimbingConfigMessages {
  using C = GC_NetworkConfig;

  static void Register(NetworkRegistry& r) {
    r.RegisterRpc<C>(C::kRpcRpcRecoverGameData, "RpcRecoverGameData", [](C& c, NetworkReader& in) {
      const std::uint8_t nGameDataId = in.ReadPackedByte();
      const std::uint32_t nInitSeed = in.ReadPackedUInt32();
      // Outside 1..2147483646 the generator would die and both walls with it.
      if (in.ok() && (nInitSeed == 0 || nInitSeed > SEED_MAX)) {
        // A bad seed fails the message and gives back an empty call, so RpcRecoverGameData is not
        // reached and the stored seed stays as it was.
        in.Fail("RpcRecoverGameData: seed " + std::to_string(nInitSeed) + " is out of range");
        return NetworkCall();
      }
      return NetworkCall([&c, nGameDataId, nInitSeed] { c.RpcRecoverGameData(nGameDataId, nInitSeed); });
    });
    r.RegisterNetworkedClass("GC_NetworkConfig", 0);
    r.RegisterSpawnablePrefab(C::TEMPLATE);
  }
};

namespace {
const engine::net::NetworkRegistrar s_registrar(&GreatClimbingConfigMessages::Register);
}  // namespace

void GC_NetworkConfig::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildConfigObject);
}

std::uint32_t GC_NetworkConfig::AreaSeed(std::uint32_t nSeed, int nArea) {
  // The seed fills the high 32 bits and the area the low 32, so two different pairs never start
  // from the same z.
  std::uint64_t z = (static_cast<std::uint64_t>(nSeed) << 32) ^ static_cast<std::uint32_t>(nArea);
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The remainder runs from 0 to 2147483645, and adding 1 moves it to 1 to 2147483646, the range
  // the message reader accepts too.
  return static_cast<std::uint32_t>(1 + z % SEED_MAX);
}

// --- Set-up -------------------------------------------------------------------------------------

void GC_NetworkConfig::Init(const GreatClimbingData& gameData, std::uint8_t nGameData, float fWallEltSize) {
  // The size must be set before StartGrowth, because area 0 grows inside that call and Expand
  // turns distances into cells with it.
  m_fWallEltSize = fWallEltSize;
  m_nGameDataId = nGameData;
  m_nGlobalInitSeed = TwRndHandler::DrawSeed();
  StartGrowth(gameData);
}

// Neither the seed nor the cell size is set here: both must already hold the host's values, or the
// grips fall elsewhere.
void GC_NetworkConfig::InitAfterRecover(const GreatClimbingData& gameData) { StartGrowth(gameData); }

// The record is stored before the first grip because GetSequence reads it, and the generator is
// seeded just before the first draw. Emptying both grip lists and the area count makes a repeated
// call grow the same grips from the same seed.
void GC_NetworkConfig::StartGrowth(const GreatClimbingData& gameData) {
  m_gameData = gameData;
  m_waitingGripList.clear();
  m_placedGrips.clear();
  m_nGrownAreas = 0;
  TwRndHandler::RndSeed(m_nGlobalInitSeed);
  CreateFirstGrip();
  // The first area goes on from the first grip's draws, before anything else can draw.
  GrowArea(0);
}

// Takes four draws in this order: x, y, size, life. vPos is a fraction of the cell, so with cells
// 4 wide, draws of 0.25 and 0.5 put this grip of column 0, row 1 at x = 1, y = 6.
void GC_NetworkConfig::CreateFirstGrip() {
  const GreatClimbingDataSequence& band = GetSequence(0, 1);
  GripData grip;
  grip.vPos.x = TwRndHandler::RndRange(0.0f, 1.0f);
  grip.vPos.y = TwRndHandler::RndRange(0.0f, 1.0f);
  DrawSizeAndLife(band, grip);
  grip.nBlocX = 0;
  grip.nBlocY = 1;
  m_waitingGripList.push_back(grip);
}

// Each value is a uniform draw looked up on a curve and rounded. Both draws are taken whatever the
// curves hold, which keeps the sequence in step.
void GC_NetworkConfig::DrawSizeAndLife(const GreatClimbingDataSequence& band, GripData& grip) const {
  grip.nGripId = RoundCurve(band.gripSizeProbability, TwRndHandler::RndRange(0.0f, 1.0f));
  grip.nObstacleLife = RoundCurve(band.gripObstacleLifeProbability, TwRndHandler::RndRange(0.0f, 1.0f));
}

// Walks up the bands while the next one has already started, so they must be sorted by
// altitudeStart. With starts 0, 10 and 25, altitude 10 gives the second band and 25 the third; an
// altitude below the first start still gives the first. The altitude function must agree on every
// device, as the band steers the draws. The reference points into the stored record and does not
// outlive its replacement.
const GC_GreatClimbingTypes::GreatClimbingDataSequence& GC_NetworkConfig::GetSequence(int nX, int nY) const {
  static const GreatClimbingDataSequence kNone{};
  if (!m_gameData || m_gameData->sequencesArray.empty()) return kNone;
  const auto& bands = m_gameData->sequencesArray;
  const float a = m_computeAltFunc ? m_computeAltFunc(nX, nY) : 0.0f;
  std::size_t i = 0;
  while (i + 1 < bands.size() && a >= bands[i + 1].altitudeStart) ++i;
  return bands[i];
}

std::size_t GC_NetworkConfig::nPlacedGripCount() const {
  std::size_t n = 0;
  for (const auto& [sKey, grips] : m_placedGrips) n += grips.size();
  return n;
}

// --- Growth -------------------------------------------------------------------------------------

void GC_NetworkConfig::GrowUpTo(int nMaxRow) {
  // Row 4 lies in area 0, row 5 in area 1 and row 12 in area 2. Areas are grown in turn without
  // gaps, since each one starts from the grips the one before left above its rows.
  const int nLastArea = nMaxRow / AREA_ROWS;
  while (m_nGrownAreas <= nLastArea) GrowArea(m_nGrownAreas);
}

// Expands the grips of the area's rows, adds rescue grips while nothing is left to grow from, then
// hands the finished grips over to their cells. Area 0 is not reseeded here because it goes on
// from the first grip's draws.
void GC_NetworkConfig::GrowArea(int nArea) {
  if (nArea > 0) TwRndHandler::RndSeed(AreaSeed(m_nGlobalInitSeed, nArea));
  // Area 1 ends at row 2 * 5 - 1 = 9.
  const int nMaxRow = (nArea + 1) * AREA_ROWS - 1;
  CheckAndGenerateNewGrip(nMaxRow);
  // Grips above nMaxRow are left unexpanded, so one of them is enough to end this loop: the next
  // area has something to start from.
  for (int nRescues = 0; CheckIfWeNeedToAddAGrip();) {
    CheckAndGenerateNewGrip(nMaxRow);
    if (++nRescues == MAX_RESCUES_BY_AREA) {
      engine::LogWarning("GC_NetworkConfig: area " + std::to_string(nArea) + " still stalls after " +
                         std::to_string(nRescues) + " rescues; its growth stops here");
      break;
    }
  }
  // The area's grips wait for their cells only: no later growth sees them.
  std::vector<GripData> above;
  for (const GripData& grip : m_waitingGripList) {
    if (grip.nBlocY <= nMaxRow)
      m_placedGrips[CellKey(grip.nBlocX, grip.nBlocY)].push_back(grip);
    else
      above.push_back(grip);
  }
  // The grips kept for the next area stay in their old order, because they are expanded in list
  // order and every expansion draws.
  m_waitingGripList = std::move(above);
  m_nGrownAreas = nArea + 1;
}

// Walks by index and reads the size again at each step, since Expand appends children and may move
// the list. Children that land in the area's rows are so expanded in the same walk, after the
// grips before them.
void GC_NetworkConfig::CheckAndGenerateNewGrip(int nMaxRow) {
  for (std::size_t i = 0; i < m_waitingGripList.size(); ++i) {
    const GripData& grip = m_waitingGripList[i];
    if (grip.nBlocY <= nMaxRow && !grip.bAlreadyGenerateNext) Expand(i);
  }
}

void GC_NetworkConfig::Expand(std::size_t nIndex) {
  // The list grows below: work on a copy of the parent.
  const GripData parent = m_waitingGripList[nIndex];
  const GreatClimbingDataSequence& band = GetSequence(parent.nBlocX, parent.nBlocY);
  const float S = m_fWallEltSize;
  // The parent's place in world units: with S = 4, column 2 and vPos.x = 0.5 give x = 10.
  const engine::Vector2 vOrigin{(parent.vPos.x + static_cast<float>(parent.nBlocX)) * S,
                                (parent.vPos.y + static_cast<float>(parent.nBlocY)) * S};
  // The cast drops the fraction, so a draw of 2.9 gives two tries and one below 1 gives none.
  const int n = static_cast<int>(TwRndHandler::RndRange(band.nextGripCount.x, band.nextGripCount.y));
  for (int i = 0; i < n; ++i) {
    const float fDist = TwRndHandler::RndRange(band.distMin, band.distMax);
    // A negative fAngle selects the curve; either way one draw is used. The deviation is in
    // degrees from straight up, so an fAngle of 60 gives directions from 60 to 120 degrees once 90
    // is added.
    const float fDeviation = band.fAngle >= 0 ? TwRndHandler::RndRange(-band.fAngle / 2, band.fAngle / 2)
                                              : band.angleDispersionCurve.Evaluate(TwRndHandler::RndRange(0.0f, 1.0f));
    const float fAngle = (fDeviation + 90) * DEG_TO_RAD;
    const engine::Vector2 P{vOrigin.x + std::cos(fAngle) * fDist, vOrigin.y + std::sin(fAngle) * fDist};
    const Cell cell = CellOf(P.x, P.y, S);
    // A refused child has used its distance and angle draws but takes none for size and life, so
    // Accepts must answer alike on every device.
    if (!Accepts(parent, cell)) continue;
    GripData child;
    DrawSizeAndLife(band, child);
    // Back from world units to a fraction of the cell: with S = 4, x = 10 in column 2 gives (10 -
    // 8) / 4 = 0.5.
    child.vPos = {(P.x - S * static_cast<float>(cell.nX)) / S, (P.y - S * static_cast<float>(cell.nY)) / S};
    child.nBlocX = cell.nX;
    child.nBlocY = cell.nY;
    m_waitingGripList.push_back(child);
  }
  // Reached by index again, because the appends above may have moved the list.
  m_waitingGripList[nIndex].bAlreadyGenerateNext = true;
}

// A child may stay in its parent's row or go up, never down, and never into a cell that a waiting
// grip holds. If the parent's band forbids neighbours, a waiting grip in one of the eight cells
// around refuses it too, unless that grip is in the parent's row. For a parent in row 3, a grip at
// (1, 4) blocks a child at (2, 5), but one at (1, 3) does not block (2, 4).
bool GC_NetworkConfig::Accepts(const GripData& parent, Cell cell) const {
  if (cell.nY < parent.nBlocY) return false;
  const bool bAllowNeighbour = GetSequence(parent.nBlocX, parent.nBlocY).bAllowNeighborgForChildren;
  for (const GripData& grip : m_waitingGripList) {
    if (grip.nBlocX == cell.nX && grip.nBlocY == cell.nY) return false;
    if (!bAllowNeighbour && grip.nBlocY != parent.nBlocY && std::abs(grip.nBlocX - cell.nX) <= 1 &&
        std::abs(grip.nBlocY - cell.nY) <= 1)
      return false;
  }
  return true;
}

// Returns false without a draw while some waiting grip is still to be expanded, and also for an
// empty list. Otherwise it adds the rescues and returns true, which makes GrowArea expand again.
bool GC_NetworkConfig::CheckIfWeNeedToAddAGrip() {
  for (const GripData& grip : m_waitingGripList)
    if (!grip.bAlreadyGenerateNext) return false;
  std::vector<Cell> collected;
  int nRow = INT_MAX;
  for (const GripData& grip : m_waitingGripList) {
    if (grip.nBlocY < nRow) {
      collected.clear();
      nRow = grip.nBlocY;
    }
    if (grip.nBlocY == nRow) collected.push_back({grip.nBlocX, grip.nBlocY});
  }
  if (collected.empty()) return false;
  for (const Cell cell : collected) {
    // A rescue takes its size and life from the band of the cell below it, sits in the middle of
    // its own cell and does not go through Accepts.
    const GreatClimbingDataSequence& band = GetSequence(cell.nX, cell.nY);
    GripData grip;
    DrawSizeAndLife(band, grip);
    grip.vPos = {0.5f, 0.5f};
    grip.nBlocX = cell.nX;
    grip.nBlocY = cell.nY + 1;
    m_waitingGripList.push_back(grip);
  }
  return true;
}

// --- Cells --------------------------------------------------------------------------------------

std::vector<GC_GreatClimbingTypes::WallEltPtr> GC_NetworkConfig::GetWallElt(int nStartX, int nEndX, int nStartY,
                                                                            int nEndY) {
  std::vector<int> coordList;
  for (int y = nStartY; y < nEndY; ++y)
    for (int x = nStartX; x < nEndX; ++x) {
      coordList.push_back(x);
      coordList.push_back(y);
    }
  return GetWallElt(coordList);
}

std::vector<GC_GreatClimbingTypes::WallEltPtr> GC_NetworkConfig::GetWallElt(const std::vector<int>& coordList) {
  std::vector<WallEltPtr> cells;
  // Before the record is known there is no wall to show, and nothing is cached for later.
  if (!m_gameData) {
    engine::LogError("GC_NetworkConfig: cells asked for before the wall was seeded");
    return cells;
  }
  const std::size_t nPairs = coordList.size() / 2;
  int nMaxRow = 0;
  // All the needed areas are grown before a cell is built: a cell built too early would be cached
  // without its grips.
  for (std::size_t i = 0; i < nPairs; ++i) nMaxRow = std::max(nMaxRow, coordList[2 * i + 1]);
  GrowUpTo(nMaxRow);
  for (std::size_t i = 0; i < nPairs; ++i) {
    const int nX = coordList[2 * i], nY = coordList[2 * i + 1];
    const std::string sKey = CellKey(nX, nY);
    auto cached = m_wallEltData.find(sKey);
    // A cell asked for again is the same object, so changes made to its grips are still there.
    if (cached == m_wallEltData.end()) cached = m_wallEltData.emplace(sKey, BuildCell(nX, nY)).first;
    cells.push_back(cached->second);
  }
  return cells;
}

GC_GreatClimbingTypes::WallEltPtr GC_NetworkConfig::BuildCell(int nX, int nY) {
  auto cell = std::make_shared<WallEltData>();
  cell->nX = nX;
  cell->nY = nY;
  cell->wallEltId = WallEltIdOf(nX, nY);
  if (auto placed = m_placedGrips.find(CellKey(nX, nY)); placed != m_placedGrips.end()) {
    for (const GripData& grip : placed->second) {
      // Passing through the packed byte gives the cell the size and life that the byte can carry,
      // not the raw draws.
      const std::uint8_t nPacked = PackGrip(grip.nGripId, grip.nObstacleLife);
      GripData& shown = cell->gripsArray.emplace_back();
      shown.nGripId = UnpackGripId(nPacked);
      shown.nObstacleLife = UnpackObstacleLife(nPacked);
      shown.vPos = grip.vPos;
      shown.nBlocX = nX;
      shown.nBlocY = nY;
    }
    // The cell now holds these grips, and the cache keeps it from being built twice, so the placed
    // copies can go.
    m_placedGrips.erase(placed);
  }
  // Foliage is only looked at: each device draws its own.
  engine::Random& random = context().random();
  cell->bHaveFoliage = random.Range(0, 100) < m_nFoliageProbability;
  cell->foliageRotation = random.Range(0, 360);
  return cell;
}

// --- Messages -----------------------------------------------------------------------------------

void GC_NetworkConfig::ServerRefreshAsk(RefreshAsk refreshAsk) {
  // The other two values of RefreshAsk are accepted and do nothing.
  if (refreshAsk == RefreshAsk::recoverGameData) CallRpcRecoverGameData(m_nGameDataId, m_nGlobalInitSeed);
}

void GC_NetworkConfig::CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  SendRpc(kRpcRpcRecoverGameData, "RpcRecoverGameData",
          [nGameDataId, nInitSeed](NetworkWriter& w) { WriteRecoverGameData(w, nGameDataId, nInitSeed); });
}

void GC_NetworkConfig::RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  // The host built its wall when the controller was created.
  if (isServer()) return;
  // The seed is stored before the callback runs, because InitAfterRecover grows from it.
  m_nGlobalInitSeed = nInitSeed;
  m_nGameDataId = nGameDataId;
  if (m_recoverGameData) m_recoverGameData(nGameDataId);
}
