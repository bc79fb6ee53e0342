/*
 * Turns the climbing design table into records and refuses those a round could not be played with.
 * Each DATA or BOOT element is read into a fresh struct, whose own defaults stand in for absent
 * attributes, and is appended to the records. The checks work on the collected records, because
 * some rules compare records or bands with each other. They also need the wall's cell size, which
 * the caller must know before loading. LoadResource is the entry that fills the component.
 */
#include "minigames/greatclimbing/GC_Balancing.h"

#include <cmath>
#include <set>
#include <string>

#include "account/design/DesignTable.h"
#include "engine/Log.h"
#include "minigames/framework/MiniGameDesignReading.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using Sequence = GC_GreatClimbingTypes::GreatClimbingDataSequence;
using mini_game_design::IsEnd;
using mini_game_design::ReadCurve;

// The curves are sampled this finely when they are checked.
constexpr int CURVE_CHECK_STEPS = 200;

// "x|y", both numbers.
engine::Vector2 ReadPair(const qvXmlReader& xr, std::string_view sAttr, engine::Vector2 vDefault) {
  // Only the layout text for the shared reader is added here.
  return mini_game_design::ReadPair(xr, sAttr, vDefault, "x|y");
}

// Reads one growth band, with the reader standing on its SEQUENCE element. The attributes are
// taken first, because each Read moves the reader on to the band's curves.
Sequence ReadSequence(qvXmlReader& xr) {
  Sequence s;
  s.altitudeStart = xr.GetAttributeFloat("altitudeStart", s.altitudeStart);
  s.distMin = xr.GetAttributeFloat("distMin", s.distMin);
  s.distMax = xr.GetAttributeFloat("distMax", s.distMax);
  s.fAngle = xr.GetAttributeFloat("fAngle", s.fAngle);
  s.bAllowNeighborgForChildren = xr.GetAttributeBool("bAllowNeighborgForChildren", s.bAllowNeighborgForChildren);
  s.nextGripCount = ReadPair(xr, "nextGripCount", s.nextGripCount);
  // A band carries its curves, so its element always has an end tag.
  while (xr.Read() && !IsEnd(xr, "SEQUENCE")) {
    // Other nodes, such as whitespace and comments, are passed over.
    if (!xr.IsNodeElement() || xr.Name() != "CURVE") continue;
    const std::string sId = xr.GetAttribute("id", "");
    if (sId == "gripSizeProbability")
      s.gripSizeProbability = ReadCurve(xr);
    else if (sId == "gripObstacleLifeProbability")
      s.gripObstacleLifeProbability = ReadCurve(xr);
    else if (sId == "angleDispersionCurve")
      s.angleDispersionCurve = ReadCurve(xr);
    else
      DesignTable::Require(false, "SEQUENCE curve '" + sId + "' is not a curve of a band");
  }
  // A curve that was not given keeps its default here; CheckBands later refuses a needed curve
  // that has no keys.
  return s;
}

// Every rounded value of the curve over [0, 1] lies in [nMin, nMax].
void RequireRounded(const engine::AnimationCurve& curve, int nMin, int nMax, const std::string& sWhat) {
  // Tested before sampling, so an empty curve is reported as such and not as a range error.
  DesignTable::Require(curve.length() > 0, sWhat + " has no keys");
  // Both ends are included: 200 steps make 201 samples, 0.005 apart.
  for (int i = 0; i <= CURVE_CHECK_STEPS; ++i) {
    const float u = static_cast<float>(i) / CURVE_CHECK_STEPS;
    // The rounded value is what must fit, so a curve may overshoot a little: with a range of 0 to
    // 3, 3.4 rounds to 3 and passes, while 3.6 rounds to 4 and is refused.
    const float fValue = std::nearbyint(curve.Evaluate(u));
    DesignTable::Require(
        fValue >= static_cast<float>(nMin) && fValue <= static_cast<float>(nMax),
        sWhat + " leaves " + std::to_string(nMin) + ".." + std::to_string(nMax) + " at " + std::to_string(u));
  }
}

