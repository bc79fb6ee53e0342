/*
 * Turns one seed and one level record into the arena's whole level, then releases its targets as
 * their times come. The host calls InitData directly; a client gets there through ServerRefreshAsk
 * on the host and RpcRecoverGameData on its own side, so only a record index and a seed cross the
 * network. All steps draw from one seeded generator, so two devices agree only if they make the
 * same draws in the same order on the same record. InitTargets fills a queue that
 * CheckIfTargetToSpawn empties from the front, against the clock started in Awake.
 */
#include "minigames/snowarena/SA_NetworkConfig.h"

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
  root.AddComponent<SA_NetworkConfig>();
}

// A count from x to y of a range, both included, the bounds taken as whole numbers.
int DrawCount(engine::Vector2 range) {
  // The whole-number draw leaves out its upper bound, hence the + 1: a range of 2 to 4 calls
  // RndRange(2, 5) and gives 2, 3 or 4.
  return TwRndHandler::RndRange(static_cast<int>(range.x), static_cast<int>(range.y) + 1);
}

}  // namespace

struct SnowArenaConfigMessages {
  using C = SA_NetworkConfig;

  static void Register(NetworkRegistry& r) {
    RegisterRecoverGameData<C>(r, C::kRpcRecoverGameData);
    r.RegisterNetworkedClass("SA_NetworkConfig", 0);
    r.RegisterSpawnablePrefab(C::TEMPLATE);
  }
};

namespace {
const engine::net::NetworkRegistrar s_registrar(&SnowArenaConfigMessages::Register);
}  // namespace

void SA_NetworkConfig::RegisterTemplates(engine::Catalogue& catalogue) {
  catalogue.RegisterPrefab(TEMPLATE, &BuildConfigObject);
}

// The zero point of the target schedule: CheckIfTargetToSpawn compares spawn times with the
// seconds passed since this moment.
void SA_NetworkConfig::Awake() { m_fGameStartTime = EngineTime(); }

// --- Level --------------------------------------------------------------------------------------

void SA_NetworkConfig::InitData(std::uint32_t nSeed) {
  // Emptied first, so that a repeated call replaces the level instead of adding to it.
  m_noMobileSpawns.clear();
  m_mobileSpawns.clear();
  m_targetSpawnQueue.clear();
  TwRndHandler::RndSeed(nSeed);
  // The order of these three is part of the result. Each goes on in the random sequence where the
  // one before it stopped, so swapping them or adding a draw changes everything after it.
  InitNoMobileObstacle();
  InitMobileObstacle();
  InitTargets();
}

void SA_NetworkConfig::InitNoMobileObstacle() {
  const int nCount = DrawCount(m_gameData.nomobileObstacleRange);
  if (nCount <= 0) return;
  const std::vector<int> cells = GetGridCellsWithValue(SA_Grid::kFixedObstacle);
  if (cells.empty()) return;
  qvRndArray bag(static_cast<std::uint32_t>(cells.size()));
  const Rect& area = CurrentAreas().s_gameArea;
  // No more obstacles than cells: a count of 5 with 3 matching cells places 3.
  const int n = std::min(static_cast<int>(cells.size()), nCount);
  for (int i = 0; i < n; ++i) {
    const engine::Vector2 v = CellCenter(m_gameData.grid, area, cells[bag.ChooseValue(true)]);
    m_noMobileSpawns.push_back({ObstacleType::nomobile, v.x, v.y});
  }
}

void SA_NetworkConfig::InitMobileObstacle() {
  const int nCount = DrawCount(m_gameData.mobileObstacleRange);
  if (nCount <= 0) return;
  const MobileCells groups = ComputeMobileDictionnaryCells();
  if (groups.empty()) return;
  qvRndArray bag(static_cast<std::uint32_t>(groups.size()));
  const int n = std::min(static_cast<int>(groups.size()), nCount);
  for (int i = 0; i < n; ++i) {
    MobileObstacleSpawnInfo info;
    // A snowman's values are drawn in a fixed order: group, path steps, start, direction, speed.
    // The number of path draws depends on the group's shape, so the grid has to be the same on
    // every device for the later draws to line up.
    info.path = ComputePath(groups[bag.ChooseValue(true)].second);
    info.nStartCell = TwRndHandler::RndRange(0, static_cast<int>(info.path.size()));
    info.bReverse = TwRndHandler::RndRange(0, 2) == 0;
    info.fSpeed = TwRndHandler::RndRange(m_gameData.mobileSpeed.x, m_gameData.mobileSpeed.y);
    m_mobileSpawns.push_back(std::move(info));
  }
}

