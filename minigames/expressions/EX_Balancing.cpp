/*
 * Turns the XML text of the expressions table into bot, level and arrival-curve records and
 * refuses a table the game could not play. ReadRecords hands each DATA, BOOT and APPARITION
 * element to its reader, and the readers append to one shared Records object. Check then goes
 * through the whole set, with messages that name the record and the phase at fault. LoadResource
 * moves the result into the component's arrays.
 */
#include "minigames/expressions/EX_Balancing.h"

#include <string>

#include "account/design/DesignTable.h"
#include "engine/Log.h"
#include "minigames/framework/MiniGameDesignReading.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using Sequence = EX_ExpressionsTypes::ExpressionsDataSequence;
using mini_game_design::IsEnd;
using mini_game_design::ReadCurve;

// "low|high", both numbers.
engine::Vector2 ReadPair(const qvXmlReader& xr, std::string_view sAttr, engine::Vector2 vDefault) {
  return mini_game_design::ReadPair(xr, sAttr, vDefault, "low|high");
}

// Each attribute falls back on the value the fresh Sequence already holds, so a phase in the table
// needs to name only what differs from the defaults.
Sequence ReadSequence(const qvXmlReader& xr) {
  Sequence s;
  s.startTime = xr.GetAttributeFloat("startTime", s.startTime);
  s.apparitionTime = ReadPair(xr, "apparitionTime", s.apparitionTime);
  s.idleTime = ReadPair(xr, "idleTime", s.idleTime);
  s.disappearTime = ReadPair(xr, "disappearTime", s.disappearTime);
  s.timebetweenSpawn = ReadPair(xr, "timebetweenSpawn", s.timebetweenSpawn);
  s.goodInRow = ReadPair(xr, "goodInRow", s.goodInRow);
  s.badInRow = ReadPair(xr, "badInRow", s.badInRow);
  s.goodExpressionPercent = xr.GetAttributeInt("goodExpressionPercent", s.goodExpressionPercent);
  s.nEyeDifferentSpriteCount = xr.GetAttributeInt("nEyeDifferentSpriteCount", s.nEyeDifferentSpriteCount);
  s.nMouthDifferentSpriteCount = xr.GetAttributeInt("nMouthDifferentSpriteCount", s.nMouthDifferentSpriteCount);
  return s;
}

// Both ends may be equal: 2|2 passes as a fixed value, while 3|2 and -1|2 are refused. The upper
// end needs no test against 0 of its own, since it is at least the lower one.
void RequireRange(engine::Vector2 v, const std::string& sName) {
  DesignTable::Require(v.x >= 0 && v.x <= v.y, sName + " is not a range low|high from 0");
}

void CheckSequence(const Sequence& s, const std::string& sSeq) {
  RequireRange(s.apparitionTime, sSeq + " apparitionTime");
  RequireRange(s.idleTime, sSeq + " idleTime");
  RequireRange(s.disappearTime, sSeq + " disappearTime");
  RequireRange(s.timebetweenSpawn, sSeq + " timebetweenSpawn");
  RequireRange(s.goodInRow, sSeq + " goodInRow");
  RequireRange(s.badInRow, sSeq + " badInRow");
  // Without time between characters the schedule would never move on.
  DesignTable::Require(s.timebetweenSpawn.x > 0, sSeq + " timebetweenSpawn reaches 0");
  // The ranges were checked just before, so the low end is the smallest value a draw can give, and
  // testing it alone keeps the whole range above 0.
  DesignTable::Require(s.apparitionTime.x > 0, sSeq + " apparitionTime reaches 0");
  DesignTable::Require(s.disappearTime.x > 0, sSeq + " disappearTime reaches 0");
  // Whole percent, with both ends allowed: 0 and 100 are valid shares of good expressions.
  DesignTable::Require(s.goodExpressionPercent >= 0 && s.goodExpressionPercent <= 100,
                       sSeq + " goodExpressionPercent is outside 0..100");
  // At least one sprite is needed to make a face, and a count above the number of sprites would
  // let a face ask for a picture that does not exist.
  DesignTable::Require(
      s.nEyeDifferentSpriteCount >= 1 && s.nEyeDifferentSpriteCount <= EX_ExpressionsTypes::EYE_SPRITE_COUNT,
      sSeq + " nEyeDifferentSpriteCount is outside 1.." + std::to_string(EX_ExpressionsTypes::EYE_SPRITE_COUNT));
  DesignTable::Require(
      s.nMouthDifferentSpriteCount >= 1 && s.nMouthDifferentSpriteCount <= EX_ExpressionsTypes::MOUTH_SPRITE_COUNT,
      sSeq + " nMouthDifferentSpriteCount is outside 1.." + std::to_string(EX_ExpressionsTypes::MOUTH_SPRITE_COUNT));
}

