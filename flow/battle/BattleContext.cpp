/*
 * Keeps the list of registered players and answers the battle's questions from it: who hosts, who
 * leads, who won, how many rounds there are and whether everyone is ready. Index 0 is meant for
 * the local player and index 1 for the opponent, and the score, level and disconnect code relies
 * on that order. Launches go out through the host's own player object, so they have no effect on a
 * device that does not host. Waiting for the opponent is a routine that polls once a frame and
 * compares a battle counter to notice a reset. Reset must run between battles, since the launch
 * mark, the taken result and the player list last until then.
 */
#include "flow/battle/BattleContext.h"

#include <algorithm>
#include <climits>

#include "account/design/LevelBotDifficultyManager.h"
#include "account/design/TutorialManager.h"
#include "account/game/GameParams.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkSystem.h"
#include "flow/GameSingleton.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvParseTools.h"

namespace {

// Hooks and callbacks may be unfilled, and calling an empty std::function throws, so they are run
// through this check.
void Run(const BattleContext::Action& action) {
  if (action) action();
}

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again and cannot make the loop endless.
void ReplaceAll(std::string& sText, const std::string& sFrom, const std::string& sTo) {
  for (std::size_t nAt = sText.find(sFrom); nAt != std::string::npos; nAt = sText.find(sFrom, nAt + sTo.size()))
    sText.replace(nAt, sFrom.size(), sTo);
}

}  // namespace

// --- Player registry ------------------------------------------------------------------------------

void BattleContext::RegisterPlayer(MV_NetworkPlayer* player) {
  if (player == nullptr) return;
  // Inserting at the front moves players that registered earlier up by one, so an index taken
  // before the local player arrived may then mean someone else.
  if (player->isLocalPlayer())
    m_playerList.insert(m_playerList.begin(), player);
  else
    m_playerList.emplace_back(player);
}

void BattleContext::UnRegisterPlayer(MV_NetworkPlayer* player) {
  // A player leaves from its own destruction, when its references already read absent.
  const auto it = std::find_if(m_playerList.begin(), m_playerList.end(),
                               [player](const engine::Ref<MV_NetworkPlayer>& p) { return p.RawPointer() == player; });
  // Erasing moves the later players down by one: once the local player has left, index 0 is the
  // opponent if one is still registered.
  if (it != m_playerList.end()) m_playerList.erase(it);
}

MV_NetworkPlayer* BattleContext::GetPlayer(int nPlayerId) const {
  // The range check does not make the result non-null: the object behind a valid index may be gone
  // while its entry is still listed, so callers test the pointer too.
  if (nPlayerId < 0 || nPlayerId >= playerCount()) return nullptr;
  return m_playerList[static_cast<std::size_t>(nPlayerId)].Get();
}

MV_NetworkPlayer* BattleContext::HostPlayer() const {
  for (const auto& p : m_playerList)
    if (p && p->isServer() && p->isLocalPlayer()) return p.Get();
  return nullptr;
}

bool BattleContext::AmITheServer() const { return HostPlayer() != nullptr; }

engine::GameObject* BattleContext::SpawnElement(const std::string& sTemplate) {
  MV_NetworkPlayer* host = HostPlayer();
  return host != nullptr ? host->SpawnElement(sTemplate) : nullptr;
}

bool BattleContext::IsBotGame() const {
  for (int i = 1; i < playerCount(); ++i) {
    // An entry whose object is gone counts as no bot, so the answer is then false.
    const MV_NetworkPlayer* p = GetPlayer(i);
    if (p == nullptr || !p->isBot()) return false;
  }
  return true;
}

void BattleContext::Disconnect() {
  // The host takes the first player after itself, a client takes its own object at index 0.
  MV_NetworkPlayer* link = GetPlayer(AmITheServer() ? 1 : 0);
  if (link == nullptr) {
    engine::LogWarning("BattleContext: nobody to disconnect");
    return;
  }
  engine::LogInfo("BattleContext: the opponent did not answer; the link is dropped");
  link->Disconnect();
}

// --- Scores ---------------------------------------------------------------------------------------

void BattleContext::AddPoint(int nPoints, int nPlayerId) {
  MV_NetworkPlayer* player = GetPlayer(nPlayerId);
  if (player != nullptr && player->isLocalPlayer()) player->AddLocalCurrentScore(nPoints);
}

