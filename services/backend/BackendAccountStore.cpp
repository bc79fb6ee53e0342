/*
 * Keeps each account's economy, items, mini-game levels, quests, objectives, unique purchases,
 * inbox and store receipts as rows in one SQLite database. The constructor creates the tables, so
 * the other methods can count on them. EnsureEconomy fills a new account through Save, AddItem,
 * SetMiniGameLevel and SetObjectives, and the economy row marks that this was done. After that,
 * each method reads or writes its own table directly, with no copy held in memory. Amounts are
 * held per item source, summed for a total and packed into one text for the client.
 */
#include "services/backend/BackendAccountStore.h"

#include <array>
#include <map>

#include "account/design/DesignTable.h"
#include "account/player/ItemSet.h"
#include "services/backend/BackendFreshAccount.h"
#include "services/backend/BackendSecrets.h"
#include "services/backend/BackendStatement.h"
#include "toolkit/qvParseTools.h"

namespace backend {

namespace {

// IF NOT EXISTS leaves the tables of an existing database as they are, so a column added here
// doesn't reach a file that already has the table. The primary keys matter to the code below:
// INSERT OR REPLACE relies on them to overwrite one row, such as one source of one item, instead
// of adding a second.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS economy(
  user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
  energy_anchor INTEGER NOT NULL,
  tuto_id TEXT NOT NULL,
  available_games INTEGER NOT NULL,
  level INTEGER NOT NULL,
  level_complete INTEGER NOT NULL,
  quest_renewal_at INTEGER NOT NULL,
  shop_blasons TEXT NOT NULL,
  shop_emoticones TEXT NOT NULL,
  offer_id TEXT NOT NULL,
  offer_end INTEGER NOT NULL,
  last_energy_charge INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS inventory(
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  type INTEGER NOT NULL, idx INTEGER NOT NULL, source INTEGER NOT NULL, amount INTEGER NOT NULL,
  PRIMARY KEY(user_id, type, idx, source));
CREATE TABLE IF NOT EXISTS minigame_levels(
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  game INTEGER NOT NULL, level INTEGER NOT NULL,
  PRIMARY KEY(user_id, game));
CREATE TABLE IF NOT EXISTS quests(
  quest_id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  model_id TEXT NOT NULL, value INTEGER NOT NULL, state INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS objectives(
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  position INTEGER NOT NULL, objective_id TEXT NOT NULL, value INTEGER NOT NULL,
  PRIMARY KEY(user_id, position));
CREATE TABLE IF NOT EXISTS unique_purchases(
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  unique_id INTEGER NOT NULL,
  PRIMARY KEY(user_id, unique_id));
CREATE TABLE IF NOT EXISTS inbox(
  msg_id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  record TEXT NOT NULL, polled INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS receipts(
  receipt_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  reply TEXT NOT NULL);
)sql";

using Fresh = BackendFreshAccount;
using Amounts = std::array<int, GameItem::SOURCE_COUNT>;

std::int64_t Type(GameItem::ItemType eType) { return static_cast<std::int64_t>(eType); }

// One item's amounts as the packed inventory writes them: a lone amount when only the Unknown
// source holds anything, else every source in order.
std::string PackAmounts(const Amounts& amounts) {
  // Only the entries after the first are tested. With three sources, {5, 0, 0} packs as "5" and
  // {5, 0, 2} as "5,0,2"; all zeros pack as "0".
  bool bOnlyUnknown = true;
  for (std::size_t i = 1; i < amounts.size(); ++i) bOnlyUnknown = bOnlyUnknown && amounts[i] == 0;
  if (bOnlyUnknown) return std::to_string(amounts[0]);
  std::string sText;
  for (std::size_t i = 0; i < amounts.size(); ++i) sText.append(i == 0 ? "" : ",").append(std::to_string(amounts[i]));
  return sText;
}

}  // namespace

// The store keeps the database's raw handle and a reference to the schedule, so both must outlive
// it.
BackendAccountStore::BackendAccountStore(BackendDatabase& database, const BackendSchedule& schedule)
    : m_db(database.handle()), m_schedule(schedule) {
  BackendStatement::Exec(m_db, kSchema);
  CreatePlayerTables();
  CreateRuleTables();
}

bool BackendAccountStore::EnsureEconomy(std::int32_t nUserId, std::int64_t nNow,
                                        const std::vector<std::string>& firstObjectives) {
  // This runs before the economy check, so it is also called for an account whose economy already
  // exists.
  EnsurePlayer(nUserId);
  // The economy row is the sign that the account was set up. Stopping here keeps a later call from
  // adding the starting items a second time, since AddItem adds to what is held.
  if (BackendStatement(m_db, "SELECT 1 FROM economy WHERE user_id = ?").Bind(nUserId).Next()) return false;
  BackendEconomy economy;
  economy.nEnergyAnchor = nNow;
  economy.sTutoId = Fresh::sTutoId;
  economy.xAvailableGame = Fresh::xAvailableGame;
  economy.bLevelComplete = Fresh::bLevelComplete;
  economy.nQuestRenewalAt = nNow + Fresh::nQuestRenewalSeconds;
  economy.sShopBlasons = Fresh::sShopBlasons;
  economy.sShopEmoticones = Fresh::sShopEmoticones;
  economy.sOfferId = Fresh::sSpecialOfferBundle;
  // A negative remaining time means an offer without end and is stored as -1. Otherwise the
  // duration becomes a server time: 3600 seconds at time 10000 gives 13600.
  economy.nOfferEnd = Fresh::nSpecialOfferRemainTime < 0 ? -1 : nNow + Fresh::nSpecialOfferRemainTime;
  Save(nUserId, economy);
  // The fresh items, read by the client's own reader of the packed form.
  for (const std::string_view sSet : DesignTable::Split(Fresh::sInventory, ";")) {
    // Each set is a type number, a colon and then that type's items, the same shape Inventory
    // writes.
    const auto colon = sSet.find(':');
    ItemSet set;
    set.Deserialize(sSet.substr(colon + 1));
    const auto eType = static_cast<GameItem::ItemType>(qvParseTools::ParseIntSafe(sSet.substr(0, colon), 0));
    // Source 0 gets a row even when its amount is zero, so that Inventory still lists the index.
    // Amounts {0, 0, 3} give a row of 0 for source 0 and a row of 3 for source 2; source 1 gets
    // none.
    for (const auto& [nIndex, amounts] : set.GetDictionary())
      for (int nSource = 0; nSource < GameItem::SOURCE_COUNT; ++nSource)
        if (amounts[nSource] != 0 || nSource == 0)
          AddItem(nUserId, eType, nIndex, static_cast<GameItem::ItemSource>(nSource), amounts[nSource]);
  }
  for (int nGame = 0; nGame < kMiniGameCount; ++nGame) SetMiniGameLevel(nUserId, nGame, 0);
  SetObjectives(nUserId, firstObjectives);
  return true;
}

// An account without an economy row gets the defaults of BackendEconomy, which can't be told from
// the result alone. Saving that result would create the row, and EnsureEconomy would then take the
// account as set up.
BackendEconomy BackendAccountStore::Load(std::int32_t nUserId) const {
  BackendStatement query(m_db,
                         "SELECT energy_anchor, tuto_id, available_games, level, level_complete, quest_renewal_at, "
                         "shop_blasons, shop_emoticones, offer_id, offer_end FROM economy "
                         "WHERE user_id = ?");
  BackendEconomy economy;
  if (!query.Bind(nUserId).Next()) return economy;
  // Columns are read by their position in the SELECT, so the two lists must change together.
  economy.nEnergyAnchor = query.Int(0);
  economy.sTutoId = query.Text(1);
  economy.xAvailableGame = static_cast<int>(query.Int(2));
  economy.nLevel = static_cast<int>(query.Int(3));
  economy.bLevelComplete = query.Int(4) != 0;
  economy.nQuestRenewalAt = query.Int(5);
  economy.sShopBlasons = query.Text(6);
  economy.sShopEmoticones = query.Text(7);
  economy.sOfferId = query.Text(8);
  economy.nOfferEnd = query.Int(9);
  return economy;
}

// The whole row is replaced, so a caller changing one field must start from a loaded economy or
// the other fields are overwritten too.
void BackendAccountStore::Save(std::int32_t nUserId, const BackendEconomy& economy) {
  BackendStatement(m_db,
                   "INSERT OR REPLACE INTO economy(user_id, energy_anchor, tuto_id, available_games, level, "
                   "level_complete, quest_renewal_at, shop_blasons, shop_emoticones, offer_id, offer_end, "
                   "last_energy_charge) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(nUserId)
      .Bind(economy.nEnergyAnchor)
      .Bind(economy.sTutoId)
      .Bind(economy.xAvailableGame)
      .Bind(economy.nLevel)
      .Bind(economy.bLevelComplete ? 1 : 0)
      .Bind(economy.nQuestRenewalAt)
      .Bind(economy.sShopBlasons)
      .Bind(economy.sShopEmoticones)
      .Bind(economy.sOfferId)
      .Bind(economy.nOfferEnd)
      // The launch's charge has a table of its own now; the column stays for older files.
      .Bind(std::int64_t{0})
      .Run();
}

int BackendAccountStore::ItemTotal(std::int32_t nUserId, GameItem::ItemType eType, int nIndex) const {
  BackendStatement query(m_db,
                         "SELECT COALESCE(SUM(amount), 0) FROM inventory WHERE user_id = ? AND type = ? AND idx = ?");
  // A SUM without GROUP BY yields one row even when nothing matches, and COALESCE turns its NULL
  // into 0. The result of Next therefore needs no test.
  query.Bind(nUserId).Bind(Type(eType)).Bind(nIndex).Next();
  return ItemSet::ClampAmount(query.Int(0));
}

void BackendAccountStore::AddItem(std::int32_t nUserId, GameItem::ItemType eType, int nIndex,
                                  GameItem::ItemSource eSource, int nAmount) {
  BackendStatement query(m_db,
                         "SELECT amount FROM inventory WHERE user_id = ? AND type = ? AND idx = ? AND source = ?");
  // The sanitized source serves both the read and the write, so the old amount comes from the very
  // row that is replaced.
  const auto nSource = static_cast<std::int64_t>(GameItem::SanitizeSource(eSource));
  // A missing row counts as 0. The old amount is 64-bit, so adding nAmount can't overflow an int
  // before ClampAmount sees the sum; 3 held plus 5 stores 8, and a negative nAmount lowers the
  // amount.
  const std::int64_t nOld = query.Bind(nUserId).Bind(Type(eType)).Bind(nIndex).Bind(nSource).Next() ? query.Int(0) : 0;
  BackendStatement(m_db, "INSERT OR REPLACE INTO inventory(user_id, type, idx, source, amount) VALUES(?, ?, ?, ?, ?)")
      .Bind(nUserId)
      .Bind(Type(eType))
      .Bind(nIndex)
      .Bind(nSource)
      .Bind(ItemSet::ClampAmount(nOld + nAmount))
      .Run();
}

bool BackendAccountStore::Spend(std::int32_t nUserId, GameItem::ItemType eType, int nIndex, int nAmount) {
  // Spending zero or less succeeds without touching the inventory, so a negative cost can't add
  // items.
  if (nAmount <= 0) return true;
  // The total is checked before the first update, so a shortage is refused without a part already
  // taken.
  if (ItemTotal(nUserId, eType, nIndex) < nAmount) return false;
  BackendStatement query(
      m_db,
      "SELECT source, amount FROM inventory WHERE user_id = ? AND type = ? AND idx = ? AND amount > 0 "
      "ORDER BY source");
  query.Bind(nUserId).Bind(Type(eType)).Bind(nIndex);
  // The rows are copied out before the updates start, because changing a table while a SELECT is
  // still stepping through it can affect the rows it returns.
  std::vector<std::pair<std::int64_t, std::int64_t>> sources;
  while (query.Next()) sources.emplace_back(query.Int(0), query.Int(1));
  std::int64_t nLeft = nAmount;
  for (const auto& [nSource, nHeld] : sources) {
    // Spending 5 with 3 in source 0 and 4 in source 2 takes 3 from the first, leaving 0, then 2
    // from the second, leaving 2. Emptied rows stay in the table with amount 0.
    const std::int64_t nTaken = std::min(nLeft, nHeld);
    BackendStatement(m_db, "UPDATE inventory SET amount = ? WHERE user_id = ? AND type = ? AND idx = ? AND source = ?")
        .Bind(nHeld - nTaken)
        .Bind(nUserId)
        .Bind(Type(eType))
        .Bind(nIndex)
        .Bind(nSource)
        .Run();
    nLeft -= nTaken;
    if (nLeft == 0) break;
  }
  return true;
}

std::string BackendAccountStore::Inventory(std::int32_t nUserId) const {
  BackendStatement query(m_db, "SELECT type, idx, source, amount FROM inventory WHERE user_id = ? ORDER BY type, idx");
  query.Bind(nUserId);
  // Ordered maps give a stable text sorted by type, then index. A new entry starts with all its
  // amounts at zero, so sources without a row are written as 0.
  std::map<int, std::map<int, Amounts>> items;
  while (query.Next()) {
    const auto nSource = static_cast<int>(query.Int(2));
    // A stored source outside the known range would index past the end of the amounts array, so
    // its row is left out.
    if (nSource < 0 || nSource >= GameItem::SOURCE_COUNT) continue;
    items[static_cast<int>(query.Int(0))][static_cast<int>(query.Int(1))][nSource] = static_cast<int>(query.Int(3));
  }
  std::string sInventory;
  // Types are joined by ";" and indexes by "|". Type 2 holding a lone 5 at index 0 and amounts {1,
  // 0, 4} at index 1 gives "2:0_5|1_1,0,4". An account without rows gives an empty text.
  for (const auto& [nType, indexes] : items) {
    if (!sInventory.empty()) sInventory += ';';
    sInventory += std::to_string(nType) + ':';
    bool bFirst = true;
    for (const auto& [nIndex, amounts] : indexes) {
      sInventory.append(bFirst ? "" : "|").append(std::to_string(nIndex)).append(1, '_').append(PackAmounts(amounts));
      bFirst = false;
    }
  }
  return sInventory;
}

std::vector<int> BackendAccountStore::MiniGameLevels(std::int32_t nUserId) const {
  // The list has one entry per mini-game whatever the table holds: a game without a row reads as
  // level 0, and a row with an unknown game number is ignored.
  std::vector<int> levels(kMiniGameCount, 0);
  BackendStatement query(m_db, "SELECT game, level FROM minigame_levels WHERE user_id = ?");
  query.Bind(nUserId);
  while (query.Next()) {
    const auto nGame = query.Int(0);
    if (nGame >= 0 && nGame < kMiniGameCount) levels[static_cast<std::size_t>(nGame)] = static_cast<int>(query.Int(1));
  }
  return levels;
}

void BackendAccountStore::SetMiniGameLevel(std::int32_t nUserId, int nMiniGame, int nLevel) {
  BackendStatement(m_db, "INSERT OR REPLACE INTO minigame_levels(user_id, game, level) VALUES(?, ?, ?)")
      .Bind(nUserId)
      .Bind(nMiniGame)
      .Bind(nLevel)
      .Run();
}

std::vector<BackendQuest> BackendAccountStore::Quests(std::int32_t nUserId) const {
  // Ids are given in rising order, so sorting by them lists the quests in the order they were
  // added.
  BackendStatement query(m_db,
                         "SELECT quest_id, model_id, value, state FROM quests WHERE user_id = ? ORDER BY quest_id");
  query.Bind(nUserId);
  std::vector<BackendQuest> quests;
  while (query.Next())
    quests.push_back({static_cast<std::int32_t>(query.Int(0)), query.Text(1), static_cast<int>(query.Int(2)),
                      static_cast<int>(query.Int(3))});
  return quests;
}

BackendQuest BackendAccountStore::AddQuest(std::int32_t nUserId, const std::string& sQuestId) {
  BackendStatement(m_db, "INSERT INTO quests(user_id, model_id, value, state) VALUES(?, ?, 0, 0)")
      .Bind(nUserId)
      .Bind(sQuestId)
      .Run();
  // SQLite keeps the last row id per connection, so this must directly follow the insert; another
  // insert on the same connection would change the answer.
  BackendStatement query(m_db, "SELECT last_insert_rowid()");
  query.Next();
  return BackendQuest{static_cast<std::int32_t>(query.Int(0)), sQuestId, 0, 0};
}

void BackendAccountStore::UpdateQuest(std::int32_t nUserId, const BackendQuest& quest) {
  // Both the account and the quest id must match, so an id belonging to another account changes
  // nothing. The quest's definition id is not written, only its value and state.
  BackendStatement(m_db, "UPDATE quests SET value = ?, state = ? WHERE user_id = ? AND quest_id = ?")
      .Bind(quest.nValue)
      .Bind(quest.nState)
      .Bind(nUserId)
      .Bind(quest.nQuestId)
      .Run();
}

// Removing an id the account doesn't have is a no-op. AUTOINCREMENT keeps a removed id from being
// given to a later quest.
void BackendAccountStore::RemoveQuest(std::int32_t nUserId, std::int32_t nQuestId) {
  BackendStatement(m_db, "DELETE FROM quests WHERE user_id = ? AND quest_id = ?").Bind(nUserId).Bind(nQuestId).Run();
}

std::vector<BackendScore> BackendAccountStore::Objectives(std::int32_t nUserId) const {
  BackendStatement query(m_db, "SELECT objective_id, value FROM objectives WHERE user_id = ? ORDER BY position");
  query.Bind(nUserId);
  std::vector<BackendScore> objectives;
  while (query.Next()) objectives.push_back({query.Text(0), static_cast<int>(query.Int(1))});
  return objectives;
}

void BackendAccountStore::SetObjectives(std::int32_t nUserId, const std::vector<std::string>& ids) {
  // The old list goes first: its positions would clash with the new rows on the primary key, and a
  // shorter list would leave old entries at its end. Every new objective starts at value 0, and an
  // empty list leaves the account with none.
  BackendStatement(m_db, "DELETE FROM objectives WHERE user_id = ?").Bind(nUserId).Run();
  for (std::size_t i = 0; i < ids.size(); ++i)
    BackendStatement(m_db, "INSERT INTO objectives(user_id, position, objective_id, value) VALUES(?, ?, ?, 0)")
        .Bind(nUserId)
        .Bind(static_cast<std::int64_t>(i))
        .Bind(ids[i])
        .Run();
}

void BackendAccountStore::SetObjective(std::int32_t nUserId, const BackendScore& objective) {
  // The row is found by objective id, not position. An id outside the current list updates nothing
  // and adds no row.
  BackendStatement(m_db, "UPDATE objectives SET value = ? WHERE user_id = ? AND objective_id = ?")
      .Bind(objective.nValue)
      .Bind(nUserId)
      .Bind(objective.sId)
      .Run();
}

bool BackendAccountStore::HasUnique(std::int32_t nUserId, int eUnique) const {
  return BackendStatement(m_db, "SELECT 1 FROM unique_purchases WHERE user_id = ? AND unique_id = ?")
      .Bind(nUserId)
      .Bind(eUnique)
      .Next();
}

void BackendAccountStore::AddUnique(std::int32_t nUserId, int eUnique) {
  // OR IGNORE makes a repeated call harmless: the existing row stays and the primary key raises no
  // error.
  BackendStatement(m_db, "INSERT OR IGNORE INTO unique_purchases(user_id, unique_id) VALUES(?, ?)")
      .Bind(nUserId)
      .Bind(eUnique)
      .Run();
}

std::int32_t BackendAccountStore::AddMessage(std::int32_t nUserId, const std::string& sRecord) {
  BackendStatement(m_db, "INSERT INTO inbox(user_id, record, polled) VALUES(?, ?, 0)")
      .Bind(nUserId)
      .Bind(sRecord)
      .Run();
  // As in AddQuest, the new id must be read before any other insert on this connection.
  BackendStatement query(m_db, "SELECT last_insert_rowid()");
  query.Next();
  return static_cast<std::int32_t>(query.Int(0));
}

int BackendAccountStore::MessageCount(std::int32_t nUserId) const {
  // Messages already carried by a reply are counted too.
  BackendStatement query(m_db, "SELECT COUNT(*) FROM inbox WHERE user_id = ?");
  query.Bind(nUserId).Next();
  return static_cast<int>(query.Int(0));
}

std::vector<std::pair<std::int32_t, std::string>> BackendAccountStore::Messages(std::int32_t nUserId, bool bNewOnly) {
  BackendStatement query(m_db, bNewOnly
                                   ? "SELECT msg_id, record FROM inbox WHERE user_id = ? AND polled = 0 ORDER BY msg_id"
                                   : "SELECT msg_id, record FROM inbox WHERE user_id = ? ORDER BY msg_id");
  query.Bind(nUserId);
  std::vector<std::pair<std::int32_t, std::string>> messages;
  while (query.Next()) messages.emplace_back(static_cast<std::int32_t>(query.Int(0)), query.Text(1));
  // The marking waits until the rows are read, or the query for new messages would find none. It
  // covers the whole account in either mode, so a full read also empties the next call for new
  // ones.
  BackendStatement(m_db, "UPDATE inbox SET polled = 1 WHERE user_id = ?").Bind(nUserId).Run();
  return messages;
}

std::optional<std::string> BackendAccountStore::FindReceipt(const std::string& sReceipt) const {
  BackendStatement query(m_db, "SELECT reply FROM receipts WHERE receipt_hash = ?");
  // The table is keyed by the receipt's hash alone, so lookup needs the exact same receipt text
  // and takes no account id.
  if (!query.Bind(Sha256Hex(sReceipt)).Next()) return std::nullopt;
  return query.Text(0);
}

void BackendAccountStore::StoreReceipt(const std::string& sReceipt, std::int32_t nUserId, const std::string& sReply) {
  // Storing the same receipt again replaces both the earlier reply and the account noted with it.
  BackendStatement(m_db, "INSERT OR REPLACE INTO receipts(receipt_hash, user_id, reply) VALUES(?, ?, ?)")
      .Bind(Sha256Hex(sReceipt))
      .Bind(nUserId)
      .Bind(sReply)
      .Run();
}

}  // namespace backend
