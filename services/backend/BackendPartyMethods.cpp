/*
 * Answers the client's party calls with the schedule, a leaderboard, a score update or the handing
 * out of rank rewards. Scores and ranks are kept by the schedule, while the battles decide whether
 * points may be added and how many. A score update finds the running party, picks an unclaimed
 * battle, caps the points, claims the battle and adds the score, and only then builds the reply,
 * so that it shows the new standing. Rank rewards travel as inbox messages, not in the reply.
 */
#include "services/backend/BackendPartyMethods.h"

#include <algorithm>

#include "account/game/BattleType.h"
#include "account/party/PartyManager.h"
#include "services/backend/BackendAccountView.h"
#include "services/backend/BackendFreshAccount.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace backend {

namespace {

using PartyType = PartyTypes::PartyType;

constexpr int kRewardTypePartyRank = 0;

// Dates go out as unsigned 32-bit integers, the type the client reads them as.
std::uint32_t Date(std::int64_t nDate) {
  // Clamped rather than just cast: a negative date goes out as 0 and one past the 32-bit range as
  // its maximum, where a cast would wrap to an unrelated date.
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(nDate, 0, UINT32_MAX));
}

// The rank range a rank falls in: ranges follow each other in list order.
const PartyData::LeaderboardRewardModel* RangeOf(const PartyData::RewardList& ranges, int nRank) {
  // Only the end rank is tested, so the list must run from the best ranks down. With ends 1, 3 and
  // 10, rank 2 fails the first range and gets the second, and rank 11 gets null. The result points
  // into the caller's list and is valid only as long as that list.
  for (const auto& range : ranges)
    if (nRank <= range.m_nEndRank) return &range;
  return nullptr;
}

}  // namespace

BackendPartyMethods::BackendPartyMethods(BackendDatabase& database, BackendAccountStore& store,
                                         BackendSchedule& schedule, BackendBattles& battles)
    : m_database(database), m_store(store), m_schedule(schedule), m_battles(battles) {}

void BackendPartyMethods::RegisterOn(BackendDispatcher& dispatcher) {
  using Handler = BackendResult (BackendPartyMethods::*)(BackendCall&);
  const std::pair<const char*, Handler> methods[] = {
      {"party.updatePartyList", &BackendPartyMethods::UpdatePartyList},
      {"party.getRanking", &BackendPartyMethods::GetRanking},
      {"party.updateScore", &BackendPartyMethods::UpdateScore},
      {"party.checkRankPreviousParty", &BackendPartyMethods::CheckRankPreviousParty},
  };
  // The handler pointer is copied into the closure, since the table is a local that is gone when
  // this method returns.
  for (const auto& [sMethod, fnHandler] : methods)
    dispatcher.Register(sMethod, true,
                        [this, fnHandler = fnHandler](BackendCall& call) { return (this->*fnHandler)(call); });
}

// The ceiling UpdateScore puts on one battle's points. It depends on the party's type, and an
// unknown model counts as type none and gives 0.
int BackendPartyMethods::MaxScoreAdd(const std::string& sModelId, const BackendBattle& battle,
                                     std::int32_t nUserId) const {
  const PartyManager::PartyDataPtr model = PartyManager::GetPartyData(sModelId);
  // A victory's points only for a battle its scores show won; before the other side's last score
  // is in, a defeat's.
  const bool bWon = m_battles.Outcome(battle.nBattleId, nUserId).value_or(false);
  switch (model ? model->m_type : PartyType::none) {
    case PartyType::champion:
      // A win in any other kind of battle gives nothing to a champion party.
      return battle.nBattleType == static_cast<int>(BattleType::champion) && bWon ? kMaxChampionWins : 0;
    case PartyType::gold:
      // An undecided battle is treated as lost here: the ceiling is 40 until the outcome shows a
      // win, then 100.
      return bWon ? kMaxGoldPoints : kGoldPointsDefeat;
    case PartyType::maxPoints:
      // The player's own total, won or lost.
      return m_battles.TotalScore(battle.nBattleId, nUserId);
    case PartyType::none:
      break;
  }
  return 0;
}

