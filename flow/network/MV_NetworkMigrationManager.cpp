#include "flow/network/MV_NetworkMigrationManager.h"

#include "account/backend/NetworkBDDManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/network/MV_NetworkManager.h"
#include "flow/states/StateSupport.h"

void MV_NetworkMigrationManager::OnClientDisconnectedFromHost(const engine::net::ConnectionPtr& conn,
                                                              SceneChangeOption& sceneChange) {
  MV_NetworkManager* manager = MV_NetworkManager::Current();
  if (manager == nullptr || !IsBattleRunning()) {
    engine::net::NetworkMigrationManager::OnClientDisconnectedFromHost(conn, sceneChange);
    return;
  }
  // Nobody else is left to join this session: the new host does not listen, so that no third
  // device can walk into a running battle.
  if (!BecomeNewHost(-1)) {
    engine::net::NetworkMigrationManager::OnClientDisconnectedFromHost(conn, sceneChange);
    return;
  }
  sceneChange = SceneChangeOption::StayInOnlineScene;
  engine::LogInfo("MV_NetworkMigrationManager: the host was lost in the battle; this device hosts, a bot plays on");
  manager->StopMatchMaker();
  const auto battle = BattleContext::instance();
  const MV_NetworkPlayer* former = battle->GetPlayer(1);
  if (GameSingleton* root = GameSingleton::SearchInstance())
    if (NetworkBDDManager* backend = root->networkManager())
      backend->BattleChangeServer(battle->nWebBattleId(), former != nullptr ? former->currentScore() : 0);
  battle->CreateMissingRoundsOnWeb();
  engine::Ref<MV_NetworkMigrationManager> self(this);
  StartRoutine(manager->SubstitudePlayerByBot(conn, [self](const engine::net::ConnectionPtr& lost) {
    if (self) self->OnSubstitudeDone(lost);
  }));
}

void MV_NetworkMigrationManager::OnSubstitudeDone(const engine::net::ConnectionPtr& /*conn*/) {
  const auto battle = BattleContext::instance();
  if (battle->playerCount() <= 1) return;
  if (MV_NetworkPlayer* former = battle->GetPlayer(1)) context().scene().Destroy(former->gameObject());
}
