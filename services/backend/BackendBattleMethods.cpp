/*
 * Carries a battle from its creation to its pay. Creating or joining uses up a launch charged
 * earlier; rounds are then added, each side's score is recorded once per round, and the end of
 * battle pays each player once. The scores on record decide who won, not the client's claim. A win
 * claimed before the result is known is paid as a defeat and held open, and each score recorded
 * later tries to settle it. Battles and rounds live in BackendBattles, what a player owns in the
 * account store, and running events and parties come from the schedule.
 */
#include "services/backend/BackendBattleMethods.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

#include "account/design/MiniGameLevels.h"
#include "account/design/TutorialManager.h"
#include "account/game/BattleType.h"
#include "account/game/MiniGames.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/MiniGameStats.h"
#include "services/backend/BackendAccountView.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvParseTools.h"

namespace backend {

namespace {

// The "nPlayerId" that marks a bot's score. It is compared as text; SetScore records nothing for
// other ids.
constexpr const char* kBotPlayer = "-1";
// AddItem takes the currency as a plain index, hence the cast.
constexpr int kCoins = static_cast<int>(GameItem::Currency::Virtual);
// The statistic a mini-game counts its good actions under.
constexpr int kGoodActionsStat = 0;

// The report's statistics: {"0": n, ...} by statistic number.
std::map<int, int> ReadStats(const qvJsonObjectPtr& params) {
  // A missing or null "dic" is an empty report and not an error.
  std::map<int, int> stats;
  const qvJsonValue* value = params->Find("dic");
  if (value == nullptr || value->IsNull()) return stats;
  const qvJsonObjectPtr dic = value->AsObject();
  // Thrown while SetScoreAndStats is still reading its parameters, before it has recorded
  // anything.
  if (!dic) throw std::runtime_error("dic is not an object");
  for (const auto& [sKey, value] : *dic) {
    // A key that is not a number falls back to -1 and is skipped along with negative ones: "2" is
    // statistic 2, "abc" is dropped.
    const int nStat = qvParseTools::ParseIntSafe(sKey, -1);
    if (nStat >= 0) stats[nStat] = qvDicTools::GetValueInt32(dic, sKey, 0);
  }
  return stats;
}

// Takes a JSON boolean as it is and otherwise reads a number, where anything but 0 is on. A
// missing key is off.
bool IsOn(const qvJsonObjectPtr& params, const char* sKey) {
  const qvJsonValue value = qvDicTools::GetValue(params, sKey);
  if (const bool* bValue = value.AsBoolean()) return *bValue;
  return qvDicTools::GetValueInt32(params, sKey, 0) != 0;
}

// What a round can score at most, by the design tables: a good action is worth the points of the
// mini-game's top level (the equaliser and the bots' level offsets reach it), doubled by each
// player's double-points joker, times the largest single-action coefficient (a perfect pick, a
// gold target, the rarest candy), for as many scoring actions as a round's 30 seconds hold at ten
// a second.
constexpr int kMostPointMultiplier = 4;
constexpr int kMostActionCoefficient = 3;
constexpr int kMostScoringActions = 300;

// The most a round of any mini-game gives.
int MostAnyRoundScore();

// Depends on normal being the first and tutorial the last enumerator: a battle type added outside
// that range is refused until this test is changed.
bool IsBattleType(int nBattleType) {
  return nBattleType >= static_cast<int>(BattleType::normal) && nBattleType <= static_cast<int>(BattleType::tutorial);
}

}  // namespace

BackendBattleMethods::BackendBattleMethods(BackendBattles& battles, BackendAccountStore& store,
                                           const BackendSchedule& schedule)
    : m_battles(battles), m_store(store), m_schedule(schedule) {}

// The handlers registered here hold this object's address, so it must live as long as the
// dispatcher may call them.
void BackendBattleMethods::RegisterOn(BackendDispatcher& dispatcher) {
  using Handler = BackendResult (BackendBattleMethods::*)(BackendCall&);
  const std::pair<const char*, Handler> methods[] = {
      {"battle.createBattle", &BackendBattleMethods::CreateBattle},
      {"battle.joinBattle", &BackendBattleMethods::JoinBattle},
      {"battle.endBattle", &BackendBattleMethods::EndBattle},
      {"battle.tellBattleEnded", &BackendBattleMethods::TellBattleEnded},
      {"battle.createMiniGame", &BackendBattleMethods::CreateMiniGame},
      {"battle.setScore", &BackendBattleMethods::SetScore},
      {"battle.setScoreAndStats", &BackendBattleMethods::SetScoreAndStats},
      {"battle.kickClient", &BackendBattleMethods::KickClient},
      {"battle.changeServer", &BackendBattleMethods::ChangeServer},
  };
  // The inner copy of fnHandler is needed because the table is local and gone once this method
  // returns.
  for (const auto& [sMethod, fnHandler] : methods)
    dispatcher.Register(sMethod, true,
                        [this, fnHandler = fnHandler](BackendCall& call) { return (this->*fnHandler)(call); });
}

// The upper limit that reported scores and statistics are held to. With a top level of 5 points it
// is 5 * 4 * 3 * 300 = 18000. An unknown mini-game gives 0, so no positive score passes for it.
// The product fits an int as long as the top points stay below about 596,000.
int BackendBattleMethods::MostRoundScore(int nGameType) {
  if (!MiniGameCatalogue::IsMiniGame(nGameType)) return 0;
  const MiniGameLevels::LevelList& levels = MiniGameLevels::GetLevels(nGameType);
  int nTopPoints = 0;
  // Takes the largest value instead of the last level's, so the order of the list does not matter;
  // an empty list gives 0.
  for (const auto& level : levels) nTopPoints = std::max(nTopPoints, level.nPoints);
  return nTopPoints * kMostPointMultiplier * kMostActionCoefficient * kMostScoringActions;
}

namespace {

// For a score that comes without a round, and so without a mini-game to measure it by: the highest
// of all the limits.
int MostAnyRoundScore() {
  int nMost = 0;
  for (int nGame = 0; nGame < MiniGameCatalogue::miniGameCount; ++nGame)
    nMost = std::max(nMost, BackendBattleMethods::MostRoundScore(nGame));
  return nMost;
}

}  // namespace

// Progress counts unless the account stands on a tutorial step that turns it off. A tutorial id
// that matches no step, as when no step is found at all, counts as well.
bool BackendBattleMethods::CountsProgress(const BackendEconomy& economy) {
  const TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(economy.sTutoId, true);
  return !step || step->m_bUpdateProgression;
}

// Looks before it takes: a launch charged for another type of battle is left waiting for the
// battle it does cover. False means nothing was used up.
bool BackendBattleMethods::TakeLaunchFor(std::int32_t nUserId, int nBattleType) {
  const std::optional<BackendLaunch> launch = m_store.Launch(nUserId);
  if (!launch || !BackendBattles::Covers(*launch, nBattleType)) return false;
  m_store.TakeLaunch(nUserId);
  return true;
}

// The type is checked before the launch is taken, so a refused request costs the player nothing.
BackendResult BackendBattleMethods::CreateBattle(BackendCall& call) {
  const int battleType = qvDicTools::GetValueInt32(call.params, "battleType", 0);
  if (!IsBattleType(battleType)) return BackendResult::Error(BackendError::OperationDenied, "no such battle type");
  // Once a battle exists, the energy spent on it is no longer refundable.
  if (!TakeLaunchFor(call.nUserId, battleType))
    return BackendResult::Error(BackendError::OperationDenied, "no energy was charged for this battle");
  const std::int32_t nBattleId = m_battles.Create(battleType, call.nUserId, call.nNow);
  return BackendResult::Ok(JsonObject({{"id", nBattleId}, {"battleType", battleType}, {"partyGamePlayed", -1}}));
}

// Calling it again is harmless: someone already in the battle gets the same answer, even after the
// end, and pays no second launch.
BackendResult BackendBattleMethods::JoinBattle(BackendCall& call) {
  const std::int32_t nBattleId = qvDicTools::GetValueInt32(call.params, "nWebBattleId", -1);
  const std::optional<BackendBattle> battle = m_battles.Find(nBattleId);
  if (!battle) return BackendResult::Error(BackendError::OperationDenied, "no such battle");
  // Every device joins, the host included.
  if (m_battles.Plays(nBattleId, call.nUserId)) return BackendResult::Ok(nullptr);
  // The refusals that don't depend on the launch come before TakeLaunchFor, so a player turned
  // away from a full or finished battle keeps it.
  if (battle->bEnded) return BackendResult::Error(BackendError::OperationDenied, "the battle is over");
  if (m_battles.PlayerCount(nBattleId) >= BackendBattles::kMaxPlayers)
    return BackendResult::Error(BackendError::OperationDenied, "the battle has its two players");
  if (!TakeLaunchFor(call.nUserId, battle->nBattleType))
    return BackendResult::Error(BackendError::OperationDenied, "no energy was charged for this battle");
  m_battles.AddPlayer(nBattleId, call.nUserId);
  return BackendResult::Ok(nullptr);
}

// Either player may end the battle. That shuts out new players, KickClient and ChangeServer, but
// not the pay: TellBattleEnded does not ask whether the battle has ended.
BackendResult BackendBattleMethods::EndBattle(BackendCall& call) {
  const std::int32_t nBattleId = qvDicTools::GetValueInt32(call.params, "nBattleId", -1);
  if (!m_battles.Plays(nBattleId, call.nUserId))
    return BackendResult::Error(BackendError::OperationDenied, "not your battle");
  m_battles.End(nBattleId);
  return BackendResult::Ok(nullptr);
}

// The limit on rounds is asked for the calling player, not for the battle as a whole, so a player
// who takes over as host is measured by the rounds they created themselves.
BackendResult BackendBattleMethods::CreateMiniGame(BackendCall& call) {
  const std::int32_t nBattleId = qvDicTools::GetValueInt32(call.params, "nBattleId", -1);
  const int nGameType = qvDicTools::GetValueInt32(call.params, "nMiniGameType", -1);
  if (!MiniGameCatalogue::IsMiniGame(nGameType))
    return BackendResult::Error(BackendError::OperationDenied, "no such mini-game");
  if (!m_battles.Plays(nBattleId, call.nUserId))
    return BackendResult::Error(BackendError::OperationDenied, "not your battle");
  if (m_battles.RoundsCreatedBy(nBattleId, call.nUserId) >= BackendBattles::kMaxRounds)
    return BackendResult::Error(BackendError::OperationDenied, "the battle has all its rounds");
  return BackendResult::Ok(JsonObject({{"id", m_battles.AddMiniGame(nBattleId, nGameType, call.nUserId)}}));
}

// Adds a won game to the round winner's statistics. It is tried after each recorded score and does
// nothing until two are there to compare. The first entry is taken as the winner; an equal score
// is a draw, and a bot has no account to credit.
void BackendBattleMethods::SettleWin(std::int32_t nMiniGameId, int nGameType) {
  const auto scores = m_battles.TakeScoresToSettle(nMiniGameId);
  if (scores.size() < 2 || scores[0].second == scores[1].second || BackendBattles::IsBotKey(scores[0].first)) return;
  // A human's score is filed under the user id written as text, so parsing the key gives the
  // account back.
  const std::int32_t nWinnerId = qvParseTools::ParseIntSafe(scores[0].first, -1);
  const qvJsonObjectPtr stats = m_store.MiniGameStats(nWinnerId, nGameType);
  stats->Set("gameWon", qvDicTools::GetValueInt32(stats, "gameWon", 0) + 1);
  m_store.SetMiniGameStats(nWinnerId, nGameType, stats);
}

// The shared answer to a score, whether it was counted, sent again or ignored, so the client can't
// tell these apart.
BackendResult BackendBattleMethods::ScoreReply(std::int32_t nUserId) const {
  return BackendResult::Ok(JsonObject({{"xAvailableGame", m_store.Load(nUserId).xAvailableGame}}));
}

BackendResult BackendBattleMethods::SetScore(BackendCall& call) {
  // The bot's score, sent by the host; a human player's score comes with its statistics.
  const std::string sPlayer = qvDicTools::GetValueString(call.params, "nPlayerId", "");
  const std::int32_t nMiniGameId = qvDicTools::GetValueInt32(call.params, "nMiniGameId", -1);
  const int nScore = qvDicTools::GetValueInt32(call.params, "nScore", 0);
  // Holds the battle's id first and the mini-game's type second, and is empty when the round is
  // not one of the caller's.
  const auto miniGame = m_battles.MiniGameOf(nMiniGameId, call.nUserId);
  if (!miniGame) return BackendResult::Error(BackendError::OperationDenied, "not a round of your battle");
  if (nScore < 0 || nScore > MostRoundScore(miniGame->second))
    return BackendResult::Error(BackendError::OperationDenied, "more points than a round gives");
  // The order matters: for another player id RecordScore is not even called, and a bot score sent
  // twice fails there and settles nothing again. The bot's key is made from the host's id, which
  // keeps its score apart from the host's own.
  if (sPlayer == kBotPlayer && m_battles.RecordScore(nMiniGameId, BackendBattles::BotKey(call.nUserId), nScore)) {
    SettleWin(nMiniGameId, miniGame->second);
    SettleOpenWins(miniGame->first, call.nNow);
  }
  return ScoreReply(call.nUserId);
}

// Takes a human player's result for one round. All the refusals come before RecordScore, because a
// report recorded once is not processed again: one refused earlier can still be corrected and sent
// anew.
BackendResult BackendBattleMethods::SetScoreAndStats(BackendCall& call) {
  const std::int32_t nMiniGameId = qvDicTools::GetValueInt32(call.params, "nMiniGameId", -1);
  const int nScore = qvDicTools::GetValueInt32(call.params, "nScore", 0);
  const std::map<int, int> dic = ReadStats(call.params);
  const auto miniGame = m_battles.MiniGameOf(nMiniGameId, call.nUserId);
  if (!miniGame) return BackendResult::Error(BackendError::OperationDenied, "not a round of your battle");
  // The statistics count actions of the same round: none can pass what the round can score.
  const int nMost = MostRoundScore(miniGame->second);
  // Both limits belong to the range: with nMost at 18000, 0 and 18000 pass, -1 and 18001 don't.
  const auto outOfRound = [nMost](int nValue) { return nValue < 0 || nValue > nMost; };
  if (outOfRound(nScore) ||
      std::any_of(dic.begin(), dic.end(), [&](const auto& stat) { return outOfRound(stat.second); }))
    return BackendResult::Error(BackendError::OperationDenied, "more than a round gives");
  // Each player's report counts once, under the session's account whatever "nPlayerId" says; a
  // report sent again is answered as the first.
  if (!m_battles.RecordScore(nMiniGameId, std::to_string(call.nUserId), nScore)) return ScoreReply(call.nUserId);
  const int nGameType = miniGame->second;
  MiniGameStats stats(m_store.MiniGameStats(call.nUserId, nGameType));
  stats.UpdateStats(nScore, false, dic);
  // Must be stored before SettleWin, which loads the same dictionary, raises "gameWon" and saves
  // it. The other way round, this older copy would overwrite the win.
  m_store.SetMiniGameStats(call.nUserId, nGameType, stats.GetDictionary());
  SettleWin(nMiniGameId, nGameType);
  // This score may be the one that the other player's held win was waiting for.
  SettleOpenWins(miniGame->first, call.nNow);
  // What this round may count of quests and objectives, once the client reports its progress.
  const auto goodActions = dic.find(kGoodActionsStat);
  // A report without the good actions statistic counts as 0. The last argument is the negated
  // answer of CountsProgress, so the tutorial step at the time of the report decides and not a
  // later one.
  m_battles.RecordReport(nMiniGameId, call.nUserId, goodActions == dic.end() ? 0 : goodActions->second,
                         !CountsProgress(m_store.Load(call.nUserId)));
  // The client never reports its rules tutorials: a mini-game played is one whose rules were seen.
  BackendPlayer player = m_store.LoadPlayer(call.nUserId);
  // Sets the game's bit and keeps the others: game 3 adds 8, so a mask of 5 becomes 13, and
  // playing it again changes nothing.
  player.xMiniGameTuto |= 1 << nGameType;
  m_store.SavePlayer(call.nUserId, player);
  return ScoreReply(call.nUserId);
}

// The host reports that its client is gone, along with the score it had seen for them. The loss is
// recorded under the caller, for the round's own battle.
BackendResult BackendBattleMethods::KickClient(BackendCall& call) {
  const std::int32_t nMiniGameId = qvDicTools::GetValueInt32(call.params, "nMiniGameId", -1);
  const int nOpponentScore = qvDicTools::GetValueInt32(call.params, "nOpponentScore", 0);
  // The round the host held when it lost its client names the battle.
  const auto miniGame = m_battles.MiniGameOf(nMiniGameId, call.nUserId);
  if (!miniGame) return BackendResult::Error(BackendError::OperationDenied, "not a round of your battle");
  // Measured by the round's own mini-game, as for any other score.
  if (nOpponentScore < 0 || nOpponentScore > MostRoundScore(miniGame->second))
    return BackendResult::Error(BackendError::OperationDenied, "more points than a round gives");
  const std::optional<BackendBattle> battle = m_battles.Find(miniGame->first);
  if (!battle || battle->bEnded) return BackendResult::Error(BackendError::OperationDenied, "the battle is over");
  // A refusal here means a loss of this kind is on record already, and the later report does not
  // replace it.
  if (!m_battles.RecordLoss(battle->nBattleId, BackendBattles::kLostClient, call.nUserId, nOpponentScore, nMiniGameId))
    return BackendResult::Error(BackendError::OperationDenied, "the client was dropped already");
  return BackendResult::Ok(nullptr);
}

// The counterpart of KickClient: the remaining player reports the host as lost and carries on in
// its place. It names the battle and not a round, so membership is checked through Plays.
BackendResult BackendBattleMethods::ChangeServer(BackendCall& call) {
  const std::int32_t nBattleId = qvDicTools::GetValueInt32(call.params, "nBattleId", -1);
  const int nOpponentScore = qvDicTools::GetValueInt32(call.params, "nOpponentScore", 0);
  const std::optional<BackendBattle> battle = m_battles.Find(nBattleId);
  if (!battle || !m_battles.Plays(nBattleId, call.nUserId))
    return BackendResult::Error(BackendError::OperationDenied, "not your battle");
  if (battle->bEnded) return BackendResult::Error(BackendError::OperationDenied, "the battle is over");
  // Named by no round: within what any round gives.
  if (nOpponentScore < 0 || nOpponentScore > MostAnyRoundScore())
    return BackendResult::Error(BackendError::OperationDenied, "more points than a round gives");
  // The last argument is 0 where KickClient passes the round, as this call has none to name.
  if (!m_battles.RecordLoss(nBattleId, BackendBattles::kLostHost, call.nUserId, nOpponentScore, 0))
    return BackendResult::Error(BackendError::OperationDenied, "the battle changed host already");
  // The battle and its rounds keep their ids: the new host goes on under them.
  return BackendResult::Ok(JsonObject({{"id", nBattleId}, {"currentMiniGameId", -1}}));
}

// Returns the running event's currency by name and what this result pays in it. An empty name with
// 0 means no event pays: none is running, its model is unknown, or it has no currency or no reward
// table.
std::pair<std::string, int> BackendBattleMethods::EventPay(bool bWin, bool bChampion, std::int64_t nNow) const {
  const auto event = m_schedule.CurrentOrNextEvent(nNow);
  // The schedule may name an event that has yet to start, so it must also be running.
  const EventManager::EventDataPtr model =
      event && event->IsRunning(nNow) ? EventManager::GetEventData(event->sModelId) : nullptr;
  // Count closes the enum and is no real currency; here it stands for an event without one.
  if (!model || model->m_eventCurrency == GameItem::Currency::Count || !model->m_battleCurrencyRewards) return {"", 0};
  const BattleResultType eResult = bChampion
                                       ? (bWin ? BattleResultType::championVictory : BattleResultType::championDefeat)
                                       : (bWin ? BattleResultType::victory : BattleResultType::defeat);
  // The name is what the client is sent; Grant turns it back into the enum value.
  return {std::string(qvEnumName(model->m_eventCurrency)), (*model->m_battleCurrencyRewards)[eResult]};
}

// The same party must cover both the battle's creation and this moment. With a party from 100 to
// 200, a battle created at 90 and told at 150 gets no bonus, nor does one created at 150 and told
// at 210.
bool BackendBattleMethods::IsGoldPartyBattle(const BackendBattle& battle, std::int64_t nNow) const {
  const auto party = m_schedule.CurrentOrNextParty(nNow);
  if (!party || !party->IsRunning(nNow) || !party->IsRunning(battle.nCreatedAt)) return false;
  const PartyManager::PartyDataPtr model = PartyManager::GetPartyData(party->sModelId);
  return model && model->m_type == PartyTypes::PartyType::gold;
}

// Works out the pay without booking anything, which lets SettleOpenWins call it for both results
// and compare them. The gold party bonus equals the coins, so it doubles them.
BackendBattleMethods::BattlePay BackendBattleMethods::PayFor(const BackendBattle& battle, bool bWin, bool bChampion,
                                                             bool bPartyBattle, std::int64_t nNow) const {
  BattlePay pay;
  pay.nCoins = bWin ? kCoinsVictory : kCoinsDefeat;
  pay.nBonus = bPartyBattle && IsGoldPartyBattle(battle, nNow) ? pay.nCoins : 0;
  std::tie(pay.sCurrency, pay.nEventCurrency) = EventPay(bWin, bChampion, nNow);
  return pay;
}

// Books each part by itself, the bonus under its own source. Amounts of 0 or less are skipped, so
// a difference that comes to nothing leaves no entry.
void BackendBattleMethods::Grant(std::int32_t nUserId, const BattlePay& pay) {
  if (pay.nCoins > 0)
    m_store.AddItem(nUserId, GameItem::ItemType::Currency, kCoins, GameItem::ItemSource::EndBattle, pay.nCoins);
  if (pay.nBonus > 0)
    m_store.AddItem(nUserId, GameItem::ItemType::Currency, kCoins, GameItem::ItemSource::PartyEvent, pay.nBonus);
  if (pay.nEventCurrency > 0) {
    // A name that matches no currency books nothing.
    if (const auto eCurrency = qvEnumFromName<GameItem::Currency>(pay.sCurrency))
      m_store.AddItem(nUserId, GameItem::ItemType::Currency, static_cast<int>(*eCurrency),
                      GameItem::ItemSource::EndBattle, pay.nEventCurrency);
  }
}

// Goes through the claimed wins that were paid as defeats for want of a result, and tops up those
// the scores now confirm.
void BackendBattleMethods::SettleOpenWins(std::int32_t nBattleId, std::int64_t nNow) {
  const std::vector<BackendOpenWin> open = m_battles.OpenWins(nBattleId);
  // Runs after each score recorded, and mostly with nothing open, so it leaves before looking up
  // the battle.
  if (open.empty()) return;
  const std::optional<BackendBattle> battle = m_battles.Find(nBattleId);
  for (const BackendOpenWin& win : open) {
    const std::optional<bool> bWon = m_battles.Outcome(nBattleId, win.nUserId);
    // Without a result yet, the win stays open for the next score to try again.
    if (!bWon || !battle) continue;
    // Closed before any pay and for lost battles too, so a claim is settled a single time.
    m_battles.CloseOpenWin(nBattleId, win.nUserId);
    // The claim was wrong: the defeat already paid was the right pay.
    if (!*bWon) continue;
    // What a victory pays beyond the defeat it was paid as.
    const BattlePay victory = PayFor(*battle, true, win.bChampion, win.bPartyBattle, nNow);
    // Both results are worked out for the same moment, so they see the same event and party. If a
    // victory paid 30 coins and a defeat 10, the player has had 10 and now gets 20, which makes
    // the full 30.
    const BattlePay defeat = PayFor(*battle, false, win.bChampion, win.bPartyBattle, nNow);
    // Event amounts are subtracted only when both are in the same currency; otherwise none is
    // added.
    Grant(win.nUserId,
          BattlePay{victory.nCoins - defeat.nCoins, victory.nBonus - defeat.nBonus, victory.sCurrency,
                    victory.sCurrency == defeat.sCurrency ? victory.nEventCurrency - defeat.nEventCurrency : 0});
  }
}

// Pays the caller for a battle and reports where their objectives stand. The flags come from the
// client, but "bWin" alone does not make a victory.
BackendResult BackendBattleMethods::TellBattleEnded(BackendCall& call) {
  const std::int32_t nBattleId = qvDicTools::GetValueInt32(call.params, "nWebBattleId", -1);
  const bool bClaimed = IsOn(call.params, "bWin");
  const bool bChampion = IsOn(call.params, "bChampion");
  const bool bPartyBattle = IsOn(call.params, "bPartyBattle");
  // A battle is paid once per player, only to its players, and only for rounds they played.
  const std::optional<BackendBattle> battle = m_battles.Find(nBattleId);
  if (!battle || !m_battles.Plays(nBattleId, call.nUserId))
    return BackendResult::Error(BackendError::OperationDenied, "no battle to pay");
  // Asked before Tell, so a call that comes too early does not use up the one payment and can be
  // repeated once the reports are in.
  if (!m_battles.RoundsReported(nBattleId, call.nUserId))
    return BackendResult::Error(BackendError::OperationDenied, "the battle's rounds were not reported");
  // Marks the battle as paid for this player, and fails if it was. It has to come before Grant, or
  // a repeated call would pay again.
  if (!m_battles.Tell(nBattleId, call.nUserId))
    return BackendResult::Error(BackendError::OperationDenied, "the battle was paid already");
  // The scores reported decide; a win claimed before the other side's last score came is paid as
  // a defeat now and made up once that score is in.
  const std::optional<bool> bWon = m_battles.Outcome(nBattleId, call.nUserId);
  // A victory needs both the claim and the scores. A claim with no result yet counts as a defeat
  // for now, and a win that is not claimed is paid as a defeat as well.
  const bool bWin = bClaimed && bWon.value_or(false);
  // The champion and party flags are sent with this call alone, so they are kept with the open win
  // for SettleOpenWins to work out the same pay later.
  if (bClaimed && !bWon) m_battles.HoldOpenWin(nBattleId, call.nUserId, bChampion, bPartyBattle);
  const BattlePay pay = PayFor(*battle, bWin, bChampion, bPartyBattle, call.nNow);
  Grant(call.nUserId, pay);
  const int nBonus = pay.nBonus;
  const std::string& sCurrency = pay.sCurrency;
  const int nEventCurrency = pay.nEventCurrency;
  // The rewarded adverts come back after a few paid battles.
  BackendAdverts adverts = m_store.LoadAdverts(call.nUserId);
  // Counts each paid battle, won or lost.
  ++adverts.nBattlesPaid;
  m_store.SaveAdverts(call.nUserId, adverts);
  // The rounds' reports count the objectives; the end of battle shows where they stand.
  auto objectives = qvMakeJsonList();
  for (const BackendScore& objective : m_store.Objectives(call.nUserId))
    objectives->emplace_back(JsonObject({{"sObjectiveId", objective.sId}, {"nScore", objective.nValue}}));
  const auto progression =
      JsonObject({{"progressionUpdate", objectives}, {"levelComplete", m_store.Load(call.nUserId).bLevelComplete}});
  // "progressionUpdate" appears twice on purpose of the format: the outer one is an object that
  // holds the list under the same name beside "levelComplete". The currency's name is left empty
  // when the event pays nothing, so name and amount agree.
  return BackendResult::Ok(JsonObject({{"progressionUpdate", progression},
                                       {"currency", nEventCurrency > 0 ? sCurrency : std::string()},
                                       {"eventCurrency", nEventCurrency},
                                       {"bonusCurrency", nBonus}}));
}

}  // namespace backend
