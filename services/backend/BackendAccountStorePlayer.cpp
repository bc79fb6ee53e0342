// The account store's looks, masks, statistics and inbox lookups: the parts of an account that
// the client shows rather than spends.
#include <sqlite3.h>

#include <algorithm>

#include "account/design/CollectionData.h"
#include "account/design/DesignTable.h"
#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendAccountView.h"
#include "services/backend/BackendFreshAccount.h"
#include "services/backend/BackendStatement.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvParseTools.h"

namespace backend {

namespace {

using Custo = GameItem::CustoType;
using Fresh = BackendFreshAccount;

// Written into a message's "nRewardType"; the step it pays for travels in "sRewardParam".
constexpr int kRewardTypeCollectionStep = 4;
// The type number becomes a bit position, the layout IsIn reads, so titles can be tested the same
// way as the GameItem masks for blasons and emotes.
constexpr unsigned kTitleMask = 1u << static_cast<int>(Custo::Title);

// Tests whether bit nType is set. The range check must come first, as shifting a 32-bit value by a
// negative count or by 32 and more is undefined; such a type is in no mask. With xTypes 5 (binary
// 101), type 2 is in and type 1 is not.
bool IsIn(unsigned xTypes, int nType) { return nType >= 0 && nType < 32 && ((xTypes >> nType) & 1u) != 0; }

// The owned kinds a collection counts.
constexpr unsigned kCollectionTypes[CollectionData::COLLECTION_COUNT] = {GameItem::BLASON_MASK, kTitleMask,
                                                                         GameItem::EMOTE_MASK};

}  // namespace

// Leaves existing tables and their rows alone, so it can run on a filled database. The keys carry
// rules used further down: a piece is held once per account, type and id, which lets AddPiece tell
// a new piece from an owned one, and the one row per account in players lets SavePlayer overwrite
// by replacing.
void BackendAccountStore::CreatePlayerTables() {
  BackendStatement::Exec(m_db, R"sql(
CREATE TABLE IF NOT EXISTS players(
  user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
  minigame_tuto INTEGER NOT NULL, tuto_mask INTEGER NOT NULL,
  blason TEXT NOT NULL, title TEXT NOT NULL, emoticones TEXT NOT NULL,
  step_blasons INTEGER NOT NULL, step_titles INTEGER NOT NULL, step_emotes INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS pieces(
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  type INTEGER NOT NULL, piece_id TEXT NOT NULL,
  PRIMARY KEY(user_id, type, piece_id));
CREATE TABLE IF NOT EXISTS minigame_stats(
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  game INTEGER NOT NULL, stats TEXT NOT NULL,
  PRIMARY KEY(user_id, game));
)sql");
}

// Fills in the fresh account's looks and starting pieces once. A players row already there ends
// the call, so what a player has changed since is not overwritten.
void BackendAccountStore::EnsurePlayer(std::int32_t nUserId) {
  if (BackendStatement(m_db, "SELECT 1 FROM players WHERE user_id = ?").Bind(nUserId).Next()) return;
  // Keys the fresh data does not name keep the defaults of BackendPlayer.
  BackendPlayer player;
  for (const std::string_view sPair : DesignTable::Split(Fresh::sUserDatas, ";")) {
    const auto colon = sPair.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view sKey = sPair.substr(0, colon);
    // Cut at the first colon, so a value may hold colons of its own.
    const std::string sValue(sPair.substr(colon + 1));
    if (sKey == "sBlasonId") player.sBlasonId = sValue;
    if (sKey == "sTitleId") player.sTitleId = sValue;
    if (sKey == "sEmoticones") player.sEmoticones = sValue;
    if (sKey == "xTutoMask") player.xTutoMask = qvParseTools::ParseIntSafe(sValue, 0);
    if (sKey == "xMiniGameTuto") player.xMiniGameTuto = qvParseTools::ParseIntSafe(sValue, 0);
  }
  SavePlayer(nUserId, player);
  // The starting pieces, from the packed "type:id;id|..." form the login sends.
  for (const std::string_view sGroup : DesignTable::Split(Fresh::sCustom, "|")) {
    // "3:a;b|5:c" gives the pieces (3, a), (3, b) and (5, c). They go through AddPiece and not
    // GrantItem, so no collection step is paid here; they do count the next time CheckCollection
    // runs.
    const auto colon = sGroup.find(':');
    if (colon == std::string_view::npos) continue;
    const int nType = qvParseTools::ParseIntSafe(sGroup.substr(0, colon), -1);
    for (const std::string_view sId : DesignTable::Split(sGroup.substr(colon + 1), ";"))
      if (!sId.empty()) AddPiece(nUserId, {nType, std::string(sId)});
  }
}

// An account without a row gets a default BackendPlayer, which a caller can't tell from a stored
// one. The column numbers follow the order of the SELECT list, so the two must change together.
BackendPlayer BackendAccountStore::LoadPlayer(std::int32_t nUserId) const {
  BackendStatement query(m_db,
                         "SELECT minigame_tuto, tuto_mask, blason, title, emoticones, step_blasons, step_titles, "
                         "step_emotes FROM players WHERE user_id = ?");
  BackendPlayer player;
  if (!query.Bind(nUserId).Next()) return player;
  player.xMiniGameTuto = static_cast<int>(query.Int(0));
  player.xTutoMask = static_cast<int>(query.Int(1));
  player.sBlasonId = query.Text(2);
  player.sTitleId = query.Text(3);
  player.sEmoticones = query.Text(4);
  // Columns 5, 6 and 7 are blasons, titles and emotes, the same order as kCollectionTypes; a
  // collection's number is therefore its index here.
  for (int i = 0; i < 3; ++i) player.collectionSteps[static_cast<std::size_t>(i)] = static_cast<int>(query.Int(5 + i));
  return player;
}

// Replaces the whole row. To change one field, load the player, change it and save it; a
// half-filled BackendPlayer would wipe the other fields.
void BackendAccountStore::SavePlayer(std::int32_t nUserId, const BackendPlayer& player) {
  BackendStatement(m_db,
                   "INSERT OR REPLACE INTO players(user_id, minigame_tuto, tuto_mask, blason, title, emoticones, "
                   "step_blasons, step_titles, step_emotes) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(nUserId)
      .Bind(player.xMiniGameTuto)
      .Bind(player.xTutoMask)
      .Bind(player.sBlasonId)
      .Bind(player.sTitleId)
      .Bind(player.sEmoticones)
      .Bind(player.collectionSteps[0])
      .Bind(player.collectionSteps[1])
      .Bind(player.collectionSteps[2])
      .Run();
}

std::vector<BackendPiece> BackendAccountStore::Pieces(std::int32_t nUserId) const {
  // Sorted by type because BackendAccountView::Custom groups neighbouring rows. Within a type,
  // rowid keeps the order in which the pieces were added.
  BackendStatement query(m_db, "SELECT type, piece_id FROM pieces WHERE user_id = ? ORDER BY type, rowid");
  query.Bind(nUserId);
  std::vector<BackendPiece> pieces;
  while (query.Next()) pieces.push_back({static_cast<int>(query.Int(0)), query.Text(1)});
  return pieces;
}

// Returns true when the piece is new to the account and false when it is owned already or its id
// is refused. Ids holding ':', ';' or '|' are refused because the packed form sent to the client
// joins pieces with these characters and has no escape for them.
bool BackendAccountStore::AddPiece(std::int32_t nUserId, const BackendPiece& piece) {
  if (piece.sId.empty() || piece.sId.find_first_of(":;|") != std::string::npos) return false;
  BackendStatement(m_db, "INSERT OR IGNORE INTO pieces(user_id, type, piece_id) VALUES(?, ?, ?)")
      .Bind(nUserId)
      .Bind(piece.nType)
      .Bind(piece.sId)
      .Run();
  // An ignored duplicate changes no row, so the count is 0. It belongs to the last write on this
  // connection: no other statement may come between the insert and this line.
  return sqlite3_changes(m_db) > 0;
}

// Type and id must both match, as the same id may be owned under two types.
bool BackendAccountStore::OwnsPieceIn(std::int32_t nUserId, unsigned xTypes, const std::string& sId) const {
  for (const BackendPiece& piece : Pieces(nUserId))
    if (piece.sId == sId && IsIn(xTypes, piece.nType)) return true;
  return false;
}

bool BackendAccountStore::OwnsBlason(std::int32_t nUserId, const std::string& sId) const {
  return OwnsPieceIn(nUserId, GameItem::BLASON_MASK, sId);
}
bool BackendAccountStore::OwnsTitle(std::int32_t nUserId, const std::string& sId) const {
  return OwnsPieceIn(nUserId, kTitleMask, sId);
}
bool BackendAccountStore::OwnsEmote(std::int32_t nUserId, const std::string& sId) const {
  return OwnsPieceIn(nUserId, GameItem::EMOTE_MASK, sId);
}

// Sends an item where it belongs: golden tickets to the party rules, looks to the pieces, the rest
// to the inventory. An item type outside the enum's real values is dropped without a word. For a
// look, nIndex is the piece's type and sAdditionalData its id.
void BackendAccountStore::GrantItem(std::int32_t nUserId, const GameItem& item, std::int64_t nNow) {
  if (item.eType() <= GameItem::ItemType::None || item.eType() >= GameItem::ItemType::Count) return;
  // Tested before the inventory path, since a ticket is booked only while a party runs, which
  // GrantGoldenTicket decides.
  if (item.IsCusto(Custo::SuperEnergy)) return GrantGoldenTicket(nUserId, item, nNow);
  const bool bPiece = item.IsBlason() || item.IsEmote() || item.IsCusto(Custo::Title);
  if (!bPiece) return AddItem(nUserId, item.eType(), item.nIndex(), item.eSource(), item.nValue());
  // A piece owned already leaves the collection counts as they were, so nothing is left to check.
  if (!AddPiece(nUserId, {item.nIndex(), item.sAdditionalData()})) return;
  for (int nCollection = 0; nCollection < CollectionData::COLLECTION_COUNT; ++nCollection)
    if (IsIn(kCollectionTypes[nCollection], item.nIndex())) CheckCollection(nUserId, nCollection, nNow);
}

// Pays each collection step the account has newly reached, starting from the step saved last, so a
// step already paid is not paid again. With thresholds 0, 5 and 10, a saved step of 0 and 10 owned
// pieces, steps 1 and 2 are both paid in one call and 2 is saved.
void BackendAccountStore::CheckCollection(std::int32_t nUserId, int nCollection, std::int64_t nNow) {
  const auto& steps = CollectionData::GetSteps(static_cast<CollectionData::CollectionType>(nCollection));
  const std::vector<BackendPiece> pieces = Pieces(nUserId);
  const auto nOwned = std::count_if(pieces.begin(), pieces.end(), [&](const BackendPiece& piece) {
    return IsIn(kCollectionTypes[nCollection], piece.nType);
  });
  BackendPlayer player = LoadPlayer(nUserId);
  // A reference into player: moving it forward in the loop is what changes the record saved at the
  // end.
  int& nStep = player.collectionSteps[static_cast<std::size_t>(nCollection)];
  const int nReached = nStep;
  // Ends at the last step. The size is cast to int so that an empty list compares as 0 and the
  // loop does not start.
  for (; nStep + 1 < static_cast<int>(steps.size()); ++nStep) {
    const CollectionData::StepModel& next = steps[static_cast<std::size_t>(nStep + 1)];
    // The first step out of reach ends the search, which takes the thresholds to rise from step to
    // step.
    if (next.m_nScoreValue > nOwned) break;
    // Collection, then step: reaching step 3 of collection 1 gives "1:3".
    const std::string sParam = std::to_string(nCollection) + ":" + std::to_string(nStep + 1);
    // Rewards go to the inbox as messages and not through GrantItem, so a piece given as a reward
    // does not set off another check from inside this one.
    for (const GameItem& reward : next.m_itemRewards) {
      const qvJsonObjectPtr record =
          BackendAccountView::RewardMessage(reward, nUserId, nNow, kRewardTypeCollectionStep, sParam);
      AddMessage(nUserId, qvJSON::Serialize(qvJsonValue(record), false));
    }
  }
  if (nStep != nReached) SavePlayer(nUserId, player);
}

// Gives an empty object when there is no row or its text is not an object, so callers can read and
// set keys without a null check. The object is parsed anew on each call: a change lasts only once
// SetMiniGameStats has stored it.
qvJsonObjectPtr BackendAccountStore::MiniGameStats(std::int32_t nUserId, int nMiniGame) const {
  BackendStatement query(m_db, "SELECT stats FROM minigame_stats WHERE user_id = ? AND game = ?");
  qvJsonObjectPtr stats;
  if (query.Bind(nUserId).Bind(nMiniGame).Next()) stats = qvJSON::Deserialize(query.Text(0)).AsObject();
  return stats ? stats : qvMakeJsonObject();
}

// Stores the dictionary whole, in place of the old one; keys missing from it are lost.
void BackendAccountStore::SetMiniGameStats(std::int32_t nUserId, int nMiniGame, const qvJsonObjectPtr& stats) {
  BackendStatement(m_db, "INSERT OR REPLACE INTO minigame_stats(user_id, game, stats) VALUES(?, ?, ?)")
      .Bind(nUserId)
      .Bind(nMiniGame)
      .Bind(qvJSON::Serialize(qvJsonValue(stats), false))
      .Run();
}

// Null means no such message for this account, or a record that is not an object. The user id is
// part of the search, so another account's message id finds nothing.
qvJsonObjectPtr BackendAccountStore::FindMessage(std::int32_t nUserId, std::int32_t nMsgId) const {
  BackendStatement query(m_db, "SELECT record FROM inbox WHERE user_id = ? AND msg_id = ?");
  if (!query.Bind(nUserId).Bind(nMsgId).Next()) return nullptr;
  qvJsonObjectPtr record = qvJSON::Deserialize(query.Text(0)).AsObject();
  // The id lives in its own column and is put into the record on reading.
  if (record) record->Set("nMsgId", nMsgId);
  return record;
}

// An id that is gone or belongs to another account deletes nothing.
void BackendAccountStore::RemoveMessage(std::int32_t nUserId, std::int32_t nMsgId) {
  BackendStatement(m_db, "DELETE FROM inbox WHERE user_id = ? AND msg_id = ?").Bind(nUserId).Bind(nMsgId).Run();
}

// Empties the account's rows, then builds the economy again. The accounts row stays, with a blank
// name, because the other tables refer to it and the user id must go on working. With the players
// row gone, the next EnsurePlayer fills in the fresh looks again.
void BackendAccountStore::ResetAccount(std::int32_t nUserId, std::int64_t nNow,
                                       const std::vector<std::string>& firstObjectives) {
  // Each statement takes the user id as its single parameter, which lets one loop run them all. A
  // new table with rows per account needs a line here, or its rows outlive the reset.
  static constexpr const char* kOwnedRows[] = {
      "DELETE FROM economy WHERE user_id = ?",
      "DELETE FROM inventory WHERE user_id = ?",
      "DELETE FROM minigame_levels WHERE user_id = ?",
      "DELETE FROM quests WHERE user_id = ?",
      "DELETE FROM objectives WHERE user_id = ?",
      "DELETE FROM unique_purchases WHERE user_id = ?",
      "DELETE FROM inbox WHERE user_id = ?",
      "DELETE FROM players WHERE user_id = ?",
      "DELETE FROM pieces WHERE user_id = ?",
      "DELETE FROM minigame_stats WHERE user_id = ?",
      "DELETE FROM energy_launches WHERE user_id = ?",
      "DELETE FROM adverts WHERE user_id = ?",
      "DELETE FROM progress_credits WHERE user_id = ?",
      "DELETE FROM golden_tickets WHERE user_id = ?",
      "DELETE FROM tutorial_battles WHERE user_id = ?",
      "UPDATE accounts SET name = '' WHERE user_id = ?",
  };
  for (const char* sql : kOwnedRows) BackendStatement(m_db, sql).Bind(nUserId).Run();
  EnsureEconomy(nUserId, nNow, firstObjectives);
}

}  // namespace backend
