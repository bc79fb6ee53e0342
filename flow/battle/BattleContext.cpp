#include "flow/battle/BattleContext.h"

#include <algorithm>

#include "account/backend/NetworkBDDManager.h"
#include "account/design/LevelBotDifficultyManager.h"
#include "account/design/TutorialManager.h"
#include "account/game/GameParams.h"
#include "account/player/PlayerData.h"
#include "engine/Log.h"
#include "flow/GameSingleton.h"

namespace {

// The root's backend client; null on a device without the game's root.
NetworkBDDManager* Backend(const char* sFor) {
  GameSingleton* root = GameSingleton::SearchInstance();
  NetworkBDDManager* backend = root != nullptr ? root->networkManager() : nullptr;
  if (backend == nullptr) engine::LogWarning(std::string("BattleContext: no backend client, ") + sFor + " not sent");
  return backend;
}

}  // namespace

void BattleContext::RegisterPlayer(MV_NetworkPlayer* player) {
  if (player == nullptr) return;
  if (player->isLocalPlayer())
    m_playerList.insert(m_playerList.begin(), player);
  else
    m_playerList.emplace_back(player);
}

void BattleContext::UnRegisterPlayer(MV_NetworkPlayer* player) {
  // A player leaves from its own destruction, when its references already read absent.
  const auto it = std::find_if(m_playerList.begin(), m_playerList.end(),
                               [player](const engine::Ref<MV_NetworkPlayer>& p) { return p.RawPointer() == player; });
  if (it != m_playerList.end()) m_playerList.erase(it);
}

MV_NetworkPlayer* BattleContext::GetPlayer(int nPlayerId) const {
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
    const MV_NetworkPlayer* p = GetPlayer(i);
    if (p == nullptr || !p->isBot()) return false;
  }
  return true;
}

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

bool BattleContext::IsEveryBodyReady(MV_NetworkPlayer::readyState stateWanted) const {
  if (playerCount() < 2) return false;
  bool bAll = true;
  for (const auto& p : m_playerList) {
    if (!p) return false;
    if (p->isBot()) return true;  // a battle against a bot never waits
    bAll = bAll && p->currentReadyState() == stateWanted;
  }
  return bAll;
}

BattleContext::MiniGameDifficulty BattleContext::botDifficulty() const {
  if (m_botDifficulty.empty()) return MiniGameDifficulty::easy;
  const auto nRound = static_cast<std::size_t>(std::max(0, m_nRoundCurrent));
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
    m_botDifficulty.clear();
    return;
  }
  m_botDifficulty = record->ComputeBotDifficultyOrder();
}

void BattleContext::SetClientInfos(int nRoundCount) {
  m_nRoundCount = std::clamp(nRoundCount, ROUND_COUNT_MIN, ROUND_COUNT_MAX);
}

void BattleContext::SetSelectedMiniGame(bool bForce, MiniGames miniGame) {
  m_selectedMiniGame = miniGame;
  m_bIsSelectedMiniGame = bForce;
}

void BattleContext::InitBattleInfos() {
  if (m_bIsBattleInfosInit) return;
  m_bIsBattleInfosInit = true;
  if (m_onInitBattleInfos) m_onInitBattleInfos();
}

bool BattleContext::WillBeAnInstructorGame() const {
  if (GameParams::IsJokerEnable() && TutorialManager::GetTutoData(TutorialManager::tutoCondition::firstJoker).second)
    return true;
  return PlayerData::instance()->IsNewMiniGameWithTutorial();
}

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
  // The reply comes on this device's frame, with this device current.
  backend->onBattleCreatedCbk(
      [](bool bError, int nBattleId) { BattleContext::instance()->OnBattleWebCreated(bError, nBattleId); });
  backend->CreateBattle(static_cast<int>(eType));
}

void BattleContext::OnBattleWebCreated(bool bError, int nBattleId) {
  if (bError) return;
  // The battle was set up at the launch already; the reply brings only its id.
  m_nBattleChampionRnd = -1;
  m_nWebBattleId = nBattleId;
  if (MV_NetworkPlayer* player = GetPlayer(0)) player->CallRpcSetBattleInfo(nBattleId, m_nRoundCount);
}

void BattleContext::JoinBattleOnWeb(int nWebBattleId) {
  if (NetworkBDDManager* backend = Backend("battle.joinBattle")) backend->JoinBattle(nWebBattleId);
}

void BattleContext::GoToVsScreen() {
  if (MV_NetworkPlayer* host = HostPlayer()) host->CallRpcLaunchVs();
}

void BattleContext::LaunchMiniGame() {
  if (MV_NetworkPlayer* host = HostPlayer()) host->CallRpcLaunchMiniGame();
}

bool BattleContext::MarkBattleLaunched() {
  if (m_bIsBattleLaunched) return false;
  m_bIsBattleLaunched = true;
  return true;
}

void BattleContext::Reset() {
  m_playerList.clear();
  m_bIsFriendDuel = false;
  m_nRoundCurrent = 0;
  m_bIsBattleLaunched = false;
  m_bIsBattleInfosInit = false;
}
