/*
 * Loads the conveyor belt's balancing table from XML into two lists, the game records (DATA) and
 * the bot records (BOOT). LoadResource hands ReadRecords to the shared loader; ReadRecords appends
 * one record per element through ReadData and ReadBoot and supplies Check to validate the whole
 * set. Reading applies defaults only, while ranges and ordering are left to the checks, whose
 * messages name the record and sequence by index. Records keep the order of the table.
 */
#include "minigames/conveyorbelt/CB_Balancing.h"

#include <limits>
#include <string>

#include "account/design/DesignTable.h"
#include "engine/Log.h"
#include "minigames/framework/MiniGameDesignReading.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using Sequence = CB_ConveyorBeltTypes::ConveyorBeltDataSequence;

using mini_game_design::IsEnd;
using mini_game_design::ReadCurve;
using mini_game_design::ReadPair;

// Each attribute falls back to the value a fresh Sequence already holds, so a row may leave out
// whatever matches the default. Values are taken as they come; CheckData judges them later.
Sequence ReadSequence(const qvXmlReader& xr) {
  Sequence s;
  s.startTime = xr.GetAttributeFloat("startTime", s.startTime);
  s.conveyorSpeed = xr.GetAttributeFloat("conveyorSpeed", s.conveyorSpeed);
  s.mealBySecond = xr.GetAttributeFloat("mealBySecond", s.mealBySecond);
  s.goodMealPercent = xr.GetAttributeInt("goodMealPercent", s.goodMealPercent);
  s.maxBadMealInRow = xr.GetAttributeInt("maxBadMealInRow", s.maxBadMealInRow);
  s.orderShown = xr.GetAttributeInt("orderShown", s.orderShown);
  s.isNotEltPercent = xr.GetAttributeInt("isNotEltPercent", s.isNotEltPercent);
  s.anyColorPercent = xr.GetAttributeInt("anyColorPercent", s.anyColorPercent);
  return s;
}

// Both ends are accepted, so 0 and 100 are valid percentages.
void RequirePercent(int nValue, const std::string& sWhat) {
  DesignTable::Require(nValue >= 0 && nValue <= 100, sWhat + " is outside 0..100");
}

// Checks the record's own limits first, then each sequence. At least one sequence is required, and
// the dish and colour counts run from 1 up to the constants of the shared types.
void CheckData(const CB_ConveyorBeltTypes::ConveyorBeltData& data, const std::string& sName) {
  DesignTable::Require(data.nElementsCount >= 1 && data.nElementsCount <= CB_ConveyorBeltTypes::DISH_COUNT,
                       sName + " nElementsCount is outside 1.." + std::to_string(CB_ConveyorBeltTypes::DISH_COUNT));
  DesignTable::Require(data.nColorsCount >= 1 && data.nColorsCount <= CB_ConveyorBeltTypes::COLOR_COUNT_MAX,
                       sName + " nColorsCount is outside 1.." + std::to_string(CB_ConveyorBeltTypes::COLOR_COUNT_MAX));
  const auto& sequences = data.sequencesArray;
  DesignTable::Require(!sequences.empty(), sName + " has no sequence");
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const Sequence& s = sequences[i];
    const std::string sSeq = sName + " sequence " + std::to_string(i);
    // The comparison is strict, so equal times are refused too: starts of 0, 20, 20 fail at
    // sequence 2. The first sequence has no predecessor to compare with.
    if (i > 0) DesignTable::Require(s.startTime > sequences[i - 1].startTime, sSeq + " starts before the one above");
    // Speed and meal rate must be above 0, whereas maxBadMealInRow may be exactly 0.
    DesignTable::Require(s.conveyorSpeed > 0, sSeq + " does not move the belt");
    DesignTable::Require(s.mealBySecond > 0, sSeq + " brings no meal");
    DesignTable::Require(s.orderShown >= 1, sSeq + " shows no order");
    DesignTable::Require(s.maxBadMealInRow >= 0, sSeq + " maxBadMealInRow is below 0");
    RequirePercent(s.goodMealPercent, sSeq + " goodMealPercent");
    RequirePercent(s.isNotEltPercent, sSeq + " isNotEltPercent");
    RequirePercent(s.anyColorPercent, sSeq + " anyColorPercent");
  }
}