void CheckData(const EX_ExpressionsTypes::ExpressionsData& data, const std::string& sName) {
  const auto& sequences = data.sequencesArray;
  // Must stay ahead of the next check, because front() on an empty array is undefined.
  DesignTable::Require(!sequences.empty(), sName + " has no SEQUENCE");
  DesignTable::Require(sequences.front().startTime == 0, sName + " does not start with a SEQUENCE at 0 s");
  DesignTable::Require(data.gameTime > 0, sName + " gameTime is not above 0");
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const std::string sSeq = sName + " SEQUENCE " + std::to_string(i);
    // Strictly later, not just in order: two phases that both start at 10 s are refused, since one
    // of them would have no time of its own. The first phase has no predecessor and was held to 0
    // s above.
    if (i > 0) DesignTable::Require(sequences[i].startTime > sequences[i - 1].startTime, sSeq + " starts too early");
    CheckSequence(sequences[i], sSeq);
  }
  // Every face is made with the first phase's counts: the wanted ones must differ, and a decoy
  // must be left over.
  const Sequence& first = sequences.front();
  // The two eyes are chosen independently, so the eye count enters twice. With 3 eye sprites and 2
  // mouth sprites there are 3 * 3 * 2 = 18 faces, which allows 1 to 17 wanted ones. A phase with a
  // single eye and a single mouth gives one face and therefore can't pass for any choice count.
  const int nFaces = first.nEyeDifferentSpriteCount * first.nEyeDifferentSpriteCount * first.nMouthDifferentSpriteCount;
  DesignTable::Require(data.nPlayerChoiceCount >= 1 && data.nPlayerChoiceCount < nFaces,
                       sName + " nPlayerChoiceCount is outside 1.." + std::to_string(nFaces - 1) +
                           " (the faces of its first SEQUENCE, one left for decoys)");
}

// A chance over the play time: keys, and inside 0..1.
void CheckChance(const engine::AnimationCurve& curve, const std::string& sOwner, std::string_view sCurve) {
  // Checked apart from the value range, so that a curve without keys gets a message of its own.
  DesignTable::Require(curve.length() > 0, sOwner + " " + std::string(sCurve) + " has no key");
  mini_game_design::CheckCurve(curve, sOwner, sCurve, 0, 1);
}

}  // namespace

// The readers and the final check all work on this local object by reference, so the caller gets
// records only after they passed; an error leaves by exception and hands out nothing half read.
EX_Balancing::Records EX_Balancing::ReadRecords(std::string_view sXml) {
  Records records;
  mini_game_design::ReadTable(RESOURCE_PATH, sXml,
                              {{"DATA", [&](qvXmlReader& xr) { ReadData(xr, records); }},
                               {"BOOT", [&](qvXmlReader& xr) { ReadBoot(xr, records); }},
                               {"APPARITION", [&](qvXmlReader& xr) { ReadApparition(xr, records); }}},
                              [&] { Check(records); });
  return records;
}

