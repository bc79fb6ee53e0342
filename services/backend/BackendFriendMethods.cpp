/*
 * Keeps friendships, friend requests and duel invitations in three tables and answers the calls
 * that create, accept or drop them. A friendship is two rows, one per direction. A request is a
 * friend_asks row plus a message in the other player's inbox, tied by msg_id, so the two have to
 * be made and removed together. The poll in BackendEconomyMethods fetches news through Friends and
 * PendingDuels and reports presence through NoteSeen. Presence, and the online state last sent to
 * a player, live in memory and are lost on a restart.
 */
#include "services/backend/BackendFriendMethods.h"

#include <sqlite3.h>

#include <algorithm>

#include "services/backend/BackendAccountView.h"
#include "services/backend/BackendStatement.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace backend {

namespace {

// In friends, polled is 0 until that friend has been sent to user_id. The paired keys allow one
// row per direction. AUTOINCREMENT never reuses a duel_id, so a late answer to a deleted duel
// cannot hit a newer one.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS friends(
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  friend_id INTEGER NOT NULL REFERENCES accounts(user_id),
  polled INTEGER NOT NULL,
  PRIMARY KEY(user_id, friend_id));
CREATE TABLE IF NOT EXISTS friend_asks(
  from_id INTEGER NOT NULL REFERENCES accounts(user_id),
  to_id INTEGER NOT NULL REFERENCES accounts(user_id),
  msg_id INTEGER NOT NULL,
  PRIMARY KEY(from_id, to_id));
CREATE TABLE IF NOT EXISTS duels(
  duel_id INTEGER PRIMARY KEY AUTOINCREMENT,
  host_id INTEGER NOT NULL REFERENCES accounts(user_id),
  opponent_id INTEGER NOT NULL REFERENCES accounts(user_id),
  created_at INTEGER NOT NULL);
)sql";

// The "error" of "friend.research".
enum class SearchError : int {
  // These numbers go to the client as they are, so existing values must not be renumbered.
  found = 0,
  invalidCode = 1,
  ownCode = 2,
  alreadyFriend = 3,
  // The caller's own request to the found player still waits.
  youAsked = 4,
  // The found player's request to the caller still waits.
  friendAsked = 5
};
// The "msgType" of "message.answer".
enum class MessageType : int { friendAsk = 0, friendAnswer = 1, reward = 2 };

// Clamps instead of wrapping: -5 becomes 0, and anything past 4294967295 stays at that value.
std::uint32_t Stamp(std::int64_t nTime) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(nTime, 0, UINT32_MAX));
}

}  // namespace

// The connection is borrowed from the database object, which must outlive this one. The tables are
// created here, before a handler can query them.
BackendFriendMethods::BackendFriendMethods(BackendDatabase& database, BackendAccountStore& store)
    : m_database(database), m_store(store), m_db(database.handle()) {
  BackendStatement::Exec(m_db, kSchema);
}

void BackendFriendMethods::RegisterOn(BackendDispatcher& dispatcher) {
  using Handler = BackendResult (BackendFriendMethods::*)(BackendCall&);
  const std::pair<const char*, Handler> methods[] = {
      {"friend.research", &BackendFriendMethods::Research},
      {"friend.askRelationship", &BackendFriendMethods::AskRelationship},
      {"message.answer", &BackendFriendMethods::Answer},
      {"message.sendDuelRequest", &BackendFriendMethods::SendDuelRequest},
      {"message.sendDuelAnswer", &BackendFriendMethods::SendDuelAnswer},
      {"message.cancelDuel", &BackendFriendMethods::CancelDuel},
  };
  // As the lambdas keep a plain this pointer, this object has to outlive the dispatcher's calls.
  for (const auto& [sMethod, fnHandler] : methods)
    dispatcher.Register(sMethod, true,
                        [this, fnHandler = fnHandler](BackendCall& call) { return (this->*fnHandler)(call); });
}

void BackendFriendMethods::NoteSeen(std::int32_t nUserId, std::int64_t nNow) {
  // A first sighting creates the entry at 0; the maximum then keeps an earlier clock reading from
  // moving it back.
  std::int64_t& nSeen = m_lastSeen[nUserId];
  nSeen = std::max(nSeen, nNow);
}

