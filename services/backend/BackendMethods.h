#pragma once

#include <cstdint>

#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDispatcher.h"

namespace backend {

// Every remote method but the login, each with a sound reply: the keys the client reads and the
// right "nError". Accounts do not keep an economy of their own yet, so each answer is the one a
// fresh account gets: priced actions lack currency (with the backend's "sInventory"), actions on
// things the account does not have (quests, parties, a completed level) are denied, and the
// client-authoritative writes ("bag.setItem", "progression.changeLevel") are always denied.
// The account always comes from the session.
class BackendMethods {
 public:
  BackendMethods(BackendDatabase& database, BackendDispatcher& dispatcher);

  // Registers the methods of the client's table that the dispatcher does not know yet.
  void RegisterOn(BackendDispatcher& dispatcher);

 private:
  using Handler = BackendResult (BackendMethods::*)(BackendCall&);
  struct Entry;
  static const Entry kEntries[];

  BackendResult Empty(BackendCall& call);
  BackendResult Denied(BackendCall& call);
  BackendResult LackCurrency(BackendCall& call);
  BackendResult SetFacebook(BackendCall& call);
  BackendResult GetFacebookProfiles(BackendCall& call);
  BackendResult UpdateName(BackendCall& call);
  BackendResult UpdateDatas(BackendCall& call);
  BackendResult SaveTutorialMask(BackendCall& call);
  BackendResult AddEnergy(BackendCall& call);
  BackendResult UseEnergy(BackendCall& call);
  BackendResult CancelBattle(BackendCall& call);
  BackendResult Poll(BackendCall& call);
  BackendResult SearchFriend(BackendCall& call);
  BackendResult AnswerMessage(BackendCall& call);
  BackendResult RequestDuel(BackendCall& call);
  BackendResult CreateBattle(BackendCall& call);
  BackendResult TellBattleEnded(BackendCall& call);
  BackendResult CreateMiniGame(BackendCall& call);
  BackendResult SetScore(BackendCall& call);
  BackendResult ChangeServer(BackendCall& call);
  BackendResult UpgradeMiniGame(BackendCall& call);
  BackendResult CheckQuests(BackendCall& call);
  BackendResult UpdatePartyList(BackendCall& call);
  BackendResult AddLog(BackendCall& call);

  BackendDatabase& m_database;
  BackendDispatcher& m_dispatcher;
  // Ids of the battles, mini-games and duels of this run.
  std::int32_t m_nLastBattleId = 0;
  std::int32_t m_nLastMiniGameId = 0;
  std::int32_t m_nLastDuelId = 0;
};

}  // namespace backend