// Lays targets along a clock t that runs through the sequences in turn, spaced 1 / itemsBySecond
// apart. With a gameTime of 60 and sequences starting at 0 and 30 with 2 and 4 items a second,
// targets fall at 0, 0.5 and so on to 29.5, then every 0.25 s from 30 until just before 70.
void SA_NetworkConfig::InitTargets() {
  const float fEnd = static_cast<float>(m_gameData.gameTime) + SCHEDULE_MARGIN;
  const std::vector<int> cells = GetGridCellsWithValue(SA_Grid::kTarget);
  if (cells.empty()) {
    engine::LogError("SA_NetworkConfig: the grid has no target cell, no target is scheduled");
    return;
  }
  qvRndArray bag(static_cast<std::uint32_t>(cells.size()));
  const auto& sequences = m_gameData.sequencesArray;
  float t = 0;
  for (std::size_t i = 0; i < sequences.size() && t < fEnd; ++i) {
    const SnowArenaDataSequence& sequence = sequences[i];
    // A sequence ends where the next one starts, the last one at fEnd; the outer min also cuts off
    // a next start that lies beyond fEnd.
    const float fSequenceEnd = std::min(i + 1 < sequences.size() ? sequences[i + 1].startTime : fEnd, fEnd);
    // A sequence that shows nothing would never move the clock on.
    if (!(sequence.itemsBySecond > 0)) continue;
    while (t < fSequenceEnd) {
      const int nCell = cells[bag.ChooseValue(true)];
      // Drawn for every target, so each one uses the same number of draws here whatever its
      // chance. With a chance of 0.25, a draw of 0.1 gives a gold target and 0.25 does not.
      const bool bGold = TwRndHandler::RndRange(0.0f, 1.0f) < sequence.goldTargetChance;
      m_targetSpawnQueue.push_back({t, nCell, bGold});
      t += 1.0f / sequence.itemsBySecond;
    }
  }
}

std::vector<int> SA_NetworkConfig::GetGridCellsWithValue(int nValue) const {
  std::vector<int> cells;
  for (int c = 0; c < m_gameData.grid.CellCount(); ++c)
    if (m_gameData.grid.Value(c) == nValue) cells.push_back(c);
  return cells;
}

// InitMobileObstacle picks groups by their position in this list, so a stable order is what makes
// the same draw mean the same group on every device.
SA_NetworkConfig::MobileCells SA_NetworkConfig::ComputeMobileDictionnaryCells() const {
  MobileCells groups;
  for (int c = 0; c < m_gameData.grid.CellCount(); ++c) {
    const int nValue = m_gameData.grid.Value(c);
    if (nValue < SA_Grid::kFirstGroup) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [nValue](const auto& g) { return g.first == nValue; });
    // The iterator is taken anew from insert, because growing the vector may move its entries and
    // leave the old one dangling.
    if (it == groups.end()) it = groups.insert(groups.end(), {nValue, {}});
    it->second.push_back(c);
  }
  return groups;
}