// Counts the steps whose threshold the score has reached, whatever their order: with steps at 10,
// 50 and 100, a score of 50 gives 2. A model without steps gives 0.
int BackendPartyMethods::StepsReached(const std::string& sModelId, int nScore) {
  const PartyManager::PartyDataPtr model = PartyManager::GetPartyData(sModelId);
  if (!model || !model->m_stepsInfos) return 0;
  return static_cast<int>(std::count_if(model->m_stepsInfos->begin(), model->m_stepsInfos->end(),
                                        [nScore](const auto& step) { return step.m_nScoreValue <= nScore; }));
}

// The level is worked out from the score on each call and not read from the score record, so it
// follows a change of the model's steps.
qvJsonObjectPtr BackendPartyMethods::Party(const BackendScheduled& party, std::int32_t nUserId) const {
  const BackendPartyScore score = m_schedule.Score(party.nId, nUserId);
  return JsonObject({{"nPartyId", party.nId},
                     {"sPartyModelId", party.sModelId},
                     {"begin", Date(party.nBegin)},
                     {"end", Date(party.nEnd)},
                     {"nScore", score.nScore},
                     {"nLevel", StepsReached(party.sModelId, score.nScore)},
                     {"nRank", m_schedule.RankOf(party.nId, nUserId)},
                     {"bGold", m_store.HasGoldenTicket(nUserId, party.nId)},
                     {"nGamePlayed", score.nGamePlayed},
                     {"sParam", party.sParam}});
}

qvJsonListPtr BackendPartyMethods::PartyList(std::int32_t nUserId, std::int64_t nNow) const {
  auto list = qvMakeJsonList();
  // A missing party leaves no placeholder: without a current or next one, the previous party is
  // the first entry.
  if (const auto current = m_schedule.CurrentOrNextParty(nNow)) list->emplace_back(Party(*current, nUserId));
  if (const auto previous = m_schedule.PreviousParty(nNow)) list->emplace_back(Party(*previous, nUserId));
  return list;
}

qvJsonListPtr BackendPartyMethods::EventList(std::int64_t nNow) const {
  auto list = qvMakeJsonList();
  if (const auto event = m_schedule.CurrentOrNextEvent(nNow)) {
    list->emplace_back(JsonObject({{"nEventId", event->nId},
                                   {"sEventModelId", event->sModelId},
                                   {"begin", Date(event->nBegin)},
                                   {"end", Date(event->nEnd)}}));
  }
  return list;
}

qvJsonObjectPtr BackendPartyMethods::Leaderboard(std::int32_t nPartyId, std::int32_t nUserId) const {
  const std::vector<BackendPartyScore> ranking = m_schedule.Ranking(nPartyId);
  auto rows = qvMakeJsonList();
  // Stays -1 when the account is not in the ranking; otherwise a position counted from 0, as
  // "rank" in the rows is.
  int nBoardPos = -1;
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    if (ranking[i].nUserId == nUserId) nBoardPos = static_cast<int>(i);
    // Goes on instead of stopping, because the caller's own position may lie below the rows that
    // are sent. The account loads below are skipped for those places.
    if (i >= kLeaderboardSize) continue;
    const auto account = m_database.FindAccount(ranking[i].nUserId);
    const BackendPlayer player = m_store.LoadPlayer(ranking[i].nUserId);
    // A ranked account that can't be found keeps its row, with an empty name, so the places after
    // it don't shift.
    rows->emplace_back(JsonObject({{"sPlayerName", account ? account->sName : ""},
                                   {"nLevel", m_store.Load(ranking[i].nUserId).nLevel},
                                   {"nScore", ranking[i].nScore},
                                   {"sTitleId", player.sTitleId},
                                   {"sBlasonId", player.sBlasonId},
                                   {"rank", static_cast<int>(i)},
                                   {"nUserId", ranking[i].nUserId}}));
  }
  return JsonObject({{"leaderBoard", rows}, {"boardPos", nBoardPos}});
}

BackendResult BackendPartyMethods::UpdatePartyList(BackendCall& call) {
  return BackendResult::Ok(
      JsonObject({{"party", PartyList(call.nUserId, call.nNow)}, {"events", EventList(call.nNow)}}));
}

