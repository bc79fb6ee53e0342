#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "account/game/MiniGames.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumTraits.h"

// The statistics of one mini-game: games played and won, best scores and, per statistic the
// mini-game counts, a running total and a best single game. It works on the backend's own
// dictionary for that mini-game, so a finished game shows on the statistics screen at once.
class MiniGameStats {
 public:
  enum class MiniGameStatType : int { total = 0, best = 1 };
  enum class MiniGameGlobalStats : int { gamePlayed = 0, gameWon = 1, bestScoreNormal = 2, bestScoreFiesta = 3 };
  enum class BalloonDrillStats : int { goodBalloonsDrills = 0, badBalloonsDrills = 1 };
  enum class ConveyorBeltStats : int { goodMeals = 0, badMeals = 1 };
  enum class GreatClimbingStats : int { centimetersClimb = 0, centimetersFalls = 1, flowerKill = 2 };
  enum class DrawShapeStats : int { goodDraw = 0, BadDraw = 1 };
  enum class PickingStats : int { goodChoice = 0, BadChoice = 1 };
  enum class ExpressionStats : int { goodChoice = 0, BadChoice = 1 };
  enum class TrickOrTreatStats : int { goodChoice = 0, BadChoice = 1 };
  enum class SnowArenaStats : int { goodChoice = 0, BadChoice = 1 };

  // Wraps the dictionary itself; a missing one becomes a new empty dictionary.
  explicit MiniGameStats(qvJsonObjectPtr stats);

  // The names of the mini-game's statistics in value order; none outside the eight mini-games.
  static std::optional<std::vector<std::string>> GetMiniGameEnumStringArray(MiniGames miniGame);

  // One finished game; dic maps statistic numbers to this game's values.
  void UpdateStats(int nScore, bool bWin, const std::map<int, int>& dic);
  int GetGloablStatsValue(MiniGameGlobalStats gStat) const;
  int GetMiniGameStatsValue(int nStat, MiniGameStatType statType) const;

  const qvJsonObjectPtr& GetDictionary() const { return m_miniGameStats; }

 private:
  qvJsonObjectPtr FindStat(int nStat) const;

  qvJsonObjectPtr m_miniGameStats;
};

#define MV_STAT_ENTRY(Enum, Member) QV_ENUM_ENTRY(MiniGameStats::Enum, Member)
QV_ENUM_TRAITS(MiniGameStats::MiniGameStatType, MV_STAT_ENTRY(MiniGameStatType, total),
               MV_STAT_ENTRY(MiniGameStatType, best));
QV_ENUM_TRAITS(MiniGameStats::MiniGameGlobalStats, MV_STAT_ENTRY(MiniGameGlobalStats, gamePlayed),
               MV_STAT_ENTRY(MiniGameGlobalStats, gameWon), MV_STAT_ENTRY(MiniGameGlobalStats, bestScoreNormal),
               MV_STAT_ENTRY(MiniGameGlobalStats, bestScoreFiesta));
QV_ENUM_TRAITS(MiniGameStats::BalloonDrillStats, MV_STAT_ENTRY(BalloonDrillStats, goodBalloonsDrills),
               MV_STAT_ENTRY(BalloonDrillStats, badBalloonsDrills));
QV_ENUM_TRAITS(MiniGameStats::ConveyorBeltStats, MV_STAT_ENTRY(ConveyorBeltStats, goodMeals),
               MV_STAT_ENTRY(ConveyorBeltStats, badMeals));
QV_ENUM_TRAITS(MiniGameStats::GreatClimbingStats, MV_STAT_ENTRY(GreatClimbingStats, centimetersClimb),
               MV_STAT_ENTRY(GreatClimbingStats, centimetersFalls), MV_STAT_ENTRY(GreatClimbingStats, flowerKill));
QV_ENUM_TRAITS(MiniGameStats::DrawShapeStats, MV_STAT_ENTRY(DrawShapeStats, goodDraw),
               MV_STAT_ENTRY(DrawShapeStats, BadDraw));
QV_ENUM_TRAITS(MiniGameStats::PickingStats, MV_STAT_ENTRY(PickingStats, goodChoice),
               MV_STAT_ENTRY(PickingStats, BadChoice));
QV_ENUM_TRAITS(MiniGameStats::ExpressionStats, MV_STAT_ENTRY(ExpressionStats, goodChoice),
               MV_STAT_ENTRY(ExpressionStats, BadChoice));
QV_ENUM_TRAITS(MiniGameStats::TrickOrTreatStats, MV_STAT_ENTRY(TrickOrTreatStats, goodChoice),
               MV_STAT_ENTRY(TrickOrTreatStats, BadChoice));
QV_ENUM_TRAITS(MiniGameStats::SnowArenaStats, MV_STAT_ENTRY(SnowArenaStats, goodChoice),
               MV_STAT_ENTRY(SnowArenaStats, BadChoice));
#undef MV_STAT_ENTRY
