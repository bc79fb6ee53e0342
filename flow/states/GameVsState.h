#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "account/game/MiniGames.h"
#include "account/player/GameItem.h"
#include "engine/Object.h"
#include "flow/states/GameState.h"

class RoundHud;
class VsChampionHud;
class VsHud;
namespace engine {
class Routine;
}

// The part of a battle between two mini-games; every round runs in a new object. In the first
// round it plays the versus intro (after the champion's or the instructor's when due); in every
// round it shows the round screen, lets the host draw the mini-game, spins the roulette, runs the
// joker phase and closes the curtain, and enters the mini-game state once the host launched it.
// After the last round the round screen shows the result; once it is dismissed the state stops
// the session, resets the battle and goes back to the hub, then shows an interstitial when one is
// due. Each step both devices must reach is one of the battle's ready steps.
//
// Every callback it gives away keeps the state alive and acts only while it is current, so a
// curtain, screen or routine that answers after the state was left changes nothing.
class GameVsState : public GameStateOf<GameVsState> {
 public:
  static constexpr const char* kVersusAmb = "event:/VersusScreen/VersusAmb";
  // Game time between the end of the joker phase and the curtain.
  static constexpr double kGoToMiniGameDelay = 0.5;
  static constexpr int kJokerKindCount = 3;
  // Real time the way back to the hub waits for the battle's reports still held for their
  // round's id, before it leaves without them.
  static constexpr double kReportWaitSeconds = 5;
  using JokerType = GameItem::JokerType;

  GameVsState();

  void Enter() override;
  void Update() override;
  void Exit() override;

  void InitState();
  void ShowIntroAnimation();
  void OnIntermediateVsAnim();
  void OnEndVsAnim();
  void OnFightApparitionAction();
  void SetRound();
  void OnRouletteReady();
  void OnEndRouletteAnim();
  void WaitEveryBodyBeforeLaunchJoker();
  // The local player taps a joker: the count of that kind left.
  int OnJoker(JokerType joker);
  void OnJokerPlayed(int nPlayerId, std::uint8_t nJokerType);
  void OnEndJokerChoice();
  void ApplyJokerChoice();
  void SetRelaunch() { m_bRelaunch = true; }
  void CleanJokerPlayed();
  // The host takes each kind of joker once per phase from every participant.
  void ResetPlayersJokerPhase();
  void ApplyJoker();
  void OnEndTransitionIn();
  void OnServerMinigameRightGiven();
  bool TestGoToMiniGame();
  void OnEndTransitionQuit();

  bool bIsInit() const { return m_bIsInit; }
  bool bIsPlayingIntro() const { return m_bIsPlayingIntro; }
  bool bLeaving() const { return m_bLeaving; }
  bool bRelaunch() const { return m_bRelaunch; }
  bool bEndAnimationDone() const { return m_bEndAnimationDone; }
  bool bGoToMiniGameRightGiven() const { return m_bGoToMiniGameRightGiven; }
  MiniGames suggestedMiniGame() const { return m_suggestedMiniGame; }
  int nUsedJoker(JokerType joker) const { return m_nUsedJoker[Kind(joker)]; }
  int nStartJoker(JokerType joker) const { return m_nStartJoker[Kind(joker)]; }
  const std::vector<JokerType>& jokersPlayed(int nPlayerId) const { return m_jokersPlayedList.at(nPlayerId); }
  RoundHud* roundHud() const { return m_roundHud.Get(); }
  // Joker phases run in this round (a relaunch opens another one).
  int nJokerPhases() const { return m_nJokerPhases; }
  // The way to the round's mini-game has begun (its curtain closes next).
  bool bGoingToMiniGame() const { return m_bGoingToMiniGame; }
  // The joker choice of this device is open.
  bool bJokerChoiceOpen() const { return m_nJokerPhases > 0 && !m_bJokerChoiceEnded && !m_bGoingToMiniGame; }

 private:
  static std::size_t Kind(JokerType joker) { return static_cast<std::size_t>(joker); }
  void LaunchRoulette();
  // A device that became the host during the round does what the former host still owed: the
  // round's draw, the relaunch's new draw and the mini-game's launch.
  void CompleteStepsOwedByTheHost();
  // The host's launch of the round's mini-game, once; nothing on a device that does not host.
  void LaunchMiniGameIfHost();
  void StartGoToNextMiniGame();
  void StartStateRoutine(engine::Routine routine);
  engine::Routine GoToNextMiniGameRoutine(std::shared_ptr<GameVsState> self);
  engine::Routine WaitForRelaunchRouletteRoutine(std::shared_ptr<GameVsState> self);

  engine::Ref<VsHud> m_vsHud;
  engine::Ref<RoundHud> m_roundHud;
  engine::Ref<VsChampionHud> m_vsChampionHud;
  bool m_bIsPlayingIntro = false;
  MiniGames m_suggestedMiniGame = MiniGames::BalloonDrill;
  std::array<std::vector<JokerType>, 2> m_jokersPlayedList;
  bool m_bRelaunch = false;
  bool m_bLeaving = false;
  bool m_bIsInit = false;
  std::array<int, kJokerKindCount> m_nStartJoker{};
  std::array<int, kJokerKindCount> m_nUsedJoker{};
  bool m_bEndAnimationDone = false;
  bool m_bGoToMiniGameRightGiven = false;

  // A tap waits for the host's echo before the kind shows in the list: a second tap in between
  // must not send (and charge) it again.
  std::array<bool, kJokerKindCount> m_bJokerPending{};
  // The selections that had reached this device when the joker phase began: after a relaunch a
  // client waits for the next one, which may name the same mini-game.
  std::uint64_t m_nSelectionsAtJokerPhase = 0;
  int m_nJokerPhases = 0;
  // Each once per joker phase, however often the bar or the barrier answers.
  bool m_bJokerChoiceEnded = false;
  bool m_bJokerChoiceApplied = false;
  // Once per round: the way to the mini-game, the host's launch and the change of state.
  bool m_bGoingToMiniGame = false;
  bool m_bMiniGameLaunched = false;
  // The round's mini-game was drawn on this device (it hosted at the draw), and the number of
  // selections that had reached it then.
  bool m_bRoundDrawnHere = false;
  std::uint64_t m_nSelectionsAtRound = 0;
  bool m_bMiniGameEntered = false;
  // Real time since start-up at which the result was dismissed; -1 before.
  double m_fDismissedTime = -1;
};