void BattleContext::SetPoint(int nPoints, int nPlayerId) {
  MV_NetworkPlayer* player = GetPlayer(nPlayerId);
  if (player != nullptr && player->isLocalPlayer()) player->SetLocalCurrentScore(nPoints);
}

void BattleContext::AddMiniGameScoreToTotalScore() {
  // Bots belong to the host alone. The bot test also excludes a bot that reports itself as local,
  // so a client never moves a bot's score and the total is not added twice.
  const bool bHost = AmITheServer();
  for (const auto& p : m_playerList)
    if (p && ((p->isLocalPlayer() && !p->isBot()) || (p->isBot() && bHost))) p->CallCmdAddMiniGameScoreToTotalScore();
}

void BattleContext::SyncScoresNow() {
  const bool bHost = AmITheServer();
  for (const auto& p : m_playerList)
    if (p && ((p->isLocalPlayer() && !p->isBot()) || (p->isBot() && bHost))) p->SyncScoreNow();
}

// The sum is made in 64 bits and then clamped: 2000000000 + 1000000000 gives INT_MAX instead of
// overflowing, and a negative sum gives 0.
int BattleContext::BattlePoints(int nPlayerId) const {
  const MV_NetworkPlayer* p = GetPlayer(nPlayerId);
  if (p == nullptr) return 0;
  return static_cast<int>(
      std::clamp<long long>(static_cast<long long>(p->totalScore()) + p->currentScore(), 0, INT_MAX));
}

bool BattleContext::IsPlayerWinner() const {
  // The taken result comes before the player count. Otherwise a lost battle would turn into a win
  // as soon as the opponent's object unregistered and one player was left.
  if (m_battleResult.bTaken) return m_battleResult.bWin;
  if (playerCount() == 1) return true;
  return BattlePoints(0) > BattlePoints(1);
}

bool BattleContext::IsMiniGamePlayerWinner() const {
  if (playerCount() == 1) return true;
  const MV_NetworkPlayer* a = GetPlayer(0);
  const MV_NetworkPlayer* b = GetPlayer(1);
  return (a != nullptr ? a->currentScore() : 0) > (b != nullptr ? b->currentScore() : 0);
}

int BattleContext::GetPlayerGap() const {
  if (m_battleResult.bTaken) return m_battleResult.nPoints[0] - m_battleResult.nPoints[1];
  if (playerCount() <= 1) return 0;
  // Both operands lie between 0 and INT_MAX, so the difference cannot overflow.
  return BattlePoints(0) - BattlePoints(1);
}

// One pass keeps the best score and its owner. Scores 5, 7, 7 give leader 0, then 1, then -1 for
// the tie; a fourth score of 9 would make the leader 3. A missing player counts as 0, and an empty
// list returns 0.
int BattleContext::GetLeader(bool bLocal) const {
  int nBest = -1;
  int nLeader = 0;
  for (int i = 0; i < playerCount(); ++i) {
    const MV_NetworkPlayer* p = GetPlayer(i);
    const int nScore = p == nullptr ? 0 : (bLocal ? p->currentLocalScore() : p->currentScore());
    if (nScore > nBest) {
      nBest = nScore;
      nLeader = i;
    } else if (nScore == nBest) {
      nLeader = -1;
    }
  }
  return nLeader;
}

std::string BattleContext::GetFinalText() const {
  const auto language = qvLanguageManager::instance();
  std::string sText = language->GetString(IsPlayerWinner() ? "str_fb_shareWin" : "str_fb_shareLose");
  for (int n = 0; n < 2; ++n) {
    const MV_NetworkPlayer* p = GetPlayer(n);
    // Names and points come from the taken result when there is one, so the text stays right after
    // a player has left; before that they are read live, with an empty name for a missing player.
    const std::string sName =
        m_battleResult.bTaken ? m_battleResult.sNames[n] : (p != nullptr ? p->playerName() : std::string());
    const int nPoints = m_battleResult.bTaken ? m_battleResult.nPoints[n] : BattlePoints(n);
    ReplaceAll(sText, "%NAME" + std::to_string(n) + "%", sName);
    ReplaceAll(sText, "%SCORE" + std::to_string(n) + "%", std::to_string(nPoints));
  }
  return sText;
}

// --- Rounds, levels and bots ----------------------------------------------------------------------

