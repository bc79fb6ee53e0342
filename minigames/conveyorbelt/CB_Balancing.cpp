#include "minigames/conveyorbelt/CB_Balancing.h"

#include <string>

#include "account/design/DesignTable.h"
#include "engine/Log.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using Sequence = CB_ConveyorBeltTypes::ConveyorBeltDataSequence;
using XmlNode = qvXmlReader::qvXmlNodeType;

// The curves are sampled this finely when they are checked.
constexpr int CURVE_CHECK_STEPS = 200;

// "min|max", both numbers.
engine::Vector2 ReadPair(const qvXmlReader& xr, std::string_view sAttr, engine::Vector2 vDefault) {
  const std::optional<std::string> sText = xr.GetAttribute(sAttr);
  if (!sText) return vDefault;
  const std::vector<std::string_view> values = DesignTable::Split(*sText, "|");
  DesignTable::Require(values.size() == 2, std::string(sAttr) + " '" + *sText + "' is not two numbers min|max");
  return {qvXmlReader::ParseInvariantFloat(values[0]), qvXmlReader::ParseInvariantFloat(values[1])};
}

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

void RequirePercent(int nValue, const std::string& sWhat) {
  DesignTable::Require(nValue >= 0 && nValue <= 100, sWhat + " is outside 0..100");
}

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
    if (i > 0) DesignTable::Require(s.startTime > sequences[i - 1].startTime, sSeq + " starts before the one above");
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

CB_Balancing::Records CB_Balancing::ReadRecords(std::string_view sXml) {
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

void CB_Balancing::ReadData(qvXmlReader& xr, Records& records) {
  ConveyorBeltData data;
  data.gameDifficulty = DesignTable::GetAttributeEnum(xr, "gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted = ReadPair(xr, "playerLevelAccepted", data.m_playerLevelAccepted);
  data.gameTime = xr.GetAttributeInt("gameTime", data.gameTime);
  data.nElementsCount = xr.GetAttributeInt("nElementsCount", data.nElementsCount);
  data.nColorsCount = xr.GetAttributeInt("nColorsCount", data.nColorsCount);
  while (xr.Read() && !IsEnd(xr, "DATA"))
    if (xr.IsNodeElement() && xr.Name() == "SEQUENCE") data.sequencesArray.push_back(ReadSequence(xr));
  records.m_conveyorBeltDatas.push_back(std::move(data));
}

void CB_Balancing::ReadBoot(qvXmlReader& xr, Records& records) {
  ConveyorBeltBootData boot;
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
  records.m_cbBootDatas.push_back(std::move(boot));
}

void CB_Balancing::Check(const Records& records) {
  DesignTable::Require(!records.m_conveyorBeltDatas.empty(), "no DATA record");
  DesignTable::Require(!records.m_cbBootDatas.empty(), "no BOOT record");
  // Record indexes travel as one byte.
  DesignTable::Require(records.m_conveyorBeltDatas.size() <= 255, "more than 255 DATA records");
  for (std::size_t i = 0; i < records.m_conveyorBeltDatas.size(); ++i)
    CheckData(records.m_conveyorBeltDatas[i], "DATA " + std::to_string(i));
  for (std::size_t i = 0; i < records.m_cbBootDatas.size(); ++i)
    CheckCurves(records.m_cbBootDatas[i], "BOOT " + std::to_string(i));
}

void CB_Balancing::LoadResource() {
  try {
    Records records = ReadRecords(DesignTable::LoadResourceText(RESOURCE_PATH));
    m_cbBootDatas = std::move(records.m_cbBootDatas);
    m_conveyorBeltDatas = std::move(records.m_conveyorBeltDatas);
  } catch (const DesignTableError& e) {
    engine::LogError(e.what());
    m_cbBootDatas.clear();
    m_conveyorBeltDatas.clear();
  }
}
