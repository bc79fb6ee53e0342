#pragma once

#include "flow/states/GameState.h"

// The studio's logo before the start-up state, for kLogoSeconds of real time; the game's flow
// does not enter it.
class GameLogoState : public GameStateOf<GameLogoState> {
 public:
  static constexpr double kLogoSeconds = 1.8;

  void Enter() override;
  void Update() override;
  void Exit() override;

 private:
  double m_fEnterTimer = -1;
};