// Checks one level's bands in order. Failures name the record and the band index, so a designer
// can find the faulty line.
void CheckBands(const GC_GreatClimbingTypes::GreatClimbingData& data, const std::string& sName, float fWallEltSize) {
  const auto& bands = data.sequencesArray;
  DesignTable::Require(!bands.empty(), sName + " has no band");
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const Sequence& s = bands[i];
    const std::string sBand = sName + " band " + std::to_string(i);
    // Strictly increasing starts: 0, 10, 20 passes, while 0, 10, 10 is refused.
    if (i > 0)
      DesignTable::Require(s.altitudeStart > bands[i - 1].altitudeStart, sBand + " starts below the one above");
    DesignTable::Require(s.distMin >= 0 && s.distMin <= s.distMax, sBand + " distance range is upside down");
    // A child that never leaves its parent's cell is always refused: the wall would grow from
    // rescues alone.
    DesignTable::Require(s.distMax > fWallEltSize, sBand + " children never leave their parent's cell");
    // Together with the check before it, this bounds the farthest child: with cells of 200,
    // distMax must be above 200 and at most 1600.
    DesignTable::Require(s.distMax <= 8 * fWallEltSize, sBand + " children land more than 8 cells away");
    DesignTable::Require(s.nextGripCount.x >= 0 && s.nextGripCount.x <= s.nextGripCount.y,
                         sBand + " child count range is upside down");
    DesignTable::Require(std::abs(s.fAngle) <= 360, sBand + " angle is above 360 degrees");
    // The dispersion curve is demanded only of a band with a negative angle; for an angle of 0 or
    // more it may be missing and is not looked at.
    if (s.fAngle < 0) {
      DesignTable::Require(s.angleDispersionCurve.length() > 0, sBand + " angleDispersionCurve has no keys");
      for (int k = 0; k <= CURVE_CHECK_STEPS; ++k)
        DesignTable::Require(
            std::abs(s.angleDispersionCurve.Evaluate(static_cast<float>(k) / CURVE_CHECK_STEPS)) <= 180,
            sBand + " angleDispersionCurve leaves -180..180");
    }
    // The rounded value has to be a valid grip size, hence the upper bound of one less than the
    // count.
    RequireRounded(s.gripSizeProbability, 0, GC_GreatClimbingTypes::GRIP_SIZE_COUNT - 1,
                   sBand + " gripSizeProbability");
    RequireRounded(s.gripObstacleLifeProbability, 0, GC_GreatClimbingTypes::OBSTACLE_LIFE_MAX,
                   sBand + " gripObstacleLifeProbability");
  }
}

// A bot needs at least one altitude curve, since the controller draws one of them for the round.
void CheckBoot(const GC_GreatClimbingTypes::GreatClimbingBootData& boot, const std::string& sName) {
  DesignTable::Require(!boot.altEvolution.empty(), sName + " has no altEvolution curve");
  for (std::size_t c = 0; c < boot.altEvolution.size(); ++c) {
    const engine::AnimationCurve& curve = boot.altEvolution[c];
    const std::string sCurve = sName + " altEvolution " + std::to_string(c);
    DesignTable::Require(curve.length() > 0, sCurve + " has no keys");
    for (int i = 0; i <= CURVE_CHECK_STEPS; ++i) {
      const float fValue = curve.Evaluate(static_cast<float>(i) / CURVE_CHECK_STEPS);
      // The controller multiplies the curve by the bot's final altitude, so the value is a share
      // of it: 0.5 of a final altitude of 20 puts the bot at 10.
      DesignTable::Require(fValue >= 0 && fValue <= 1, sCurve + " leaves 0..1");
    }
  }
  DesignTable::Require(boot.finalAltitude.x >= 0 && boot.finalAltitude.x <= boot.finalAltitude.y,
                       sName + " finalAltitude range is upside down or below 0");
}

