#pragma once

#include <cstdint>

#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDispatcher.h"

namespace backend {

// The remote methods that the economy, progress, party and shop methods do not serve, each with a
// sound reply: the keys the client reads and the right "nError". Their answers are still the
// fresh account's (social links, friends, duels, battle scores), and the client-authoritative
// writes ("bag.setItem", "progression.changeLevel") are always denied. The account always comes
// from the session.
class BackendMethods {
 public:
  BackendMethods(BackendDatabase& database, BackendAccountStore& store, BackendDispatcher& dispatcher);

  // Registers the methods of the client's table that the dispatcher does not know yet.
  void RegisterOn(BackendDispatcher& dispatcher);

 private:
  using Handler = BackendResult (BackendMethods::*)(BackendCall&);
  struct Entry;
  static const Entry kEntries[];

  BackendResult Empty(BackendCall& call);
  BackendResult Denied(BackendCall& call);
  BackendResult SetFacebook(BackendCall& call);
  BackendResult GetFacebookProfiles(BackendCall& call);
  BackendResult UpdateDatas(BackendCall& call);
  BackendResult SaveTutorialMask(BackendCall& call);
  BackendResult SearchFriend(BackendCall& call);
  BackendResult AnswerMessage(BackendCall& call);
  BackendResult RequestDuel(BackendCall& call);
  BackendResult TellBattleEnded(BackendCall& call);
  BackendResult CreateMiniGame(BackendCall& call);
  BackendResult SetScore(BackendCall& call);
  BackendResult ChangeServer(BackendCall& call);
  BackendResult AddLog(BackendCall& call);

  BackendDatabase& m_database;
  BackendAccountStore& m_store;
  BackendDispatcher& m_dispatcher;
  // Ids of the mini-games and duels of this run.
  std::int32_t m_nLastMiniGameId = 0;
  std::int32_t m_nLastDuelId = 0;
};

}  // namespace backend
