/*
 * Turns each LEVEL element into a record of bot settings and draws a bot's set-up from it. LoadXml
 * fills a local table through ReadTable and moves it into the device's instance only after
 * DesignTable::Read returns, so an error leaves the previous records in use. GetLevelBotDifficulty
 * picks the record for a level, and its Compute methods draw from the device's random source; only
 * ComputeBotDifficultyOrder changes the record.
 */
#include "account/design/LevelBotDifficultyManager.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "account/design/DesignTable.h"
#include "account/design/MiniGameLevels.h"
#include "account/game/MiniGames.h"
#include "engine/Context.h"
#include "toolkit/xml/qvXmlReader.h"

namespace {

using LevelBotDifficulty = LevelBotDifficultyManager::LevelBotDifficulty;

// BattleContext::MiniGameDifficulty in value order: the attribute of each is its count.
constexpr std::array<std::string_view, 5> DIFFICULTY_NAMES = {"easy", "medium", "hard", "champion", "fiesta"};
// A difficulty array holds a handful of entries; a count beyond this is a typing error that
// would otherwise exhaust memory.
constexpr int MAX_DIFFICULTY_COUNT = 100;

engine::Context& Device() { return engine::Context::Require(); }

// The whole numbers a range holds as floats, back to integers by truncation.
int DrawInRange(engine::Vector2 vRange) {
  // The upper bound is exclusive, so a botLevel of "-1|2" draws -1, 0 or 1.
  return Device().random().Range(static_cast<int>(vRange.x), static_cast<int>(vRange.y));
}

// The first pieces of a range text as integers; raises with fewer than nCount pieces.
std::vector<int> ParsePieces(std::string_view sText, std::string_view sSeparators, std::size_t nCount,
                             std::string_view sAttr) {
  const std::vector<std::string_view> pieces = DesignTable::Split(sText, sSeparators);
  // Only too few pieces raise; extra ones are ignored, so "0|2|9" with nCount 2 gives 0 and 2.
  DesignTable::Require(pieces.size() >= nCount, std::string(sAttr) + " '" + std::string(sText) + "' has fewer than " +
                                                    std::to_string(nCount) + " numbers");
  std::vector<int> values;
  for (std::size_t i = 0; i < nCount; ++i) values.push_back(DesignTable::ParseInt(pieces[i]));
  return values;
}

// A float holds whole numbers exactly up to 16777216, so within that DrawInRange gets back the
// integers that were read.
engine::Vector2 ToRange(int nMin, int nMax) { return {static_cast<float>(nMin), static_cast<float>(nMax)}; }

}  // namespace

LevelBotDifficulty LevelBotDifficulty::Read(const qvXmlReader& xr) {
  LevelBotDifficulty record;
  for (std::size_t nDifficulty = 0; nDifficulty < DIFFICULTY_NAMES.size(); ++nDifficulty) {
    // An absent attribute is 0 and a negative one adds nothing. With easy="2" and hard="1" the
    // array becomes 0, 0, 2.
    const int nCount = xr.GetAttributeInt(DIFFICULTY_NAMES[nDifficulty], 0);
    DesignTable::Require(nCount <= MAX_DIFFICULTY_COUNT, std::string(DIFFICULTY_NAMES[nDifficulty]) + " " +
                                                             std::to_string(nCount) + " is above " +
                                                             std::to_string(MAX_DIFFICULTY_COUNT));
    record.m_nDifficultyArray.insert(record.m_nDifficultyArray.end(), static_cast<std::size_t>(std::max(nCount, 0)),
                                     static_cast<int>(nDifficulty));
  }
  const std::vector<int> botLevel = ParsePieces(xr.GetAttribute("botLevel", "0|0"), "|", 2, "botLevel");
  record.m_vLevelBot = ToRange(botLevel[0], botLevel[1]);
  // Kept in a local because Split returns views into it, which the loop reads.
  const std::string sMiniGameLevel = xr.GetAttribute("minigameLevel", "1:0|0");
  for (std::string_view sPiece : DesignTable::Split(sMiniGameLevel, ",")) {
    // "3:0|2" gives weight 3 and range (0, 2). Both separators cut alike, so position alone tells
    // the numbers apart.
    const std::vector<int> weight = ParsePieces(sPiece, ":|", 3, "minigameLevel");
    record.m_miniGameLevelWeights.push_back({weight[0], ToRange(weight[1], weight[2])});
  }
  return record;
}

