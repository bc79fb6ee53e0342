/*
 * Turns the XML text of a mini-game design table into records. ReadTable walks the elements and
 * hands each one to the reader registered under its name, and the other helpers read the pairs,
 * bot attributes and curves found there. They share one reader that moves forward only, so a
 * helper that consumes elements stops on its own end tag and the caller's loop goes on from there.
 * What does not fit is refused through DesignTable::Require, whose message names the attribute,
 * curve or record kind concerned.
 */
#include "minigames/framework/MiniGameDesignReading.h"

#include <cstdio>
#include <vector>

#include "account/design/DesignTable.h"
#include "minigames/framework/MiniGameData.h"
#include "toolkit/xml/qvXmlReader.h"

namespace mini_game_design {

namespace {
// The curves are sampled this finely when they are checked.
constexpr int CURVE_CHECK_STEPS = 200;

// %g drops trailing zeros, so a bound of 1.0f reads "1" in an error message.
std::string Number(float f) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(f));
  return buffer;
}
}  // namespace

engine::Vector2 ReadPair(const qvXmlReader& xr, std::string_view sAttr, engine::Vector2 vDefault,
                         std::string_view sForm) {
  const std::optional<std::string> sText = xr.GetAttribute(sAttr);
  if (!sText) return vDefault;
  // "0|10" splits into two pieces and gives x = 0, y = 10; "10" gives one piece and is refused.
  const std::vector<std::string_view> pieces = DesignTable::Split(*sText, "|");
  DesignTable::Require(pieces.size() == 2,
                       std::string(sAttr) + " '" + *sText + "' is not two numbers " + std::string(sForm));
  return {qvXmlReader::ParseInvariantFloat(pieces[0]), qvXmlReader::ParseInvariantFloat(pieces[1])};
}

bool IsEnd(const qvXmlReader& xr, std::string_view sName) {
  return xr.NodeType() == qvXmlReader::qvXmlNodeType::EndElement && xr.Name() == sName;
}

engine::AnimationCurve ReadCurve(qvXmlReader& xr, std::string_view sEnd) {
  // An element that closes itself has no end tag to read up to: looking for one would take the
  // keys of the curves after it.
  if (xr.HasElementEnd()) return engine::AnimationCurve();
  std::vector<engine::Keyframe> keys;
  // Also ends when the text runs out. Keys are kept in the document's order, and a missing number
  // of a key counts as 0.
  while (xr.Read() && !IsEnd(xr, sEnd)) {
    if (!xr.IsNodeElement() || xr.Name() != "KEY") continue;
    keys.push_back({xr.GetAttributeFloat("time", 0), xr.GetAttributeFloat("value", 0),
                    xr.GetAttributeFloat("inTangent", 0), xr.GetAttributeFloat("outTangent", 0)});
  }
  return engine::AnimationCurve(std::move(keys));
}

// The values already in boot serve as defaults, so an absent attribute leaves its field as it was.
void ReadBotBase(const qvXmlReader& xr, MiniGameBootData& boot) {
  boot.bootDifficulty = DesignTable::GetAttributeEnum(xr, "bootDifficulty", boot.bootDifficulty);
  boot.miniGamelevel = ReadPair(xr, "miniGamelevel", boot.miniGamelevel);
}

// Moves the reader off the BOOT element, so that element's own attributes have to be read before
// this call.
void ReadBotCurves(qvXmlReader& xr, std::initializer_list<BotCurve> curves) {
  while (xr.Read() && !IsEnd(xr, "BOOT")) {
    if (!xr.IsNodeElement() || xr.Name() != "CURVE") continue;
    const std::string sId = xr.GetAttribute("id", "");
    const BotCurve* slot = nullptr;
    for (const BotCurve& c : curves)
      if (c.sId == sId) slot = &c;
    // Has to come before the slot is used: it is still null when no curve carries that id.
    DesignTable::Require(slot != nullptr, "BOOT curve '" + sId + "' is not a curve of the bot");
    *slot->curve = ReadCurve(xr);
  }
}

void CheckCurve(const engine::AnimationCurve& curve, const std::string& sOwner, std::string_view sCurve, float fMin,
                float fMax, bool bMinExclusive) {
  const std::string sName = sOwner + " " + std::string(sCurve);
  // Checked before sampling, so that a curve without keys is reported as missing and not as out of
  // range.
  DesignTable::Require(curve.length() > 0, sOwner + " has no " + std::string(sCurve) + " curve");
  // Takes 201 samples, both ends included: i = 0 gives 0, i = 50 gives 0.25 and i = 200 gives 1.
  for (int i = 0; i <= CURVE_CHECK_STEPS; ++i) {
    const float u = static_cast<float>(i) / CURVE_CHECK_STEPS;
    const float v = curve.Evaluate(u);
    // With fMin = 0 a sample of exactly 0 is refused here, though the inclusive test below would
    // let it pass.
    if (bMinExclusive) DesignTable::Require(v > fMin, sName + " reaches " + Number(fMin) + " at " + std::to_string(u));
    DesignTable::Require(v >= fMin && v <= fMax,
                         sName + " leaves " + Number(fMin) + ".." + Number(fMax) + " at " + std::to_string(u));
  }
}

void ReadTable(std::string_view sTable, std::string_view sXml, std::initializer_list<RecordReader> readers,
               const std::function<void()>& check) {
  DesignTable::Read(
      sTable, sXml,
      [&](qvXmlReader& xr) {
        // Elements without a reader are passed over, but the walk still goes through their
        // children, so records may be nested at any depth.
        while (xr.Read()) {
          if (!xr.IsNodeElement()) continue;
          for (const RecordReader& reader : readers)
            if (xr.Name() == reader.sName) reader.read(xr);
        }
      },
      check);
}

// 255 DATA records pass and 256 are refused. MiniGameBalancingData::Bases stops at the same limit,
// so a record beyond it could not be drawn.
void RequireRecordCounts(std::size_t nDatas, std::size_t nBoots) {
  DesignTable::Require(nDatas > 0, "no DATA record");
  DesignTable::Require(nBoots > 0, "no BOOT record");
  DesignTable::Require(nDatas <= MiniGameBalancingData::kMaxRecords, "more than 255 DATA records");
}

}  // namespace mini_game_design