// A player not seen since the process started is offline. Exactly kOnlineSeconds after the last
// sighting still counts as online.
bool BackendFriendMethods::IsOnline(std::int32_t nUserId, std::int64_t nNow) const {
  const auto seen = m_lastSeen.find(nUserId);
  return seen != m_lastSeen.end() && nNow - seen->second <= kOnlineSeconds;
}

// Describes a player as others see them. An account that is not found yields an empty name rather
// than a failure.
qvJsonObjectPtr BackendFriendMethods::PlayerDict(std::int32_t nUserId, std::int64_t nNow) const {
  const auto account = m_database.FindAccount(nUserId);
  const BackendPlayer player = m_store.LoadPlayer(nUserId);
  // The last login stands for the last action: the service keeps no other trace of activity.
  BackendStatement lastLogin(m_db, "SELECT COALESCE(MAX(created_at), 0) FROM sessions WHERE user_id = ?");
  // An aggregate without GROUP BY gives exactly one row, so the result of Next needs no check;
  // COALESCE makes it 0 for a player without sessions.
  lastLogin.Bind(nUserId).Next();
  return JsonObject({{"nFriendUserId", nUserId},
                     {"sBlasonId", player.sBlasonId},
                     {"sTitleId", player.sTitleId},
                     {"sPlayerName", account ? account->sName : ""},
                     {"sFacebookId", ""},
                     {"nLevel", m_store.Load(nUserId).nLevel},
                     {"online", IsOnline(nUserId, nNow)},
                     {"lastAction", Stamp(lastLogin.Int(0))}});
}

// Returns the friends keyed by id and records what was sent, so the call has side effects: the
// caller must deliver the result, as the same news does not come twice with bNewOnly. Without
// bNewOnly the full list is returned, and it is recorded in the same way.
qvJsonObjectPtr BackendFriendMethods::Friends(std::int32_t nUserId, bool bNewOnly, std::int64_t nNow) {
  BackendStatement query(m_db, "SELECT friend_id, polled FROM friends WHERE user_id = ? LIMIT ?");
  query.Bind(nUserId).Bind(kMaxFriends);
  // Collected first, so that the update and PlayerDict's own queries run after the walk over the
  // rows is done.
  std::vector<std::int32_t> ids;
  while (query.Next()) {
    const auto nFriendId = static_cast<std::int32_t>(query.Int(0));
    // A friend already carried comes again when they went online or offline since.
    const bool bOnline = IsOnline(nFriendId, nNow);
    // A pair met for the first time starts as false, that is offline. After a restart an online
    // friend is therefore sent once more, while an offline one already polled is not.
    bool& bCarried = m_carriedOnline[{nUserId, nFriendId}];
    if (!bNewOnly || query.Int(1) == 0 || bCarried != bOnline) ids.push_back(nFriendId);
    // Updated even when the friend is not sent; a later change is measured against this value.
    bCarried = bOnline;
  }
  BackendStatement(m_db, "UPDATE friends SET polled = 1 WHERE user_id = ?").Bind(nUserId).Run();
  auto friends = qvMakeJsonObject();
  for (const std::int32_t nFriendId : ids) friends->Set(std::to_string(nFriendId), PlayerDict(nFriendId, nNow));
  return friends;
}

void BackendFriendMethods::Forget(std::int32_t nUserId) {
  // Each statement names ?1 twice, so a single Bind fills both places and removes the player from
  // either side.
  static constexpr const char* kRelations[] = {
      "DELETE FROM friends WHERE user_id = ?1 OR friend_id = ?1",
      "DELETE FROM friend_asks WHERE from_id = ?1 OR to_id = ?1",
      "DELETE FROM duels WHERE host_id = ?1 OR opponent_id = ?1",
  };
  for (const char* sql : kRelations) BackendStatement(m_db, sql).Bind(nUserId).Run();
  // The key is the viewer and the friend, so the player may stand in either half.
  std::erase_if(m_carriedOnline,
                [nUserId](const auto& entry) { return entry.first.first == nUserId || entry.first.second == nUserId; });
}

