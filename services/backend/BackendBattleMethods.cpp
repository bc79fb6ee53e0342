#include "services/backend/BackendBattleMethods.h"

#include <sqlite3.h>

#include <stdexcept>

#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/MiniGameStats.h"
#include "minigames/framework/MiniGameManager.h"
#include "services/backend/BackendAccountView.h"
#include "services/backend/BackendStatement.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvParseTools.h"

namespace backend {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS battles(
  battle_id INTEGER PRIMARY KEY AUTOINCREMENT,
  battle_type INTEGER NOT NULL, created_by INTEGER NOT NULL, created_at INTEGER NOT NULL,
  ended INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS battle_players(
  battle_id INTEGER NOT NULL REFERENCES battles(battle_id),
  user_id INTEGER NOT NULL REFERENCES accounts(user_id),
  told INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(battle_id, user_id));
CREATE TABLE IF NOT EXISTS battle_minigames(
  minigame_id INTEGER PRIMARY KEY AUTOINCREMENT,
  battle_id INTEGER NOT NULL REFERENCES battles(battle_id),
  game_type INTEGER NOT NULL, settled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS battle_scores(
  minigame_id INTEGER NOT NULL REFERENCES battle_minigames(minigame_id),
  player TEXT NOT NULL, score INTEGER NOT NULL,
  PRIMARY KEY(minigame_id, player));
)sql";

constexpr const char* kBotPlayer = "-1";
constexpr int kCoins = static_cast<int>(GameItem::Currency::Virtual);

// The report's statistics: {"0": n, ...} by statistic number.
std::map<int, int> ReadStats(const qvJsonObjectPtr& params) {
  std::map<int, int> stats;
  const qvJsonValue* value = params->Find("dic");
  if (value == nullptr || value->IsNull()) return stats;
  const qvJsonObjectPtr dic = value->AsObject();
  if (!dic) throw std::runtime_error("dic is not an object");
  for (const auto& [sKey, value] : *dic) {
    const int nStat = qvParseTools::ParseIntSafe(sKey, -1);
    if (nStat >= 0) stats[nStat] = qvDicTools::GetValueInt32(dic, sKey, 0);
  }
  return stats;
}

bool IsOn(const qvJsonObjectPtr& params, const char* sKey) {
  const qvJsonValue value = qvDicTools::GetValue(params, sKey);
  if (const bool* bValue = value.AsBoolean()) return *bValue;
  return qvDicTools::GetValueInt32(params, sKey, 0) != 0;
}

}  // namespace

BackendBattleMethods::BackendBattleMethods(BackendDatabase& database, BackendAccountStore& store,
                                           const BackendSchedule& schedule)
    : m_database(database), m_store(store), m_schedule(schedule), m_db(database.handle()) {
  BackendStatement::Exec(m_db, kSchema);
}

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
  };
  for (const auto& [sMethod, fnHandler] : methods)
    dispatcher.Register(sMethod, true,
                        [this, fnHandler = fnHandler](BackendCall& call) { return (this->*fnHandler)(call); });
}

bool BackendBattleMethods::Plays(std::int32_t nBattleId, std::int32_t nUserId) const {
  return BackendStatement(m_db, "SELECT 1 FROM battle_players WHERE battle_id = ? AND user_id = ?")
      .Bind(nBattleId)
      .Bind(nUserId)
      .Next();
}

std::optional<BackendBattleMethods::MiniGameRow> BackendBattleMethods::MiniGameOf(std::int32_t nMiniGameId,
                                                                                  std::int32_t nUserId) const {
  BackendStatement query(m_db,
                         "SELECT m.battle_id, m.game_type FROM battle_minigames m JOIN battle_players p "
                         "ON p.battle_id = m.battle_id WHERE m.minigame_id = ? AND p.user_id = ?");
  if (!query.Bind(nMiniGameId).Bind(nUserId).Next()) return std::nullopt;
  return MiniGameRow{static_cast<std::int32_t>(query.Int(0)), static_cast<int>(query.Int(1))};
}

BackendResult BackendBattleMethods::CreateBattle(BackendCall& call) {
  const int battleType = qvDicTools::GetValueInt32(call.params, "battleType", 0);
  // Once a battle exists, the energy spent on it is no longer refundable.
  BackendEconomy economy = m_store.Load(call.nUserId);
  economy.nLastEnergyCharge = 0;
  m_store.Save(call.nUserId, economy);
  BackendStatement(m_db, "INSERT INTO battles(battle_type, created_by, created_at) VALUES(?, ?, ?)")
      .Bind(battleType)
      .Bind(call.nUserId)
      .Bind(call.nNow)
      .Run();
  const auto nBattleId = static_cast<std::int32_t>(sqlite3_last_insert_rowid(m_db));
  BackendStatement(m_db, "INSERT INTO battle_players(battle_id, user_id) VALUES(?, ?)")
      .Bind(nBattleId)
      .Bind(call.nUserId)
      .Run();
  return BackendResult::Ok(JsonObject({{"id", nBattleId}, {"battleType", battleType}, {"partyGamePlayed", -1}}));
}

