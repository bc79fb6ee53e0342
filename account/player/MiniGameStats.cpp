/*
 * Updates and reads the statistics of one mini-game straight in the dictionary given to the
 * constructor. Overall figures sit at its top level under their enum names, while each counted
 * statistic has a nested dictionary, keyed by its number as text, with a total and a best.
 * UpdateStats writes both levels after a game, and the getters read them back with 0 for what is
 * absent or unreadable.
 */
#include "account/player/MiniGameStats.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "toolkit/qvDicTools.h"

namespace {

using MiniGames = MiniGames;

template <class E>
std::vector<std::string> NamesOf() {
  std::vector<std::string> sNames;
  for (const auto& entry : qvEnumEntries<E>()) sNames.emplace_back(entry.name);
  return sNames;
}

// One stat enumeration per mini-game, in mini-game order.
constexpr std::array<std::vector<std::string> (*)(), MiniGameCatalogue::miniGameCount> STAT_NAMES = {
    &NamesOf<MiniGameStats::BalloonDrillStats>,  &NamesOf<MiniGameStats::ConveyorBeltStats>,
    &NamesOf<MiniGameStats::GreatClimbingStats>, &NamesOf<MiniGameStats::DrawShapeStats>,
    &NamesOf<MiniGameStats::PickingStats>,       &NamesOf<MiniGameStats::ExpressionStats>,
    &NamesOf<MiniGameStats::TrickOrTreatStats>,  &NamesOf<MiniGameStats::SnowArenaStats>,
};

// The name registered for an enum value is the dictionary key itself, so renaming one loses the
// figures stored under the old name.
template <class E>
std::string KeyOf(E eValue) {
  return std::string(qvEnumName(eValue));
}

// The backend's dictionary is read where the battle ends: a value that is no number counts as 0
// rather than stopping the end of the round.
int ReadInt(const qvJsonObjectPtr& dic, std::string_view sKey) {
  try {
    return qvDicTools::GetValueInt32(dic, sKey, 0);
  } catch (const std::exception&) {
    return 0;
  }
}

// The first value starts both figures, so a first value of -2 gives a best of -2, not 0.
qvJsonObjectPtr NewStat(int nValue) {
  qvJsonObjectPtr stat = qvMakeJsonObject();
  stat->Set(KeyOf(MiniGameStats::MiniGameStatType::total), nValue);
  stat->Set(KeyOf(MiniGameStats::MiniGameStatType::best), nValue);
  return stat;
}

}  // namespace

// The other methods use the pointer without a null check and rely on this replacement.
MiniGameStats::MiniGameStats(qvJsonObjectPtr stats) : m_miniGameStats(stats ? std::move(stats) : qvMakeJsonObject()) {}

std::optional<std::vector<std::string>> MiniGameStats::GetMiniGameEnumStringArray(MiniGames miniGame) {
  const int nMiniGame = static_cast<int>(miniGame);
  // Must come before the lookup, since the number indexes STAT_NAMES directly.
  if (!MiniGameCatalogue::IsMiniGame(nMiniGame)) return std::nullopt;
  return STAT_NAMES[static_cast<std::size_t>(nMiniGame)]();
}

qvJsonObjectPtr MiniGameStats::FindStat(int nStat) const {
  return qvDicTools::GetValueDictionary(m_miniGameStats, std::to_string(nStat));
}

void MiniGameStats::UpdateStats(int nScore, bool bWin, const std::map<int, int>& dic) {
  const auto Set = [this](MiniGameGlobalStats gStat, std::int64_t nValue) {
    m_miniGameStats->Set(KeyOf(gStat), nValue);
  };
  const auto Get = [this](MiniGameGlobalStats gStat) { return std::int64_t{GetGloablStatsValue(gStat)}; };
  // The presence of gamePlayed tells a later game from the first one. The first score is stored
  // without a comparison, so even a negative one becomes the best. A lost first game leaves
  // gameWon absent, which reads as 0.
  if (m_miniGameStats->Contains(KeyOf(MiniGameGlobalStats::gamePlayed))) {
    Set(MiniGameGlobalStats::gamePlayed, Get(MiniGameGlobalStats::gamePlayed) + 1);
    if (bWin) Set(MiniGameGlobalStats::gameWon, Get(MiniGameGlobalStats::gameWon) + 1);
    if (Get(MiniGameGlobalStats::bestScoreNormal) < nScore) Set(MiniGameGlobalStats::bestScoreNormal, nScore);
  } else {
    Set(MiniGameGlobalStats::gamePlayed, 1);
    if (bWin) Set(MiniGameGlobalStats::gameWon, 1);
    Set(MiniGameGlobalStats::bestScoreNormal, nScore);
  }

  const std::string sTotal = KeyOf(MiniGameStatType::total);
  const std::string sBest = KeyOf(MiniGameStatType::best);
  for (const auto& [nStat, nValue] : dic) {
    const qvJsonObjectPtr stat = FindStat(nStat);
    if (!stat) {
      // Also replaces an entry that is not a dictionary.
      m_miniGameStats->Set(std::to_string(nStat), NewStat(nValue));
      continue;
    }
    // The nested dictionary is changed in place. With total 10 and best 4, a value of 6 gives
    // total 16 and best 6. The sum is made in 64 bits so that the addition cannot overflow.
    stat->Set(sTotal, std::int64_t{ReadInt(stat, sTotal)} + nValue);
    if (ReadInt(stat, sBest) < nValue) stat->Set(sBest, nValue);
  }
}

int MiniGameStats::GetGloablStatsValue(MiniGameGlobalStats gStat) const {
  return ReadInt(m_miniGameStats, KeyOf(gStat));
}

int MiniGameStats::GetMiniGameStatsValue(int nStat, MiniGameStatType statType) const {
  const qvJsonObjectPtr stat = FindStat(nStat);
  return stat ? ReadInt(stat, KeyOf(statType)) : 0;
}