// Oldest first, up to the number SendDuelRequest lets wait. Nothing is marked as sent, so an
// invitation comes back at every poll until its row is deleted.
qvJsonListPtr BackendFriendMethods::PendingDuels(std::int32_t nUserId) const {
  BackendStatement query(m_db, "SELECT duel_id, host_id FROM duels WHERE opponent_id = ? ORDER BY duel_id LIMIT ?");
  query.Bind(nUserId).Bind(kMaxPendingDuels);
  auto duels = qvMakeJsonList();
  while (query.Next())
    duels->emplace_back(JsonObject(
        {{"nDuelId", static_cast<std::int32_t>(query.Int(0))}, {"nHostId", static_cast<std::int32_t>(query.Int(1))}}));
  return duels;
}

// Looking one way is enough, because MakeFriends writes both directions and Forget removes both.
bool BackendFriendMethods::AreFriends(std::int32_t nUserId, std::int32_t nOtherId) const {
  return BackendStatement(m_db, "SELECT 1 FROM friends WHERE user_id = ? AND friend_id = ?")
      .Bind(nUserId)
      .Bind(nOtherId)
      .Next();
}

// Counts the requests the player sent, or with bSent false those waiting for the player. COUNT
// gives a row even when nothing matches, so Next is not checked. PendingDuelCount and FriendCount
// work alike.
int BackendFriendMethods::PendingAsks(std::int32_t nUserId, bool bSent) const {
  BackendStatement query(m_db, bSent ? "SELECT COUNT(*) FROM friend_asks WHERE from_id = ?"
                                     : "SELECT COUNT(*) FROM friend_asks WHERE to_id = ?");
  query.Bind(nUserId).Next();
  return static_cast<int>(query.Int(0));
}

int BackendFriendMethods::PendingDuelCount(std::int32_t nUserId, bool bSent) const {
  BackendStatement query(m_db, bSent ? "SELECT COUNT(*) FROM duels WHERE host_id = ?"
                                     : "SELECT COUNT(*) FROM duels WHERE opponent_id = ?");
  query.Bind(nUserId).Next();
  return static_cast<int>(query.Int(0));
}

int BackendFriendMethods::FriendCount(std::int32_t nUserId) const {
  BackendStatement query(m_db, "SELECT COUNT(*) FROM friends WHERE user_id = ?");
  query.Bind(nUserId).Next();
  return static_cast<int>(query.Int(0));
}

// The direction matters: AskOf(7, 9) finds what 7 asked of 9, not the reverse. The id returned is
// that of the message in the inbox of nToId.
std::optional<std::int32_t> BackendFriendMethods::AskOf(std::int32_t nFromId, std::int32_t nToId) const {
  BackendStatement query(m_db, "SELECT msg_id FROM friend_asks WHERE from_id = ? AND to_id = ?");
  if (!query.Bind(nFromId).Bind(nToId).Next()) return std::nullopt;
  return static_cast<std::int32_t>(query.Int(0));
}

// For players 7 and 9 this writes (7, 9) and (9, 7), both unpolled, so both hear of it at their
// next poll. IGNORE covers two players who asked each other: accepting the second request finds
// the rows already there and leaves their polled flags alone.
void BackendFriendMethods::MakeFriends(std::int32_t nUserId, std::int32_t nOtherId) {
  for (const auto& [nFrom, nTo] : {std::pair{nUserId, nOtherId}, std::pair{nOtherId, nUserId}})
    BackendStatement(m_db, "INSERT OR IGNORE INTO friends(user_id, friend_id, polled) VALUES(?, ?, 0)")
        .Bind(nFrom)
        .Bind(nTo)
        .Run();
}

BackendResult BackendFriendMethods::Research(BackendCall& call) {
  const std::string sCode = qvDicTools::GetValueString(call.params, "sResearch", "");
  BackendStatement query(m_db, "SELECT user_id FROM accounts WHERE friend_code = ?");
  SearchError eError = SearchError::invalidCode;
  std::int32_t nFoundId = -1;
  // An empty code is never looked up, so it ends as invalidCode like an unknown one.
  if (!sCode.empty() && query.Bind(sCode).Next()) {
    nFoundId = static_cast<std::int32_t>(query.Int(0));
    // The first match wins. Friendship comes before the requests because a crossed request may
    // still wait between two players who are friends already.
    eError = nFoundId == call.nUserId             ? SearchError::ownCode
             : AreFriends(call.nUserId, nFoundId) ? SearchError::alreadyFriend
             : AskOf(call.nUserId, nFoundId)      ? SearchError::youAsked
             : AskOf(nFoundId, call.nUserId)      ? SearchError::friendAsked
                                                  : SearchError::found;
  }
  qvJsonObjectPtr reply = JsonObject({{"error", static_cast<int>(eError)}});
  // The player's details go out only when a request can follow; the other outcomes carry the
  // number alone.
  if (eError == SearchError::found) reply->Set("aInfo", PlayerDict(nFoundId, call.nNow));
  return BackendResult::Ok(reply);
}

