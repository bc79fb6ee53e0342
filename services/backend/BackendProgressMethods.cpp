/*
 * Counts the play that clients report towards daily quests and level objectives, and pays out
 * finished quests and completed levels. A report is read into events, and Allowed checks them
 * against the rounds, battles and stored credits the server knows. Count then applies what was
 * granted to the quests, if asked, and to the objectives. Counting objectives sets the
 * level-complete flag that ClaimLevelWin requires, and claiming a quest leaves a credit that a
 * later report can draw on. Quest slots are refilled by RenewQuests when due, or one at a time for
 * gems.
 */
#include "services/backend/BackendProgressMethods.h"

#include <algorithm>
#include <map>
#include <set>

#include "account/design/MiniGameInfos.h"
#include "account/game/GameConstants.h"
#include "account/game/MiniGames.h"
#include "account/player/ItemSet.h"
#include "account/progression/LevelUp.h"
#include "services/backend/BackendFreshAccount.h"
#include "services/backend/BackendSecrets.h"
#include "toolkit/qvDicTools.h"

namespace backend {

namespace {

using QuestState = Quests::QuestState;
using Progress = BackendProgressMethods::Progress;

constexpr int kGems = static_cast<int>(GameItem::Currency::Real);

// An unknown or empty name gives -1, the same value that stands for the whole battle in the
// allowance keys.
int MiniGameOfName(const std::string& sName) {
  const auto miniGame = qvEnumFromName<MiniGames>(sName);
  return miniGame ? static_cast<int>(*miniGame) : -1;
}

// The client sends the flag as the text "1" or "0".
bool IsOn(const qvJsonObjectPtr& params, const char* sKey) {
  const qvJsonValue value = qvDicTools::GetValue(params, sKey);
  // Text other than "1" is off, "true" included; a real JSON boolean is taken as it is.
  if (const std::string* sText = value.AsString()) return *sText == "1";
  if (const bool* bValue = value.AsBoolean()) return *bValue;
  return false;
}

std::optional<Progress> ReadProgress(const qvJsonObjectPtr& dic, int nMiniGameId) {
  const auto questType = qvEnumFromName<Quests::QuestType>(qvDicTools::GetValueString(dic, "questType", ""));
  // An unknown quest type yields no event, and the callers then leave it out instead of refusing
  // the report.
  if (!questType) return std::nullopt;
  return Progress{*questType, nMiniGameId, qvDicTools::GetValueInt32(dic, "nAddValue", 0)};
}

// A running quest as the client counts it; true when the events changed it.
bool Apply(Quests::QuestRunning& running, const std::vector<Progress>& events) {
  // The change is found by comparing score and state before and after. Each event is offered to
  // the quest, which itself decides whether type and mini-game match.
  const int nScore = running.currentScore();
  const QuestState eState = running.questState();
  for (const Progress& event : events) running.CheckQuestComplete(event.questType, event.nMiniGameId, event.nAddValue);
  return running.currentScore() != nScore || running.questState() != eState;
}

// A best value (the quest keeps the highest) rather than a sum: a credit of it is not worn down.
bool IsBestValue(Quests::QuestType questType) {
  return questType == Quests::QuestType::scoreReached || questType == Quests::QuestType::gameUpgrade ||
         questType == Quests::QuestType::winInRow;
}

// What a report may count, by (quest type, mini-game); -1 stands for the whole battle.
class Allowance {
 public:
  using Key = std::pair<int, int>;

  void Add(Quests::QuestType questType, int nMiniGame, int nAmount) {
    if (nAmount <= 0) return;
    int& nLeft = m_amounts[{static_cast<int>(questType), nMiniGame}];
    // Two rounds of 30 and 50 points leave 80 to count for pointsWin, but 50 for scoreReached.
    nLeft = IsBestValue(questType) ? std::max(nLeft, nAmount) : nLeft + nAmount;
  }
  // How much of nAsked the event may count, taken from what is left.
  int Take(const Progress& event) {
    // The key must match exactly: an allowance for one mini-game doesn't cover a whole-battle
    // event, nor the other way round.
    const auto found = m_amounts.find({static_cast<int>(event.questType), event.nMiniGameId});
    if (found == m_amounts.end()) return 0;
    // A negative request is granted 0. With 80 left of a sum, a request for 50 gets 50 and leaves
    // 30 for the report's later events; a best value stays whole, so several events can use it.
    const int nGranted = std::clamp(event.nAddValue, 0, found->second);
    if (nGranted > 0) {
      m_used.insert(found->first);
      if (!IsBestValue(event.questType)) found->second -= nGranted;
    }
    return nGranted;
  }
  bool Used(const Key& key) const { return m_used.contains(key); }
  int Left(const Key& key) const {
    const auto found = m_amounts.find(key);
    return found == m_amounts.end() ? 0 : found->second;
  }