int LevelBotDifficulty::ComputeLevel(int nPlayerLevel) const { return nPlayerLevel + DrawInRange(m_vLevelBot); }

// Takes each weight off nDraw until one exceeds what remains. With weights 3 and 1, draws 0 to 2
// pick the first; draw 3 leaves 0, which is below 1, and picks the second.
const LevelBotDifficultyManager::MiniGameLevelWeight* LevelBotDifficulty::PickWeight(int nDraw) const {
  if (m_miniGameLevelWeights.empty()) return nullptr;
  for (const MiniGameLevelWeight& weight : m_miniGameLevelWeights) {
    if (weight.m_nWeight > nDraw) return &weight;
    nDraw -= weight.m_nWeight;
  }
  return &m_miniGameLevelWeights.back();
}

std::vector<int> LevelBotDifficulty::ComputeMiniGameLevels(int nBotLevel, int nPlayerAverageLevel) const {
  std::int64_t nTotal = 0;
  for (const MiniGameLevelWeight& weight : m_miniGameLevelWeights) nTotal += weight.m_nWeight;
  // Summed in 64 bits and clamped, so that large weights cannot overflow the int passed to Range.
  const int nWeightSum = static_cast<int>(std::clamp<std::int64_t>(nTotal, 0, std::numeric_limits<int>::max()));
  std::array<int, MiniGameCatalogue::miniGameCount> levels{};
  for (int nMiniGame = 0; nMiniGame < MiniGameCatalogue::miniGameCount; ++nMiniGame) {
    const MiniGameLevelWeight* weight = PickWeight(Device().random().Range(0, nWeightSum));
    const int nLevel = nPlayerAverageLevel + (weight ? DrawInRange(weight->m_vLevel) : 0);
    const int nTopLevel = static_cast<int>(MiniGameLevels::GetLevels(nMiniGame).size()) - 1;
    const int nCap = std::min(nTopLevel, nBotLevel);
    // Average 4 plus offset 1 is 5, which a bot level of 3 lowers to 3. The floor of 0 comes last,
    // so a negative cap still gives 0.
    levels[static_cast<std::size_t>(nMiniGame)] = std::max(0, std::min(nLevel, nCap));
  }
  return MiniGameCatalogue::PackMiniGameLevels(levels);
}

const std::vector<int>& LevelBotDifficulty::ComputeBotDifficultyOrder() {
  // An insertion sort only ever compares and swaps neighbours inside the array, so a comparison
  // that contradicts itself shuffles instead of running out of bounds.
  std::vector<int>& order = m_nDifficultyArray;
  // The entry at i moves one place forward for each 1 drawn and stops at the first 0 or -1, or at
  // the front.
  for (std::size_t i = 1; i < order.size(); ++i)
    for (std::size_t j = i; j > 0 && RandomSort(order[j - 1], order[j]) > 0; --j) std::swap(order[j - 1], order[j]);
  return order;
}

int LevelBotDifficulty::RandomSort(int /*a*/, int /*b*/) { return Device().random().Range(-1, 2); }

void LevelBotDifficultyManager::Init() { LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH)); }

void LevelBotDifficultyManager::LoadXml(std::string_view sXml) {
  // Records handed out earlier outlive the replacement, because their holders share ownership.
  LevelBotDifficultyManager table;
  // Every bot set-up takes a record: an empty table would leave a battle without one.
  DesignTable::Read(
      RESOURCE_PATH, sXml, [&](qvXmlReader& xr) { table.ReadTable(xr); },
      [&] { DesignTable::Require(!table.m_levels.empty(), "the table has no LEVEL"); });
  *instance() = std::move(table);
}

void LevelBotDifficultyManager::ReadTable(qvXmlReader& xr) {
  while (xr.Read())
    if (xr.IsNodeElement() && xr.Name() == "LEVEL")
      m_levels.push_back(std::make_shared<LevelBotDifficulty>(LevelBotDifficulty::Read(xr)));
}

LevelBotDifficultyManager::LevelBotDifficultyPtr LevelBotDifficultyManager::GetLevelBotDifficulty(int nLevel) {
  const std::vector<LevelBotDifficultyPtr>& levels = instance()->m_levels;
  // Without a record nLast would be -1, and std::clamp is undefined when its upper bound is below
  // its lower.
  if (levels.empty()) return nullptr;
  const int nLast = static_cast<int>(levels.size()) - 1;
  // With 10 records, level 25 gives record 9 and level -3 gives record 0.
  return levels[static_cast<std::size_t>(std::clamp(nLevel, 0, nLast))];
}
