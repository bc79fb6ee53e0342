#include "minigames/balloondrill/BD_Balancing.h"

#include <string>

#include "account/design/DesignTable.h"
#include "engine/Log.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using Sequence = BD_BalloonDrillTypes::BalloonDrillDataSequence;
using DisruptiveElt = BD_BalloonDrillTypes::DisruptiveElt;
using XmlNode = qvXmlReader::qvXmlNodeType;

// The curves are sampled this finely when they are checked.
constexpr int CURVE_CHECK_STEPS = 200;

// "min|max", both numbers.
engine::Vector2 ReadPair(const qvXmlReader& xr, std::string_view sAttr, engine::Vector2 vDefault) {
  const std::optional<std::string> sText = xr.GetAttribute(sAttr);
  if (!sText) return vDefault;
  const std::vector<std::string_view> pieces = DesignTable::Split(*sText, "|");
  DesignTable::Require(pieces.size() == 2, std::string(sAttr) + " '" + *sText + "' is not two numbers min|max");
  return {qvXmlReader::ParseInvariantFloat(pieces[0]), qvXmlReader::ParseInvariantFloat(pieces[1])};
}

std::vector<DisruptiveElt> ReadDisruptiveElements(const qvXmlReader& xr) {
  std::vector<DisruptiveElt> elements;
  const std::optional<std::string> sText = xr.GetAttribute("disruptiveElements");
  if (!sText) return elements;
  for (std::string_view sName : DesignTable::Split(*sText, "|")) {
    const auto elt = qvXmlReader::ParseEnum<DisruptiveElt>(sName);
    DesignTable::Require(qvEnumIsDefined<DisruptiveElt>(qvEnumToInteger(elt)) && elt != DisruptiveElt::count,
                         "disruptiveElements '" + *sText + "' names no single disturbance");
    elements.push_back(elt);
  }
  return elements;
}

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

bool IsEnd(const qvXmlReader& xr, std::string_view sName) {
  return xr.NodeType() == XmlNode::EndElement && xr.Name() == sName;
}

// KEY elements up to the curve's end tag.
engine::AnimationCurve ReadCurve(qvXmlReader& xr) {
  std::vector<engine::Keyframe> keys;
  while (xr.Read() && !IsEnd(xr, "CURVE")) {
    if (!xr.IsNodeElement() || xr.Name() != "KEY") continue;
    keys.push_back({xr.GetAttributeFloat("time", 0), xr.GetAttributeFloat("value", 0),
                    xr.GetAttributeFloat("inTangent", 0), xr.GetAttributeFloat("outTangent", 0)});
  }
  return engine::AnimationCurve(std::move(keys));
}

void CheckSequences(const BD_BalloonDrillTypes::BalloonDrillData& data, const std::string& sName) {
  const auto& sequences = data.sequencesArray;
  DesignTable::Require(!sequences.empty(), sName + " has no sequence");
  DesignTable::Require(sequences.front().startTime == 0, sName + " does not start with a sequence at 0 s");
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const Sequence& s = sequences[i];
    const std::string sSeq = sName + " sequence " + std::to_string(i);
    if (i > 0) DesignTable::Require(s.startTime > sequences[i - 1].startTime, sSeq + " starts before the one above");
    DesignTable::Require(s.balloonBySecond > 0, sSeq + " launches no balloon");
    DesignTable::Require(s.colorCount >= 2 && s.colorCount <= BD_BalloonDrillTypes::COLOR_COUNT_MAX,
                         sSeq + " colorCount is outside 2.." + std::to_string(BD_BalloonDrillTypes::COLOR_COUNT_MAX));
    DesignTable::Require(s.goodColorPercent >= 0 && s.goodColorPercent <= 100,
                         sSeq + " goodColorPercent is outside 0..100");
    DesignTable::Require(s.speed.x <= s.speed.y, sSeq + " speed min is above max");
  }
}

