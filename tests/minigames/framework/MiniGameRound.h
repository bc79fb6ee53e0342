#pragma once

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "flow/battle/BattleContext.h"
#include "flow/minigame/IMiniGame.h"
#include "minigames/framework/MiniGame.h"
#include "minigames/framework/MiniGameManager.h"

namespace probe {

// The round flow's side of one round on the current device, as the mini-game state plays it:
// the controller from the manager, the player objects' callbacks bound to it, Init; and at the
// state's exit Clean, the callbacks cleared and the controller's object destroyed.
class MiniGameRound {
 public:
  // Entry in two halves, for tests that look between the controller's creation and its Init.
  template <class T = MiniGame>
  T* Create() {
    const auto battle = BattleContext::instance();
    const auto manager = IMiniGameManager::Current();
    IMiniGame* game = manager ? manager->InstantiateMiniGame(battle->GetMiniGame()) : nullptr;
    if (game == nullptr) return nullptr;
    m_game = game->controllerObject().GetComponent<MiniGame>();
    return dynamic_cast<T*>(m_game.Get());
  }
  void Begin() {
    MiniGame* game = m_game.Get();
    if (game == nullptr) return;
    engine::Ref<MiniGame> ref = m_game;
    const auto battle = BattleContext::instance();
    for (int n = 0; n < battle->playerCount(); ++n)
      if (MV_NetworkPlayer* player = battle->GetPlayer(n)) {
        player->m_onMinigameRefreshAsk = [ref](int nAskId) {
          if (ref) ref->ServerRefreshAsk(nAskId);
        };
        player->m_onMinigameRefreshAskWithIntArray = [ref](int nAskId, const std::vector<int>& args) {
          if (ref) ref->ServerRefreshAskWithIntArray(nAskId, args);
        };
        player->m_onMinigameBootUpdate = [ref](MV_NetworkPlayer& bot) {
          if (ref) ref->UpdatePlayerBoot(bot);
        };
      }
    game->Init();
  }

  template <class T = MiniGame>
  T* Enter() {
    T* game = Create<T>();
    if (game != nullptr) Begin();
    return game;
  }

  void Exit() {
    MiniGame* game = m_game.Get();
    if (game == nullptr) return;
    game->Clean();
    const auto battle = BattleContext::instance();
    for (int n = 0; n < battle->playerCount(); ++n)
      if (MV_NetworkPlayer* player = battle->GetPlayer(n)) {
        player->m_onMinigameRefreshAsk = nullptr;
        player->m_onMinigameRefreshAskWithIntArray = nullptr;
        player->m_onMinigameBootUpdate = nullptr;
      }
    game->gameObject().scene().Destroy(game->gameObject());
    m_game.Reset();
  }

  MiniGame* game() const { return m_game.Get(); }

 private:
  engine::Ref<MiniGame> m_game;
};

}  // namespace probe
