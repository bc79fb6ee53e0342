#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDispatcher.h"

namespace backend {

// Friends, friend requests, inbox answers and duel invitations between accounts. A friend
// request is an inbox message to the other player; accepting it makes both friends of each
// other; a duel invitation waits in the opponent's poll ("duels") until answered or cancelled.
//
// What others can leave in an account is bounded, so that no one can make another's login reply
// or poll too large: the requests and duel invitations waiting for an account, those an account
// has sent, its inbox, and its friends.
//
// A player counts as online while their game has logged in or polled within kOnlineSeconds: a
// running game polls every 15 s, so a closed one drops out within a minute.
class BackendFriendMethods {
 public:
  static constexpr int kMaxPendingAsks = 20;
  static constexpr int kMaxPendingDuels = 20;
  static constexpr int kMaxInboxMessages = 100;
  static constexpr std::int64_t kOnlineSeconds = 60;
  static constexpr int kMaxFriends = 200;

  BackendFriendMethods(BackendDatabase& database, BackendAccountStore& store);

  void RegisterOn(BackendDispatcher& dispatcher);

  // The account's game has just logged in or polled, at server time nNow.
  void NoteSeen(std::int32_t nUserId, std::int64_t nNow);
  // {"nFriendUserId", "sBlasonId", "sTitleId", "sPlayerName", "sFacebookId", "nLevel", "online",
  // "lastAction"} of an account, online as of server time nNow.
  qvJsonObjectPtr PlayerDict(std::int32_t nUserId, std::int64_t nNow) const;
  // The account's friends by user id: every one, or those not carried by a reply yet and those
  // who went online or offline since last carried; either way they then count as carried.
  qvJsonObjectPtr Friends(std::int32_t nUserId, bool bNewOnly, std::int64_t nNow);
  // A reset account has no friends, requests or invitations any more, either way round.
  void Forget(std::int32_t nUserId);
  // [{"nDuelId", "nHostId"}] of the invitations waiting for this account.
  qvJsonListPtr PendingDuels(std::int32_t nUserId) const;

 private:
  BackendResult Research(BackendCall& call);
  BackendResult AskRelationship(BackendCall& call);
  BackendResult Answer(BackendCall& call);
  BackendResult SendDuelRequest(BackendCall& call);
  BackendResult SendDuelAnswer(BackendCall& call);
  BackendResult CancelDuel(BackendCall& call);

  bool IsOnline(std::int32_t nUserId, std::int64_t nNow) const;
  bool AreFriends(std::int32_t nUserId, std::int32_t nOtherId) const;
  // The requests waiting for the account, or those it sent.
  int PendingAsks(std::int32_t nUserId, bool bSent) const;
  // The duel invitations waiting for the account, or those it sent.
  int PendingDuelCount(std::int32_t nUserId, bool bSent) const;
  int FriendCount(std::int32_t nUserId) const;
  // The inbox message of a request from one account to another, if one waits.
  std::optional<std::int32_t> AskOf(std::int32_t nFromId, std::int32_t nToId) const;
  void MakeFriends(std::int32_t nUserId, std::int32_t nOtherId);
  BackendResult AnswerFriendAsk(BackendCall& call, const std::string& sMsgKey);
  BackendResult AnswerReward(BackendCall& call, const std::string& sMsgKey);

  BackendDatabase& m_database;
  BackendAccountStore& m_store;
  sqlite3* m_db;
  // When each account's game was last seen; kept in memory, as a restarted service has seen none.
  std::unordered_map<std::int32_t, std::int64_t> m_lastSeen;
  // The online state each account was last sent of each friend, by (account, friend).
  std::map<std::pair<std::int32_t, std::int32_t>, bool> m_carriedOnline;
};

}  // namespace backend