// Reads one level set-up and its bands, in file order; that order is kept, and CheckBands requires
// it to be ascending.
void ReadData(qvXmlReader& xr, GC_Balancing::Records& records) {
  GC_GreatClimbingTypes::GreatClimbingData data;
  data.gameDifficulty = DesignTable::GetAttributeEnum(xr, "gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted = ReadPair(xr, "playerLevelAccepted", data.m_playerLevelAccepted);
  data.gameTime = xr.GetAttributeInt("gameTime", data.gameTime);
  // Stops at the closing tag, or when the reader has nothing more to give.
  while (xr.Read() && !IsEnd(xr, "DATA"))
    if (xr.IsNodeElement() && xr.Name() == "SEQUENCE") data.sequencesArray.push_back(ReadSequence(xr));
  records.m_greatClimbingDatas.push_back(std::move(data));
}

void ReadBoot(qvXmlReader& xr, GC_Balancing::Records& records) {
  GC_GreatClimbingTypes::GreatClimbingBootData boot;
  boot.bootDifficulty = DesignTable::GetAttributeEnum(xr, "bootDifficulty", boot.bootDifficulty);
  boot.miniGamelevel = ReadPair(xr, "miniGamelevel", boot.miniGamelevel);
  boot.finalAltitude = ReadPair(xr, "finalAltitude", boot.finalAltitude);
  while (xr.Read() && !IsEnd(xr, "BOOT")) {
    if (!xr.IsNodeElement() || xr.Name() != "CURVE") continue;
    const std::string sId = xr.GetAttribute("id", "");
    // Unlike other nodes, a curve with a different id is an error, so a mistyped id cannot
    // silently drop a curve.
    DesignTable::Require(sId == "altEvolution", "BOOT curve '" + sId + "' is not a curve of the bot");
    // Several curves may share this id; each one is another climb the bot can be given.
    boot.altEvolution.push_back(ReadCurve(xr));
  }
  // Appended only after its curves are in, because the record is moved into the list.
  records.m_greatClimbingBootDatas.push_back(std::move(boot));
}

void Check(const GC_Balancing::Records& records, float fWallEltSize) {
  mini_game_design::RequireRecordCounts(records.m_greatClimbingDatas.size(), records.m_greatClimbingBootDatas.size());
  // A set keeps each distinct time once: 60, 60, 60 leaves one entry and passes, while 60, 90
  // leaves two and is refused.
  std::set<int> gameTimes;
  for (std::size_t i = 0; i < records.m_greatClimbingDatas.size(); ++i) {
    const auto& data = records.m_greatClimbingDatas[i];
    const std::string sName = "DATA " + std::to_string(i);
    DesignTable::Require(data.gameTime > 0, sName + " has no play time");
    gameTimes.insert(data.gameTime);
    CheckBands(data, sName, fWallEltSize);
  }
  DesignTable::Require(gameTimes.size() == 1, "the DATA records have different game times");
  for (std::size_t i = 0; i < records.m_greatClimbingBootDatas.size(); ++i)
    CheckBoot(records.m_greatClimbingBootDatas[i], "BOOT " + std::to_string(i));
}

}  // namespace

// Both element readers append to the same local records through captured references, and the final
// callback checks them. An error leaves by exception, so a caller is not handed half-read records.
GC_Balancing::Records GC_Balancing::ReadRecords(std::string_view sXml, float fWallEltSize) {
  Records records;
  mini_game_design::ReadTable(RESOURCE_PATH, sXml,
                              {{"DATA", [&](qvXmlReader& xr) { ReadData(xr, records); }},
                               {"BOOT", [&](qvXmlReader& xr) { ReadBoot(xr, records); }}},
                              [&] { Check(records, fWallEltSize); });
  return records;
}

void GC_Balancing::LoadResource(float fWallEltSize) {
  Records records = mini_game_design::LoadTable(RESOURCE_PATH,
                                                [&](std::string_view sXml) { return ReadRecords(sXml, fWallEltSize); });
  // The new lists replace the component's former ones.
  m_greatClimbingDatas = std::move(records.m_greatClimbingDatas);
  m_greatClimbingBootDatas = std::move(records.m_greatClimbingBootDatas);
}
