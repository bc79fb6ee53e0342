#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendBattles.h"
#include "services/backend/BackendDispatcher.h"
#include "services/backend/BackendSchedule.h"

namespace backend {

// Battles and their mini-games on the server: who plays which battle, each round's scores,
// the players' statistics (counted as the client counts them, the win settled once both scores
// are in), the rules tutorials the played mini-games make seen, and the end of battle's pay:
// coins, the gold party's bonus and the running event's currency, once per player and battle.
// Each score is bounded by what a round of its mini-game can give, and the battle's winner is
// decided by the scores reported, not by the player's word.
//
// A battle takes the energy launch of each of its two players: the host's when it creates it,
// the guest's when it joins. Only a battle whose rounds the player reported pays that player.
class BackendBattleMethods {
 public:
  static constexpr int kCoinsVictory = 50;
  static constexpr int kCoinsDefeat = 20;

  BackendBattleMethods(BackendBattles& battles, BackendAccountStore& store, const BackendSchedule& schedule);

  void RegisterOn(BackendDispatcher& dispatcher);

  // Whether the account's rounds count quest and objective progress now: not during a tutorial
  // step that holds progression back.
  static bool CountsProgress(const BackendEconomy& economy);
  // The most one player (or bot) can score in one round of the mini-game; 0 for no mini-game.
  static int MostRoundScore(int nGameType);

 private:
  struct BattlePay {
    int nCoins = 0;
    int nBonus = 0;
    std::string sCurrency;
    int nEventCurrency = 0;
  };

  BackendResult CreateBattle(BackendCall& call);
  BackendResult JoinBattle(BackendCall& call);
  BackendResult EndBattle(BackendCall& call);
  BackendResult TellBattleEnded(BackendCall& call);
  BackendResult CreateMiniGame(BackendCall& call);
  BackendResult SetScore(BackendCall& call);
  BackendResult SetScoreAndStats(BackendCall& call);
  // A player lost the other device in the middle of the battle and plays on against a bot.
  BackendResult KickClient(BackendCall& call);
  BackendResult ChangeServer(BackendCall& call);

  // The energy launch that pays for a battle of this type, used up; none when it does not.
  bool TakeLaunchFor(std::int32_t nUserId, int nBattleType);
  // With both scores in, the better player has won the mini-game (a tie wins nobody).
  void SettleWin(std::int32_t nMiniGameId, int nGameType);
  // The event currency the running event pays for this result: its name ("" for none) and amount.
  std::pair<std::string, int> EventPay(bool bWin, bool bChampion, std::int64_t nNow) const;
  // A gold party running now, in which the battle was created.
  bool IsGoldPartyBattle(const BackendBattle& battle, std::int64_t nNow) const;
  BackendResult ScoreReply(std::int32_t nUserId) const;
  BattlePay PayFor(const BackendBattle& battle, bool bWin, bool bChampion, bool bPartyBattle, std::int64_t nNow) const;
  void Grant(std::int32_t nUserId, const BattlePay& pay);
  // Pays the wins claimed in this battle that its scores now show.
  void SettleOpenWins(std::int32_t nBattleId, std::int64_t nNow);

  BackendBattles& m_battles;
  BackendAccountStore& m_store;
  const BackendSchedule& m_schedule;
};

}  // namespace backend