void CheckCurves(const BD_BalloonDrillTypes::BalloonDrillBootData& boot, const std::string& sName) {
  DesignTable::Require(boot.clickBySecond.length() > 0, sName + " has no clickBySecond curve");
  DesignTable::Require(boot.goodClickPercent.length() > 0, sName + " has no goodClickPercent curve");
  for (int i = 0; i <= CURVE_CHECK_STEPS; ++i) {
    const float u = static_cast<float>(i) / CURVE_CHECK_STEPS;
    DesignTable::Require(boot.clickBySecond.Evaluate(u) > 0,
                         sName + " clickBySecond reaches 0 at " + std::to_string(u));
    const float fGood = boot.goodClickPercent.Evaluate(u);
    DesignTable::Require(fGood >= 0 && fGood <= 1, sName + " goodClickPercent leaves 0..1 at " + std::to_string(u));
  }
}

}  // namespace

BD_Balancing::Records BD_Balancing::ReadRecords(std::string_view sXml) {
  Records records;
  DesignTable::Read(
      RESOURCE_PATH, sXml,
      [&](qvXmlReader& xr) {
        while (xr.Read()) {
          if (!xr.IsNodeElement()) continue;
          if (xr.Name() == "DATA") ReadData(xr, records);
          if (xr.Name() == "BOOT") ReadBoot(xr, records);
        }
      },
      [&] { Check(records); });
  return records;
}

void BD_Balancing::ReadData(qvXmlReader& xr, Records& records) {
  BalloonDrillData data;
  data.gameDifficulty = DesignTable::GetAttributeEnum(xr, "gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted = ReadPair(xr, "playerLevelAccepted", data.m_playerLevelAccepted);
  data.gameTime = xr.GetAttributeInt("gameTime", data.gameTime);
  while (xr.Read() && !IsEnd(xr, "DATA"))
    if (xr.IsNodeElement() && xr.Name() == "SEQUENCE") data.sequencesArray.push_back(ReadSequence(xr));
  records.m_balloonDrillDatas.push_back(std::move(data));
}

void BD_Balancing::ReadBoot(qvXmlReader& xr, Records& records) {
  BalloonDrillBootData boot;
  boot.bootDifficulty = DesignTable::GetAttributeEnum(xr, "bootDifficulty", boot.bootDifficulty);
  boot.miniGamelevel = ReadPair(xr, "miniGamelevel", boot.miniGamelevel);
  while (xr.Read() && !IsEnd(xr, "BOOT")) {
    if (!xr.IsNodeElement() || xr.Name() != "CURVE") continue;
    const std::string sId = xr.GetAttribute("id", "");
    if (sId == "clickBySecond")
      boot.clickBySecond = ReadCurve(xr);
    else if (sId == "goodClickPercent")
      boot.goodClickPercent = ReadCurve(xr);
    else
      DesignTable::Require(false, "BOOT curve '" + sId + "' is not a curve of the bot");
  }
  records.m_balloonBootDatas.push_back(std::move(boot));
}

void BD_Balancing::Check(const Records& records) {
  DesignTable::Require(!records.m_balloonDrillDatas.empty(), "no DATA record");
  DesignTable::Require(!records.m_balloonBootDatas.empty(), "no BOOT record");
  // Record indexes travel as one byte.
  DesignTable::Require(records.m_balloonDrillDatas.size() <= 255, "more than 255 DATA records");
  for (std::size_t i = 0; i < records.m_balloonDrillDatas.size(); ++i)
    CheckSequences(records.m_balloonDrillDatas[i], "DATA " + std::to_string(i));
  for (std::size_t i = 0; i < records.m_balloonBootDatas.size(); ++i)
    CheckCurves(records.m_balloonBootDatas[i], "BOOT " + std::to_string(i));
}

void BD_Balancing::LoadResource() {
  try {
    Records records = ReadRecords(DesignTable::LoadResourceText(RESOURCE_PATH));
    m_balloonBootDatas = std::move(records.m_balloonBootDatas);
    m_balloonDrillDatas = std::move(records.m_balloonDrillDatas);
  } catch (const DesignTableError& e) {
    engine::LogError(e.what());
    m_balloonBootDatas.clear();
    m_balloonDrillDatas.clear();
  }
}
