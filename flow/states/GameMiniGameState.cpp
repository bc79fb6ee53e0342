/*
 * Ties one mini-game controller to the player objects for as long as the state lasts. Enter
 * creates the controller, hooks the players up to it and then starts it; Exit lets it clean up,
 * clears the hooks and destroys its object last.
 */
#include "flow/states/GameMiniGameState.h"

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "flow/battle/BattleContext.h"
#include "flow/minigame/IMiniGame.h"
#include "toolkit/qvEnumTraits.h"

void GameMiniGameState::Enter() {
  const auto battle = BattleContext::instance();
  const MiniGames game = battle->GetMiniGame();
  const std::shared_ptr<IMiniGameManager> manager = IMiniGameManager::Current();
  m_miniGame = manager != nullptr ? manager->InstantiateMiniGame(game) : nullptr;
  // Leaves both members null, so Exit still works: it skips the cleaning and the destruction and
  // just clears the hooks.
  if (m_miniGame == nullptr) {
    engine::LogError("GameMiniGameState: no mini-game controller for " + std::string(qvEnumName(game)));
    return;
  }
  m_miniGameObject = &m_miniGame->controllerObject();
  // Bound before Init, so that a request raised while the game starts already reaches the
  // controller.
  BindPlayers(m_miniGame);
  m_miniGame->Init();
}

void GameMiniGameState::Exit() {
  // Asked through miniGame(), because the raw pointer is stale once the controller's object is
  // gone.
  IMiniGame* game = miniGame();
  if (game != nullptr) game->Clean();
  // The players registered now: a bot that took over a player during the game is unbound too.
  BindPlayers(nullptr);
  if (m_miniGameObject) engine::Context::Require().scene().Destroy(*m_miniGameObject);
  m_miniGameObject = nullptr;
  m_miniGame = nullptr;
}

void GameMiniGameState::BindPlayers(IMiniGame* game) {
  const auto battle = BattleContext::instance();
  // The hooks copy this reference and do not capture the state, so they can be called after the
  // state itself has ended.
  const engine::Ref<engine::GameObject> object = m_miniGameObject;
  for (int n = 0; n < battle->playerCount(); ++n) {
    MV_NetworkPlayer* player = battle->GetPlayer(n);
    if (player == nullptr) continue;
    if (game == nullptr) {
      player->m_onMinigameRefreshAsk = nullptr;
      player->m_onMinigameRefreshAskWithIntArray = nullptr;
      player->m_onMinigameBootUpdate = nullptr;
      continue;
    }
    // A request that comes after the controller's object was destroyed reaches nothing.
    player->m_onMinigameRefreshAsk = [object, game](int nAskId) {
      if (object) game->ServerRefreshAsk(nAskId);
    };
    player->m_onMinigameRefreshAskWithIntArray = [object, game](int nAskId, const std::vector<int>& args) {
      if (object) game->ServerRefreshAskWithIntArray(nAskId, args);
    };
    player->m_onMinigameBootUpdate = [object, game](MV_NetworkPlayer& bot) {
      if (object) game->UpdatePlayerBoot(bot);
    };
  }
}