BackendResult BackendFriendMethods::AskRelationship(BackendCall& call) {
  const std::int32_t nOtherId = qvDicTools::GetValueInt32(call.params, "nFriendUserId", -1);
  if (nOtherId == call.nUserId || !m_database.FindAccount(nOtherId))
    return BackendResult::Error(BackendError::OperationDenied, "no such player");
  // Asking again, or asking a friend, changes nothing.
  if (AreFriends(call.nUserId, nOtherId) || AskOf(call.nUserId, nOtherId)) return BackendResult::Ok(nullptr);
  // A request also takes a place in the other player's inbox, so both limits have to leave room.
  if (PendingAsks(nOtherId, false) >= kMaxPendingAsks || m_store.MessageCount(nOtherId) >= kMaxInboxMessages)
    return BackendResult::Error(BackendError::OperationDenied, "that player has too many requests waiting");
  if (PendingAsks(call.nUserId, true) >= kMaxPendingAsks)
    return BackendResult::Error(BackendError::OperationDenied, "too many requests of this player wait");
  // Either side being full refuses, as accepting adds a row to both lists. AnswerFriendAsk tests
  // this again, since the lists can fill up while the request waits.
  if (FriendCount(call.nUserId) >= kMaxFriends || FriendCount(nOtherId) >= kMaxFriends)
    return BackendResult::Error(BackendError::OperationDenied, "a friends list is full");
  const auto own = m_database.FindAccount(call.nUserId);
  // Written from the receiver's side: nFriendUserId is the one who asks, and AnswerFriendAsk
  // expects it back under that key. The name is the one held at the time of asking.
  const qvJsonObjectPtr record = JsonObject({{"messageType", static_cast<int>(MessageType::friendAsk)},
                                             {"sPlayerName", own ? own->sName : ""},
                                             {"nFriendUserId", call.nUserId},
                                             {"nUserId", nOtherId},
                                             {"eStatus", 0},
                                             {"dTime", Stamp(call.nNow)}});
  // The message comes first because its id goes into the request row, and AnswerFriendAsk uses
  // that id to remove it.
  const std::int32_t nMsgId = m_store.AddMessage(nOtherId, qvJSON::Serialize(qvJsonValue(record), false));
  BackendStatement(m_db, "INSERT INTO friend_asks(from_id, to_id, msg_id) VALUES(?, ?, ?)")
      .Bind(call.nUserId)
      .Bind(nOtherId)
      .Bind(nMsgId)
      .Run();
  return BackendResult::Ok(nullptr);
}

BackendResult BackendFriendMethods::Answer(BackendCall& call) {
  const std::string sMsgKey = qvDicTools::GetValueString(call.params, "msgKey", "");
  // A missing or unknown type matches no case and falls through to the refusal at the end.
  switch (static_cast<MessageType>(qvDicTools::GetValueInt32(call.params, "msgType", -1))) {
    case MessageType::friendAsk:
      return AnswerFriendAsk(call, sMsgKey);
    case MessageType::reward:
      return AnswerReward(call, sMsgKey);
    case MessageType::friendAnswer:
      // This kind is only acknowledged: the message goes if its id is given, and the reply echoes
      // the key either way.
      if (call.params->Contains("nMsgId"))
        m_store.RemoveMessage(call.nUserId, qvDicTools::GetValueInt32(call.params, "nMsgId", -1));
      return BackendResult::Ok(JsonObject({{"msgKey", sMsgKey}}));
  }
  return BackendResult::Error(BackendError::OperationDenied, "no such kind of message");
}

