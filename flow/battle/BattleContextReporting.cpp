// What the battle tells the backend, and the bookkeeping at the end of each mini-game and of the
// battle.
#include "account/backend/NetworkBDDManager.h"
#include "account/game/GameParams.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"

namespace {

// The root's backend client; null on a device without the game's root.
NetworkBDDManager* Backend(const char* sFor) {
  GameSingleton* root = GameSingleton::SearchInstance();
  NetworkBDDManager* backend = root != nullptr ? root->networkManager() : nullptr;
  if (backend == nullptr) engine::LogWarning(std::string("BattleContext: no backend client, ") + sFor + " not sent");
  return backend;
}

// Starts a routine on the root; false without one.
bool StartOnRoot(engine::Routine routine, const char* sWhat) {
  GameSingleton* root = GameSingleton::SearchInstance();
  if (root == nullptr) {
    engine::LogError(std::string("BattleContext: no root to run ") + sWhat + " on");
    return false;
  }
  root->StartRoutine(std::move(routine));
  return true;
}

int MiniGameNumber(MiniGames miniGame) { return static_cast<int>(miniGame); }

}  // namespace

// --- The battle and its rounds on the backend -----------------------------------------------------

void BattleContext::CreateBattleOnWeb() {
  m_nWebBattleId = -1;
  BattleType eType = BattleType::normal;
  if (WillBeAnInstructorGame())
    eType = BattleType::tutorial;
  else if (m_bIsFriendDuel)
    eType = BattleType::friendly;
  else if (m_bIsSpecialBot)
    eType = BattleType::champion;
  NetworkBDDManager* backend = Backend("battle.createBattle");
  if (backend == nullptr) return;
  // The reply comes on this device's frame, with this device current; a reply for a battle
  // that was reset since belongs to no battle here.
  backend->onBattleCreatedCbk([nGeneration = m_nBattleGeneration](bool bError, int nBattleId) {
    const auto battle = BattleContext::instance();
    if (battle->battleGeneration() == nGeneration) battle->OnBattleWebCreated(bError, nBattleId);
  });
  backend->CreateBattle(static_cast<int>(eType));
}

void BattleContext::OnBattleWebCreated(bool bError, int nBattleId) {
  if (bError) {
    // The battle goes on between the devices; its rounds will have no id to be reported under,
    // while its end is still told (the backend pays only what it knows).
    engine::LogWarning("BattleContext: the backend refused the battle; its rounds are not reported");
    m_bIsBattleRefused = true;
    m_nWebBattleId = -1;
    if (MV_NetworkPlayer* player = GetPlayer(0)) player->CallRpcSetBattleInfo(-1, m_nRoundCount);
    return;
  }
  // The battle was set up at the launch already; the reply brings only its id.
  m_nBattleChampionRnd = -1;
  m_nWebBattleId = nBattleId;
  if (MV_NetworkPlayer* player = GetPlayer(0)) player->CallRpcSetBattleInfo(nBattleId, m_nRoundCount);
}

void BattleContext::JoinBattleOnWeb(int nWebBattleId) {
  if (NetworkBDDManager* backend = Backend("battle.joinBattle")) backend->JoinBattle(nWebBattleId);
}

void BattleContext::CreateMiniGameOnWeb(int nGameDataId) {
  m_nRoundGameDataId = nGameDataId;
  if (!AmITheServer()) return;
  CreateRoundOnWeb(m_nRoundsLaunched - 1, nGameDataId);
}

void BattleContext::CreateRoundOnWeb(int nRound, int nGameDataId) {
  if (m_bIsBattleRefused) {
    engine::LogWarning("BattleContext: round " + std::to_string(nRound + 1) +
                       " has no backend round, the battle was refused; its reports are left out");
    SetRoundWebId(nRound, NO_ROUND_ID);
    return;
  }
  if (m_nWebBattleId == -1) {
    StartOnRoot(WaitBattleCreationBeforeMiniGameRoutine(instance(), nRound, nGameDataId),
                "the wait for the battle's id");
    return;
  }
  NetworkBDDManager* backend = Backend("battle.createMiniGame");
  if (backend == nullptr) return;
  backend->onMiniGameCreatedCbk([nGeneration = m_nBattleGeneration](bool bError, int nMiniGameId) {
    const auto battle = BattleContext::instance();
    if (battle->battleGeneration() == nGeneration) battle->OnMiniGameWebCreated(bError, nMiniGameId);
  });
  m_roundsBeingCreated.push_back(nRound);
  backend->CreateMiniGame(m_nWebBattleId, MiniGameNumber(m_selectedMiniGame), nGameDataId,
                          static_cast<int>(botDifficulty()));
}

