/*
 * Reads the snow arena's balancing table from XML into play records and bot records, and holds
 * them to the rules the game counts on. LoadResource passes ReadRecords to the shared table
 * loader; ReadRecords supplies one reader per element kind and a closing check over the complete
 * lists. The readers move a single shared XML cursor forward, so attributes are taken before child
 * elements. A missing attribute keeps the default of its struct, and the checks apply to such
 * defaults as well.
 */
#include "minigames/snowarena/SA_Balancing.h"

#include <algorithm>
#include <map>

#include "account/design/DesignTable.h"
#include "minigames/framework/MiniGameDesignReading.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using Types = SA_SnowArenaTypes;
using Sequence = Types::SnowArenaDataSequence;
using mini_game_design::IsEnd;

// Empty pieces of the split are dropped, so a doubled separator adds no cell. The number of cells
// is not judged here; CheckGrid compares it with nCols.
SA_Grid::rowData ReadRow(const qvXmlReader& xr) {
  SA_Grid::rowData row;
  const std::string sCells = xr.GetAttribute("row", "");
  for (std::string_view sCell : DesignTable::Split(sCells, " ,"))
    if (!sCell.empty()) row.row.push_back(DesignTable::ParseInt(sCell));
  return row;
}

SA_Grid ReadGrid(qvXmlReader& xr) {
  SA_Grid grid;
  grid.nRows = xr.GetAttributeInt("nRows", grid.nRows);
  grid.nCols = xr.GetAttributeInt("nCols", grid.nCols);
  // Drops the rows a default grid may hold, so that the table's rows do not pile up behind them.
  // nRows does not limit the loop below; CheckGrid compares the two afterwards.
  grid.rows.clear();
  while (xr.Read() && !IsEnd(xr, "GRID"))
    if (xr.IsNodeElement() && xr.Name() == "ROW") grid.rows.push_back(ReadRow(xr));
  return grid;
}

Sequence ReadSequence(const qvXmlReader& xr) {
  Sequence s;
  s.startTime = xr.GetAttributeFloat("startTime", s.startTime);
  s.itemsBySecond = xr.GetAttributeFloat("itemsBySecond", s.itemsBySecond);
  s.goldTargetChance = xr.GetAttributeFloat("goldTargetChance", s.goldTargetChance);
  return s;
}

Types::SnowArenaData ReadData(qvXmlReader& xr) {
  Types::SnowArenaData data;
  data.gameDifficulty = DesignTable::GetAttributeEnum(xr, "gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted = mini_game_design::ReadPair(xr, "playerLevelAccepted", data.m_playerLevelAccepted);
  data.gameTime = xr.GetAttributeInt("gameTime", data.gameTime);
  data.nomobileObstacleRange = mini_game_design::ReadPair(xr, "nomobileObstacleRange", data.nomobileObstacleRange);
  data.mobileObstacleRange = mini_game_design::ReadPair(xr, "mobileObstacleRange", data.mobileObstacleRange);
  data.mobileSpeed = mini_game_design::ReadPair(xr, "mobileSpeed", data.mobileSpeed);
  data.nTargetMax = xr.GetAttributeInt("nTargetMax", data.nTargetMax);
  // ReadGrid advances the same cursor to the end of its GRID, and this loop goes on from there. A
  // second GRID would replace the first, while sequences add up in document order, the order
  // CheckData expects to be increasing in time.
  while (xr.Read() && !IsEnd(xr, "DATA")) {
    if (!xr.IsNodeElement()) continue;
    if (xr.Name() == "GRID") data.grid = ReadGrid(xr);
    if (xr.Name() == "SEQUENCE") data.sequencesArray.push_back(ReadSequence(xr));
  }
  return data;
}

Types::SnowArenaBotData ReadBoot(qvXmlReader& xr) {
  // The curves are bound by name to fields of this record, so a new curve needs an entry here and
  // its bounds in CheckBoot.
  Types::SnowArenaBotData boot;
  mini_game_design::ReadBotBase(xr, boot);
  mini_game_design::ReadBotCurves(xr, {{"targetBySecond", &boot.targetBySecond},
                                       {"targetBySecondRandomDelta", &boot.targetBySecondRandomDelta},
                                       {"goldTargetPercent", &boot.goldTargetPercent}});
  return boot;
}

// x is the minimum and y the maximum. Equal ends are accepted, so 0|0 passes and 3|2 does not.
void CheckRange(engine::Vector2 v, const std::string& sOwner, std::string_view sRange) {
  DesignTable::Require(v.x >= 0 && v.y >= v.x,
                       sOwner + " " + std::string(sRange) + " is not min|max with 0 <= min <= max");
}

void CheckData(const Types::SnowArenaData& data, const std::string& sName) {
  DesignTable::Require(data.gameTime > 0, sName + " has no play time");
  SA_Balancing::CheckGrid(data.grid, sName);
  CheckRange(data.nomobileObstacleRange, sName, "nomobileObstacleRange");
  CheckRange(data.mobileObstacleRange, sName, "mobileObstacleRange");
  // Not left to CheckRange, which would accept a minimum speed of 0.
  DesignTable::Require(data.mobileSpeed.x > 0 && data.mobileSpeed.y >= data.mobileSpeed.x,
                       sName + " mobileSpeed is not min|max with 0 < min <= max");
  DesignTable::Require(data.nTargetMax >= 1, sName + " nTargetMax leaves no room for a target");
  const auto& sequences = data.sequencesArray;
  DesignTable::Require(!sequences.empty(), sName + " has no sequence");
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const Sequence& s = sequences[i];
    const std::string sSeq = sName + " sequence " + std::to_string(i);
    // Start times must strictly increase: 0, 10, 10 is refused at sequence 2. The first start time
    // is not checked.
    if (i > 0) DesignTable::Require(s.startTime > sequences[i - 1].startTime, sSeq + " starts before the one above");
    DesignTable::Require(s.itemsBySecond > 0, sSeq + " shows no target");
    DesignTable::Require(s.goldTargetChance >= 0 && s.goldTargetChance <= 1,
                         sSeq + " goldTargetChance is outside 0..1");
  }
}

