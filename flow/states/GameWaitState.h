#pragma once

#include "flow/states/GameState.h"

// Holds the game behind the error popup after a backend failure stopped the session: the
// splash screen, fully opaque, under the popup.
class GameWaitState : public GameStateOf<GameWaitState> {
 public:
  void Enter() override;
};