int BattleContext::ComputeRoundCount() const {
  const auto player = PlayerData::instance();
  int nCount = DEFAULT_ROUND_COUNT;
  const TutorialManager::TutoDataPtr tuto = TutorialManager::GetTutoData(player->sCurrentTutorial(), false);
  // A tutorial whose count equals the default is treated as having none of its own, so the
  // first-play tutorials may still set it.
  if (tuto && tuto->m_nRoundCount != DEFAULT_ROUND_COUNT) {
    nCount = tuto->m_nRoundCount;
  } else if (!m_bIsFriendDuel) {
    if (const int nTutorials = player->ComputeMiniGameTutorial(); nTutorials != 0) nCount = nTutorials;
  }
  const auto parties = PartyManager::instance();
  if (parties->IsParty()) {
    const std::optional<std::string> sCount = parties->GetCurrentParty()->GetParam("roundCount");
    if (sCount && !sCount->empty()) nCount = qvParseTools::ParseIntSafe(*sCount, nCount);
  }
  return std::clamp(nCount, ROUND_COUNT_MIN, ROUND_COUNT_MAX);
}

void BattleContext::SetClientInfos(int nRoundCount) {
  // The count arrives from outside this class, and the battle ends when the current round reaches
  // it, so it is bounded here as well.
  m_nRoundCount = std::clamp(nRoundCount, ROUND_COUNT_MIN, ROUND_COUNT_MAX);
}

int BattleContext::GetPlayerMiniGameLevel(MiniGames miniGame) const {
  // With the equalizer on, the higher level of the two counts: at levels 3 and 8 the local player
  // plays at 8. That maximum is 0 unless exactly two players are present.
  if (m_bIsMiniGameEqualizer) return ComputeMiniGameLevelMax(miniGame);
  const MV_NetworkPlayer* p = GetPlayer(0);
  return p != nullptr ? p->GetMiniGameLevel(miniGame) : 0;
}

int BattleContext::ComputeMiniGameLevelGap(MiniGames miniGame) const {
  if (playerCount() != 2 || !GetPlayer(0) || !GetPlayer(1)) return 0;
  return GetPlayer(1)->GetMiniGameLevel(miniGame) - GetPlayer(0)->GetMiniGameLevel(miniGame);
}

int BattleContext::ComputeMiniGameLevelMax(MiniGames miniGame) const {
  if (playerCount() != 2 || !GetPlayer(0) || !GetPlayer(1)) return 0;
  return std::max(GetPlayer(0)->GetMiniGameLevel(miniGame), GetPlayer(1)->GetMiniGameLevel(miniGame));
}

BattleContext::MiniGameDifficulty BattleContext::botDifficulty() const {
  // This check must come first, because size() - 1 on an empty list would wrap to a huge index.
  if (m_botDifficulty.empty()) return MiniGameDifficulty::easy;
  const auto nRound = static_cast<std::size_t>(std::max(0, m_nRoundCurrent));
  // With the list 0, 1, 2 the round index 4 is cut to 2, which is hard. A negative round reads the
  // first entry.
  return static_cast<MiniGameDifficulty>(m_botDifficulty[std::min(nRound, m_botDifficulty.size() - 1)]);
}

void BattleContext::InitBotDifficulty(const std::vector<int>* nDifficulty) {
  if (nDifficulty != nullptr) {
    m_botDifficulty = *nDifficulty;
    return;
  }
  const auto record = LevelBotDifficultyManager::GetLevelBotDifficulty(PlayerData::instance()->levelInfos().nLevel());
  if (!record) {
    engine::LogWarning("BattleContext: no bot table, the bot plays every round at the easy difficulty");
    // Clearing drops the list of an earlier set-up, so that botDifficulty really falls back to
    // easy.
    m_botDifficulty.clear();
    return;
  }
  m_botDifficulty = record->ComputeBotDifficultyOrder();
}

// --- Readiness ------------------------------------------------------------------------------------

bool BattleContext::IsEveryBodyReady(readyState stateWanted) const {
  if (playerCount() < 2) return false;
  bool bAll = true;
  for (const auto& p : m_playerList) {
    if (!p) return false;
    // Returns at the first bot, whatever state the players before it reported; only an absent
    // player found earlier still gives false.
    if (p->isBot()) return true;  // a battle against a bot never waits
    bAll = bAll && p->currentReadyState() == stateWanted;
  }
  return bAll;
}