void CheckBoot(const Types::SnowArenaBotData& boot, const std::string& sName) {
  mini_game_design::CheckCurve(boot.targetBySecond, sName, "targetBySecond", 0, 1e9f, true);
  mini_game_design::CheckCurve(boot.targetBySecondRandomDelta, sName, "targetBySecondRandomDelta", 0, 1e9f);
  // The bounds make this a share from 0 to 1, not a number out of a hundred.
  mini_game_design::CheckCurve(boot.goldTargetPercent, sName, "goldTargetPercent", 0, 1);
}

}  // namespace

void SA_Balancing::CheckGrid(const SA_Grid& grid, const std::string& sOwner) {
  // The shape is checked before the cells are looked at: the column arithmetic below divides by
  // nCols, and cell numbers run row by row, which needs rows of equal length.
  DesignTable::Require(grid.nRows >= 1 && grid.nCols >= 1, sOwner + " grid has no cell");
  DesignTable::Require(
      grid.rows.size() == static_cast<std::size_t>(grid.nRows),
      sOwner + " grid has " + std::to_string(grid.rows.size()) + " rows, not nRows " + std::to_string(grid.nRows));
  for (std::size_t i = 0; i < grid.rows.size(); ++i)
    DesignTable::Require(grid.rows[i].row.size() == static_cast<std::size_t>(grid.nCols),
                         sOwner + " grid row " + std::to_string(i) + " does not have nCols cells");
  // Cells by group number, gathered in increasing cell order. Values below kFirstGroup belong to
  // no group and may lie anywhere.
  std::map<int, std::vector<int>> groups;
  bool bTarget = false;
  for (int c = 0; c < grid.CellCount(); ++c) {
    const int nValue = grid.Value(c);
    bTarget = bTarget || nValue == SA_Grid::kTarget;
    if (nValue >= SA_Grid::kFirstGroup) groups[nValue].push_back(c);
  }
  DesignTable::Require(bTarget, sOwner + " grid has no target cell");
  for (const auto& [nValue, cells] : groups) {
    const std::string sGroup = sOwner + " grid snowman group " + std::to_string(nValue);
    DesignTable::Require(cells.size() >= 2, sGroup + " has a single cell");
    // Every cell reached from the first through orthogonal neighbours of the same value.
    std::vector<int> reached{cells.front()};
    // The list is both the queue and the result. It grows while it is walked, hence the index
    // instead of an iterator, which push_back could invalidate.
    for (std::size_t i = 0; i < reached.size(); ++i) {
      const int c = reached[i];
      const int nCol = c % grid.nCols;
      // Left and right are cut off at the row's edge, because cell numbers run on into the next
      // row: with 3 columns, cell 3 must not count cell 2 as its neighbour. Above and below can
      // leave the grid, so this relies on Value giving no group number for such an index.
      for (int n : {nCol > 0 ? c - 1 : -1, nCol < grid.nCols - 1 ? c + 1 : -1, c - grid.nCols, c + grid.nCols})
        if (grid.Value(n) == nValue && std::find(reached.begin(), reached.end(), n) == reached.end())
          reached.push_back(n);
    }
    // Only cells of this value are added, and each just once, so equal counts mean the whole group
    // was reached. In a 2 by 2 grid, a group on cells 0 and 3 touches only diagonally: 1 of 2 is
    // reached and the grid is refused.
    DesignTable::Require(reached.size() == cells.size(), sGroup + " has cells apart from the others");
  }
}

SA_Balancing::Records SA_Balancing::ReadRecords(std::string_view sXml) {
  Records records;
  mini_game_design::ReadTable(RESOURCE_PATH, sXml,
                              {{"DATA", [&](qvXmlReader& xr) { records.m_datas.push_back(ReadData(xr)); }},
                               {"BOOT", [&](qvXmlReader& xr) { records.m_bootDatas.push_back(ReadBoot(xr)); }}},
                              [&] {
                                mini_game_design::RequireRecordCounts(records.m_datas.size(),
                                                                      records.m_bootDatas.size());
                                // Records are named by their position from 0 within their own
                                // kind, so DATA 1 is the second DATA element even if BOOT elements
                                // stand between.
                                for (std::size_t i = 0; i < records.m_datas.size(); ++i) {
                                  CheckData(records.m_datas[i], "DATA " + std::to_string(i));
                                  // Both devices end the round together only when every record lasts as long.
                                  DesignTable::Require(records.m_datas[i].gameTime == records.m_datas.front().gameTime,
                                                       "DATA " + std::to_string(i) + " gameTime differs from DATA 0");
                                }
                                for (std::size_t i = 0; i < records.m_bootDatas.size(); ++i)
                                  CheckBoot(records.m_bootDatas[i], "BOOT " + std::to_string(i));
                              });
  return records;
}

void SA_Balancing::LoadResource() {
  // The table is read into a local first, so the two member lists are replaced only once all of it
  // has been read.
  Records records = mini_game_design::LoadTable(RESOURCE_PATH, &ReadRecords);
  m_bootDatas = std::move(records.m_bootDatas);
  m_datas = std::move(records.m_datas);
}
