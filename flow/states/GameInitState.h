#pragma once

#include <memory>

#include "engine/Routine.h"
#include "flow/states/GameState.h"

// The first state of every run, and the one every restart of the session goes back to: the
// splash screen, the language files, the login, the social network, then the hub once the
// account has arrived and the splash has stood for at least kMinSplashSeconds of real time.
class GameInitState : public GameStateOf<GameInitState> {
 public:
  static constexpr double kMinSplashSeconds = 1.2;

  void Enter() override;
  void Update() override;
  void Exit() override;

  // One text resource per known language: "Texts/<culture>/Texts".
  void AddTextFilesIntoLanguageManager();
  void OnLangLoad() { m_bLanguageLoaded = true; }
  bool bLanguageLoaded() const { return m_bLanguageLoaded; }
  bool bPlayerReady() const { return m_bPlayerReady; }

 private:
  static engine::Routine InitRoutine(std::shared_ptr<GameInitState> self);

  bool m_bPlayerReady = false;
  bool m_bLanguageLoaded = false;
  bool m_bLoginSent = false;
  // Real time since start-up at entry; -1 once the state has asked to leave.
  double m_fEnterTimer = -1;
};
