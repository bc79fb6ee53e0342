#pragma once

#include <cstdint>
#include <vector>

#include "account/game/MiniGames.h"
#include "engine/Math.h"
#include "flow/battle/BattleContext.h"

// One level set-up of a mini-game, the base of each game's balancing record. Records are design
// data of the game's balancing component and never change during a run.
class MiniGameBalancingData {
 public:
  using MiniGameDifficulty = BattleContext::MiniGameDifficulty;
  // Record indexes travel as one byte.
  static constexpr std::size_t kMaxRecords = 255;

  MiniGameDifficulty gameDifficulty = MiniGameDifficulty::easy;
  // Player levels counted from 1, both bounds included.
  engine::Vector2 m_playerLevelAccepted{0, 20};
  // Seconds of play.
  int gameTime = 30;

  // The round's record for a player of that level (counted from 0), drawn with the device's
  // ordinary generator; never fails: 0 when nothing fits.
  template <class TData>
  static std::uint8_t GetDataId(const std::vector<TData>& datas, int nPlayerLevel) {
    return GetDataIdOf(Bases<MiniGameBalancingData>(datas), nPlayerLevel);
  }
  static std::uint8_t GetDataIdOf(const std::vector<const MiniGameBalancingData*>& datas, int nPlayerLevel);

  // The base records of an array of derived ones, at most kMaxRecords of them.
  template <class TBase, class TData>
  static std::vector<const TBase*> Bases(const std::vector<TData>& datas) {
    std::vector<const TBase*> bases;
    for (const TData& data : datas) {
      if (bases.size() == kMaxRecords) break;
      bases.push_back(&data);
    }
    return bases;
  }
};

// One bot set-up of a mini-game, the base of each game's bot record.
class MiniGameBootData {
 public:
  using MiniGameDifficulty = BattleContext::MiniGameDifficulty;

  MiniGameDifficulty bootDifficulty = MiniGameDifficulty::easy;
  // Offset added to the player's mini-game level to make the bot's: x included, y excluded,
  // both taken as whole numbers.
  engine::Vector2 miniGamelevel{0, 10};
  // Points of one good action of the bot, computed at the start of each round.
  int m_nGoodActionPointWin = 0;

  // The round's bot record for that difficulty, stepping down to easy when none serves it.
  template <class TBot>
  static int GetDataId(const std::vector<TBot>& datas, MiniGameDifficulty difficulty) {
    return GetDataIdOf(MiniGameBalancingData::Bases<MiniGameBootData>(datas), difficulty);
  }
  static int GetDataIdOf(const std::vector<const MiniGameBootData*>& datas, MiniGameDifficulty difficulty);

  void ComputeGoodActionPointWin(MiniGames miniGame);
  float ComputeLevelCoeff(MiniGames miniGame) const;
};

// Points of one good action of this device's player in that game this round: the level's points
// times the battle's multiplier.
int ComputeGoodActionPoints(MiniGames miniGame);
// The points of level nLevel of that game, the level clamped into the table; 0 without levels.
int MiniGameLevelPoints(MiniGames miniGame, int nLevel);
