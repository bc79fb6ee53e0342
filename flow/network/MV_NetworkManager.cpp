/*
 * Fits the engine's network manager to the battle: it attaches the migration manager when a client
 * starts, ends a session, and puts a bot in the place of a client lost in mid-battle. For that,
 * OnServerDisconnect reports the loss to the backend and starts SubstitudePlayerByBot, which
 * passes the lost player's state to the bot before the engine's own disconnect handling runs.
 */
#include "flow/network/MV_NetworkManager.h"

#include "account/backend/NetworkBDDManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/network/MV_NetworkMigrationManager.h"
#include "flow/states/StateSupport.h"

MV_NetworkManager* MV_NetworkManager::Current() {
  // Null when there is no current manager, and also when it is of another type.
  return dynamic_cast<MV_NetworkManager*>(engine::net::NetworkManager::Current());
}

MV_NetworkMigrationManager& MV_NetworkManager::migration() {
  if (auto* found = gameObject().GetComponent<MV_NetworkMigrationManager>()) return *found;
  return gameObject().AddComponent<MV_NetworkMigrationManager>();
}

void MV_NetworkManager::StopBattleSession() {
  ClearMigrationManager();
  StopHost();
  StopMatchMaker();
}

void MV_NetworkManager::OnStartClient() {
  engine::net::NetworkManager::OnStartClient();
  // A stop at the end of the last battle detached it.
  SetupMigrationManager(migration());
}

void MV_NetworkManager::OnServerDisconnect(const engine::net::ConnectionPtr& conn) {
  if (!IsBattleRunning()) {
    engine::net::NetworkManager::OnServerDisconnect(conn);
    return;
  }
  StopMatchMaker();
  const auto battle = BattleContext::instance();
  // May be null, in which case the backend is given a score of 0.
  const MV_NetworkPlayer* lost = battle->GetPlayer(1);
  engine::LogInfo("MV_NetworkManager: the client was lost in the battle; a bot plays on");
  if (GameSingleton* root = GameSingleton::SearchInstance())
    if (NetworkBDDManager* backend = root->networkManager())
      backend->BattleKickClient(battle->nWebMiniGameId(), lost != nullptr ? lost->currentScore() : 0);
  // The engine's handling is passed in as the end action, so it runs only after the lost player
  // has been copied.
  StartRoutine(SubstitudePlayerByBot(conn, [this](const engine::net::ConnectionPtr& lostConn) {
    engine::net::NetworkManager::OnServerDisconnect(lostConn);
  }));
}

// The connection is taken by value because the coroutine outlives the call that starts it.
engine::Routine MV_NetworkManager::SubstitudePlayerByBot(engine::net::ConnectionPtr conn, EndAction endAction) {
  const auto battle = BattleContext::instance();
  // Kept to notice, after a wait, that the battle has been replaced.
  const std::uint64_t nGeneration = battle->battleGeneration();
  battle->isSubstitution(true);
  engine::GameObject* bot = nullptr;
  for (;;) {
    if (battle->battleGeneration() != nGeneration) {
      // The battle ended meanwhile (a reset): no bot for a battle that is gone.
      battle->isSubstitution(false);
      co_return;
    }
    // A failed spawn is tried again on the next frame, after a new check of the generation.
    bot = battle->SpawnElement(bootPrefab);
    if (bot != nullptr) break;
    co_await engine::NextFrame{};
  }
  MV_NetworkPlayer::InitBot(*bot);
  MV_NetworkPlayer* substitute = bot->GetComponent<MV_NetworkPlayer>();
  if (MV_NetworkPlayer* lost = battle->GetPlayer(1); lost != nullptr && substitute != nullptr) {
    substitute->Clone(*lost);
    // The mini-game's first absolute report of the bot keeps the inherited score.
    substitute->bComputeDeltaScore(true);
  }
  if (endAction) endAction(conn);
}
