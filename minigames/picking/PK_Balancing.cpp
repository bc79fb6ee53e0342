/*
 * Turns the picking game's XML table into game records and bot records and checks their values.
 * ReadRecords gives ReadTable one reader per element name and a final check over the collected
 * lists, and LoadResource moves the result into the members. The readers pass a field's current
 * value as the fallback, so an attribute left out mostly keeps the default of its type.
 */
#include "minigames/picking/PK_Balancing.h"

#include <string>

#include "account/design/DesignTable.h"
#include "engine/Log.h"
#include "minigames/framework/MiniGameDesignReading.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using Sequence = PK_PickingTypes::PickingDataDataSequence;
using mini_game_design::IsEnd;

Sequence ReadSequence(const qvXmlReader& xr) {
  Sequence s;
  s.startTime = xr.GetAttributeFloat("startTime", s.startTime);
  s.nLanes = xr.GetAttributeInt("nLanes", s.nLanes);
  s.itemsBySecond = xr.GetAttributeFloat("itemsBySecond", s.itemsBySecond);
  // One weight per kind, named as the kind; a kind left out weighs nothing.
  for (PK_ItemType type : qvEnumValueList<PK_ItemType>) s.itemsWeight[type] = xr.GetAttributeFloat(qvEnumName(type), 0);
  return s;
}

// The attributes are read before the loop because xr.Read() moves the reader off the DATA element.
PK_PickingTypes::PickingData ReadData(qvXmlReader& xr) {
  PK_PickingTypes::PickingData data;
  data.gameDifficulty = DesignTable::GetAttributeEnum(xr, "gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted = mini_game_design::ReadPair(xr, "playerLevelAccepted", data.m_playerLevelAccepted);
  data.gameTime = xr.GetAttributeInt("gameTime", data.gameTime);
  data.fTolerance = xr.GetAttributeFloat("fTolerance", data.fTolerance);
  data.fPerfectTolerance = xr.GetAttributeFloat("fPerfectTolerance", data.fPerfectTolerance);
  data.referenceSpeed = xr.GetAttributeFloat("referenceSpeed", data.referenceSpeed);
  // Stops at the end of this DATA, or when the input runs out, and passes over child elements
  // other than SEQUENCE. Sequences keep the order of the file, which CheckData relies on.
  while (xr.Read() && !IsEnd(xr, "DATA"))
    if (xr.IsNodeElement() && xr.Name() == "SEQUENCE") data.sequencesArray.push_back(ReadSequence(xr));
  return data;
}

PK_PickingTypes::PickingBootData ReadBoot(qvXmlReader& xr) {
  PK_PickingTypes::PickingBootData boot;
  mini_game_design::ReadBotBase(xr, boot);
  boot.bUseNewBehavior = xr.GetAttributeBool("bUseNewBehavior", boot.bUseNewBehavior);
  // Each name is paired with the field it fills. The curves of both behaviours are read whatever
  // bUseNewBehavior says; CheckBoot decides which ones matter.
  mini_game_design::ReadBotCurves(xr, {{"clickBySecond", &boot.clickBySecond},
                                       {"goodClickPercent", &boot.goodClickPercent},
                                       {"goodItemChance", &boot.goodItemChance},
                                       {"badItemChance", &boot.badItemChance},
                                       {"perfectChance", &boot.perfectChance}});
  return boot;
}

void CheckData(const PK_PickingTypes::PickingData& data, const std::string& sName) {
  DesignTable::Require(data.gameTime > 0, sName + " has no play time");
  DesignTable::Require(data.fTolerance > 0, sName + " fTolerance is not positive");
  // Both ends are allowed: with an fTolerance of 0.5, a perfect tolerance of 0 or 0.5 passes and
  // 0.6 does not.
  DesignTable::Require(data.fPerfectTolerance >= 0 && data.fPerfectTolerance <= data.fTolerance,
                       sName + " fPerfectTolerance is outside 0..fTolerance");
  DesignTable::Require(data.referenceSpeed > 0, sName + " referenceSpeed is not positive");
  const auto& sequences = data.sequencesArray;
  DesignTable::Require(!sequences.empty(), sName + " has no sequence");
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const Sequence& s = sequences[i];
    const std::string sSeq = sName + " sequence " + std::to_string(i);
    // Start times must rise strictly, so 0, 10, 10 fails at sequence 2. The first start time is
    // not compared with anything.
    if (i > 0) DesignTable::Require(s.startTime > sequences[i - 1].startTime, sSeq + " starts before the one above");
    DesignTable::Require(s.nLanes >= 1, sSeq + " has no lane");
    DesignTable::Require(s.itemsBySecond > 0, sSeq + " drops no item");
    // Zero has to pass, since ReadSequence gives it to every kind the table leaves out.
    for (float fWeight : s.itemsWeight) DesignTable::Require(fWeight >= 0, sSeq + " has a negative weight");
  }
}

void CheckBoot(const PK_PickingTypes::PickingBootData& boot, const std::string& sName) {
  // A bot plays one behaviour; only its curves are needed.
  if (boot.bUseNewBehavior) {
    // These three are chances, so their values must stay within 0 to 1.
    mini_game_design::CheckCurve(boot.goodItemChance, sName, "goodItemChance", 0, 1);
    mini_game_design::CheckCurve(boot.badItemChance, sName, "badItemChance", 0, 1);
    mini_game_design::CheckCurve(boot.perfectChance, sName, "perfectChance", 0, 1);
  } else {
    mini_game_design::CheckCurve(boot.clickBySecond, sName, "clickBySecond", 0, 1e9f, true);
    mini_game_design::CheckCurve(boot.goodClickPercent, sName, "goodClickPercent", 0, 1);
  }
}

}  // namespace

// The lambdas fill the local records by reference. The check belongs to the whole table because
// the record counts and the order of sequences can only be judged once everything is collected.
PK_Balancing::Records PK_Balancing::ReadRecords(std::string_view sXml) {
  Records records;
  mini_game_design::ReadTable(RESOURCE_PATH, sXml,
                              {{"DATA", [&](qvXmlReader& xr) { records.m_datas.push_back(ReadData(xr)); }},
                               {"BOOT", [&](qvXmlReader& xr) { records.m_bootDatas.push_back(ReadBoot(xr)); }}},
                              [&] {
                                // The counts are checked before the single records, so a table
                                // without enough of them is reported as such.
                                mini_game_design::RequireRecordCounts(records.m_datas.size(),
                                                                      records.m_bootDatas.size());
                                // The index in the name counts from 0 in file order, so a message
                                // about "DATA 1" means the second DATA element.
                                for (std::size_t i = 0; i < records.m_datas.size(); ++i)
                                  CheckData(records.m_datas[i], "DATA " + std::to_string(i));
                                for (std::size_t i = 0; i < records.m_bootDatas.size(); ++i)
                                  CheckBoot(records.m_bootDatas[i], "BOOT " + std::to_string(i));
                              });
  return records;
}

// The table is read into a local first, so the two member lists keep their old records until
// LoadTable has returned; then both are replaced together.
void PK_Balancing::LoadResource() {
  Records records = mini_game_design::LoadTable(RESOURCE_PATH, &ReadRecords);
  m_bootDatas = std::move(records.m_bootDatas);
  m_datas = std::move(records.m_datas);
}
