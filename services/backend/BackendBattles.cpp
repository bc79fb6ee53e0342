/*
 * Keeps the server's battles in SQLite: who plays in them, the mini-games, the scores, and what
 * was claimed or is still owed. A battle is created with its host as first player, others are
 * added, then mini-games are attached and scores recorded against them; the outcome and totals are
 * worked out from those score rows on demand. State lives in the tables, with just the database
 * handle in the object, so methods meet through shared keys. Facts that may count once are guarded
 * by primary keys or flags, and the change count of the write tells the caller whether it came
 * first.
 */
#include "services/backend/BackendBattles.h"

#include <sqlite3.h>

#include "account/game/BattleType.h"
#include "account/game/GameConstants.h"
#include "account/player/ItemSet.h"
#include "services/backend/BackendSecrets.h"
#include "services/backend/BackendStatement.h"

namespace backend {

namespace {

// The composite primary keys carry the once-only rules: one score per player key and mini-game,
// one loss per battle and kind, one claim per battle, player and claim name. The INSERT OR IGNORE
// statements below depend on them, so widening a key would let repeats through. The player column
// is text because it holds bot keys as well as account ids.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS battles(
  battle_id INTEGER PRIMARY KEY AUTOINCREMENT,
  battle_type INTEGER NOT NULL, created_by INTEGER NOT NULL, created_at INTEGER NOT NULL,
  ended INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS battle_players(
  battle_id INTEGER NOT NULL REFERENCES battles(battle_id),
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  told INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(battle_id, user_id));
CREATE TABLE IF NOT EXISTS battle_minigames(
  minigame_id INTEGER PRIMARY KEY AUTOINCREMENT,
  battle_id INTEGER NOT NULL REFERENCES battles(battle_id),
  game_type INTEGER NOT NULL, settled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS battle_scores(
  minigame_id INTEGER NOT NULL REFERENCES battle_minigames(minigame_id),
  player TEXT NOT NULL, score INTEGER NOT NULL,
  PRIMARY KEY(minigame_id, player));
CREATE TABLE IF NOT EXISTS round_reports(
  minigame_id INTEGER NOT NULL REFERENCES battle_minigames(minigame_id),
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  good_actions INTEGER NOT NULL, counted INTEGER NOT NULL,
  PRIMARY KEY(minigame_id, user_id));
CREATE TABLE IF NOT EXISTS battle_claims(
  battle_id INTEGER NOT NULL REFERENCES battles(battle_id),
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  claim TEXT NOT NULL,
  PRIMARY KEY(battle_id, user_id, claim));
CREATE TABLE IF NOT EXISTS minigame_creators(
  minigame_id INTEGER PRIMARY KEY REFERENCES battle_minigames(minigame_id),
  user_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS battle_losses(
  battle_id INTEGER NOT NULL REFERENCES battles(battle_id),
  kind TEXT NOT NULL, user_id INTEGER NOT NULL, opponent_score INTEGER NOT NULL,
  minigame_id INTEGER NOT NULL,
  PRIMARY KEY(battle_id, kind));
CREATE TABLE IF NOT EXISTS battle_open_wins(
  battle_id INTEGER NOT NULL REFERENCES battles(battle_id),
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  champion INTEGER NOT NULL, party INTEGER NOT NULL,
  PRIMARY KEY(battle_id, user_id));
)sql";

// Each round the player scored in, with the other score it is measured against: the bot's that
// this player's device played, else the other player's own report, else the lost player's as
// this player last saw it, else any bot's (the other device's, after they lost each other).
constexpr const char* kRoundsAgainst =
    "SELECT s.score, COALESCE((SELECT b.score FROM battle_scores b WHERE b.minigame_id = m.minigame_id AND "
    "b.player = '-1@' || ?1), (SELECT MAX(o.score) FROM battle_scores o WHERE o.minigame_id = m.minigame_id AND "
    "o.player <> ?1 AND o.player NOT LIKE '-1%'), (SELECT l.opponent_score FROM battle_losses l WHERE "
    "l.battle_id = m.battle_id AND l.minigame_id = m.minigame_id AND l.user_id = ?3), (SELECT MAX(o.score) FROM "
    "battle_scores o WHERE o.minigame_id = m.minigame_id AND o.player LIKE '-1%')) FROM battle_minigames m "
    "JOIN battle_scores s ON s.minigame_id = m.minigame_id AND s.player = ?1 WHERE m.battle_id = ?2";

// The score table's key for a human player: account 42 becomes '42', while the bot played on that
// player's device is stored as '-1@42'. The queries tell the two apart by the '-1' prefix, so both
// forms must stay as they are.
std::string PlayerKey(std::int32_t nUserId) { return std::to_string(nUserId); }

}  // namespace

BackendBattles::BackendBattles(BackendDatabase& database) : m_db(database.handle()) {
  // Can run on each start, since tables that exist are left alone. For the same reason a column
  // added to the schema text does not reach a database that already has the table.
  BackendStatement::Exec(m_db, kSchema);
}

int BackendBattles::BattleCost(int nBattleType) {
  switch (static_cast<BattleType>(nBattleType)) {
    case BattleType::tutorial:
      return 0;
    case BattleType::friendly:
      return GameConstants::BATTLE_COST_FRIENDLY;
    case BattleType::normal:
    case BattleType::champion:
      break;
  }
  // Outside the switch, so a number that matches no known battle type costs the competition price
  // too and never passes as free.
  return GameConstants::BATTLE_COST_COMPETITION;
}

// A free launch covers any type whatever its charge. Otherwise the charge must reach the cost, so
// a tutorial battle, at cost 0, is covered even by a charge of 0.
bool BackendBattles::Covers(const BackendLaunch& launch, int nBattleType) {
  return launch.bFree || launch.nCharge >= BattleCost(nBattleType);
}

std::optional<BackendBattle> BackendBattles::Find(std::int32_t nBattleId) const {
  BackendStatement query(m_db, "SELECT battle_type, created_by, created_at, ended FROM battles WHERE battle_id = ?");
  if (!query.Bind(nBattleId).Next()) return std::nullopt;
  return BackendBattle{nBattleId, static_cast<int>(query.Int(0)), static_cast<std::int32_t>(query.Int(1)), query.Int(2),
                       query.Int(3) != 0};
}

std::int32_t BackendBattles::Create(int nBattleType, std::int32_t nHostId, std::int64_t nNow) {
  // The host hands the id to its guest; a player who was not matched cannot guess it. Drawn again
  // on the rare id taken already.
  for (;;) {
    // The 1 added keeps 0 from being drawn as a battle id.
    const auto nBattleId = static_cast<std::int32_t>(1 + RandomBelow(static_cast<std::uint32_t>(INT32_MAX)));
    BackendStatement(m_db,
                     "INSERT OR IGNORE INTO battles(battle_id, battle_type, created_by, created_at) VALUES(?, ?, ?, ?)")
        .Bind(nBattleId)
        .Bind(nBattleType)
        .Bind(nHostId)
        .Bind(nNow)
        .Run();
    // No changed row means the id was taken and the insert was ignored. This must be read before
    // AddPlayer, whose own insert would replace the count.
    if (sqlite3_changes(m_db) == 0) continue;
    // The host is a player from the start, so Plays and MiniGameOf accept it without a separate
    // join.
    AddPlayer(nBattleId, nHostId);
    return nBattleId;
  }
}

bool BackendBattles::Plays(std::int32_t nBattleId, std::int32_t nUserId) const {
  return BackendStatement(m_db, "SELECT 1 FROM battle_players WHERE battle_id = ? AND user_id = ?")
      .Bind(nBattleId)
      .Bind(nUserId)
      .Next();
}

int BackendBattles::PlayerCount(std::int32_t nBattleId) const {
  BackendStatement query(m_db, "SELECT COUNT(*) FROM battle_players WHERE battle_id = ?");
  // COUNT yields one row even for an unknown battle, so the result of Next needs no check and the
  // answer is then 0.
  query.Bind(nBattleId).Next();
  return static_cast<int>(query.Int(0));
}

// Adding a player twice changes nothing: the existing row stays, including its told flag.
void BackendBattles::AddPlayer(std::int32_t nBattleId, std::int32_t nUserId) {
  BackendStatement(m_db, "INSERT OR IGNORE INTO battle_players(battle_id, user_id) VALUES(?, ?)")
      .Bind(nBattleId)
      .Bind(nUserId)
      .Run();
}

void BackendBattles::End(std::int32_t nBattleId) {
  BackendStatement(m_db, "UPDATE battles SET ended = 1 WHERE battle_id = ?").Bind(nBattleId).Run();
}

// True on the first call for a player of the battle, false on later ones and for anyone who does
// not play in it. The told = 0 condition is what makes this work, because SQLite counts a matched
// row as changed even when its value stays the same.
bool BackendBattles::Tell(std::int32_t nBattleId, std::int32_t nUserId) {
  BackendStatement(m_db, "UPDATE battle_players SET told = 1 WHERE battle_id = ? AND user_id = ? AND told = 0")
      .Bind(nBattleId)
      .Bind(nUserId)
      .Run();
  return sqlite3_changes(m_db) > 0;
}

std::int32_t BackendBattles::AddMiniGame(std::int32_t nBattleId, int nGameType, std::int32_t nUserId) {
  BackendStatement(m_db, "INSERT INTO battle_minigames(battle_id, game_type) VALUES(?, ?)")
      .Bind(nBattleId)
      .Bind(nGameType)
      .Run();
  // SQLite assigns the id, and it has to be fetched before the next insert, which needs it to name
  // the creator.
  const auto nMiniGameId = static_cast<std::int32_t>(sqlite3_last_insert_rowid(m_db));
  BackendStatement(m_db, "INSERT INTO minigame_creators(minigame_id, user_id) VALUES(?, ?)")
      .Bind(nMiniGameId)
      .Bind(nUserId)
      .Run();
  return nMiniGameId;
}

// The first loss of each kind stands for the whole battle, whichever player reports it; a second
// report of that kind returns false and leaves the stored score alone. The score kept is the
// opponent's as the reporting player saw it, and the outcome query falls back on it for that one
// mini-game.
bool BackendBattles::RecordLoss(std::int32_t nBattleId, const char* sKind, std::int32_t nUserId, int nOpponentScore,
                                std::int32_t nMiniGameId) {
  BackendStatement(m_db,
                   "INSERT OR IGNORE INTO battle_losses(battle_id, kind, user_id, opponent_score, minigame_id) "
                   "VALUES(?, ?, ?, ?, ?)")
      .Bind(nBattleId)
      .Bind(std::string(sKind))
      .Bind(nUserId)
      .Bind(nOpponentScore)
      .Bind(nMiniGameId)
      .Run();
  return sqlite3_changes(m_db) > 0;
}

std::optional<int> BackendBattles::LossScore(std::int32_t nBattleId, const char* sKind) const {
  BackendStatement query(m_db, "SELECT opponent_score FROM battle_losses WHERE battle_id = ? AND kind = ?");
  if (!query.Bind(nBattleId).Bind(std::string(sKind)).Next()) return std::nullopt;
  return static_cast<int>(query.Int(0));
}

// Joins through the battle's players, so a mini-game that does not exist and one in a battle the
// user does not play in give the same empty result. The pair is battle id, then game type.
std::optional<std::pair<std::int32_t, int>> BackendBattles::MiniGameOf(std::int32_t nMiniGameId,
                                                                       std::int32_t nUserId) const {
  BackendStatement query(m_db,
                         "SELECT m.battle_id, m.game_type FROM battle_minigames m JOIN battle_players p "
                         "ON p.battle_id = m.battle_id WHERE m.minigame_id = ? AND p.user_id = ?");
  if (!query.Bind(nMiniGameId).Bind(nUserId).Next()) return std::nullopt;
  return std::pair{static_cast<std::int32_t>(query.Int(0)), static_cast<int>(query.Int(1))};
}

// The first score for a player key stands. A repeat returns false and does not overwrite it, so a
// resent or altered report cannot change a result.
bool BackendBattles::RecordScore(std::int32_t nMiniGameId, const std::string& sPlayer, int nScore) {
  BackendStatement(m_db, "INSERT OR IGNORE INTO battle_scores(minigame_id, player, score) VALUES(?, ?, ?)")
      .Bind(nMiniGameId)
      .Bind(sPlayer)
      .Bind(nScore)
      .Run();
  return sqlite3_changes(m_db) > 0;
}

// Hands out a mini-game's scores once, best first. With fewer than two scores it returns nothing
// and leaves the mini-game unsettled, so a call after the next score can still succeed; once
// settled, the m.settled = 0 condition makes further calls come back empty.
std::vector<std::pair<std::string, std::int64_t>> BackendBattles::TakeScoresToSettle(std::int32_t nMiniGameId) {
  BackendStatement query(
      m_db,
      "SELECT s.player, s.score FROM battle_scores s JOIN battle_minigames m ON "
      "m.minigame_id = s.minigame_id WHERE s.minigame_id = ? AND m.settled = 0 ORDER BY s.score DESC");
  query.Bind(nMiniGameId);
  std::vector<std::pair<std::string, std::int64_t>> scores;
  while (query.Next()) scores.emplace_back(query.Text(0), query.Int(1));
  if (scores.size() < 2) return {};
  BackendStatement(m_db, "UPDATE battle_minigames SET settled = 1 WHERE minigame_id = ?").Bind(nMiniGameId).Run();
  return scores;
}

void BackendBattles::RecordReport(std::int32_t nMiniGameId, std::int32_t nUserId, int nGoodActions, bool bCounted) {
  BackendStatement(
      m_db, "INSERT OR IGNORE INTO round_reports(minigame_id, user_id, good_actions, counted) VALUES(?, ?, ?, ?)")
      .Bind(nMiniGameId)
      .Bind(nUserId)
      .Bind(nGoodActions)
      .Bind(bCounted ? 1 : 0)
      .Run();
}

// Returns the player's rounds that were reported but not yet counted, oldest mini-game first, and
// marks them counted so a second call does not return them again. The opponent's score is sought
// in order: this player's own bot, the score noted at a loss, the other player's report, then any
// bot. Unlike the outcome query, the noted score here comes before the other player's report.
std::vector<BackendRound> BackendBattles::TakeUncountedRounds(std::int32_t nUserId) {
  BackendStatement query(m_db,
                         "SELECT r.minigame_id, m.battle_id, m.game_type, s.score, r.good_actions, "
                         "COALESCE((SELECT b.score FROM battle_scores b WHERE b.minigame_id = r.minigame_id AND "
                         "b.player = '-1@' || ?1), (SELECT l.opponent_score FROM battle_losses l WHERE "
                         "l.battle_id = m.battle_id AND l.minigame_id = r.minigame_id AND l.user_id = ?2), "
                         "(SELECT MAX(o.score) FROM battle_scores o WHERE "
                         "o.minigame_id = r.minigame_id AND o.player <> ?1 AND o.player NOT LIKE '-1%'), "
                         "(SELECT MAX(o.score) FROM battle_scores o WHERE o.minigame_id = r.minigame_id AND "
                         "o.player LIKE '-1%')) FROM round_reports r "
                         "JOIN battle_minigames m ON m.minigame_id = r.minigame_id "
                         "JOIN battle_scores s ON s.minigame_id = r.minigame_id AND s.player = ?1 "
                         "WHERE r.user_id = ?2 AND r.counted = 0 ORDER BY r.minigame_id");
  query.Bind(PlayerKey(nUserId)).Bind(nUserId);
  std::vector<BackendRound> rounds;
  while (query.Next()) {
    BackendRound round{static_cast<std::int32_t>(query.Int(0)), static_cast<std::int32_t>(query.Int(1)),
                       static_cast<int>(query.Int(2)),          static_cast<int>(query.Int(3)),
                       static_cast<int>(query.Int(4)),          std::nullopt};
    // With no opponent score found the field stays empty, which keeps an unknown score distinct
    // from a real 0.
    if (!query.IsNull(5)) round.nOpponentScore = static_cast<int>(query.Int(5));
    rounds.push_back(round);
  }
  BackendStatement(m_db, "UPDATE round_reports SET counted = 1 WHERE user_id = ? AND counted = 0").Bind(nUserId).Run();
  return rounds;
}

int BackendBattles::RoundsCreatedBy(std::int32_t nBattleId, std::int32_t nUserId) const {
  BackendStatement query(m_db,
                         "SELECT COUNT(*) FROM battle_minigames m JOIN minigame_creators c ON "
                         "c.minigame_id = m.minigame_id WHERE m.battle_id = ? AND c.user_id = ?");
  query.Bind(nBattleId).Bind(nUserId).Next();
  return static_cast<int>(query.Int(0));
}

// Adds up both sides over the rounds this player scored in. Rounds of 10 to 8 and 5 to 9 total 15
// to 17, so the result is false although one round was won. Rounds without an own score are not
// part of the sum; RoundsReported is what checks for those.
std::optional<bool> BackendBattles::Outcome(std::int32_t nBattleId, std::int32_t nUserId) const {
  BackendStatement query(m_db, kRoundsAgainst);
  // The id is bound twice in different forms: as text to match the player column of the scores,
  // and as a number to match user_id in the losses.
  query.Bind(PlayerKey(nUserId)).Bind(nBattleId).Bind(nUserId);
  std::int64_t nOwn = 0;
  std::int64_t nOther = 0;
  bool bAny = false;
  while (query.Next()) {
    // One round still lacking an opposing score leaves the whole battle undecided, which differs
    // from false: false means lost, tied or no scored rounds.
    if (query.IsNull(1)) return std::nullopt;
    bAny = true;
    nOwn += query.Int(0);
    nOther += query.Int(1);
  }
  // As on the devices: strictly more points than the other; a tie loses.
  return bAny && nOwn > nOther;
}

// Parks a win that waits for the scores. The champion and party flags of the first call are kept,
// since a repeat for the same player and battle is ignored.
void BackendBattles::HoldOpenWin(std::int32_t nBattleId, std::int32_t nUserId, bool bChampion, bool bPartyBattle) {
  BackendStatement(m_db,
                   "INSERT OR IGNORE INTO battle_open_wins(battle_id, user_id, champion, party) VALUES(?, ?, ?, ?)")
      .Bind(nBattleId)
      .Bind(nUserId)
      .Bind(bChampion ? 1 : 0)
      .Bind(bPartyBattle ? 1 : 0)
      .Run();
}

// The rows are copied out before returning, so a caller can call CloseOpenWin while walking the
// list.
std::vector<BackendOpenWin> BackendBattles::OpenWins(std::int32_t nBattleId) const {
  BackendStatement query(m_db, "SELECT user_id, champion, party FROM battle_open_wins WHERE battle_id = ?");
  query.Bind(nBattleId);
  std::vector<BackendOpenWin> wins;
  while (query.Next())
    wins.push_back({nBattleId, static_cast<std::int32_t>(query.Int(0)), query.Int(1) != 0, query.Int(2) != 0});
  return wins;
}

void BackendBattles::CloseOpenWin(std::int32_t nBattleId, std::int32_t nUserId) {
  BackendStatement(m_db, "DELETE FROM battle_open_wins WHERE battle_id = ? AND user_id = ?")
      .Bind(nBattleId)
      .Bind(nUserId)
      .Run();
}

// Compares the rounds expected of the player with those it scored in. With three mini-games and
// two own scores, 3 against 2 gives false. If a loss is recorded and the other player created the
// third, that round drops out and 2 against 2 gives true. A mini-game without a creator row is
// expected of everyone.
bool BackendBattles::RoundsReported(std::int32_t nBattleId, std::int32_t nUserId) const {
  // Once the players lost each other, each plays the rest against a bot: a round the other
  // device created is this player's only when it reported in it.
  BackendStatement query(m_db,
                         "SELECT COUNT(*), COUNT(s.score) FROM battle_minigames m LEFT JOIN battle_scores s "
                         "ON s.minigame_id = m.minigame_id AND s.player = ?1 "
                         "LEFT JOIN minigame_creators c ON c.minigame_id = m.minigame_id WHERE m.battle_id = ?2 "
                         "AND (s.score IS NOT NULL OR c.user_id IS NULL OR c.user_id = ?3 OR NOT EXISTS "
                         "(SELECT 1 FROM battle_losses l WHERE l.battle_id = ?2))");
  query.Bind(PlayerKey(nUserId)).Bind(nBattleId).Bind(nUserId).Next();
  // A battle with no mini-games would match at 0 against 0, so it is ruled out first.
  return query.Int(0) > 0 && query.Int(0) == query.Int(1);
}

int BackendBattles::TotalScore(std::int32_t nBattleId, std::int32_t nUserId) const {
  BackendStatement query(m_db,
                         "SELECT COALESCE(SUM(s.score), 0) FROM battle_scores s JOIN battle_minigames m "
                         "ON m.minigame_id = s.minigame_id WHERE m.battle_id = ? AND s.player = ?");
  query.Bind(nBattleId).Bind(PlayerKey(nUserId)).Next();
  // SUM gives null over no rows, hence the COALESCE to 0 in the query. The total is 64-bit while
  // the result is an int, so it goes through ItemSet::ClampAmount instead of a bare cast.
  return ItemSet::ClampAmount(query.Int(0));
}

// True for the first claim of this name by this player in this battle and false afterwards, so
// checking and taking are one step. Different names do not block each other. Claimed asks the same
// question without taking anything.
bool BackendBattles::Claim(std::int32_t nBattleId, std::int32_t nUserId, const char* sWhat) {
  BackendStatement(m_db, "INSERT OR IGNORE INTO battle_claims(battle_id, user_id, claim) VALUES(?, ?, ?)")
      .Bind(nBattleId)
      .Bind(nUserId)
      .Bind(std::string(sWhat))
      .Run();
  return sqlite3_changes(m_db) > 0;
}

bool BackendBattles::Claimed(std::int32_t nBattleId, std::int32_t nUserId, const char* sWhat) const {
  return BackendStatement(m_db, "SELECT 1 FROM battle_claims WHERE battle_id = ? AND user_id = ? AND claim = ?")
      .Bind(nBattleId)
      .Bind(nUserId)
      .Bind(std::string(sWhat))
      .Next();
}

// Looks for a battle created between nBegin and nEnd, both ends included, that the player has not
// claimed under this name. Newest means last joined, by the rowid of the player's row, not last
// created.
std::optional<BackendBattle> BackendBattles::LatestUnclaimed(std::int32_t nUserId, const char* sWhat,
                                                             std::int64_t nBegin, std::int64_t nEnd) const {
  BackendStatement query(m_db,
                         "SELECT b.battle_id FROM battles b JOIN battle_players p ON p.battle_id = b.battle_id "
                         "WHERE p.user_id = ?1 AND b.created_at BETWEEN ?2 AND ?3 AND NOT EXISTS (SELECT 1 FROM "
                         "battle_claims c WHERE c.battle_id = b.battle_id AND c.user_id = ?1 AND c.claim = ?4) "
                         "ORDER BY p.rowid DESC");
  query.Bind(nUserId).Bind(nBegin).Bind(nEnd).Bind(std::string(sWhat));
  while (query.Next()) {
    const auto nBattleId = static_cast<std::int32_t>(query.Int(0));
    // A battle with rounds still unreported is passed over in favour of an older one, so an
    // unfinished latest battle does not hide a finished one before it.
    if (RoundsReported(nBattleId, nUserId)) return Find(nBattleId);
  }
  return std::nullopt;
}

}  // namespace backend
