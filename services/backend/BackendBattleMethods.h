#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDispatcher.h"
#include "services/backend/BackendSchedule.h"

namespace backend {

// Battles and their mini-games on the server: who plays which battle, each round's scores,
// the players' statistics (counted as the client counts them, the win settled once both scores
// are in), the rules tutorials the played mini-games make seen, and the end of battle's pay:
// coins, the gold party's bonus and the running event's currency, once per player and battle.
class BackendBattleMethods {
 public:
  static constexpr int kCoinsVictory = 50;
  static constexpr int kCoinsDefeat = 20;

  BackendBattleMethods(BackendDatabase& database, BackendAccountStore& store, const BackendSchedule& schedule);

  void RegisterOn(BackendDispatcher& dispatcher);

 private:
  struct MiniGameRow {
    std::int32_t nBattleId = 0;
    int nGameType = 0;
  };

  BackendResult CreateBattle(BackendCall& call);
  BackendResult JoinBattle(BackendCall& call);
  BackendResult EndBattle(BackendCall& call);
  BackendResult TellBattleEnded(BackendCall& call);
  BackendResult CreateMiniGame(BackendCall& call);
  BackendResult SetScore(BackendCall& call);
  BackendResult SetScoreAndStats(BackendCall& call);

  bool Plays(std::int32_t nBattleId, std::int32_t nUserId) const;
  // The mini-game of a battle the account plays.
  std::optional<MiniGameRow> MiniGameOf(std::int32_t nMiniGameId, std::int32_t nUserId) const;
  // Records one player's score ("-1" for the bot) once; false when it was already in.
  bool RecordScore(std::int32_t nMiniGameId, const std::string& sPlayer, int nScore);
  // With both scores in, the better player has won the mini-game (a tie wins nobody).
  void SettleWin(std::int32_t nMiniGameId, int nGameType);
  // The event currency the running event pays for this result: its name ("" for none) and amount.
  std::pair<std::string, int> EventPay(bool bWin, bool bChampion, std::int64_t nNow) const;
  bool IsGoldPartyRunning(std::int64_t nNow) const;
  BackendResult ScoreReply(std::int32_t nUserId) const;

  BackendDatabase& m_database;
  BackendAccountStore& m_store;
  const BackendSchedule& m_schedule;
  sqlite3* m_db;
};

}  // namespace backend