bool BattleContext::IsBattleWithJoker() const {
  return std::any_of(m_playerList.begin(), m_playerList.end(), [](const auto& p) { return p && p->bHasJoker(); });
}

void BattleContext::LaunchWaitOpponentProcess(readyState waitingState, Action dlg) {
  GameSingleton* root = GameSingleton::SearchInstance();
  // Without a root no routine starts, so dlg is never called.
  if (root == nullptr) {
    engine::LogError("BattleContext: no root to wait for the opponent on");
    return;
  }
  // The shared pointer is passed as a parameter and so lives in the routine's own frame, which
  // keeps the battle context alive for as long as the wait lasts.
  root->StartRoutine(WaitOpponentProcess(instance(), waitingState, std::move(dlg)));
}

engine::Routine BattleContext::WaitOpponentProcess(std::shared_ptr<BattleContext> self, readyState waitingState,
                                                   Action dlg) {
  // Remembered before the loop: Reset raises the counter, so any later difference means that the
  // battle waited for is over.
  const std::uint64_t nGeneration = self->m_nBattleGeneration;
  const engine::Context& device = engine::Context::Require();
  const double fStartTime = device.time().realtimeSinceStartup();
  bool bWaitingHudShown = false;
  bool bPlayerAlreadyDisconnect = false;
  for (;;) {
    // A battle reset since this wait began will never be ready: the wait only tidies up.
    const bool bStale = self->m_nBattleGeneration != nGeneration;
    if (bStale || self->IsEveryBodyReady(waitingState)) {
      // The waiting screen is hidden on both ways out, stale or ready, and only if this wait
      // showed it. It goes before dlg runs, so dlg never starts behind it.
      if (bWaitingHudShown) Run(self->m_onHideWaitingOpponent);
      if (bStale) co_return;
      // Must precede dlg, which may then read the settled result.
      if (waitingState == readyState::miniGameEnded) self->OnMiniGameEndedBarrier();
      Run(dlg);
      co_return;
    }
    const double fNow = device.time().realtimeSinceStartup();
    const double fElapsed = fNow - fStartTime;
    if (!bWaitingHudShown && fElapsed > GameParams::OPPONENT_WAITING_TIME_BEFORE_HUD) {
      Run(self->m_onShowWaitingOpponent);
      bWaitingHudShown = true;
    }
    // A slow link that still brings the opponent's messages is alive: the link drops only after
    // the waiting time without any sign of the opponent.
    const double fSilent = fNow - std::max(fStartTime, LastHeardFromOpponent());
    // Silence counts from the later of the wait's start and the last message. With a start at 100,
    // a message at 130 and the time now 150, it is 20 seconds; with no message at all (-1) it is
    // 50.
    if (!bPlayerAlreadyDisconnect && fSilent > GameParams::OPPONENT_WAITING_TIME_BEFORE_DISCONNECT) {
      self->Disconnect();
      // Keeps the link from being dropped again on each following frame. The wait itself goes on
      // until the players are ready or the battle is reset.
      bPlayerAlreadyDisconnect = true;
    }
    co_await engine::NextFrame{};
  }
}

double BattleContext::LastHeardFromOpponent() {
  const engine::net::NetworkSystem* network = engine::net::NetworkSystem::Find(engine::Context::Require());
  return network != nullptr ? network->LastHeardFromPeers() : -1;
}

// --- Host broadcasts ------------------------------------------------------------------------------

void BattleContext::GoToVsScreen() {
  // HostPlayer is null on a device that does not host, so this and the next two broadcasts can be
  // called on either device and only the host sends.
  if (MV_NetworkPlayer* host = HostPlayer()) host->CallRpcLaunchVs();
}

void BattleContext::LaunchMiniGame() {
  if (MV_NetworkPlayer* host = HostPlayer()) host->CallRpcLaunchMiniGame();
}

void BattleContext::SetNextRound() {
  if (MV_NetworkPlayer* host = HostPlayer()) host->CallRpcLaunchNextRound();
}

bool BattleContext::MarkBattleLaunched() {
  // The mark stays until Reset, so a repeated launch in the same battle gets false and its caller
  // can stop there.
  if (m_bIsBattleLaunched) return false;
  m_bIsBattleLaunched = true;
  return true;
}