// Lists each cell's neighbours inside the group, then steps from a start cell to randomly drawn
// neighbours until it is back at the start or has no way on. With 4 columns and cells 1, 2 and 6,
// cell 2 touches both others, the walk starts at 1 and the path is 1, 2, 6.
std::vector<int> SA_NetworkConfig::ComputePath(const std::vector<int>& cells) const {
  const int nCols = m_gameData.grid.nCols;
  if (cells.empty() || nCols <= 0) return {};
  const std::size_t n = cells.size();
  std::vector<std::vector<std::size_t>> neighbours(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int c = cells[i];
    for (std::size_t j = 0; j < n; ++j) {
      const int d = cells[j];
      // Sideways neighbours must share a row: with 4 columns, cell 3 ends the first row and cell 4
      // begins the second, so they do not touch although their ids follow each other.
      const bool bLeft = c % nCols != 0 && d == c - 1;
      const bool bRight = c % nCols != nCols - 1 && d == c + 1;
      if (j != i && (bLeft || bRight || d == c - nCols || d == c + nCols)) neighbours[i].push_back(j);
    }
  }
  // The cell with the fewest neighbours starts, the earlier one on a tie. In a chain that is an
  // end, so the walk covers its whole length; in a ring all cells have two and the first is taken.
  std::size_t nStart = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (neighbours[i].size() < neighbours[nStart].size()) nStart = i;
  std::vector<int> path{cells[nStart]};
  if (neighbours[nStart].empty()) {
    // A lone cell has nowhere to go; the records' check refuses such groups.
    engine::LogError("SA_NetworkConfig: snowman group of cell " + std::to_string(cells[nStart]) +
                     " has a cell without a neighbour; its snowman stands still");
    return path;
  }
  std::size_t nCurrent = nStart;
  while (true) {
    const std::vector<std::size_t>& options = neighbours[nCurrent];
    const std::size_t nNext =
        options[static_cast<std::size_t>(TwRndHandler::RndRange(0, static_cast<int>(options.size())))];
    // Removing the cell just left forbids stepping straight back. The start keeps its own list
    // meanwhile, and its neighbours further on still lead to it, so a ring can close: cells 0 to 3
    // in two columns give 0, 1, 3, 2, 0 or the other way round.
    auto& back = neighbours[nNext];
    back.erase(std::remove(back.begin(), back.end(), nCurrent), back.end());
    path.push_back(cells[nNext]);
    nCurrent = nNext;
    if (nNext == nStart || back.empty()) break;
  }
  return path;
}

std::vector<engine::Vector2> SA_NetworkConfig::ComputePathFromCells(const std::vector<int>& cells) const {
  std::vector<engine::Vector2> points;
  const Rect& area = CurrentAreas().s_gameArea;
  for (int c : cells) points.push_back(CellCenter(m_gameData.grid, area, c));
  return points;
}

std::optional<SA_NetworkConfig::TargetSpawnInfo> SA_NetworkConfig::CheckIfTargetToSpawn() {
  const float e = EngineTime() - m_fGameStartTime;
  // Looking at the front is enough, since InitTargets appends in rising time. The test is strict:
  // a target set for second 0 is not yet due when no time has passed.
  if (m_targetSpawnQueue.empty() || !(m_targetSpawnQueue.front().fSpawnTime < e)) return std::nullopt;
  const TargetSpawnInfo info = m_targetSpawnQueue.front();
  m_targetSpawnQueue.pop_front();
  if (m_targetSpawnQueue.empty() && isServer()) engine::LogError("bad initial compute");
  return info;
}

// --- Messages -----------------------------------------------------------------------------------

void SA_NetworkConfig::ServerRefreshAsk(int nRefreshAsk) {
  if (nRefreshAsk == static_cast<int>(RefreshAsk::recoverGameData)) CallRpcRecoverGameData(m_nGameDataId, m_nInitSeed);
}

void SA_NetworkConfig::CallRpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  SendRpc(kRpcRecoverGameData, "RpcRecoverGameData",
          [nGameDataId, nInitSeed](NetworkWriter& w) { WriteRecoverGameData(w, nGameDataId, nInitSeed); });
}

void SA_NetworkConfig::RpcRecoverGameData(std::uint8_t nGameDataId, std::uint32_t nInitSeed) {
  // The host built its level when the controller was created.
  if (isServer()) return;
  m_nGameDataId = nGameDataId;
  m_nInitSeed = nInitSeed;
  // The record has to be in place before InitData, because its grid, ranges and sequences steer
  // the draws; the same seed on another record gives another level.
  if (m_recoverGameData) {
    std::optional<SnowArenaData> data = m_recoverGameData(nGameDataId);
    // A record this device does not have cannot be played; the controller has logged it.
    if (!data) return;
    m_gameData = std::move(*data);
  }
  InitData(nInitSeed);
  // Comes last, as the controller's handler reads the finished spawn lists and the grid.
  if (m_onInitialDataGet) m_onInitialDataGet();
}
