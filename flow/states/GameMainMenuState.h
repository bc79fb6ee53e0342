#pragma once

#include "flow/states/GameState.h"

// The developer launcher (HUD mainMenu), where single mini-games are played for practice.
class GameMainMenuState : public GameStateOf<GameMainMenuState> {
 public:
  void Enter() override;
  void Exit() override;
};
