#pragma once

#include <functional>
#include <map>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace battle_test {

// What a placeholder round plays: points per frame of play for this device's player and, on the
// host, for each bot; a burst in the last frame; the statistics it hands over at its end.
struct MiniGameScript {
  double fPlaySeconds = 1.0;
  double fEndTransitionSeconds = 0.5;
  int nGameDataId = 3;
  int nLocalPointsPerFrame = 2;
  int nBotPointsPerFrame = 1;
  int nLastFramePoints = 0;
  std::map<int, int> stats = {{0, 4}, {1, 2}};
};

// A stand-in for a mini-game that keeps the battle's side of the contract: it creates its round
// on the backend, reports miniGameReady and plays once every player has, scores from its script,
// ends after its time with ManageEndMiniGame, and after its end transition reports
// miniGameEnded and, once every player has, calls its end (a practice game ends there instead).
class PlaceholderMiniGame : public engine::Component {
 public:
  void Setup(MiniGameScript script, std::function<void()> onBackToVersus);
  bool bPlaying() const { return m_bPlaying; }

 protected:
  void Start() override;

 private:
  engine::Routine Play();

  MiniGameScript m_script;
  std::function<void()> m_onBackToVersus;
  bool m_bPlaying = false;
};

// A stand-in for the versus state between the rounds: each round it moves the round scores into
// the totals, and the host draws the mini-game and launches it; the placeholder plays it. After
// the last round it moves the scores once more, as the final screen does, and is done.
class VersusStandIn : public engine::Component {
 public:
  void Setup(std::function<MiniGameScript(int nRound)> script) { m_script = std::move(script); }
  // The versus state's entry, from the host's launch.
  void BeginRound();
  // Plays the host's launch of a mini-game (BeginRound does it too; a practice game has none).
  void BindLaunch();
  bool bDone() const { return m_bDone; }
  int nRoundsPlayed() const { return m_nRounds; }

 private:
  void LaunchPlaceholder();
  void OnBackToVersus();

  std::function<MiniGameScript(int)> m_script;
  bool m_bDone = false;
  int m_nRounds = 0;
};

}  // namespace battle_test
