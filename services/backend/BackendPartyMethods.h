#pragma once

#include <cstdint>

#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendBattles.h"
#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDispatcher.h"
#include "services/backend/BackendSchedule.h"

namespace backend {

// Parties and events: the schedule as the client reads it, party scores, leaderboards, and the
// rank rewards of the previous party as inbox messages. Party points come only from a battle the
// player played during the party and reported, once per battle, at most what that battle gives.
class BackendPartyMethods {
 public:
  // The most one battle adds, by party type: one win against the champion (in a champion
  // battle); twice the coins of a won battle; in a party of points, the player's points.
  static constexpr int kMaxChampionWins = 1;
  static constexpr int kMaxGoldPoints = 2 * 50;
  static constexpr int kGoldPointsDefeat = 2 * 20;
  static constexpr int kLeaderboardSize = 10;

  BackendPartyMethods(BackendDatabase& database, BackendAccountStore& store, BackendSchedule& schedule,
                      BackendBattles& battles);

  void RegisterOn(BackendDispatcher& dispatcher);

  // "party": current or next first, previous second; "events": current or next.
  qvJsonListPtr PartyList(std::int32_t nUserId, std::int64_t nNow) const;
  qvJsonListPtr EventList(std::int64_t nNow) const;

 private:
  BackendResult UpdatePartyList(BackendCall& call);
  BackendResult GetRanking(BackendCall& call);
  BackendResult UpdateScore(BackendCall& call);
  BackendResult CheckRankPreviousParty(BackendCall& call);

  qvJsonObjectPtr Party(const BackendScheduled& party, std::int32_t nUserId) const;
  qvJsonObjectPtr Leaderboard(std::int32_t nPartyId, std::int32_t nUserId) const;
  // What the battle can add to a party of that model.
  int MaxScoreAdd(const std::string& sModelId, const BackendBattle& battle, std::int32_t nUserId) const;
  static int StepsReached(const std::string& sModelId, int nScore);

  BackendDatabase& m_database;
  BackendAccountStore& m_store;
  BackendSchedule& m_schedule;
  BackendBattles& m_battles;
};

}  // namespace backend
