#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendDatabase.h"

namespace backend {

struct BackendBattle {
  std::int32_t nBattleId = 0;
  int nBattleType = 0;
  std::int32_t nHostId = 0;
  std::int64_t nCreatedAt = 0;
  bool bEnded = false;
};

// One player's report of one round: what its quest and objective progress may count.
struct BackendRound {
  std::int32_t nMiniGameId = 0;
  std::int32_t nBattleId = 0;
  int nGameType = 0;
  int nScore = 0;
  int nGoodActions = 0;
  // The round's other score once it is in: the bot's that this player's device played, else the
  // lost player's as this player last saw it in the round it lost it, else the best other player's.
  std::optional<int> nOpponentScore;
};

// A win a player claimed before the other's scores were all in: paid as a defeat until they are.
struct BackendOpenWin {
  std::int32_t nBattleId = 0;
  std::int32_t nUserId = 0;
  bool bChampion = false;
  bool bPartyBattle = false;
};

// The battles the server created, in SQLite: their two players (the host that created it and one
// guest), their rounds, the scores reported, and what each player was given for them, once.
class BackendBattles {
 public:
  static constexpr int kMaxPlayers = 2;
  // The most rounds a battle has (the game's own longest battle); each device creates at most
  // these, the host all of them until the players lose each other.
  static constexpr int kMaxRounds = 9;
  // What each player may be given once per battle, besides its pay.
  static constexpr const char* kPartyPoints = "party";
  static constexpr const char* kBattleProgress = "progress";

  explicit BackendBattles(BackendDatabase& database);

  // The energy a battle of this type costs; a launch pays for the battle it covers.
  static int BattleCost(int nBattleType);
  static bool Covers(const BackendLaunch& launch, int nBattleType);

  std::optional<BackendBattle> Find(std::int32_t nBattleId) const;
  std::int32_t Create(int nBattleType, std::int32_t nHostId, std::int64_t nNow);
  bool Plays(std::int32_t nBattleId, std::int32_t nUserId) const;
  int PlayerCount(std::int32_t nBattleId) const;
  void AddPlayer(std::int32_t nBattleId, std::int32_t nUserId);
  void End(std::int32_t nBattleId);
  // Marks the battle as told by this player; false when it was already, or the player is not one.
  bool Tell(std::int32_t nBattleId, std::int32_t nUserId);

  // A round of the battle, created by the device of that player.
  std::int32_t AddMiniGame(std::int32_t nBattleId, int nGameType, std::int32_t nUserId);
  // A player lost the other in the battle: the host its client ("kick"), the client its host
  // ("host"). Once per battle and kind; false when it was recorded already.
  static constexpr const char* kLostClient = "kick";
  static constexpr const char* kLostHost = "host";
  // nMiniGameId: the round the loss named (0 for none); the lost player's score is this player's
  // opponent's in that round, as its device saw it.
  bool RecordLoss(std::int32_t nBattleId, const char* sKind, std::int32_t nUserId, int nOpponentScore,
                  std::int32_t nMiniGameId);
  // The lost player's score that loss carried; none when there was no such loss.
  std::optional<int> LossScore(std::int32_t nBattleId, const char* sKind) const;
  // The battle and game type of a round the account plays.
  std::optional<std::pair<std::int32_t, int>> MiniGameOf(std::int32_t nMiniGameId, std::int32_t nUserId) const;
  // The bot's scores are kept per device that played it: two devices that lost each other each
  // report the bot that took the other's place.
  static std::string BotKey(std::int32_t nReporterId) { return "-1@" + std::to_string(nReporterId); }
  static bool IsBotKey(const std::string& sPlayer) { return sPlayer.rfind("-1", 0) == 0; }
  // Records one player's score (a BotKey for a bot) once; false when it was already in.
  bool RecordScore(std::int32_t nMiniGameId, const std::string& sPlayer, int nScore);
  // The round's scores, best first, while its winner is not settled; then marks it settled.
  std::vector<std::pair<std::string, std::int64_t>> TakeScoresToSettle(std::int32_t nMiniGameId);
  // A player's own report of a round; bCounted when it may count no progress.
  void RecordReport(std::int32_t nMiniGameId, std::int32_t nUserId, int nGoodActions, bool bCounted);
  // The player's reports not counted yet, now counted.
  std::vector<BackendRound> TakeUncountedRounds(std::int32_t nUserId);

  // The battle has rounds and the player reported a score in each of them; after a loss, in
  // each round its own device created.
  bool RoundsReported(std::int32_t nBattleId, std::int32_t nUserId) const;
  int TotalScore(std::int32_t nBattleId, std::int32_t nUserId) const;
  int RoundsCreatedBy(std::int32_t nBattleId, std::int32_t nUserId) const;
  // Whether the player won the battle by the scores reported: more points over the rounds it
  // played than the other side scored in them; none while one of those other scores is missing.
  std::optional<bool> Outcome(std::int32_t nBattleId, std::int32_t nUserId) const;
  void HoldOpenWin(std::int32_t nBattleId, std::int32_t nUserId, bool bChampion, bool bPartyBattle);
  std::vector<BackendOpenWin> OpenWins(std::int32_t nBattleId) const;
  void CloseOpenWin(std::int32_t nBattleId, std::int32_t nUserId);
  // Takes what is given once per player and battle; false when it was taken already.
  bool Claim(std::int32_t nBattleId, std::int32_t nUserId, const char* sWhat);
  bool Claimed(std::int32_t nBattleId, std::int32_t nUserId, const char* sWhat) const;
  // The player's latest battle (the one it joined last) created within the dates whose rounds it reported and which has
  // not given sWhat yet.
  std::optional<BackendBattle> LatestUnclaimed(std::int32_t nUserId, const char* sWhat, std::int64_t nBegin,
                                               std::int64_t nEnd) const;

 private:
  sqlite3* m_db;
};

}  // namespace backend
