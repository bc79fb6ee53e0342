#pragma once

#include <vector>

#include "account/game/MiniGames.h"
#include "engine/DeviceService.h"

class MV_NetworkPlayer;
namespace engine {
class GameObject;
}

// The round's mini-game controller as the round flow drives it. The mini-games' controller base
// implements it on a scene component; the mini-game state holds the controller from its entry to
// its exit and destroys the controller's object there.
class IMiniGame {
 public:
  virtual ~IMiniGame() = default;

  // Creates the game's HUD, creates the round on the backend and waits for every player's
  // miniGameReady; every game extends it.
  virtual void Init() = 0;
  // Closes the rules popup, stops the ambience and the countdown, destroys the game's HUD and
  // shows the background again.
  virtual void Clean() = 0;
  // Host side: a client asks for level data again.
  virtual void ServerRefreshAsk(int nAskId) = 0;
  virtual void ServerRefreshAskWithIntArray(int nAskId, const std::vector<int>& argsArray) = 0;
  // Host side, every frame for each bot while the game runs.
  virtual void UpdatePlayerBoot(MV_NetworkPlayer& player) = 0;
  // The controller's own scene object.
  virtual engine::GameObject& controllerObject() = 0;
};

// The device's mini-game manager as the round flow reaches it.
class IMiniGameManager : public engine::DeviceSeam<IMiniGameManager> {
 public:
  virtual ~IMiniGameManager() = default;
  // A new controller of that game, created with no parent; null when the manager has none.
  virtual IMiniGame* InstantiateMiniGame(MiniGames game) = 0;
  // This build can play that game: the battles draw only such games.
  virtual bool HasMiniGame(MiniGames /*game*/) const { return true; }
};
