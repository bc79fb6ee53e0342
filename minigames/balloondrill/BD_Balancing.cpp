/*
 * Reads the balloon drill's balancing table from XML into two record lists, one for game data and
 * one for bot data. ReadRecords hands ReadTable one handler per element name and a final check
 * over everything read; the handlers append to the same Records object. LoadResource runs that
 * path on the resource and then takes the lists over into the object.
 */
#include "minigames/balloondrill/BD_Balancing.h"

#include <string>

#include "account/design/DesignTable.h"
#include "engine/Log.h"
#include "minigames/framework/MiniGameDesignReading.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using Sequence = BD_BalloonDrillTypes::BalloonDrillDataSequence;
using DisruptiveElt = BD_BalloonDrillTypes::DisruptiveElt;

using mini_game_design::IsEnd;
using mini_game_design::ReadCurve;
using mini_game_design::ReadPair;

// A missing attribute gives an empty list; otherwise the names are split at '|' and keep their
// order, duplicates included.
std::vector<DisruptiveElt> ReadDisruptiveElements(const qvXmlReader& xr) {
  std::vector<DisruptiveElt> elements;
  const std::optional<std::string> sText = xr.GetAttribute("disruptiveElements");
  if (!sText) return elements;
  for (std::string_view sName : DesignTable::Split(*sText, "|")) {
    const auto elt = qvXmlReader::ParseEnum<DisruptiveElt>(sName);
    // Parsing alone is not enough: the result must be a defined enumerator, and count, which is an
    // enumerator too, is no disturbance.
    DesignTable::Require(qvEnumIsDefined<DisruptiveElt>(qvEnumToInteger(elt)) && elt != DisruptiveElt::count,
                         "disruptiveElements '" + *sText + "' names no single disturbance");
    elements.push_back(elt);
  }
  return elements;
}

// Each read passes the field's current value as its fallback, so an attribute left out keeps the
// default of the Sequence type.
Sequence ReadSequence(const qvXmlReader& xr) {
  Sequence s;
  s.startTime = xr.GetAttributeFloat("startTime", s.startTime);
  s.colorCount = xr.GetAttributeInt("colorCount", s.colorCount);
  s.balloonBySecond = xr.GetAttributeInt("balloonBySecond", s.balloonBySecond);
  s.goodColorPercent = xr.GetAttributeInt("goodColorPercent", s.goodColorPercent);
  s.speed = ReadPair(xr, "speed", s.speed);
  s.disruptiveElements = ReadDisruptiveElements(xr);
  s.disruptiveElementSpeed = ReadPair(xr, "disruptiveElementSpeed", s.disruptiveElementSpeed);
  return s;
}

// Holds the sequences to a first start at 0 and strictly rising starts after it, so any time from
// 0 on has exactly one latest-started sequence.
void CheckSequences(const BD_BalloonDrillTypes::BalloonDrillData& data, const std::string& sName) {
  const auto& sequences = data.sequencesArray;
  DesignTable::Require(!sequences.empty(), sName + " has no sequence");
  DesignTable::Require(sequences.front().startTime == 0, sName + " does not start with a sequence at 0 s");
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const Sequence& s = sequences[i];
    const std::string sSeq = sName + " sequence " + std::to_string(i);
    // Equal starts are refused as well: with 0, 20, 20 the check fails at sequence 2.
    if (i > 0) DesignTable::Require(s.startTime > sequences[i - 1].startTime, sSeq + " starts before the one above");
    DesignTable::Require(s.balloonBySecond > 0, sSeq + " launches no balloon");
    DesignTable::Require(s.colorCount >= 2 && s.colorCount <= BD_BalloonDrillTypes::COLOR_COUNT_MAX,
                         sSeq + " colorCount is outside 2.." + std::to_string(BD_BalloonDrillTypes::COLOR_COUNT_MAX));
    DesignTable::Require(s.goodColorPercent >= 0 && s.goodColorPercent <= 100,
                         sSeq + " goodColorPercent is outside 0..100");
    // Equal values are allowed and give a fixed speed.
    DesignTable::Require(s.speed.x <= s.speed.y, sSeq + " speed min is above max");
  }
}

void CheckCurves(const BD_BalloonDrillTypes::BalloonDrillBootData& boot, const std::string& sName) {
  // The two percentages in this table use different scales: goodClickPercent is checked against 0
  // and 1, a sequence's goodColorPercent against 0 to 100.
  mini_game_design::CheckCurve(boot.clickBySecond, sName, "clickBySecond", 0, 1e9f, true);
  mini_game_design::CheckCurve(boot.goodClickPercent, sName, "goodClickPercent", 0, 1);
}

}  // namespace

BD_Balancing::Records BD_Balancing::ReadRecords(std::string_view sXml) {
  Records records;
  // Both handlers and the check capture records by reference, so the check sees the DATA and BOOT
  // elements together, whatever their order in the file.
  mini_game_design::ReadTable(RESOURCE_PATH, sXml,
                              {{"DATA", [&](qvXmlReader& xr) { ReadData(xr, records); }},
                               {"BOOT", [&](qvXmlReader& xr) { ReadBoot(xr, records); }}},
                              [&] { Check(records); });
  return records;
}

void BD_Balancing::ReadData(qvXmlReader& xr, Records& records) {
  BalloonDrillData data;
  // The element's own attributes are read before the loop, since Read moves the reader on to the
  // child nodes.
  data.gameDifficulty = DesignTable::GetAttributeEnum(xr, "gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted = ReadPair(xr, "playerLevelAccepted", data.m_playerLevelAccepted);
  data.gameTime = xr.GetAttributeInt("gameTime", data.gameTime);
  // Stops at the end of DATA or of the input; nodes other than SEQUENCE elements are passed over.
  while (xr.Read() && !IsEnd(xr, "DATA"))
    if (xr.IsNodeElement() && xr.Name() == "SEQUENCE") data.sequencesArray.push_back(ReadSequence(xr));
  records.m_balloonDrillDatas.push_back(std::move(data));
}

void BD_Balancing::ReadBoot(qvXmlReader& xr, Records& records) {
  BalloonDrillBootData boot;
  mini_game_design::ReadBotBase(xr, boot);
  // Pairs each curve's name with the member it fills, so boot must stay in place until this
  // returns; it is moved into the list only afterwards.
  mini_game_design::ReadBotCurves(
      xr, {{"clickBySecond", &boot.clickBySecond}, {"goodClickPercent", &boot.goodClickPercent}});
  records.m_balloonBootDatas.push_back(std::move(boot));
}

void BD_Balancing::Check(const Records& records) {
  mini_game_design::RequireRecordCounts(records.m_balloonDrillDatas.size(), records.m_balloonBootDatas.size());
  // Records are numbered from 0 within their own kind, so a message about the second DATA
  // element's first sequence begins "DATA 1 sequence 0".
  for (std::size_t i = 0; i < records.m_balloonDrillDatas.size(); ++i)
    CheckSequences(records.m_balloonDrillDatas[i], "DATA " + std::to_string(i));
  for (std::size_t i = 0; i < records.m_balloonBootDatas.size(); ++i)
    CheckCurves(records.m_balloonBootDatas[i], "BOOT " + std::to_string(i));
}

void BD_Balancing::LoadResource() {
  // The table is read into a local first, so the members keep their old contents if loading
  // throws.
  Records records = mini_game_design::LoadTable(RESOURCE_PATH, &ReadRecords);
  m_balloonBootDatas = std::move(records.m_balloonBootDatas);
  m_balloonDrillDatas = std::move(records.m_balloonDrillDatas);
}
