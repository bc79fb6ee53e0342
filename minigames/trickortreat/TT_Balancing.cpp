/*
 * Turns the text of the design table into level and bot records and refuses those that could not
 * be played. ReadRecords passes the XML to the shared table reader with a callback for DATA
 * elements, one for BOOT elements, and a last one that runs CheckData and CheckBoot over the
 * lists. That last step compares records with each other, so it needs the lists complete.
 * LoadResource goes through the same ReadRecords and moves the result into this object's arrays.
 */
#include "minigames/trickortreat/TT_Balancing.h"

#include <string>

#include "account/design/DesignTable.h"
#include "minigames/framework/MiniGameDesignReading.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using Types = TT_TrickOrTreatTypes;
using Sequence = Types::TrickOrTreatDataSequence;
using mini_game_design::IsEnd;

Sequence ReadSequence(const qvXmlReader& xr) {
  // Only attributes are read, so the reader stays on the SEQUENCE element and the loop in ReadData
  // can go on from there. Apart from the weights, an attribute left out keeps the struct's own
  // default.
  Sequence s;
  s.startTime = xr.GetAttributeFloat("startTime", s.startTime);
  s.itemsBySecond = xr.GetAttributeFloat("itemsBySecond", s.itemsBySecond);
  // One weight per kind, named as the kind; a kind left out weighs nothing.
  for (TT_CandyType type : qvEnumValueList<TT_CandyType>)
    s.candyWeight[type] = xr.GetAttributeFloat(qvEnumName(type), 0);
  s.ghostBySecond = xr.GetAttributeFloat("ghostBySecond", s.ghostBySecond);
  s.fGhostSpeed = mini_game_design::ReadPair(xr, "fGhostSpeed", s.fGhostSpeed);
  return s;
}

Types::TrickOrTreatData ReadData(qvXmlReader& xr) {
  Types::TrickOrTreatData data;
  // The attributes must be read before the loop below, whose Read calls move the reader off the
  // DATA element.
  data.gameDifficulty = DesignTable::GetAttributeEnum(xr, "gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted = mini_game_design::ReadPair(xr, "playerLevelAccepted", data.m_playerLevelAccepted);
  data.gameTime = xr.GetAttributeInt("gameTime", data.gameTime);
  data.nGridColumnCount = xr.GetAttributeInt("nGridColumnCount", data.nGridColumnCount);
  data.nGridRowCount = xr.GetAttributeInt("nGridRowCount", data.nGridRowCount);
  data.nPumpkyCount = xr.GetAttributeInt("nPumpkyCount", data.nPumpkyCount);
  data.fPumpkySpeed = mini_game_design::ReadPair(xr, "fPumpkySpeed", data.fPumpkySpeed);
  data.nFrankyCount = xr.GetAttributeInt("nFrankyCount", data.nFrankyCount);
  data.fFrankySpeed = mini_game_design::ReadPair(xr, "fFrankySpeed", data.fFrankySpeed);
  data.nCandyMax = xr.GetAttributeInt("nCandyMax", data.nCandyMax);
  // Child elements with another name are passed over. The sequences keep the order of the text,
  // which CheckData later holds against their start times.
  while (xr.Read() && !IsEnd(xr, "DATA"))
    if (xr.IsNodeElement() && xr.Name() == "SEQUENCE") data.sequencesArray.push_back(ReadSequence(xr));
  return data;
}

Types::TrickOrTreatBotData ReadBoot(qvXmlReader& xr) {
  Types::TrickOrTreatBotData boot;
  mini_game_design::ReadBotBase(xr, boot);
  boot.minTimeBeforeEnemyHit = mini_game_design::ReadPair(xr, "minTimeBeforeEnemyHit", boot.minTimeBeforeEnemyHit);
  boot.timeToTakeCandy = mini_game_design::ReadPair(xr, "timeToTakeCandy", boot.timeToTakeCandy);
  mini_game_design::ReadBotCurves(xr, {{"percentChanceToBeHitByEnemy", &boot.percentChanceToBeHitByEnemy},
                                       {"percentChanceToTakeFlashCandy", &boot.percentChanceToTakeFlashCandy}});
  return boot;
}

void CheckSpeed(engine::Vector2 v, const std::string& sWhat) {
  // 2|3 passes and so does 2|2, a fixed speed; 0|2 and 3|2 are refused.
  DesignTable::Require(v.x > 0 && v.y >= v.x, sWhat + " is not a positive min|max");
}

// Require raises at the first broken rule, so later lines can count on earlier ones: HasOuterCell
// is only asked about a grid with at least one cell.
void CheckData(const Types::TrickOrTreatData& data, const std::string& sName) {
  DesignTable::Require(data.gameTime > 0, sName + " has no play time");
  const int C = data.nGridColumnCount, R = data.nGridRowCount;
  DesignTable::Require(C >= 1 && R >= 1, sName + " has a grid without cells");
  DesignTable::Require(C <= 100 && R <= 100, sName + " has a grid over 100 cells wide or high");
  // Early candies avoid the centre cells; a grid made only of them leaves them nowhere to go.
  DesignTable::Require(Types::HasOuterCell(C, R), sName + " has a grid whose every cell is a centre cell");
  DesignTable::Require(data.nCandyMax >= 1, sName + " has no room for a candy");
  DesignTable::Require(data.nPumpkyCount >= 0 && data.nFrankyCount >= 0, sName + " has a negative enemy count");
  if (data.nPumpkyCount > 0 || data.nFrankyCount > 0)
    DesignTable::Require(C >= 2 && R >= 2, sName + " has a ring too thin for pumpkins or chasers");
  // A speed is checked only where the level uses it, so a level with no pumpkins may leave the
  // pair out.
  if (data.nPumpkyCount > 0) CheckSpeed(data.fPumpkySpeed, sName + " fPumpkySpeed");
  if (data.nFrankyCount > 0) CheckSpeed(data.fFrankySpeed, sName + " fFrankySpeed");
  const auto& sequences = data.sequencesArray;
  DesignTable::Require(!sequences.empty(), sName + " has no sequence");
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const Sequence& s = sequences[i];
    const std::string sSeq = sName + " sequence " + std::to_string(i);
    // Equal start times are refused too: 0, 10, 10 fails at sequence 2.
    if (i > 0) DesignTable::Require(s.startTime > sequences[i - 1].startTime, sSeq + " starts before the one above");
    DesignTable::Require(s.itemsBySecond > 0, sSeq + " drops no candy");
    DesignTable::Require(s.ghostBySecond >= 0, sSeq + " has a negative ghost rate");
    if (s.ghostBySecond > 0) CheckSpeed(s.fGhostSpeed, sSeq + " fGhostSpeed");
    for (float fWeight : s.candyWeight) DesignTable::Require(fWeight >= 0, sSeq + " has a negative weight");
  }
}