BackendResult BackendFriendMethods::AnswerFriendAsk(BackendCall& call, const std::string& sMsgKey) {
  const std::int32_t nAskerId = qvDicTools::GetValueInt32(call.params, "nFriendUserId", -1);
  // A missing bValid counts as a refusal.
  const bool bValid = qvDicTools::GetValueBool(call.params, "bValid", false);
  // A request that no longer waits (answered on another device) is only taken off the inbox.
  if (const auto nMsgId = AskOf(nAskerId, call.nUserId)) {
    // Both lists stay within what a reply carries, however many asks were accepted at once.
    if (bValid && FriendCount(call.nUserId) < kMaxFriends && FriendCount(nAskerId) < kMaxFriends)
      MakeFriends(call.nUserId, nAskerId);
    // Reached on acceptance, on refusal and when a list is full, so in all three cases the request
    // is used up and the asker may ask again.
    m_store.RemoveMessage(call.nUserId, *nMsgId);
    BackendStatement(m_db, "DELETE FROM friend_asks WHERE from_id = ? AND to_id = ?")
        .Bind(nAskerId)
        .Bind(call.nUserId)
        .Run();
  }
  return BackendResult::Ok(JsonObject({{"msgKey", sMsgKey}}));
}

BackendResult BackendFriendMethods::AnswerReward(BackendCall& call, const std::string& sMsgKey) {
  const std::int32_t nMsgId = qvDicTools::GetValueInt32(call.params, "nMsgId", -1);
  // A reward is granted once: the message goes with it.
  if (const qvJsonObjectPtr record = m_store.FindMessage(call.nUserId, nMsgId)) {
    m_store.GrantItem(call.nUserId, GameItem(record), call.nNow);
    m_store.RemoveMessage(call.nUserId, nMsgId);
  }
  // Repeating the call gets the same reply without a second grant.
  return BackendResult::Ok(JsonObject({{"msgKey", sMsgKey}}));
}

// Opens an invitation that waits until it is answered or cancelled. The two players need not be
// friends, and several duels between the same two may wait at once.
BackendResult BackendFriendMethods::SendDuelRequest(BackendCall& call) {
  const std::int32_t nOpponentId = qvDicTools::GetValueInt32(call.params, "nOpponentId", -1);
  if (nOpponentId == call.nUserId || !m_database.FindAccount(nOpponentId))
    return BackendResult::Error(BackendError::OperationDenied, "no such opponent");
  // As friend requests: a bounded number waits for a player, and from a player.
  if (PendingDuelCount(nOpponentId, false) >= kMaxPendingDuels)
    return BackendResult::Error(BackendError::OperationDenied, "that player has too many duels waiting");
  // The two limits are separate: one player cannot flood many others, nor can many players flood
  // one.
  if (PendingDuelCount(call.nUserId, true) >= kMaxPendingDuels)
    return BackendResult::Error(BackendError::OperationDenied, "too many duels of this player wait");
  BackendStatement(m_db, "INSERT INTO duels(host_id, opponent_id, created_at) VALUES(?, ?, ?)")
      .Bind(call.nUserId)
      .Bind(nOpponentId)
      .Bind(call.nNow)
      .Run();
  // duel_id is the table's rowid, so this is the new duel. The value belongs to the connection and
  // must be read before anything else is inserted through it.
  const auto nDuelId = static_cast<std::int32_t>(sqlite3_last_insert_rowid(m_db));
  return BackendResult::Ok(JsonObject({{"nDuelId", nDuelId}, {"nOpponentId", nOpponentId}}));
}

// The row is deleted whichever answer was given, which takes the duel out of PendingDuels.
BackendResult BackendFriendMethods::SendDuelAnswer(BackendCall& call) {
  // Only the invited player answers; a duel already withdrawn is simply gone.
  BackendStatement(m_db, "DELETE FROM duels WHERE duel_id = ? AND opponent_id = ?")
      .Bind(qvDicTools::GetValueInt32(call.params, "nDuelId", -1))
      .Bind(call.nUserId)
      .Run();
  return BackendResult::Ok(nullptr);
}

// Either side may withdraw. The parentheses are needed because AND binds tighter than OR: without
// them every duel the caller is invited to would go. A missing nDuelId becomes -1, which matches
// no row.
BackendResult BackendFriendMethods::CancelDuel(BackendCall& call) {
  BackendStatement(m_db, "DELETE FROM duels WHERE duel_id = ? AND (host_id = ? OR opponent_id = ?)")
      .Bind(qvDicTools::GetValueInt32(call.params, "nDuelId", -1))
      .Bind(call.nUserId)
      .Bind(call.nUserId)
      .Run();
  return BackendResult::Ok(nullptr);
}

}  // namespace backend