void CheckCurves(const CB_ConveyorBeltTypes::ConveyorBeltBootData& boot, const std::string& sName) {
  // Any pace above 0 will do.
  mini_game_design::CheckCurve(boot.clickBySecond, sName, "clickBySecond", 0, std::numeric_limits<float>::infinity(),
                               true);
  // This curve is a share from 0 to 1, unlike goodMealPercent in the sequences, which runs from 0
  // to 100.
  mini_game_design::CheckCurve(boot.goodClickPercent, sName, "goodClickPercent", 0, 1);
}

}  // namespace

CB_Balancing::Records CB_Balancing::ReadRecords(std::string_view sXml) {
  Records records;
  // The handlers fill the local records by reference. The check is passed separately because it
  // compares the sizes of both lists, which are known only once the whole table is read.
  mini_game_design::ReadTable(RESOURCE_PATH, sXml,
                              {{"DATA", [&](qvXmlReader& xr) { ReadData(xr, records); }},
                               {"BOOT", [&](qvXmlReader& xr) { ReadBoot(xr, records); }}},
                              [&] { Check(records); });
  return records;
}

void CB_Balancing::ReadData(qvXmlReader& xr, Records& records) {
  ConveyorBeltData data;
  // The attributes are read before the loop below moves the reader on to the child elements.
  data.gameDifficulty = DesignTable::GetAttributeEnum(xr, "gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted = ReadPair(xr, "playerLevelAccepted", data.m_playerLevelAccepted);
  data.gameTime = xr.GetAttributeInt("gameTime", data.gameTime);
  data.nElementsCount = xr.GetAttributeInt("nElementsCount", data.nElementsCount);
  data.nColorsCount = xr.GetAttributeInt("nColorsCount", data.nColorsCount);
  // Reads up to the closing DATA or the end of the text. Elements other than SEQUENCE are passed
  // over, and sequences keep their written order, on which the start time check relies.
  while (xr.Read() && !IsEnd(xr, "DATA"))
    if (xr.IsNodeElement() && xr.Name() == "SEQUENCE") data.sequencesArray.push_back(ReadSequence(xr));
  records.m_conveyorBeltDatas.push_back(std::move(data));
}

void CB_Balancing::ReadBoot(qvXmlReader& xr, Records& records) {
  ConveyorBeltBootData boot;
  mini_game_design::ReadBotBase(xr, boot);
  // The curves are written through pointers into boot, so it may be moved into the list only after
  // this call.
  mini_game_design::ReadBotCurves(
      xr, {{"clickBySecond", &boot.clickBySecond}, {"goodClickPercent", &boot.goodClickPercent}});
  records.m_cbBootDatas.push_back(std::move(boot));
}

void CB_Balancing::Check(const Records& records) {
  // The counts of both lists are checked before any single record. Indexes in the messages start
  // at 0, so "DATA 0" is the first record.
  mini_game_design::RequireRecordCounts(records.m_conveyorBeltDatas.size(), records.m_cbBootDatas.size());
  for (std::size_t i = 0; i < records.m_conveyorBeltDatas.size(); ++i)
    CheckData(records.m_conveyorBeltDatas[i], "DATA " + std::to_string(i));
  for (std::size_t i = 0; i < records.m_cbBootDatas.size(); ++i)
    CheckCurves(records.m_cbBootDatas[i], "BOOT " + std::to_string(i));
}

void CB_Balancing::LoadResource() {
  // Loading goes into a local first, so an exception from LoadTable would leave the current lists
  // as they were.
  Records records = mini_game_design::LoadTable(RESOURCE_PATH, &ReadRecords);
  m_cbBootDatas = std::move(records.m_cbBootDatas);
  m_conveyorBeltDatas = std::move(records.m_conveyorBeltDatas);
}