engine::Routine BattleContext::WaitBattleCreationBeforeMiniGameRoutine(std::shared_ptr<BattleContext> self, int nRound,
                                                                       int nGameDataId) {
  const std::uint64_t nGeneration = self->m_nBattleGeneration;
  while (self->m_nWebBattleId == -1 && !self->m_bIsBattleRefused) {
    co_await engine::NextFrame{};
    if (self->m_nBattleGeneration != nGeneration) co_return;
  }
  self->CreateRoundOnWeb(nRound, nGameDataId);
}

void BattleContext::CreateMissingRoundsOnWeb() {
  if (!AmITheServer()) return;
  for (int n = 0; n < m_nRoundsLaunched; ++n) {
    if (IsRoundIdKnown(n)) continue;
    engine::LogInfo("BattleContext: round " + std::to_string(n + 1) + " has no backend id; this host makes it");
    CreateRoundOnWeb(n, m_nRoundGameDataId);
  }
}

void BattleContext::OnMiniGameWebCreated(bool bError, int nMiniGameId) {
  int nRound = m_nRoundsLaunched - 1;
  if (!m_roundsBeingCreated.empty()) {
    nRound = m_roundsBeingCreated.front();
    m_roundsBeingCreated.pop_front();
  }
  if (bError) {
    engine::LogWarning("BattleContext: the backend refused round " + std::to_string(nRound + 1) +
                       "; its reports are left out");
    nMiniGameId = NO_ROUND_ID;
  }
  SetRoundWebId(nRound, nMiniGameId);
}

void BattleContext::SetRoundWebId(int nRound, int nMiniGameId) {
  RecordRoundWebId(nRound, nMiniGameId);
  if (MV_NetworkPlayer* player = GetPlayer(0)) player->CallRpcSetMiniGameId(nMiniGameId, nRound);
}

void BattleContext::OnMiniGameLaunched() {
  // The round's id comes from the host once the backend made the round; until then the id of
  // the round before must not be reported under this one.
  ++m_nRoundsLaunched;
  m_nWebMiniGameId = -1;
}

void BattleContext::OnMiniGameIdReceived(int nMiniGameId, int nRound) {
  // The host took its ids from the backend's replies; its own relay brings nothing new.
  if (!AmITheServer()) RecordRoundWebId(nRound, nMiniGameId < 0 ? NO_ROUND_ID : nMiniGameId);
}

bool BattleContext::IsRoundIdKnown(int nRound) const {
  return nRound >= 0 && nRound < static_cast<int>(m_roundWebIds.size()) &&
         m_roundWebIds[static_cast<std::size_t>(nRound)].has_value();
}

void BattleContext::RecordRoundWebId(int nRound, int nMiniGameId) {
  if (nRound < 0 || nRound >= m_nRoundsLaunched) {
    engine::LogWarning("BattleContext: round id " + std::to_string(nMiniGameId) + " for round " +
                       std::to_string(nRound + 1) + ", which was not launched");
    return;
  }
  if (IsRoundIdKnown(nRound)) {
    // A new host may have made a round whose id was on its way: the first one stays.
    engine::LogInfo("BattleContext: round " + std::to_string(nRound + 1) + " has its id already");
    return;
  }
  if (static_cast<int>(m_roundWebIds.size()) <= nRound) m_roundWebIds.resize(static_cast<std::size_t>(nRound) + 1);
  m_roundWebIds[static_cast<std::size_t>(nRound)] = nMiniGameId;
  // A late id of an earlier round stays that round's.
  if (nRound == m_nRoundsLaunched - 1) m_nWebMiniGameId = nMiniGameId;
  PumpBackendSteps();
}

// --- End of a mini-game ---------------------------------------------------------------------------

void BattleContext::AddQuestsCheck(const qvJsonListPtr& quests, Quests::QuestType questType, int nMiniGameId,
                                   int nAddValue) {
  if (!quests) return;
  const std::string_view sMiniGame = nMiniGameId < 0
                                         ? std::string_view("none")
                                         : MiniGameCatalogue::GetMiniGameName(static_cast<MiniGames>(nMiniGameId));
  const qvJsonObjectPtr entry = qvMakeJsonObject();
  entry->Set("questType", std::string(qvEnumName(questType)));
  entry->Set("miniGameId", nMiniGameId);
  entry->Set("miniGame", std::string(sMiniGame));
  entry->Set("nAddValue", nAddValue);
  quests->emplace_back(entry);
}