 private:
  std::map<Key, int> m_amounts;
  // The keys something was granted from. Allowed reads them to decide which battles to claim and
  // which credits to write back.
  std::set<Key> m_used;
};

// Lets objectives be counted by the same QuestRunning rules as quests. Only the fields the
// counting needs are filled in; the others keep their defaults.
Quests::QuestData ObjectiveAsQuest(const LevelUp::ObjectiveModel& model) {
  Quests::QuestData data;
  data.m_nMiniGameId = model.m_nMiniGameId;
  data.m_nGoalValue = model.m_nGoalValue;
  data.m_questType = model.m_questType;
  return data;
}

}  // namespace

BackendProgressMethods::BackendProgressMethods(BackendAccountStore& store, BackendBattles& battles)
    : m_store(store), m_battles(battles), m_view(store) {}

void BackendProgressMethods::RegisterOn(BackendDispatcher& dispatcher) {
  using Handler = BackendResult (BackendProgressMethods::*)(BackendCall&);
  const std::pair<const char*, Handler> methods[] = {
      {"quests.checkComplete", &BackendProgressMethods::CheckComplete},
      {"quests.checkArrayComplete", &BackendProgressMethods::CheckArrayComplete},
      {"quests.claimReward", &BackendProgressMethods::ClaimReward},
      {"quests.cancel", &BackendProgressMethods::Cancel},
      {"quests.askNewQuest", &BackendProgressMethods::AskNewQuest},
      {"progression.claimLevelWin", &BackendProgressMethods::ClaimLevelWin},
  };
  for (const auto& [sMethod, fnHandler] : methods)
    dispatcher.Register(sMethod, true,
                        [this, fnHandler = fnHandler](BackendCall& call) { return (this->*fnHandler)(call); });
}

// A level without a model gives an empty list.
std::vector<std::string> BackendProgressMethods::ObjectiveIds(int nLevel) {
  std::vector<std::string> ids;
  if (const LevelUp::LevelUpModelPtr model = LevelUp::GetLevelUpModel(nLevel))
    for (const LevelUp::ObjectiveModel& objective : model->objectives()) ids.push_back(objective.m_sId);
  return ids;
}

// Lets a later report count progress that no round shows. A credit already held for the same quest
// type and mini-game is merged with the new one rather than stored beside it.
void BackendProgressMethods::AddCredit(std::int32_t nUserId, Quests::QuestType questType, int nMiniGame, int nAmount) {
  if (nAmount <= 0) return;
  BackendCredit credit{static_cast<int>(questType), nMiniGame, 0};
  for (const BackendCredit& held : m_store.ProgressCredits(nUserId))
    if (held.nQuestType == credit.nQuestType && held.nMiniGame == nMiniGame) credit.nAmount = held.nAmount;
  // The sum is made in 64 bits, so it can't overflow before ClampAmount brings it back into range.
  credit.nAmount = IsBestValue(questType) ? std::max(credit.nAmount, nAmount)
                                          : ItemSet::ClampAmount(std::int64_t{credit.nAmount} + nAmount);
  m_store.SetProgressCredit(nUserId, credit);
}

// Returns the events that may be counted, or nullopt when one asks for more than the server can
// account for, which refuses the whole report. An empty list is not a refusal: there is just
// nothing to count.
std::optional<std::vector<Progress>> BackendProgressMethods::Allowed(std::int32_t nUserId,
                                                                     const std::vector<Progress>& events) {
  using QuestType = Quests::QuestType;
  constexpr int kWholeBattle = -1;
  Allowance allowance;
  // Each round reported since the last report: its own events.
  std::set<std::int32_t> battles;
  // The rounds are taken before the check below can fail, so this relies on a refusal rolling the
  // call back, as AskNewQuest does for its price.
  for (const BackendRound& round : m_battles.TakeUncountedRounds(nUserId)) {
    allowance.Add(QuestType::gamePlayed, round.nGameType, 1);
    // While the opponent's score is missing the round may still be a win, so a win is allowed for
    // it. A draw is not one.
    if (!round.nOpponentScore || round.nScore > *round.nOpponentScore)
      allowance.Add(QuestType::gameWin, round.nGameType, 1);
    allowance.Add(QuestType::pointsWin, round.nGameType, round.nScore);
    allowance.Add(QuestType::scoreReached, round.nGameType, round.nScore);
    allowance.Add(QuestType::goodActionDone, round.nGameType, round.nGoodActions);
    // A set, so that several rounds of one battle bring its whole-battle events once. A battle
    // already claimed for progress brings none.
    if (!m_battles.Claimed(round.nBattleId, nUserId, BackendBattles::kBattleProgress)) battles.insert(round.nBattleId);
  }
  // Once per battle, the battle's own events.
  for (const std::int32_t nBattleId : battles) {
    allowance.Add(QuestType::gamePlayed, kWholeBattle, 1);
    allowance.Add(QuestType::gameWin, kWholeBattle, 1);
    allowance.Add(QuestType::scoreReached, kWholeBattle, m_battles.TotalScore(nBattleId, nUserId));
  }
  // Credits come on top of what the rounds allow. The list is kept, as the used ones are written
  // back at the end.
  const std::vector<BackendCredit> credits = m_store.ProgressCredits(nUserId);
  for (const BackendCredit& credit : credits)
    allowance.Add(static_cast<QuestType>(credit.nQuestType), credit.nMiniGame, credit.nAmount);

  std::vector<Progress> allowed;
  for (Progress event : events) {
    const int nAsked = event.nAddValue;
    event.nAddValue = allowance.Take(event);
    // With 3 left, a request for 5 is granted 3 and so refuses the report. A request for -5 is
    // granted 0, passes this test and is dropped by the next.
    if (event.nAddValue < nAsked) return std::nullopt;
    if (event.nAddValue > 0) allowed.push_back(event);
  }
  // The battles are claimed only if a whole-battle event was counted. A report of single rounds
  // leaves them open, so that a later round of the same battle can still bring those events.
  const bool bBattleCounted = allowance.Used({static_cast<int>(QuestType::gamePlayed), kWholeBattle}) ||
                              allowance.Used({static_cast<int>(QuestType::gameWin), kWholeBattle}) ||
                              allowance.Used({static_cast<int>(QuestType::scoreReached), kWholeBattle});
  if (bBattleCounted)
    for (const std::int32_t nBattleId : battles) m_battles.Claim(nBattleId, nUserId, BackendBattles::kBattleProgress);
  for (BackendCredit credit : credits) {
    const Allowance::Key key{credit.nQuestType, credit.nMiniGame};
    if (!allowance.Used(key)) continue;
    // A best-value credit is spent whole by one use, while a sum keeps its remainder: with no
    // round adding to its key, a credit of 3 of which 1 was used is stored as 2. Unused credits
    // were skipped above and stay as they are.
    credit.nAmount = IsBestValue(static_cast<QuestType>(credit.nQuestType)) ? 0 : allowance.Left(key);
    m_store.SetProgressCredit(nUserId, credit);
  }
  return allowed;
}

// Objectives are counted in any case, quests only when asked; otherwise "questUpdate" is still
// sent, as an empty list. The outer "progressionUpdate" holds an object with a list of the same
// name and the level's state.
qvJsonObjectPtr BackendProgressMethods::Count(std::int32_t nUserId, const std::vector<Progress>& events, bool bQuests) {
  return JsonObject({{"questUpdate", bQuests ? CountQuests(nUserId, events) : qvMakeJsonList()},
                     {"progressionUpdate", CountObjectives(nUserId, events)}});
}

BackendResult BackendProgressMethods::CountReport(BackendCall& call, const std::vector<Progress>& events) {
  // Nothing is counted before the whole report has passed, so a refusal reaches neither quests nor
  // objectives.
  const std::optional<std::vector<Progress>> allowed = Allowed(call.nUserId, events);
  if (!allowed) return BackendResult::Error(BackendError::OperationDenied, "more progress than the server saw");
  return BackendResult::Ok(Count(call.nUserId, *allowed, IsOn(call.params, "bUpdateDailyQuests")));
}

qvJsonListPtr BackendProgressMethods::CountQuests(std::int32_t nUserId, const std::vector<Progress>& events) {
  auto updates = qvMakeJsonList();
  for (BackendQuest quest : m_store.Quests(nUserId)) {
    const Quests::QuestDataPtr data = Quests::GetQuestData(quest.sQuestId);
    // A stored quest whose id has no data can't be counted; it is left in place.
    if (!data) continue;
    Quests::QuestRunning running(quest.nQuestId, *data, quest.nValue, static_cast<QuestState>(quest.nState));
    // Only quests that the events changed are stored and sent back.
    if (!Apply(running, events)) continue;
    quest.nValue = running.currentScore();
    quest.nState = static_cast<int>(running.questState());
    m_store.UpdateQuest(nUserId, quest);
    updates->emplace_back(
        JsonObject({{"nQuestId", quest.nQuestId}, {"eState", quest.nState}, {"nScore", quest.nValue}}));
  }
  return updates;
}

qvJsonObjectPtr BackendProgressMethods::CountObjectives(std::int32_t nUserId, const std::vector<Progress>& events) {
  BackendEconomy economy = m_store.Load(nUserId);
  const LevelUp::LevelUpModelPtr level = LevelUp::GetLevelUpModel(economy.nLevel);
  auto updates = qvMakeJsonList();
  // Starts false for a level without a model or without objectives, so such a level is not marked
  // complete here.
  bool bComplete = level != nullptr && !level->objectives().empty();
  for (BackendScore objective : m_store.Objectives(nUserId)) {
    const LevelUp::ObjectiveModel* model = level ? level->GetObjectiveModel(objective.sId) : nullptr;
    // A stored objective that the level's model doesn't have is passed over and doesn't hold the
    // level back.
    if (model == nullptr) continue;
    // The store keeps only a value for an objective, so the state QuestRunning needs is derived
    // from the goal.
    const bool bMet = objective.nValue >= model->m_nGoalValue;
    Quests::QuestRunning running(0, ObjectiveAsQuest(*model), objective.nValue,
                                 bMet ? QuestState::finish : QuestState::inProgress);
    if (Apply(running, events)) {
      objective.nValue = running.currentScore();
      m_store.SetObjective(nUserId, objective);
      updates->emplace_back(JsonObject({{"sObjectiveId", objective.sId}, {"nScore", objective.nValue}}));
    }
    // Also tested for objectives that didn't change, since the level needs each of them. With
    // goals 5 and 3 and values 5 and 2 it stays incomplete.
    bComplete = bComplete && objective.nValue >= model->m_nGoalValue;
  }
  economy.bLevelComplete = bComplete;
  m_store.Save(nUserId, economy);
  return JsonObject({{"progressionUpdate", updates}, {"levelComplete", bComplete}});
}

BackendResult BackendProgressMethods::CheckComplete(BackendCall& call) {
  // This call gives the mini-game by name, where the entries of CheckArrayComplete give its
  // number.
  const auto event = ReadProgress(call.params, MiniGameOfName(qvDicTools::GetValueString(call.params, "miniGame", "")));
  std::vector<Progress> events;
  // Without a readable event the report still goes through with an empty list, and the reply
  // carries the level's current state.
  if (event) events.push_back(*event);
  return CountReport(call, events);
}

BackendResult BackendProgressMethods::CheckArrayComplete(BackendCall& call) {
  std::vector<Progress> events;
  if (const qvJsonListPtr list = qvDicTools::GetValueList(call.params, "quests")) {
    for (const qvJsonValue& entry : *list) {
      const qvJsonObjectPtr dic = entry.AsObject();
      if (!dic) continue;
      // An entry without "miniGameId" counts for the whole battle. Entries that can't be read are
      // skipped and the others are still counted.
      if (const auto event = ReadProgress(dic, qvDicTools::GetValueInt32(dic, "miniGameId", -1)))
        events.push_back(*event);
    }
  }
  return CountReport(call, events);
}

// Searches only the quests of this account, so an id that belongs to another account's quest is
// not found.
std::optional<BackendQuest> BackendProgressMethods::FindQuest(std::int32_t nUserId, std::int32_t nQuestId) const {
  for (const BackendQuest& quest : m_store.Quests(nUserId))
    if (quest.nQuestId == nQuestId) return quest;
  return std::nullopt;
}

BackendResult BackendProgressMethods::ClaimReward(BackendCall& call) {
  const std::int32_t nQuestId = qvDicTools::GetValueInt32(call.params, "nQuestId", -1);
  const auto quest = FindQuest(call.nUserId, nQuestId);
  const Quests::QuestDataPtr data = quest ? Quests::GetQuestData(quest->sQuestId) : nullptr;
  // The data test comes first because it also covers a missing quest, which must not be
  // dereferenced.
  if (!data || quest->nState != static_cast<int>(QuestState::finish))
    return BackendResult::Error(BackendError::OperationDenied, "no such finished quest");
  m_store.GrantItem(
      call.nUserId,
      GameItem(data->m_rewardType, data->m_nRewardIndex, data->m_nRewardValue, GameItem::ItemSource::Quest, -1, "", ""),
      call.nNow);
  // Removing the quest is what makes a second claim of the same reward fail.
  m_store.RemoveQuest(call.nUserId, nQuestId);
  // The client counts the claim as a step of its other quests.
  AddCredit(call.nUserId, Quests::QuestType::questComplete, -1, 1);
  return BackendResult::Ok(JsonObject({{"nQuestId", nQuestId}}));
}

BackendResult BackendProgressMethods::Cancel(BackendCall& call) {
  const std::int32_t nQuestId = qvDicTools::GetValueInt32(call.params, "nQuestId", -1);
  // Unlike a claim, a cancel gives neither the reward nor a questComplete credit.
  if (!FindQuest(call.nUserId, nQuestId))
    return BackendResult::Error(BackendError::OperationDenied, "no such running quest");
  m_store.RemoveQuest(call.nUserId, nQuestId);
  return BackendResult::Ok(JsonObject({{"nQuestId", nQuestId}}));
}

// Picks one of the quests the account doesn't hold yet, by a random index. The held quests are
// read from the store on each call, so a drawn quest has to be stored before the next draw or it
// could come up again.
std::optional<std::string> BackendProgressMethods::DrawQuest(std::int32_t nUserId) const {
  std::vector<std::string> candidates;
  const std::vector<BackendQuest> running = m_store.Quests(nUserId);
  for (const auto& [sId, data] : Quests::QUESTS_DICTIONARY()) {
    const bool bRunning = std::any_of(running.begin(), running.end(),
                                      [&sId = sId](const BackendQuest& quest) { return quest.sQuestId == sId; });
    if (!bRunning) candidates.push_back(sId);
  }
  // Also keeps RandomBelow from being called with 0.
  if (candidates.empty()) return std::nullopt;
  return candidates[RandomBelow(static_cast<std::uint32_t>(candidates.size()))];
}

qvJsonListPtr BackendProgressMethods::RenewQuests(std::int32_t nUserId, std::int64_t nNow) {
  auto added = qvMakeJsonList();
  BackendEconomy economy = m_store.Load(nUserId);
  // Before the renewal time nothing is added, however many slots are free.
  if (nNow < economy.nQuestRenewalAt) return added;
  const std::vector<int> spots = LevelUp::GetLevelQuestSpot();
  // One slot for each spot level the account has reached: with spots at levels 1, 5 and 10, level
  // 6 has two.
  const auto nSlots = std::count_if(spots.begin(), spots.end(), [&](int nLevel) { return nLevel <= economy.nLevel; });
  // Counted in signed numbers because an account can hold more quests than slots, as AskNewQuest
  // adds one without looking at the slots. The count is then negative and the loop doesn't run.
  for (auto nOpen = nSlots - static_cast<std::int64_t>(m_store.Quests(nUserId).size()); nOpen > 0; --nOpen) {
    const std::optional<std::string> sQuestId = DrawQuest(nUserId);
    if (!sQuestId) break;
    added->emplace_back(BackendAccountView::Quest(m_store.AddQuest(nUserId, *sQuestId)));
  }
  // The next renewal is counted from now, not from the time that was due, so a long absence
  // doesn't bring several renewals in a row. It moves on even when no quest was added.
  economy.nQuestRenewalAt = nNow + BackendFreshAccount::nQuestRenewalSeconds;
  m_store.Save(nUserId, economy);
  return added;
}

BackendResult BackendProgressMethods::AskNewQuest(BackendCall& call) {
  // The price is taken before the draw. On a refusal the reply also carries the account's
  // inventory.
  if (!m_store.Spend(call.nUserId, GameItem::ItemType::Currency, kGems, GameConstants::ASKNEWQUEST_COST)) {
    BackendResult refusal = BackendResult::Error(BackendError::LackCurrency, "a new quest costs 50 gems");
    refusal.params->Set("sInventory", m_store.Inventory(call.nUserId));
    return refusal;
  }
  const std::optional<std::string> sQuestId = DrawQuest(call.nUserId);
  // The refusal rolls the price back with the rest of the call.
  if (!sQuestId) return BackendResult::Error(BackendError::OperationDenied, "every quest is running");
  auto quests = qvMakeJsonList();
  quests->emplace_back(BackendAccountView::Quest(m_store.AddQuest(call.nUserId, *sQuestId)));
  // Read only for the remaining time: a bought quest doesn't move the next renewal.
  const BackendEconomy economy = m_store.Load(call.nUserId);
  return BackendResult::Ok(
      JsonObject({{"quests", quests}, {"questsRemainTime", BackendAccountView::QuestsRemainTime(economy, call.nNow)}}));
}

BackendResult BackendProgressMethods::ClaimLevelWin(BackendCall& call) {
  BackendEconomy economy = m_store.Load(call.nUserId);
  const int nLevel = qvDicTools::GetValueInt32(call.params, "nLevel", -1);
  // The client must name the level it claims. A repeat of a claim that went through is refused, as
  // the level has then risen and the flag is cleared.
  if (!economy.bLevelComplete || nLevel != economy.nLevel)
    return BackendResult::Error(BackendError::OperationDenied, "the level is not complete");
  auto itemsGet = qvMakeJsonList();
  if (const LevelUp::LevelUpModelPtr model = LevelUp::GetLevelUpModel(nLevel)) {
    // Each item is copied, so that setting its source doesn't alter the level model's own list.
    for (GameItem item : model->itemsGet()) {
      item.SetSource(GameItem::ItemSource::LevelUp);
      m_store.GrantItem(call.nUserId, item, call.nNow);
      itemsGet->emplace_back(BackendAccountView::Item(item));
    }
  }
  economy.nLevel = nLevel + 1;
  economy.bLevelComplete = false;
  for (int nGame = 0; nGame < MiniGameCatalogue::miniGameCount; ++nGame) {
    const int nUnlock = MiniGameInfos::GetMinigameUnlockLevel(nGame);
    // Opens a game by setting its bit: game 3 with unlock level 5 adds 1 << 3, which is 8, once
    // level 5 is reached. All games are tested, not just those of the new level, so a bit that was
    // missing is filled in; no bit is cleared. A negative unlock level is passed over.
    if (nUnlock >= 0 && nUnlock <= economy.nLevel) economy.xAvailableGame |= 1 << nGame;
  }
  m_store.Save(call.nUserId, economy);
  // Must come before the reply, which reads the objectives back from the store. If the new level
  // has no model, the list set here is empty.
  m_store.SetObjectives(call.nUserId, ObjectiveIds(economy.nLevel));
  return BackendResult::Ok(JsonObject({{"nLevel", economy.nLevel},
                                       {"aItemsGet", itemsGet},
                                       {"xAvailableGame", economy.xAvailableGame},
                                       {"objectives", m_view.Objectives(call.nUserId)}}));
}

}  // namespace backend