BackendResult BackendBattleMethods::JoinBattle(BackendCall& call) {
  const std::int32_t nBattleId = qvDicTools::GetValueInt32(call.params, "nWebBattleId", -1);
  if (!BackendStatement(m_db, "SELECT 1 FROM battles WHERE battle_id = ?").Bind(nBattleId).Next())
    return BackendResult::Error(BackendError::OperationDenied, "no such battle");
  BackendStatement(m_db, "INSERT OR IGNORE INTO battle_players(battle_id, user_id) VALUES(?, ?)")
      .Bind(nBattleId)
      .Bind(call.nUserId)
      .Run();
  return BackendResult::Ok(nullptr);
}

BackendResult BackendBattleMethods::EndBattle(BackendCall& call) {
  const std::int32_t nBattleId = qvDicTools::GetValueInt32(call.params, "nBattleId", -1);
  if (!Plays(nBattleId, call.nUserId)) return BackendResult::Error(BackendError::OperationDenied, "not your battle");
  BackendStatement(m_db, "UPDATE battles SET ended = 1 WHERE battle_id = ?").Bind(nBattleId).Run();
  return BackendResult::Ok(nullptr);
}

BackendResult BackendBattleMethods::CreateMiniGame(BackendCall& call) {
  const std::int32_t nBattleId = qvDicTools::GetValueInt32(call.params, "nBattleId", -1);
  const int nGameType = qvDicTools::GetValueInt32(call.params, "nMiniGameType", -1);
  if (!MiniGameManager::IsMiniGame(nGameType))
    return BackendResult::Error(BackendError::OperationDenied, "no such mini-game");
  if (!Plays(nBattleId, call.nUserId)) return BackendResult::Error(BackendError::OperationDenied, "not your battle");
  BackendStatement(m_db, "INSERT INTO battle_minigames(battle_id, game_type) VALUES(?, ?)")
      .Bind(nBattleId)
      .Bind(nGameType)
      .Run();
  return BackendResult::Ok(JsonObject({{"id", static_cast<std::int32_t>(sqlite3_last_insert_rowid(m_db))}}));
}

bool BackendBattleMethods::RecordScore(std::int32_t nMiniGameId, const std::string& sPlayer, int nScore) {
  BackendStatement(m_db, "INSERT OR IGNORE INTO battle_scores(minigame_id, player, score) VALUES(?, ?, ?)")
      .Bind(nMiniGameId)
      .Bind(sPlayer)
      .Bind(nScore)
      .Run();
  return sqlite3_changes(m_db) > 0;
}

void BackendBattleMethods::SettleWin(std::int32_t nMiniGameId, int nGameType) {
  BackendStatement query(
      m_db,
      "SELECT s.player, s.score FROM battle_scores s JOIN battle_minigames m ON "
      "m.minigame_id = s.minigame_id WHERE s.minigame_id = ? AND m.settled = 0 ORDER BY s.score DESC");
  query.Bind(nMiniGameId);
  std::vector<std::pair<std::string, std::int64_t>> scores;
  while (query.Next()) scores.emplace_back(query.Text(0), query.Int(1));
  if (scores.size() < 2) return;
  BackendStatement(m_db, "UPDATE battle_minigames SET settled = 1 WHERE minigame_id = ?").Bind(nMiniGameId).Run();
  if (scores[0].second == scores[1].second || scores[0].first == kBotPlayer) return;
  const std::int32_t nWinnerId = qvParseTools::ParseIntSafe(scores[0].first, -1);
  const qvJsonObjectPtr stats = m_store.MiniGameStats(nWinnerId, nGameType);
  stats->Set("gameWon", qvDicTools::GetValueInt32(stats, "gameWon", 0) + 1);
  m_store.SetMiniGameStats(nWinnerId, nGameType, stats);
}

BackendResult BackendBattleMethods::ScoreReply(std::int32_t nUserId) const {
  return BackendResult::Ok(JsonObject({{"xAvailableGame", m_store.Load(nUserId).xAvailableGame}}));
}

BackendResult BackendBattleMethods::SetScore(BackendCall& call) {
  // The bot's score, sent by the host; a human player's score comes with its statistics.
  const std::string sPlayer = qvDicTools::GetValueString(call.params, "nPlayerId", "");
  const std::int32_t nMiniGameId = qvDicTools::GetValueInt32(call.params, "nMiniGameId", -1);
  const int nScore = qvDicTools::GetValueInt32(call.params, "nScore", 0);
  if (const auto miniGame = MiniGameOf(nMiniGameId, call.nUserId); miniGame && sPlayer == kBotPlayer) {
    if (RecordScore(nMiniGameId, sPlayer, nScore)) SettleWin(nMiniGameId, miniGame->nGameType);
  }
  return ScoreReply(call.nUserId);
}