void BattleContext::SaveMiniGameStats(const Stats& dic, const qvJsonListPtr& quests) {
  const int nMiniGame = MiniGameNumber(m_selectedMiniGame);
  if (const auto goodActions = dic.find(GOOD_ACTION_STAT); goodActions != dic.end())
    AddQuestsCheck(quests, Quests::QuestType::goodActionDone, nMiniGame, goodActions->second);
  const MV_NetworkPlayer* local = GetPlayer(0);
  PlayerData::instance()->UpdateStats(m_selectedMiniGame, local != nullptr ? local->currentScore() : 0,
                                      IsMiniGamePlayerWinner(), dic);
}

void BattleContext::ManageEndMiniGame(const Stats& dic) {
  // The last points travel now: the other device decides the round on them.
  SyncScoresNow();
  const MV_NetworkPlayer* local = GetPlayer(0);
  const int nScore = local != nullptr ? local->currentScore() : 0;
  const bool bCountQuests = PlayerData::instance()->CheckQuestAndProgression();
  if (!m_bIsPracticeGame) ++m_nRoundCurrent;

  const MV_NetworkPlayer* opponent = GetPlayer(1);
  const bool bHost = AmITheServer();
  const bool bBot = bHost && opponent != nullptr && opponent->isBot();
  const int nBotScore = bBot ? opponent->currentScore() : 0;
  const bool bSendEnd = bHost && (m_bIsPracticeGame || isBattleEnded());
  const int nRound = m_nRoundsLaunched - 1;
  QueueBackendStep(nRound, [this, nRound, dic, nScore, bBot, nBotScore, bSendEnd] {
    NetworkBDDManager* backend = Backend("the round's report");
    if (backend == nullptr) return;
    const int nMiniGameId =
        nRound >= 0 ? m_roundWebIds[static_cast<std::size_t>(nRound)].value_or(NO_ROUND_ID) : m_nWebMiniGameId;
    // A round the backend does not have gets no report, and no other round's either.
    if (nMiniGameId == NO_ROUND_ID) {
      engine::LogWarning("BattleContext: round " + std::to_string(nRound + 1) +
                         " has no backend round; its scores are not reported");
    } else {
      backend->SetMiniGameScoreAndStats(m_nWebBattleId, nMiniGameId, nScore, dic);
      if (bBot) backend->SetMiniGameScore(m_nWebBattleId, nMiniGameId, nBotScore, true);
    }
    if (bSendEnd) backend->SetBattleEnded(m_nWebBattleId);
  });
  m_roundEnd = RoundEnd{dic, nScore, bCountQuests};
  // A practice game ends at its end transition: no miniGameEnded step follows.
  if (m_bIsPracticeGame) FinishRound();
  m_bIsMiniGameEqualizer = false;
  m_nBattleMultiplier = 1;
}

void BattleContext::OnMiniGameEndedBarrier() { FinishRound(); }

void BattleContext::FinishRound() {
  if (!m_roundEnd) return;
  const RoundEnd end = std::move(*m_roundEnd);
  m_roundEnd.reset();
  const qvJsonListPtr quests = qvMakeJsonList();
  SaveMiniGameStats(end.dic, quests);
  const int nMiniGame = MiniGameNumber(m_selectedMiniGame);
  AddQuestsCheck(quests, Quests::QuestType::pointsWin, nMiniGame, end.nScore);
  AddQuestsCheck(quests, Quests::QuestType::scoreReached, nMiniGame, end.nScore);
  AddQuestsCheck(quests, Quests::QuestType::gamePlayed, nMiniGame, 1);
  if (playerCount() > 1 && IsMiniGamePlayerWinner()) AddQuestsCheck(quests, Quests::QuestType::gameWin, nMiniGame, 1);
  if (isBattleEnded() && !m_bIsPracticeGame && !m_bIsBattleEndTold) {
    m_bIsBattleEndTold = true;
    TakeBattleResult();
    EndBattle(quests, end.bCountQuests);
    return;
  }
  if (end.bCountQuests) QueueBackendStep(-1, [quests] { Quests::CheckQuestsArrayComplete(quests); });
}

void BattleContext::QueueBackendStep(int nRound, std::function<void()> step) {
  // Before any launch there is no round to wait for.
  m_backendSteps.push_back({m_nRoundsLaunched > 0 ? nRound : -1, std::move(step)});
  PumpBackendSteps();
}

void BattleContext::RunReadyBackendSteps() {
  while (!m_backendSteps.empty()) {
    const int nRound = m_backendSteps.front().nRound;
    if (nRound >= 0 && !IsRoundIdKnown(nRound)) return;
    const std::function<void()> step = std::move(m_backendSteps.front().fn);
    m_backendSteps.erase(m_backendSteps.begin());
    step();
  }
}

