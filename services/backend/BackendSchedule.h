#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/backend/BackendDatabase.h"

namespace backend {

// One scheduled party or event: a model of the Party or Event table between two UTC dates, both
// included.
struct BackendScheduled {
  std::int32_t nId = 0;
  std::string sModelId;
  std::int64_t nBegin = 0;
  std::int64_t nEnd = 0;
  std::string sParam;  // party overrides "name=value#..."; empty for none

  bool IsRunning(std::int64_t nNow) const { return nBegin <= nNow && nNow <= nEnd; }
};

struct BackendPartyScore {
  std::int32_t nUserId = 0;
  int nScore = 0;
  int nGamePlayed = 0;
};

// The global schedule of parties and events, and the players' party scores, in SQLite. Tests
// (and an operator) set and move the dates; the methods read them against the server's clock.
class BackendSchedule {
 public:
  explicit BackendSchedule(BackendDatabase& database);

  std::int32_t AddParty(const std::string& sModelId, std::int64_t nBegin, std::int64_t nEnd,
                        const std::string& sParam = "");
  std::int32_t AddEvent(const std::string& sModelId, std::int64_t nBegin, std::int64_t nEnd);
  // False when no such party or event is scheduled.
  bool MoveParty(std::int32_t nPartyId, std::int64_t nBegin, std::int64_t nEnd);
  bool MoveEvent(std::int32_t nEventId, std::int64_t nBegin, std::int64_t nEnd);

  std::optional<BackendScheduled> FindParty(std::int32_t nPartyId) const;
  // The running party, else the next one to begin.
  std::optional<BackendScheduled> CurrentOrNextParty(std::int64_t nNow) const;
  // The party that ended last.
  std::optional<BackendScheduled> PreviousParty(std::int64_t nNow) const;
  std::optional<BackendScheduled> CurrentOrNextEvent(std::int64_t nNow) const;

  BackendPartyScore Score(std::int32_t nPartyId, std::int32_t nUserId) const;
  void AddScore(std::int32_t nPartyId, std::int32_t nUserId, int nAdd);
  // Best first; ties by who reached the score first.
  std::vector<BackendPartyScore> Ranking(std::int32_t nPartyId) const;
  // 1 for the best score; 0 for a player without a score.
  int RankOf(std::int32_t nPartyId, std::int32_t nUserId) const;

  // Marks the rank rewards of a party as handed out; false when they already were.
  bool TakeRankRewards(std::int32_t nPartyId, std::int32_t nUserId);

 private:
  std::optional<BackendScheduled> FindOne(const char* sql, std::int64_t nValue) const;
  std::int32_t LastId() const;

  sqlite3* m_db;
};

}  // namespace backend
