#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "account/design/DesignTable.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/anim/AnimationCurve.h"
#include "minigames/framework/MiniGameData.h"

class qvXmlReader;

// Pieces of the mini-games' design tables that every game reads alike. Errors raise
// DesignTableError, naming what does not read.
namespace mini_game_design {

// "min|max", both numbers; the default when the attribute is missing. sForm is how the error
// spells the two numbers' roles.
engine::Vector2 ReadPair(const qvXmlReader& xr, std::string_view sAttr, engine::Vector2 vDefault,
                         std::string_view sForm = "min|max");
// The reader stands on the end tag of that element.
bool IsEnd(const qvXmlReader& xr, std::string_view sName);
// The KEY elements (time, value, inTangent, outTangent) up to the end tag sEnd (the curve's);
// none in an element that closes itself.
engine::AnimationCurve ReadCurve(qvXmlReader& xr, std::string_view sEnd = "CURVE");
// A curve of sOwner (a record's name) with keys, whose value over the normalised play time 0..1
// stays inside [fMin, fMax], or above fMin itself when bMinExclusive; sampled finely.
void CheckCurve(const engine::AnimationCurve& curve, const std::string& sOwner, std::string_view sCurve, float fMin,
                float fMax, bool bMinExclusive = false);

// A bot record's base attributes: bootDifficulty and miniGamelevel.
void ReadBotBase(const qvXmlReader& xr, MiniGameBootData& boot);
// One curve a bot record may hold: its id and where it goes.
struct BotCurve {
  std::string_view sId;
  engine::AnimationCurve* curve;
};
// The CURVE elements of a BOOT element up to its end tag, each read into the slot its id names;
// an id the bot has no curve of is refused.
void ReadBotCurves(qvXmlReader& xr, std::initializer_list<BotCurve> curves);

// One kind of record of a table: its element's name, and how to read one into the records.
struct RecordReader {
  std::string_view sName;
  std::function<void(qvXmlReader&)> read;
};
// The table sXml of the resource sTable: every element named as a reader's, read with it in the
// document's order; then check over all that was read.
void ReadTable(std::string_view sTable, std::string_view sXml, std::initializer_list<RecordReader> readers,
               const std::function<void()>& check);
// A table holds DATA and BOOT records, and no more DATA records than an index of one byte (as
// they travel) can name.
void RequireRecordCounts(std::size_t nDatas, std::size_t nBoots);

// The records of the resource sTable as read (a Records from its text), or, when it does not
// read, none and the error logged: a broken table leaves nothing to play.
template <class Read>
auto LoadTable(std::string_view sTable, Read read) -> decltype(read(std::string_view())) {
  try {
    return read(DesignTable::LoadResourceText(sTable));
  } catch (const DesignTableError& e) {
    engine::LogError(e.what());
    return {};
  }
}

}  // namespace mini_game_design
