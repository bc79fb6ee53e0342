/*
 * Keeps parties and events as rows of one SQLite table, told apart by their kind, with the
 * players' party scores and the rank rewards already handed out in two more tables. Lookups of
 * scheduled rows go through FindOne, which joins a WHERE clause to one shared column list, so a
 * single reader fills BackendScheduled. A score grows through AddScore, is ordered by Ranking and
 * becomes a place in RankOf. Nothing is cached here: each call asks the database again, so a moved
 * date or a new score counts from the next call.
 */
#include "services/backend/BackendSchedule.h"

#include "services/backend/BackendStatement.h"

namespace backend {

namespace {

// IF NOT EXISTS lets this run on a database that already has the tables. The two composite primary
// keys carry logic: AddScore's ON CONFLICT and TakeRankRewards' INSERT OR IGNORE both depend on
// them. Despite its name, reached_at holds a sequence number and not a time.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS schedule(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind INTEGER NOT NULL,
  model_id TEXT NOT NULL, begin_at INTEGER NOT NULL, end_at INTEGER NOT NULL, param TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS party_scores(
  party_id INTEGER NOT NULL REFERENCES schedule(id),
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  score INTEGER NOT NULL, games INTEGER NOT NULL, reached_at INTEGER NOT NULL,
  PRIMARY KEY(party_id, user_id));
CREATE TABLE IF NOT EXISTS party_rank_rewards(
  party_id INTEGER NOT NULL, user_id INTEGER NOT NULL,
  PRIMARY KEY(party_id, user_id));
)sql";

// These values are stored in the rows, and the WHERE clauses below spell them as the literals 0
// and 1, so both places must change together.
constexpr std::int64_t kParty = 0;
constexpr std::int64_t kEvent = 1;
// FindOne reads these columns by position, 0 to 4, so their order is part of its contract.
constexpr const char* kColumns = "SELECT id, model_id, begin_at, end_at, param FROM schedule ";

std::string Select(const char* sWhere) { return std::string(kColumns) + sWhere; }

}  // namespace

BackendSchedule::BackendSchedule(BackendDatabase& database) : m_db(database.handle()) {
  BackendStatement::Exec(m_db, kSchema);
}

// SQLite keeps this id per connection, so it must be read straight after the insert, before
// another insert on the same handle replaces it.
std::int32_t BackendSchedule::LastId() const {
  BackendStatement query(m_db, "SELECT last_insert_rowid()");
  query.Next();
  return static_cast<std::int32_t>(query.Int(0));
}

std::int32_t BackendSchedule::AddParty(const std::string& sModelId, std::int64_t nBegin, std::int64_t nEnd,
                                       const std::string& sParam) {
  BackendStatement(m_db, "INSERT INTO schedule(kind, model_id, begin_at, end_at, param) VALUES(?, ?, ?, ?, ?)")
      .Bind(kParty)
      .Bind(sModelId)
      .Bind(nBegin)
      .Bind(nEnd)
      .Bind(sParam)
      .Run();
  return LastId();
}

std::int32_t BackendSchedule::AddEvent(const std::string& sModelId, std::int64_t nBegin, std::int64_t nEnd) {
  BackendStatement(m_db, "INSERT INTO schedule(kind, model_id, begin_at, end_at, param) VALUES(?, ?, ?, ?, '')")
      .Bind(kEvent)
      .Bind(sModelId)
      .Bind(nBegin)
      .Bind(nEnd)
      .Run();
  return LastId();
}

bool BackendSchedule::MoveParty(std::int32_t nPartyId, std::int64_t nBegin, std::int64_t nEnd) {
  // Parties and events share one id sequence and the UPDATE matches on the id alone. This check of
  // the kind keeps an event's id from being moved as a party.
  if (!FindParty(nPartyId)) return false;
  BackendStatement(m_db, "UPDATE schedule SET begin_at = ?, end_at = ? WHERE id = ?")
      .Bind(nBegin)
      .Bind(nEnd)
      .Bind(nPartyId)
      .Run();
  return true;
}

bool BackendSchedule::MoveEvent(std::int32_t nEventId, std::int64_t nBegin, std::int64_t nEnd) {
  if (!FindOne("WHERE kind = 1 AND id = ?", nEventId)) return false;
  BackendStatement(m_db, "UPDATE schedule SET begin_at = ?, end_at = ? WHERE id = ?")
      .Bind(nBegin)
      .Bind(nEnd)
      .Bind(nEventId)
      .Run();
  return true;
}

// The clause must hold exactly one placeholder, which takes nValue. Only the first row is read, so
// a clause that can match several needs its own ORDER BY.
std::optional<BackendScheduled> BackendSchedule::FindOne(const char* sWhere, std::int64_t nValue) const {
  const std::string sql = Select(sWhere);
  BackendStatement query(m_db, sql.c_str());
  if (!query.Bind(nValue).Next()) return std::nullopt;
  return BackendScheduled{static_cast<std::int32_t>(query.Int(0)), query.Text(1), query.Int(2), query.Int(3),
                          query.Text(4)};
}

