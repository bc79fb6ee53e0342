#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "flow/LogForwarder.h"
#include "flow/NotifManager.h"
#include "flow/states/GameStateMachine.h"
#include "toolkit/qvSingletonComponent.h"

// Where the letterbox step puts the camera and how it scales the HUD canvas on a screen narrower
// than the 9:16 layout.
struct Letterbox {
  float fViewportX = 0, fViewportY = 0, fViewportWidth = 1, fViewportHeight = 1;
  float fCanvasScaleFactor = 1;
};

// The root of the game: starts every subsystem in a fixed order, owns the state machine and drives
// it once per frame, and handles the application going to the background and back.
class NetworkBDDManager;
class FlowBackendHost;
class FlowGameRoot;

class GameSingleton : public qvSingletonComponent<GameSingleton> {
 public:
  using OnApplicationPauseDlg = std::function<void()>;

  GameStateMachine& gameStateMachine() { return *m_gameStateMachine; }
  // Null when the start-up stopped before the machine was made.
  GameStateMachine* stateMachine() const { return m_gameStateMachine.get(); }
  // The local-notification scheduler; null when the start-up stopped before it was made.
  NotifManager* notifManager() const { return m_notifManager.get(); }
  const std::string& serverUrl() const { return m_serverUrl; }
  // The backend client on the root's object; every screen that calls the backend goes through it.
  NetworkBDDManager* networkManager() const { return m_networkBDDManager.Get(); }
  void SetServerUrl(std::string sUrl) { m_serverUrl = std::move(sUrl); }

  // Set by the match-making state while it is current; called when the application is paused.
  OnApplicationPauseDlg m_onApplicationPauseDlg;

  // The letterbox that the wake step applied, if the screen needed one.
  const std::optional<Letterbox>& letterbox() const { return m_letterbox; }
  // None for a screen of 9:16 or wider, or for a screen without height.
  static std::optional<Letterbox> ComputeLetterbox(int nWidth, int nHeight);

  // What the wake and start steps did, in order (also written to the log).
  const std::vector<std::string>& startupSteps() const { return m_startupSteps; }
  // True when a design table failed to load: the root then starts nothing else.
  bool startupStopped() const { return m_bStartupStopped; }

  void onLogMessage(const engine::LogEntry& entry);

 protected:
  void Awake() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;
  void OnApplicationPause(bool bPaused) override;

 private:
  void Step(const std::string& sWhat);
  bool LoadDesignTables();

  std::string m_serverUrl;
  std::unique_ptr<GameStateMachine> m_gameStateMachine;
  engine::Ref<NetworkBDDManager> m_networkBDDManager;
  std::shared_ptr<FlowBackendHost> m_backendHost;
  std::shared_ptr<FlowGameRoot> m_gameRoot;
  std::optional<Letterbox> m_letterbox;
  std::unique_ptr<LogForwarder> m_logForwarder;
  std::unique_ptr<NotifManager> m_notifManager;
  engine::EventToken m_logToken;
  std::vector<std::string> m_startupSteps;
  bool m_bStartupStopped = false;
};
