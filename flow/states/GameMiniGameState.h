#pragma once

#include "engine/Object.h"
#include "flow/states/GameState.h"

class IMiniGame;
namespace engine {
class GameObject;
}

// The part of a round in which its mini-game is played. Entry makes the round's mini-game
// controller through the device's mini-game manager, binds every player object's refresh requests
// and bot updates to it and starts it; exit cleans it up, unbinds the requests and destroys the
// controller's object. The game itself, its end and the way back to the versus state belong to
// the mini-game and to the battle.
class GameMiniGameState : public GameStateOf<GameMiniGameState> {
 public:
  void Enter() override;
  void Exit() override;

  // Null when the manager made none, and once the controller's object is gone.
  IMiniGame* miniGame() const { return m_miniGameObject ? m_miniGame : nullptr; }

 private:
  // Every registered player's three hooks go to the controller, or are cleared when it is null.
  void BindPlayers(IMiniGame* game);

  IMiniGame* m_miniGame = nullptr;
  // The controller lives on this object; a hook that outlives it finds it absent.
  engine::Ref<engine::GameObject> m_miniGameObject;
};