BackendResult BackendPartyMethods::GetRanking(BackendCall& call) {
  const std::int32_t nPartyId = qvDicTools::GetValueInt32(call.params, "partyId", -1);
  // Any party the schedule knows will do, running or not. A missing "partyId" reads as -1.
  if (!m_schedule.FindParty(nPartyId)) return BackendResult::Error(BackendError::OperationDenied, "no such party");
  return BackendResult::Ok(Leaderboard(nPartyId, call.nUserId));
}

BackendResult BackendPartyMethods::UpdateScore(BackendCall& call) {
  const std::int32_t nPartyId = qvDicTools::GetValueInt32(call.params, "partyId", -1);
  const auto party = m_schedule.FindParty(nPartyId);
  if (!party || !party->IsRunning(call.nNow))
    return BackendResult::Error(BackendError::OperationDenied, "no such running party");
  const int nAsked = qvDicTools::GetValueInt32(call.params, "addValue", 0);
  // The client doesn't say which battle it scores: the server looks for one within the party's own
  // dates that has not yet been claimed for party points.
  const std::optional<BackendBattle> battle =
      m_battles.LatestUnclaimed(call.nUserId, BackendBattles::kPartyPoints, party->nBegin, party->nEnd);
  if (!battle) return BackendResult::Error(BackendError::OperationDenied, "no battle of this party to score");
  const int nMost = MaxScoreAdd(party->sModelId, *battle, call.nUserId);
  // Sent before the other side's last score may have come: a victory's points are then cut to
  // what the battle's reports show so far, and answered, since the device waits for this reply.
  const bool bOpen = !m_battles.Outcome(battle->nBattleId, call.nUserId).has_value();
  // Example in a gold party: 100 points asked for a battle still open are cut to 40 and accepted,
  // but the same 100 after a known defeat are refused. A negative amount is refused in both cases.
  if (nAsked < 0 || (nAsked > nMost && !bOpen))
    return BackendResult::Error(BackendError::OperationDenied, "more points than the battle gives");
  const int nAdd = std::min(nAsked, nMost);
  // The claim is made even when 0 points are added, so the battle can't back a second call.
  m_battles.Claim(battle->nBattleId, call.nUserId, BackendBattles::kPartyPoints);
  // Must be read before AddScore, or the reply would give the new rank as the previous one.
  const int nPreviousRank = m_schedule.RankOf(nPartyId, call.nUserId);
  m_schedule.AddScore(nPartyId, call.nUserId, nAdd);
  const BackendPartyScore score = m_schedule.Score(nPartyId, call.nUserId);
  qvJsonObjectPtr reply = Leaderboard(nPartyId, call.nUserId);
  reply->Set("nPartyId", nPartyId);
  reply->Set("nScore", score.nScore);
  reply->Set("nRanking", m_schedule.RankOf(nPartyId, call.nUserId));
  reply->Set("nPreviousRanking", nPreviousRank);
  reply->Set("nLevel", StepsReached(party->sModelId, score.nScore));
  return BackendResult::Ok(reply);
}

BackendResult BackendPartyMethods::CheckRankPreviousParty(BackendCall& call) {
  const auto party = m_schedule.PreviousParty(call.nNow);
  const int nRank = party ? m_schedule.RankOf(party->nId, call.nUserId) : 0;
  // The order of the tests matters: without a previous party the rank is 0, which ends the call
  // before party is dereferenced, and an unranked account doesn't reach TakeRankRewards.
  if (nRank == 0 || !m_schedule.TakeRankRewards(party->nId, call.nUserId)) return BackendResult::Ok(nullptr);
  const PartyManager::PartyDataPtr model = PartyManager::GetPartyData(party->sModelId);
  const auto* range = model && model->m_rewardInfos ? RangeOf(*model->m_rewardInfos, nRank) : nullptr;
  // A rank beyond the last range, or a model without rewards, ends in the same empty success as
  // the other cases.
  if (range == nullptr) return BackendResult::Ok(nullptr);
  // One reward message per item, as the inbox shows and grants them one by one.
  for (const GameItem& item : range->m_itemRewards) {
    const qvJsonObjectPtr record =
        BackendAccountView::RewardMessage(item, call.nUserId, call.nNow, kRewardTypePartyRank, std::to_string(nRank));
    m_store.AddMessage(call.nUserId, qvJSON::Serialize(qvJsonValue(record), false));
  }
  return BackendResult::Ok(nullptr);
}

}  // namespace backend