// --- Friend duel ----------------------------------------------------------------------------------

void BattleContext::SetDuelInfo(bool bHost, int nDuelId, int nOpponentId) {
  m_bIsFriendDuel = true;
  m_bIsFriendDuelHost = bHost;
  m_nFriendDuelId = nDuelId;
  m_nFriendDuelOpponentId = nOpponentId;
}

// The host flag and both ids keep their values; Reset clears those.
void BattleContext::ClearDuelRequest() {
  m_bIsFriendDuel = false;
  m_bIsInDuelRequestProcess = false;
}

// The order is by role, not by device. With host 12 and guest 7, the host puts its own id first
// and the guest puts its own second, so both get "#12#7#".
std::string BattleContext::ComputeDuelName() const {
  const int nOwnId = PlayerData::instance()->nPlayerId();
  const int nHostId = m_bIsFriendDuelHost ? nOwnId : m_nFriendDuelOpponentId;
  const int nGuestId = m_bIsFriendDuelHost ? m_nFriendDuelOpponentId : nOwnId;
  return std::string("#").append(std::to_string(nHostId)).append("#").append(std::to_string(nGuestId)).append("#");
}

std::string BattleContext::ComputeDuelPassword() const { return std::to_string(m_nFriendDuelId); }

// --- End and reset --------------------------------------------------------------------------------

void BattleContext::Reset() {
  // Raising the counter is what ends the waits still running: each sees the change at its next
  // check and leaves without calling its callback.
  ++m_nBattleGeneration;
  m_playerList.clear();
  m_nRoundCount = DEFAULT_ROUND_COUNT;
  m_nRoundCurrent = 0;
  m_selector = qvRndArray();
  m_battleAvailableGames.clear();
  // The selection flag is cleared, but the selection counter is not: a device waiting for a new
  // arrival compares counts, and a restart from 0 could hide one. The test data ids, the duel
  // request flag and the hooks also survive a reset.
  m_selectedMiniGame = MiniGames::BalloonDrill;
  m_bIsSelectedMiniGame = false;
  m_bIsBalancingDebug = false;
  m_bIsPracticeGame = false;
  m_bIsPartyGame = false;
  m_nWebBattleId = 0;
  m_nWebMiniGameId = 0;
  m_nBattleMultiplier = 1;
  m_bIsMiniGameEqualizer = false;
  m_bIsSubstitution = false;
  m_botDifficulty.clear();
  m_bIsFriendDuel = false;
  m_bIsFriendDuelHost = false;
  m_nFriendDuelId = -1;
  m_nFriendDuelOpponentId = -1;
  m_leaderBoardStatus = LeaderBoardStatus::none;
  m_bIsSpecialBot = false;
  m_bIsInstructor = false;
  m_bIsBattleLaunched = false;
  m_bIsVsLaunched = false;
  m_bIsBattleInfosInit = false;
  m_battleResult = BattleResult{};
  m_bIsBattleEndTold = false;
  m_roundEnd.reset();
  m_nRoundsLaunched = 0;
  m_nRoundGameDataId = 0;
  m_roundWebIds.clear();
  m_roundsBeingCreated.clear();
  m_bIsBattleRefused = false;
  // Queued backend steps are dropped unsent, so HasPendingReports has to be asked before a reset
  // if they still matter.
  m_backendSteps.clear();
  m_bIsPumpRunning = false;
}

bool BattleContext::CheckEndPracticeGame() {
  if (!m_bIsPracticeGame) return false;
  // The host stops while the players are still registered; the list is emptied only afterwards.
  if (engine::net::NetworkManager* manager = engine::net::NetworkManager::Current()) manager->StopHost();
  Reset();
  // Runs after the reset, so the next state finds no trace of the practice game. The practice flag
  // is cleared too, so a second call returns false.
  Run(m_onGoToMainMenuState);
  return true;
}

std::string BattleContext::BadPlayerNumberErrorMessage() const {
  std::string sText = "battle have " + std::to_string(playerCount()) + " players register ";
  // One mark per entry in list order, 0 for a bot and 1 for anything else, including an entry
  // whose object is gone: a person and a bot read "1 0 ".
  for (const auto& p : m_playerList) sText += (p && p->isBot()) ? "0 " : "1 ";
  return sText;
}