std::optional<BackendScheduled> BackendSchedule::FindParty(std::int32_t nPartyId) const {
  return FindOne("WHERE kind = 0 AND id = ?", nPartyId);
}

std::optional<BackendScheduled> BackendSchedule::CurrentOrNextParty(std::int64_t nNow) const {
  // The end date is included. A running party began before any that is still to come, so ordering
  // by begin_at puts it first: at 150, parties 100-200 and 300-400 both match and the first is
  // returned; at 201 only the second matches.
  return FindOne("WHERE kind = 0 AND end_at >= ? ORDER BY begin_at, id LIMIT 1", nNow);
}

std::optional<BackendScheduled> BackendSchedule::PreviousParty(std::int64_t nNow) const {
  // The strict comparison complements the >= above: a party ending exactly now is still the
  // current one and not yet the previous.
  return FindOne("WHERE kind = 0 AND end_at < ? ORDER BY end_at DESC, id DESC LIMIT 1", nNow);
}

std::optional<BackendScheduled> BackendSchedule::CurrentOrNextEvent(std::int64_t nNow) const {
  return FindOne("WHERE kind = 1 AND end_at >= ? ORDER BY begin_at, id LIMIT 1", nNow);
}

BackendPartyScore BackendSchedule::Score(std::int32_t nPartyId, std::int32_t nUserId) const {
  BackendStatement query(m_db, "SELECT score, games FROM party_scores WHERE party_id = ? AND user_id = ?");
  // A player without a row reads as zero points and zero games, which is also the base AddScore
  // starts from.
  if (!query.Bind(nPartyId).Bind(nUserId).Next()) return BackendPartyScore{nUserId, 0, 0};
  return BackendPartyScore{nUserId, static_cast<int>(query.Int(0)), static_cast<int>(query.Int(1))};
}

void BackendSchedule::AddScore(std::int32_t nPartyId, std::int32_t nUserId, int nAdd) {
  // The new totals are computed here and then written whole. With 30 points after 2 games, adding
  // 5 stores 35 and 3 and takes a new sequence number; adding 0 stores 30 and 3 but keeps the old
  // number, so a game without points does not cost the player their place in a tie.
  const BackendPartyScore score = Score(nPartyId, nUserId);
  // The order of arrival breaks ties: the row's own sequence number keeps it.
  BackendStatement(m_db,
                   "INSERT INTO party_scores(party_id, user_id, score, games, reached_at) VALUES(?, ?, ?, ?, "
                   "(SELECT COALESCE(MAX(reached_at), 0) + 1 FROM party_scores)) "
                   "ON CONFLICT(party_id, user_id) DO UPDATE SET score = excluded.score, games = excluded.games, "
                   "reached_at = CASE WHEN excluded.score = score THEN reached_at ELSE excluded.reached_at END")
      .Bind(nPartyId)
      .Bind(nUserId)
      .Bind(static_cast<std::int64_t>(score.nScore) + nAdd)
      .Bind(score.nGamePlayed + 1)
      .Run();
}

std::vector<BackendPartyScore> BackendSchedule::Ranking(std::int32_t nPartyId) const {
  BackendStatement query(m_db,
                         "SELECT user_id, score, games FROM party_scores WHERE party_id = ? "
                         "ORDER BY score DESC, reached_at");
  query.Bind(nPartyId);
  std::vector<BackendPartyScore> ranking;
  while (query.Next())
    ranking.push_back(
        {static_cast<std::int32_t>(query.Int(0)), static_cast<int>(query.Int(1)), static_cast<int>(query.Int(2))});
  return ranking;
}

// The rank is the position in the full ranking, so tied players get different ranks: scores 50, 50
// and 40 give 1, 2 and 3.
int BackendSchedule::RankOf(std::int32_t nPartyId, std::int32_t nUserId) const {
  const std::vector<BackendPartyScore> ranking = Ranking(nPartyId);
  for (std::size_t i = 0; i < ranking.size(); ++i)
    if (ranking[i].nUserId == nUserId) return static_cast<int>(i) + 1;
  return 0;
}

bool BackendSchedule::TakeRankRewards(std::int32_t nPartyId, std::int32_t nUserId) {
  BackendStatement(m_db, "INSERT OR IGNORE INTO party_rank_rewards(party_id, user_id) VALUES(?, ?)")
      .Bind(nPartyId)
      .Bind(nUserId)
      .Run();
  // changes() reports on the latest write of this connection, so it must directly follow the
  // insert: 1 when the row is new, 0 when the primary key made SQLite ignore it.
  BackendStatement query(m_db, "SELECT changes()");
  query.Next();
  return query.Int(0) > 0;
}

}  // namespace backend
