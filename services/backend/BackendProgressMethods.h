#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "account/quests/Quests.h"
#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendAccountView.h"
#include "services/backend/BackendBattles.h"
#include "services/backend/BackendDispatcher.h"

namespace backend {

// Daily quests and level progression on the server. Progress is counted with the client's own
// rule (Quests::QuestRunning::CheckQuestComplete) on the design tables the server reads, so both
// sides always agree on what an event is worth; the server's count is the one that stands.
//
// A report counts only what the server saw happen: the rounds the player reported since its last
// report (each round's own events, and once per battle the battle's), and the credits the other
// methods left (a joker played, a blason or title worn, a mini-game upgraded, a quest claimed).
// A report that claims more is refused whole.
class BackendProgressMethods {
 public:
  // One countable event of a report.
  struct Progress {
    Quests::QuestType questType = Quests::QuestType::gamePlayed;
    int nMiniGameId = -1;
    int nAddValue = 0;
  };

  BackendProgressMethods(BackendAccountStore& store, BackendBattles& battles);

  void RegisterOn(BackendDispatcher& dispatcher);

  // The objective ids of a level of the LevelUp table; none when the table lacks it.
  static std::vector<std::string> ObjectiveIds(int nLevel);
  // Progress the server saw happen outside battles, for the report that follows it.
  void AddCredit(std::int32_t nUserId, Quests::QuestType questType, int nMiniGame, int nAmount);
  // Counts the events on the running quests (when bQuests) and on the level's objectives;
  // {"questUpdate": [changed quests], "progressionUpdate": {"progressionUpdate", "levelComplete"}}.
  qvJsonObjectPtr Count(std::int32_t nUserId, const std::vector<Progress>& events, bool bQuests);
  // When the renewal time has come: fills the open quest slots with quests not running and sets
  // the next renewal; the new quests (none when not due).
  qvJsonListPtr RenewQuests(std::int32_t nUserId, std::int64_t nNow);

 private:
  BackendResult CheckComplete(BackendCall& call);
  BackendResult CheckArrayComplete(BackendCall& call);
  BackendResult ClaimReward(BackendCall& call);
  BackendResult Cancel(BackendCall& call);
  BackendResult AskNewQuest(BackendCall& call);
  BackendResult ClaimLevelWin(BackendCall& call);

  // The reported events, when the server saw them all happen: their allowances are used up.
  std::optional<std::vector<Progress>> Allowed(std::int32_t nUserId, const std::vector<Progress>& events);
  BackendResult CountReport(BackendCall& call, const std::vector<Progress>& events);
  qvJsonListPtr CountQuests(std::int32_t nUserId, const std::vector<Progress>& events);
  qvJsonObjectPtr CountObjectives(std::int32_t nUserId, const std::vector<Progress>& events);
  std::optional<BackendQuest> FindQuest(std::int32_t nUserId, std::int32_t nQuestId) const;
  // A quest of the table that the account is not running, drawn at random; none when all run.
  std::optional<std::string> DrawQuest(std::int32_t nUserId) const;

  BackendAccountStore& m_store;
  BackendBattles& m_battles;
  BackendAccountView m_view;
};

}  // namespace backend
