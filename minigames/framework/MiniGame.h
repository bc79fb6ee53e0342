#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "flow/minigame/IMiniGame.h"
#include "toolkit/qvEnumTraits.h"

namespace engine {
class SoundInstance;
}

// Base of every mini-game controller, a scene component: one controller object per round, made
// from the game's template when the round flow enters the mini-game state and destroyed when it
// leaves. It owns the round's fixed lifecycle, the same on every device: wait until every player
// has its level data, open the curtain, play the countdown's intro, show the rules popup when
// the tutorial asks, run the 3-2-1 while the game warms up, let the game play until it says play
// is over, play the end animation, hand the statistics to the battle, close the curtain, and go
// back to the versus state once every player is done.
//
// Games plug in through the virtual operations below. Overrides of Init and StartGame call the
// base first; overrides of Clean destroy what the game made and call the base last. The game's
// own creation hook (Awake) chooses its records and points and spawns or looks for its network
// configuration; the round flow then binds the player objects' callbacks and calls Init.
class MiniGame : public engine::Component, public IMiniGame {
 public:
  enum class MiniGameState : int { init = 0, countdown = 1, playing = 2, ended = 3 };
  using StatsDic = std::map<int, int>;

  // --- Scene values -----------------------------------------------------------------------------
  // Template name of the game's HUD, made in the HUD manager's miniGame slot by Init.
  std::string m_miniGameHudPrefab;
  // Sound event of the ambience while playing; empty plays none.
  std::string m_sMusicAmbName;

  // --- The round flow's contract ----------------------------------------------------------------
  void Init() override;
  void Clean() override;
  void ServerRefreshAsk(int nAskId) override;
  void ServerRefreshAskWithIntArray(int nAskId, const std::vector<int>& argsArray) override;
  // The default bot: while playing, one chance in a hundred per call to score 100.
  void UpdatePlayerBoot(MV_NetworkPlayer& player) override;
  engine::GameObject& controllerObject() override { return gameObject(); }

  // --- Virtual operations for the games ---------------------------------------------------------
  // Statistic index -> value (index 0 counts the good actions); none by default.
  virtual std::optional<StatsDic> ComputeStatsDic();
  // The end of the 3-2-1: play starts.
  virtual void StartGame();
  // Once, just before the 3-2-1 starts.
  virtual void InitWarmUp() {}
  // Every frame of the 3-2-1: objects may move, nobody scores.
  virtual void UpdateWarmUp() {}
  // Once, in the frame play ended, after the end animation started.
  virtual void StopPlaying() {}
  // Every frame of the init wait until it returns true; by default, once every player is ready.
  virtual bool UpdateInit() { return m_bAllPlayerReady; }
  // Every frame of play; false exactly when play is over.
  virtual bool UpdateGamePlay() { return false; }

  // --- Lifecycle steps --------------------------------------------------------------------------
  void StartCountdown();
  void OnEndTransitionOut();
  void OnEndCountdownIntro();
  void StartCountdown321Animation();
  void StartEndAnim();
  void StopAmbiant();
  void EndGame();
  void OnAllPlayerReady();
  void OnEndGameTransitionDone();
  void WaitEveryBodyBeforeGoToVS();

  MiniGameState miniGameState() const { return m_miniGameState; }
  double fStartTimer() const { return m_fStartTimer; }
  std::uint8_t nMiniGameDataSelected() const { return m_nMiniGameDataSelected; }
  bool bInitDone() const { return m_bInitDone; }
  bool bAllPlayerReady() const { return m_bAllPlayerReady; }
  const std::shared_ptr<engine::SoundInstance>& musicAmbiant() const { return m_musicAmbiant; }

  // Reports this device's player ready for the round: its level data is built.
  void ReportMiniGameReady();
  // This device built the round's level (it reported itself ready).
  bool bLevelBuilt() const { return m_bLevelBuilt; }
  // Every player is ready but this device never got its level (the host went before sending
  // it): the round is not played empty, it ends at once, logged.
  void LeaveRoundWithoutLevel();

 protected:
  void Update() override;

  MiniGameState m_miniGameState = MiniGameState::init;
  // Engine time at which play started.
  double m_fStartTimer = 0;
  // Index of the round's balancing record, set by the game's creation hook.
  std::uint8_t m_nMiniGameDataSelected = 0;
  bool m_bInitDone = false;
  std::shared_ptr<engine::SoundInstance> m_musicAmbiant;
  bool m_bAllPlayerReady = false;
  bool m_bLevelBuilt = false;
};

QV_ENUM_TRAITS(MiniGame::MiniGameState, QV_ENUM_ENTRY(MiniGame::MiniGameState, init),
               QV_ENUM_ENTRY(MiniGame::MiniGameState, countdown), QV_ENUM_ENTRY(MiniGame::MiniGameState, playing),
               QV_ENUM_ENTRY(MiniGame::MiniGameState, ended));