BackendResult BackendBattleMethods::SetScoreAndStats(BackendCall& call) {
  const std::int32_t nMiniGameId = qvDicTools::GetValueInt32(call.params, "nMiniGameId", -1);
  const int nScore = qvDicTools::GetValueInt32(call.params, "nScore", 0);
  const std::map<int, int> dic = ReadStats(call.params);
  const auto miniGame = MiniGameOf(nMiniGameId, call.nUserId);
  // Each player's report counts once, under the session's account whatever "nPlayerId" says.
  if (!miniGame || !RecordScore(nMiniGameId, std::to_string(call.nUserId), nScore)) return ScoreReply(call.nUserId);
  MiniGameStats stats(m_store.MiniGameStats(call.nUserId, miniGame->nGameType));
  stats.UpdateStats(nScore, false, dic);
  m_store.SetMiniGameStats(call.nUserId, miniGame->nGameType, stats.GetDictionary());
  SettleWin(nMiniGameId, miniGame->nGameType);
  // The client never reports its rules tutorials: a mini-game played is one whose rules were seen.
  BackendPlayer player = m_store.LoadPlayer(call.nUserId);
  player.xMiniGameTuto |= 1 << miniGame->nGameType;
  m_store.SavePlayer(call.nUserId, player);
  return ScoreReply(call.nUserId);
}

std::pair<std::string, int> BackendBattleMethods::EventPay(bool bWin, bool bChampion, std::int64_t nNow) const {
  const auto event = m_schedule.CurrentOrNextEvent(nNow);
  const EventManager::EventDataPtr model =
      event && event->IsRunning(nNow) ? EventManager::GetEventData(event->sModelId) : nullptr;
  if (!model || model->m_eventCurrency == GameItem::Currency::Count || !model->m_battleCurrencyRewards) return {"", 0};
  const BattleResultType eResult = bChampion
                                       ? (bWin ? BattleResultType::championVictory : BattleResultType::championDefeat)
                                       : (bWin ? BattleResultType::victory : BattleResultType::defeat);
  return {std::string(qvEnumName(model->m_eventCurrency)), (*model->m_battleCurrencyRewards)[eResult]};
}

bool BackendBattleMethods::IsGoldPartyRunning(std::int64_t nNow) const {
  const auto party = m_schedule.CurrentOrNextParty(nNow);
  const PartyManager::PartyDataPtr model =
      party && party->IsRunning(nNow) ? PartyManager::GetPartyData(party->sModelId) : nullptr;
  return model && model->m_type == PartyTypes::PartyType::gold;
}

BackendResult BackendBattleMethods::TellBattleEnded(BackendCall& call) {
  const std::int32_t nBattleId = qvDicTools::GetValueInt32(call.params, "nWebBattleId", -1);
  const bool bWin = IsOn(call.params, "bWin");
  const bool bChampion = IsOn(call.params, "bChampion");
  const bool bPartyBattle = IsOn(call.params, "bPartyBattle");
  BackendStatement(m_db, "UPDATE battle_players SET told = 1 WHERE battle_id = ? AND user_id = ? AND told = 0")
      .Bind(nBattleId)
      .Bind(call.nUserId)
      .Run();
  // A battle is paid once per player, and only to its players.
  if (sqlite3_changes(m_db) == 0) return BackendResult::Error(BackendError::OperationDenied, "no battle to pay");
  const int nCoins = bWin ? kCoinsVictory : kCoinsDefeat;
  m_store.AddItem(call.nUserId, GameItem::ItemType::Currency, kCoins, GameItem::ItemSource::EndBattle, nCoins);
  const int nBonus = bPartyBattle && IsGoldPartyRunning(call.nNow) ? nCoins : 0;
  if (nBonus > 0)
    m_store.AddItem(call.nUserId, GameItem::ItemType::Currency, kCoins, GameItem::ItemSource::PartyEvent, nBonus);
  const auto [sCurrency, nEventCurrency] = EventPay(bWin, bChampion, call.nNow);
  if (nEventCurrency > 0) {
    const auto eCurrency = qvEnumFromName<GameItem::Currency>(sCurrency);
    m_store.AddItem(call.nUserId, GameItem::ItemType::Currency, static_cast<int>(*eCurrency),
                    GameItem::ItemSource::EndBattle, nEventCurrency);
  }
  // The rounds' reports count the objectives; the end of battle shows where they stand.
  auto objectives = qvMakeJsonList();
  for (const BackendScore& objective : m_store.Objectives(call.nUserId))
    objectives->emplace_back(JsonObject({{"sObjectiveId", objective.sId}, {"nScore", objective.nValue}}));
  const auto progression =
      JsonObject({{"progressionUpdate", objectives}, {"levelComplete", m_store.Load(call.nUserId).bLevelComplete}});
  return BackendResult::Ok(JsonObject({{"progressionUpdate", progression},
                                       {"currency", nEventCurrency > 0 ? sCurrency : std::string()},
                                       {"eventCurrency", nEventCurrency},
                                       {"bonusCurrency", nBonus}}));
}

}  // namespace backend
