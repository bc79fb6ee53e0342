/*
 * Reads the DATA and BOOT elements of a text as attribute maps and converts single values when
 * they are asked for. Of loads a resource, has Parse read it and keeps the result; ReadBase then
 * copies the common attributes into a balancing or bot record. Trouble is contained at two levels:
 * an unreadable number costs that value alone and gives the default, while XML that fails to read
 * empties the whole set.
 */
#include "minigames/framework/MiniGameRecords.h"

#include <cmath>
#include <exception>
#include <memory>

#include "engine/Context.h"
#include "engine/Log.h"
#include "toolkit/qvParseTools.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

// One cache per context, kept in its registry. Each set has its own allocation, so references
// handed out by Of stay valid as more files are added. The std::less<> comparison allows a lookup
// by string_view without building a string.
struct RecordsCache {
  std::map<std::string, std::unique_ptr<MiniGameRecords>, std::less<>> files;
};

}  // namespace

float MiniGameRecord::Float(std::string_view sName, float fDefault) const {
  const auto it = m_attributes.find(sName);
  if (it == m_attributes.end()) return fDefault;
  try {
    const float fValue = qvXmlReader::ParseInvariantFloat(it->second);
    // Infinity and NaN are not returned: they fall through to the same error and default as text
    // that throws.
    if (std::isfinite(fValue)) return fValue;
  } catch (const std::exception&) {
  }
  engine::LogError("Mini-game record: " + std::string(sName) + "='" + it->second + "' is no number; " +
                   std::to_string(fDefault) + " is used");
  return fDefault;
}

int MiniGameRecord::Int(std::string_view sName, int nDefault) const {
  const auto it = m_attributes.find(sName);
  if (it == m_attributes.end()) return nDefault;
  // Marks a failed read. Using nDefault for that would make the text "30" with a default of 30
  // look like a failure.
  constexpr int kUnread = -2147483647;
  const int nValue = qvParseTools::ParseIntSafe(it->second, kUnread);
  if (nValue != kUnread) return nValue;
  engine::LogError("Mini-game record: " + std::string(sName) + "='" + it->second + "' is no whole number; " +
                   std::to_string(nDefault) + " is used");
  return nDefault;
}

std::string MiniGameRecord::Text(std::string_view sName, std::string_view sDefault) const {
  const auto it = m_attributes.find(sName);
  return it != m_attributes.end() ? it->second : std::string(sDefault);
}

// Unlike the number getters, this logs nothing itself when the text names no difficulty; it passes
// eDefault on as the fallback.
BattleContext::MiniGameDifficulty MiniGameRecord::Difficulty(std::string_view sName,
                                                             BattleContext::MiniGameDifficulty eDefault) const {
  const auto it = m_attributes.find(sName);
  if (it == m_attributes.end()) return eDefault;
  return qvParseTools::ParseEnumSafe(it->second, eDefault);
}

// The record's present values are the defaults, and the two bounds are separate attributes: with
// only playerLevelMax="5", a fresh record accepts levels 0 to 5.
void MiniGameRecords::ReadBase(const MiniGameRecord& record, MiniGameBalancingData& data) {
  data.gameDifficulty = record.Difficulty("gameDifficulty", data.gameDifficulty);
  data.m_playerLevelAccepted.x = record.Float("playerLevelMin", data.m_playerLevelAccepted.x);
  data.m_playerLevelAccepted.y = record.Float("playerLevelMax", data.m_playerLevelAccepted.y);
  data.gameTime = record.Int("gameTime", data.gameTime);
}

// Works like the balancing overload: with only miniGameLevelMin="3", a fresh bot record has
// offsets from 3 up to, but not including, 10.
void MiniGameRecords::ReadBase(const MiniGameRecord& record, MiniGameBootData& bot) {
  bot.bootDifficulty = record.Difficulty("bootDifficulty", bot.bootDifficulty);
  bot.miniGamelevel.x = record.Float("miniGameLevelMin", bot.miniGamelevel.x);
  bot.miniGamelevel.y = record.Float("miniGameLevelMax", bot.miniGamelevel.y);
}

MiniGameRecords MiniGameRecords::Parse(std::string_view sXml, std::string_view sName) {
  MiniGameRecords records;
  try {
    qvXmlReader xr;
    // A text the reader does not accept gives an empty set, with no error logged here.
    if (!xr.Init(sXml)) return records;
    while (xr.Read()) {
      if (!xr.IsNodeElement()) continue;
      const std::string sElement = xr.Name();
      if (sElement != "DATA" && sElement != "BOOT") continue;
      std::map<std::string, std::string, std::less<>> attributes;
      const auto names = xr.GetAttributeNames();
      const auto values = xr.GetAttributeValues();
      // Names and values are two parallel lists, paired by position and only as far as the shorter
      // one goes.
      for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) attributes[names[i]] = values[i];
      (sElement == "DATA" ? records.m_datas : records.m_boots).emplace_back(std::move(attributes));
    }
  } catch (const std::exception& e) {
    engine::LogError("Mini-game records " + std::string(sName) + " do not read: " + e.what());
    // Records read before the failure are dropped too, so a caller gets a whole file or nothing.
    records.m_datas.clear();
    records.m_boots.clear();
  }
  return records;
}

const MiniGameRecords& MiniGameRecords::Of(std::string_view sResource) {
  RecordsCache& cache = engine::Context::Require().registry().Get<RecordsCache>();
  if (const auto it = cache.files.find(sResource); it != cache.files.end()) return *it->second;
  const std::string sPath(sResource);
  const std::optional<std::string> sText = engine::Context::Require().resources().LoadText(sPath);
  if (!sText) engine::LogError("Mini-game records " + sPath + " not found");
  // A missing file is cached as an empty set, so its error is logged once and later calls do not
  // try to load it again.
  auto records = std::make_unique<MiniGameRecords>(sText ? Parse(*sText, sPath) : MiniGameRecords());
  // Taken before the move below, which hands over the pointer but leaves the object where it is.
  const MiniGameRecords& ref = *records;
  cache.files.emplace(sPath, std::move(records));
  return ref;
}