void EX_Balancing::ReadData(qvXmlReader& xr, Records& records) {
  ExpressionsData data;
  data.gameDifficulty = DesignTable::GetAttributeEnum(xr, "gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted = ReadPair(xr, "playerLevelAccepted", data.m_playerLevelAccepted);
  data.gameTime = xr.GetAttributeInt("gameTime", data.gameTime);
  data.nPlayerChoiceCount = xr.GetAttributeInt("nPlayerChoiceCount", data.nPlayerChoiceCount);
  // Drops any phases a default-made record may hold, so that only those written in the table
  // count.
  data.sequencesArray.clear();
  // The child loop runs only for an element with a closing tag of its own to stop at; otherwise it
  // would read on into the records that follow. Phases keep the order of the text, which CheckData
  // later requires to be the order of time, and other child elements are passed over.
  if (!xr.HasElementEnd())
    while (xr.Read() && !IsEnd(xr, "DATA"))
      if (xr.IsNodeElement() && xr.Name() == "SEQUENCE") data.sequencesArray.push_back(ReadSequence(xr));
  records.m_datas.push_back(std::move(data));
}

void EX_Balancing::ReadBoot(qvXmlReader& xr, Records& records) {
  ExpressionsDataBotData boot;
  boot.bootDifficulty = DesignTable::GetAttributeEnum(xr, "bootDifficulty", boot.bootDifficulty);
  boot.miniGamelevel = ReadPair(xr, "miniGamelevel", boot.miniGamelevel);
  // Without the attribute the gap is 0, the lowest value Check accepts.
  boot.fRandomGapForReactionTime = xr.GetAttributeFloat("fRandomGapForReactionTime", 0);
  if (!xr.HasElementEnd())
    while (xr.Read() && !IsEnd(xr, "BOOT")) {
      // Whitespace, comments and elements other than CURVE are passed over without an error; only
      // a CURVE with an unknown id is refused below.
      if (!xr.IsNodeElement() || xr.Name() != "CURVE") continue;
      const std::string sId = xr.GetAttribute("id", "");
      // The id decides which curve is filled. If the same id comes twice, the later curve replaces
      // the earlier one.
      if (sId == "characterAnimationRatioReactionTime")
        boot.characterAnimationRatioReactionTime = ReadCurve(xr, "CURVE");
      else if (sId == "goodReactionPercentWithGoodElement")
        boot.goodReactionPercentWithGoodElement = ReadCurve(xr, "CURVE");
      else if (sId == "goodReactionPercentWithBadElement")
        boot.goodReactionPercentWithBadElement = ReadCurve(xr, "CURVE");
      else
        DesignTable::Require(false, "BOOT curve '" + sId + "' is not a curve of the bot");
    }
  records.m_bootDatas.push_back(std::move(boot));
}

void EX_Balancing::ReadApparition(qvXmlReader& xr, Records& records) {
  ApparitionAnimationData apparition;
  apparition.m_curveType = DesignTable::GetAttributeEnum(xr, "curveType", apparition.m_curveType);
  // Here the keys belong to the APPARITION element itself, not to a CURVE child, hence the other
  // element name. The type is taken first, while the reader still stands on the opening tag that
  // carries it.
  apparition.m_translationCurve = ReadCurve(xr, "APPARITION");
  records.m_apparitions.push_back(std::move(apparition));
}

// Looks at the table as a whole first and at single records afterwards. The first rule that is
// broken raises and ends the check, so one faulty table reports one fault at a time.
void EX_Balancing::Check(const Records& records) {
  DesignTable::Require(!records.m_datas.empty(), "no DATA record");
  DesignTable::Require(!records.m_bootDatas.empty(), "no BOOT record");
  DesignTable::Require(!records.m_apparitions.empty(), "no APPARITION curve");
  // Record indexes travel as one byte.
  DesignTable::Require(records.m_datas.size() <= 255, "more than 255 DATA records");
  // The index in the message counts from 0 in the order of the text, so "DATA 2" is the third DATA
  // element.
  for (std::size_t i = 0; i < records.m_datas.size(); ++i) CheckData(records.m_datas[i], "DATA " + std::to_string(i));
  for (std::size_t i = 0; i < records.m_bootDatas.size(); ++i) {
    const ExpressionsDataBotData& boot = records.m_bootDatas[i];
    const std::string sName = "BOOT " + std::to_string(i);
    // A gap of 0 is allowed.
    DesignTable::Require(boot.fRandomGapForReactionTime >= 0, sName + " fRandomGapForReactionTime is below 0");
    CheckChance(boot.characterAnimationRatioReactionTime, sName, "characterAnimationRatioReactionTime");
    CheckChance(boot.goodReactionPercentWithGoodElement, sName, "goodReactionPercentWithGoodElement");
    CheckChance(boot.goodReactionPercentWithBadElement, sName, "goodReactionPercentWithBadElement");
  }
  for (std::size_t i = 0; i < records.m_apparitions.size(); ++i)
    DesignTable::Require(records.m_apparitions[i].m_translationCurve.length() > 0,
                         "APPARITION " + std::to_string(i) + " has no key");
}

void EX_Balancing::LoadResource() {
  // Reads into a separate object first and then replaces all three arrays together, so the
  // component never mixes the records of two loads.
  Records records = mini_game_design::LoadTable(RESOURCE_PATH, &ReadRecords);
  m_bootDatas = std::move(records.m_bootDatas);
  m_datas = std::move(records.m_datas);
  m_apparitions = std::move(records.m_apparitions);
}
