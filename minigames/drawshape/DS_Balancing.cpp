/*
 * Turns the draw shape's design table into level and bot records and refuses values the round
 * could not use. ReadRecords gives the table reader one handler for DATA and one for BOOT, each
 * appending a record, and a check over the collected set. Each attribute is read with the new
 * record's own value as its fallback. LoadResource runs this on the resource and moves the result
 * into the component's two arrays.
 */
#include "minigames/drawshape/DS_Balancing.h"

#include <string>

#include "account/design/DesignTable.h"
#include "engine/Log.h"
#include "minigames/framework/MiniGameDesignReading.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using mini_game_design::IsEnd;
using mini_game_design::ReadCurve;
using mini_game_design::ReadPair;

void CheckData(const DS_DrawShapeTypes::DrawShapeData& data, const std::string& sName) {
  // Compared as read before they are truncated, so that no value (nor a NaN) reaches the truncation.
  DesignTable::Require(data.pointsCount.x >= DS_Balancing::MIN_POINTS,
                       sName + " pointsCount gives fewer than " + std::to_string(DS_Balancing::MIN_POINTS) + " points");
  DesignTable::Require(data.pointsCount.y <= DS_Balancing::MAX_POINTS,
                       sName + " pointsCount gives more than " + std::to_string(DS_Balancing::MAX_POINTS) + " points");
  // The range is compared in whole points, so a minimum of 3.9 with a maximum of 3.2 passes as 3
  // to 3.
  DesignTable::Require(static_cast<int>(data.pointsCount.y) >= static_cast<int>(data.pointsCount.x),
                       sName + " pointsCount max is below min");
  // Both sides must be at least 1 before their size is tested below, where 8 by 8 gives 64 and
  // passes while 9 by 8 gives 72 and is refused.
  DesignTable::Require(data.nGridColumnCount >= 1 && data.nGridRowCount >= 1, sName + " grid has no cell");
  // Each side first, so that the product cannot overflow.
  DesignTable::Require(data.nGridColumnCount <= DS_Balancing::MAX_GRID_CELLS &&
                           data.nGridRowCount <= DS_Balancing::MAX_GRID_CELLS &&
                           data.nGridColumnCount * data.nGridRowCount <= DS_Balancing::MAX_GRID_CELLS,
                       sName + " grid has more than " + std::to_string(DS_Balancing::MAX_GRID_CELLS) + " cells");
  DesignTable::Require(data.fShapeWidth > 0, sName + " fShapeWidth is not above 0");
  // ModelFadeOutRoutine divides by this time, so it cannot be 0.
  DesignTable::Require(data.fModelFadeOutTime > 0, sName + " fModelFadeOutTime is not above 0");
}

void CheckBoot(const DS_DrawShapeTypes::DrawShapeBootData& boot, const std::string& sName) {
  // The controller picks one of these curves at random and reads the bot's score from it, so there
  // must be one and it needs keys.
  DesignTable::Require(!boot.pointsEvolution.empty(), sName + " has no pointsEvolution curve");
  for (std::size_t i = 0; i < boot.pointsEvolution.size(); ++i)
    DesignTable::Require(boot.pointsEvolution[i].length() > 0, sName + " curve " + std::to_string(i) + " has no key");
  DesignTable::Require(boot.finalScore.x <= boot.finalScore.y, sName + " finalScore min is above max");
}

}  // namespace

DS_Balancing::Records DS_Balancing::ReadRecords(std::string_view sXml) {
  Records records;
  // The handlers fill the local records by reference; when a requirement raises, they are dropped
  // with it and no half-read table gets out.
  mini_game_design::ReadTable(RESOURCE_PATH, sXml,
                              {{"DATA", [&](qvXmlReader& xr) { ReadData(xr, records); }},
                               {"BOOT", [&](qvXmlReader& xr) { ReadBoot(xr, records); }}},
                              [&] { Check(records); });
  return records;
}

void DS_Balancing::ReadData(const qvXmlReader& xr, Records& records) {
  DrawShapeData data;
  data.gameDifficulty = DesignTable::GetAttributeEnum(xr, "gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted = ReadPair(xr, "playerLevelAccepted", data.m_playerLevelAccepted);
  data.gameTime = xr.GetAttributeInt("gameTime", data.gameTime);
  data.pointsCount = ReadPair(xr, "pointsCount", data.pointsCount);
  data.fShapeWidth = xr.GetAttributeFloat("fShapeWidth", data.fShapeWidth);
  data.fModelFadeOutTime = xr.GetAttributeFloat("fModelFadeOutTime", data.fModelFadeOutTime);
  data.nGridColumnCount = xr.GetAttributeInt("nGridColumnCount", data.nGridColumnCount);
  data.nGridRowCount = xr.GetAttributeInt("nGridRowCount", data.nGridRowCount);
  records.m_datas.push_back(data);
}

void DS_Balancing::ReadBoot(qvXmlReader& xr, Records& records) {
  DrawShapeBootData boot;
  // The attributes have to be read before the loop, because Read moves the reader on from the BOOT
  // element to its content.
  boot.bootDifficulty = DesignTable::GetAttributeEnum(xr, "bootDifficulty", boot.bootDifficulty);
  boot.miniGamelevel = ReadPair(xr, "miniGamelevel", boot.miniGamelevel);
  boot.finalScore = ReadPair(xr, "finalScore", boot.finalScore);
  while (xr.Read() && !IsEnd(xr, "BOOT")) {
    if (!xr.IsNodeElement() || xr.Name() != "CURVE") continue;
    const std::string sId = xr.GetAttribute("id", "");
    // An unknown curve id is refused rather than skipped, so that a misspelt name does not
    // silently cost the bot a curve.
    DesignTable::Require(sId == "pointsEvolution", "BOOT curve '" + sId + "' is not a curve of the bot");
    boot.pointsEvolution.push_back(ReadCurve(xr));
  }
  records.m_bootDatas.push_back(std::move(boot));
}

void DS_Balancing::Check(const Records& records) {
  mini_game_design::RequireRecordCounts(records.m_datas.size(), records.m_bootDatas.size());
  for (std::size_t i = 0; i < records.m_datas.size(); ++i) CheckData(records.m_datas[i], "DATA " + std::to_string(i));
  for (std::size_t i = 0; i < records.m_bootDatas.size(); ++i)
    CheckBoot(records.m_bootDatas[i], "BOOT " + std::to_string(i));
}

void DS_Balancing::LoadResource() {
  Records records = mini_game_design::LoadTable(RESOURCE_PATH, &ReadRecords);
  m_bootDatas = std::move(records.m_bootDatas);
  m_datas = std::move(records.m_datas);
}