void BattleContext::PumpBackendSteps() {
  RunReadyBackendSteps();
  if (m_backendSteps.empty() || m_bIsPumpRunning) return;
  // The round's id is still on its way: the report waits for it, and so does what follows it.
  m_bIsPumpRunning = StartOnRoot(WaitRoundIdRoutine(instance()), "the round's report");
}

engine::Routine BattleContext::WaitRoundIdRoutine(std::shared_ptr<BattleContext> self) {
  const std::uint64_t nGeneration = self->m_nBattleGeneration;
  do {
    co_await engine::NextFrame{};
    // A reset battle dropped its steps, and its own wait with them.
    if (self->m_nBattleGeneration != nGeneration) co_return;
    self->RunReadyBackendSteps();
  } while (!self->m_backendSteps.empty());
  self->m_bIsPumpRunning = false;
}

// --- End of the battle ----------------------------------------------------------------------------

void BattleContext::TakeBattleResult() {
  m_battleResult = BattleResult{};
  m_battleResult.bWin = IsPlayerWinner();
  for (int n = 0; n < 2; ++n) {
    m_battleResult.nPoints[static_cast<std::size_t>(n)] = BattlePoints(n);
    const MV_NetworkPlayer* p = GetPlayer(n);
    m_battleResult.sNames[static_cast<std::size_t>(n)] = p != nullptr ? p->playerName() : std::string();
  }
  m_battleResult.bTaken = true;
  engine::LogInfo(std::string("BattleContext: battle ") + (m_battleResult.bWin ? "won " : "lost ") +
                  std::to_string(m_battleResult.nPoints[0]) + " to " + std::to_string(m_battleResult.nPoints[1]));
}

std::optional<int> BattleContext::ComputePartyPoints(bool bWin) const {
  if (!m_bIsPartyGame) return std::nullopt;
  switch (GameParams::GetGamePartyType()) {
    case PartyTypes::PartyType::champion:
      if (!m_bIsSpecialBot) return std::nullopt;
      return bWin ? 1 : 0;
    case PartyTypes::PartyType::gold:
      return 2 * (bWin ? GameParams::CURRENCYWIN_WIN : GameParams::CURRENCYWIN_LOSE);
    case PartyTypes::PartyType::maxPoints:
      return m_battleResult.nPoints[0];
    default:
      return 0;
  }
}

void BattleContext::EndBattle(const qvJsonListPtr& quests, bool bCountQuests) {
  const auto player = PlayerData::instance();
  m_leaderBoardStatus = LeaderBoardStatus::none;
  player->CheckEndTutorial(TutorialManager::endTutorialType::endGame);
  const bool bWin = m_battleResult.bWin;
  player->AddOneBattleStat();
  AddQuestsCheck(quests, Quests::QuestType::scoreReached, -1, m_battleResult.nPoints[0]);
  AddQuestsCheck(quests, Quests::QuestType::gamePlayed, -1, 1);
  if (bWin) AddQuestsCheck(quests, Quests::QuestType::gameWin, -1, 1);
  const std::optional<int> nPartyPoints = ComputePartyPoints(bWin);
  const PartyManager::PartyInfoPtr party = nPartyPoints ? PartyManager::instance()->GetCurrentParty() : nullptr;
  if (party) m_leaderBoardStatus = LeaderBoardStatus::waiting;
  // The backend pays only a battle whose rounds were reported: this goes behind the reports.
  QueueBackendStep(-1, [this, quests, bCountQuests, bWin, nPartyPoints, party] {
    if (NetworkBDDManager* backend = Backend("the end of the battle")) {
      if (party) backend->UpdatePartyScore(party->m_nPartyId, *nPartyPoints);
      backend->TellBattleEnded(m_nWebBattleId, bWin, m_bIsSpecialBot, m_bIsPartyGame);
    }
    if (bCountQuests) Quests::CheckQuestsArrayComplete(quests);
  });
}

int BattleContext::ComputeAndUpdateCurrencyWin() {
  const int nCoins = IsPlayerWinner() ? GameParams::CURRENCYWIN_WIN : GameParams::CURRENCYWIN_LOSE;
  PlayerData::instance()->inventory().AddItemValue(GameItem::ItemType::Currency,
                                                   static_cast<int>(GameItem::Currency::Virtual), nCoins,
                                                   GameItem::ItemSource::EndBattle, true);
  return nCoins;
}
