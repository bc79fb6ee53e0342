// The account store's bookkeeping for the server's own rules: the battle launch waiting for its
// battle, the tutorial's free battles taken, the advert counters, the progress seen outside
// battles and the golden tickets.
#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendStatement.h"

namespace backend {

// The keys set how much is remembered: one waiting launch and one set of advert counters per
// account, but one credit per quest type and mini-game, one row per tutorial battle and one ticket
// per party. The writes below lean on them to replace or ignore instead of piling up rows.
void BackendAccountStore::CreateRuleTables() {
  BackendStatement::Exec(m_db, R"sql(
CREATE TABLE IF NOT EXISTS energy_launches(
  user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
  battle_type INTEGER NOT NULL, charge INTEGER NOT NULL, free INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS adverts(
  user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
  free_ads INTEGER NOT NULL, battles_paid INTEGER NOT NULL, next_ad_battles INTEGER NOT NULL,
  last_ad_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS progress_credits(
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  quest_type INTEGER NOT NULL, minigame INTEGER NOT NULL, amount INTEGER NOT NULL,
  PRIMARY KEY(user_id, quest_type, minigame));
CREATE TABLE IF NOT EXISTS tutorial_battles(
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  tuto_id TEXT NOT NULL,
  PRIMARY KEY(user_id, tuto_id));
CREATE TABLE IF NOT EXISTS golden_tickets(
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  party_id INTEGER NOT NULL,
  PRIMARY KEY(user_id, party_id));
)sql");
}

// Looks at the waiting launch and leaves it in place, so a caller can check that it fits a battle
// before it calls TakeLaunch. Empty when nothing was charged.
std::optional<BackendLaunch> BackendAccountStore::Launch(std::int32_t nUserId) const {
  BackendStatement query(m_db, "SELECT battle_type, charge, free FROM energy_launches WHERE user_id = ?");
  if (!query.Bind(nUserId).Next()) return std::nullopt;
  return BackendLaunch{static_cast<int>(query.Int(0)), static_cast<int>(query.Int(1)), query.Int(2) != 0};
}

// An account has at most one launch waiting: a second one replaces the first, whether or not that
// was used.
void BackendAccountStore::SetLaunch(std::int32_t nUserId, const BackendLaunch& launch) {
  BackendStatement(m_db,
                   "INSERT OR REPLACE INTO energy_launches(user_id, battle_type, charge, free) VALUES(?, ?, ?, ?)")
      .Bind(nUserId)
      .Bind(launch.nBattleType)
      .Bind(launch.nCharge)
      .Bind(launch.bFree ? 1 : 0)
      .Run();
}

// Reads before deleting, so the caller still gets what was removed. A second call finds no row and
// returns an empty optional, which is how one charge pays for one battle.
std::optional<BackendLaunch> BackendAccountStore::TakeLaunch(std::int32_t nUserId) {
  std::optional<BackendLaunch> launch = Launch(nUserId);
  BackendStatement(m_db, "DELETE FROM energy_launches WHERE user_id = ?").Bind(nUserId).Run();
  return launch;
}

// The mere presence of a row is the answer; SetTutorialBattleTaken adds and removes it.
bool BackendAccountStore::TookTutorialBattle(std::int32_t nUserId, const std::string& sTutoId) const {
  return BackendStatement(m_db, "SELECT 1 FROM tutorial_battles WHERE user_id = ? AND tuto_id = ?")
      .Bind(nUserId)
      .Bind(sTutoId)
      .Next();
}

// Works both ways, so a battle marked as taken can be given back. Both statements name user and
// tutorial in the same order, and the one chain of binds serves either. Setting the state it
// already has changes nothing.
void BackendAccountStore::SetTutorialBattleTaken(std::int32_t nUserId, const std::string& sTutoId, bool bTaken) {
  BackendStatement(m_db, bTaken ? "INSERT OR IGNORE INTO tutorial_battles(user_id, tuto_id) VALUES(?, ?)"
                                : "DELETE FROM tutorial_battles WHERE user_id = ? AND tuto_id = ?")
      .Bind(nUserId)
      .Bind(sTutoId)
      .Run();
}

// An account without a row gets a default BackendAdverts, so the first paid battle can count up
// from it without a row being made beforehand.
BackendAdverts BackendAccountStore::LoadAdverts(std::int32_t nUserId) const {
  BackendStatement query(m_db,
                         "SELECT free_ads, battles_paid, next_ad_battles, last_ad_at FROM adverts WHERE user_id = ?");
  if (!query.Bind(nUserId).Next()) return {};
  return BackendAdverts{query.Int(0) != 0, static_cast<int>(query.Int(1)), static_cast<int>(query.Int(2)),
                        query.Int(3)};
}

// Writes all four counters at once. Load them first and change what is needed, as TellBattleEnded
// does; otherwise the others are overwritten.
void BackendAccountStore::SaveAdverts(std::int32_t nUserId, const BackendAdverts& adverts) {
  BackendStatement(m_db,
                   "INSERT OR REPLACE INTO adverts(user_id, free_ads, battles_paid, next_ad_battles, last_ad_at) "
                   "VALUES(?, ?, ?, ?, ?)")
      .Bind(nUserId)
      .Bind(adverts.bFreeAds ? 1 : 0)
      .Bind(adverts.nBattlesPaid)
      .Bind(adverts.nNextAdBattles)
      .Bind(adverts.nLastAdAt)
      .Run();
}

// No order is asked of the database, so callers must not count on one. SetProgressCredit keeps no
// row at 0 or below, so the credits it stored are all positive.
std::vector<BackendCredit> BackendAccountStore::ProgressCredits(std::int32_t nUserId) const {
  BackendStatement query(m_db, "SELECT quest_type, minigame, amount FROM progress_credits WHERE user_id = ?");
  query.Bind(nUserId);
  std::vector<BackendCredit> credits;
  while (query.Next())
    credits.push_back({static_cast<int>(query.Int(0)), static_cast<int>(query.Int(1)), static_cast<int>(query.Int(2))});
  return credits;
}

// Sets the amount and does not add to it: storing 3 and then 5 leaves 5. An amount of 0 or less
// deletes the row, so a spent credit leaves nothing behind.
void BackendAccountStore::SetProgressCredit(std::int32_t nUserId, const BackendCredit& credit) {
  if (credit.nAmount <= 0) {
    BackendStatement(m_db, "DELETE FROM progress_credits WHERE user_id = ? AND quest_type = ? AND minigame = ?")
        .Bind(nUserId)
        .Bind(credit.nQuestType)
        .Bind(credit.nMiniGame)
        .Run();
    return;
  }
  BackendStatement(m_db,
                   "INSERT OR REPLACE INTO progress_credits(user_id, quest_type, minigame, amount) VALUES(?, ?, ?, ?)")
      .Bind(nUserId)
      .Bind(credit.nQuestType)
      .Bind(credit.nMiniGame)
      .Bind(credit.nAmount)
      .Run();
}

// Asked per party: a ticket for one party says nothing about the next.
bool BackendAccountStore::HasGoldenTicket(std::int32_t nUserId, std::int32_t nPartyId) const {
  return BackendStatement(m_db, "SELECT 1 FROM golden_tickets WHERE user_id = ? AND party_id = ?")
      .Bind(nUserId)
      .Bind(nPartyId)
      .Next();
}

// Reached from GrantItem for the SuperEnergy kind of item. It books the ticket twice over: as a
// row that HasGoldenTicket finds, and as an item in the inventory.
void BackendAccountStore::GrantGoldenTicket(std::int32_t nUserId, const GameItem& item, std::int64_t nNow) {
  // As the client books it: a ticket for the party running now, and nothing outside one.
  const std::optional<BackendScheduled> party = m_schedule.CurrentOrNextParty(nNow);
  // The schedule may answer with a party still to come, so having one is not enough; it must be
  // running at nNow.
  if (!party || !party->IsRunning(nNow)) return;
  BackendStatement(m_db, "INSERT OR IGNORE INTO golden_tickets(user_id, party_id) VALUES(?, ?)")
      .Bind(nUserId)
      .Bind(party->nId)
      .Run();
  AddItem(nUserId, item.eType(), item.nIndex(), item.eSource(), item.nValue());
}

}  // namespace backend