void CheckBoot(const Types::TrickOrTreatBotData& boot, const std::string& sName) {
  mini_game_design::CheckCurve(boot.percentChanceToBeHitByEnemy, sName, "percentChanceToBeHitByEnemy", 0, 1);
  mini_game_design::CheckCurve(boot.percentChanceToTakeFlashCandy, sName, "percentChanceToTakeFlashCandy", 0, 1);
  // A wait of 0|0 is refused here, while timeToTakeCandy below accepts it.
  DesignTable::Require(boot.minTimeBeforeEnemyHit.x > 0 && boot.minTimeBeforeEnemyHit.y >= boot.minTimeBeforeEnemyHit.x,
                       sName + " minTimeBeforeEnemyHit is not a positive min|max");
  DesignTable::Require(boot.timeToTakeCandy.x >= 0 && boot.timeToTakeCandy.y >= boot.timeToTakeCandy.x,
                       sName + " timeToTakeCandy is not a min|max from 0");
}

}  // namespace

TT_Balancing::Records TT_Balancing::ReadRecords(std::string_view sXml) {
  Records records;
  mini_game_design::ReadTable(
      RESOURCE_PATH, sXml,
      {{"DATA", [&](qvXmlReader& xr) { records.m_datas.push_back(ReadData(xr)); }},
       {"BOOT", [&](qvXmlReader& xr) { records.m_bootDatas.push_back(ReadBoot(xr)); }}},
      [&] {
        mini_game_design::RequireRecordCounts(records.m_datas.size(), records.m_bootDatas.size());
        // Messages name a record by its place in the text, counted from 0.
        for (std::size_t i = 0; i < records.m_datas.size(); ++i) {
          CheckData(records.m_datas[i], "DATA " + std::to_string(i));
          // Both devices end the round together only when every record plays as long.
          DesignTable::Require(records.m_datas[i].gameTime == records.m_datas[0].gameTime,
                               "DATA " + std::to_string(i) + " plays longer or shorter than DATA 0");
        }
        for (std::size_t i = 0; i < records.m_bootDatas.size(); ++i)
          CheckBoot(records.m_bootDatas[i], "BOOT " + std::to_string(i));
      });
  return records;
}

void TT_Balancing::LoadResource() {
  // The records land in a local first, and both arrays are then replaced from the same load.
  Records records = mini_game_design::LoadTable(RESOURCE_PATH, &ReadRecords);
  m_bootDatas = std::move(records.m_bootDatas);
  m_datas = std::move(records.m_datas);
}
