#include "flow/GameSingleton.h"

#include "engine/Context.h"
#include "engine/sound/SoundSystem.h"
#include "flow/GameConstants.h"
#include "flow/GameSettings.h"

std::optional<Letterbox> GameSingleton::ComputeLetterbox(int nWidth, int nHeight) {
  if (nHeight <= 0 || nWidth <= 0) return std::nullopt;  // headless or not yet known: nothing to fit
  const double w = nWidth;
  const double h = nHeight;
  if (!(w / h + 0.01 < 0.5625)) return std::nullopt;
  Letterbox box;
  const double v = w * 16.0 / 9.0 / h;
  box.fViewportHeight = static_cast<float>(v);
  box.fViewportY = static_cast<float>((1.0 - v) * 0.5);
  box.fCanvasScaleFactor = static_cast<float>(w * 16.0 / 9.0 / 1920.0);
  return box;
}

void GameSingleton::Step(const std::string& sWhat) {
  m_startupSteps.push_back(sWhat);
  engine::LogInfo("GameSingleton: " + sWhat);
}

void GameSingleton::Awake() {
  engine::Context& device = context();
  m_serverUrl = GameSettings::Current().sServerUrl;

  m_letterbox = ComputeLetterbox(device.application().screenWidth(), device.application().screenHeight());
  Step(m_letterbox ? "letterbox applied" : "letterbox not needed");
  device.application().SetRunInBackground(true);
  Step("run in background");
  Step("design tables: not loaded (no table readers in this build)");
  Step("player data: not loaded (no player data in this build)");
  Step("store purchases: not started (no purchase service in this build)");
  Step("adverts: not initialised (no advertising service in this build)");
  engine::CurrentSoundSystem().SetMasterVolume(1.0f);
  Step("master volume 1");
  Step("backend client: not added (no backend client in this build)");
  m_gameStateMachine = std::make_unique<GameStateMachine>();
  Step("state machine created");
  m_logForwarder = std::make_unique<LogForwarder>([] { return false; }, [](const std::string&, const std::string&, int) {});
  m_logToken = device.log().onEntry().Add([this](const engine::LogEntry& entry) { onLogMessage(entry); });
  Step("log hook registered");
  Step("notifications: not scheduled (no notification scheduler in this build)");
}

void GameSingleton::OnStart() {
  qvSingletonComponent<GameSingleton>::OnStart();
  Step("backend address " + GameConstants::GetServerURL() + "/request.php");
  Step("first state: none (no start-up state in this build)");
  context().application().SetTargetFrameRate(30);
  Step("frame rate target 30");
}

void GameSingleton::OnFrame() {
  qvSingletonComponent<GameSingleton>::OnFrame();
  if (m_gameStateMachine) m_gameStateMachine->Update();
}

void GameSingleton::OnDestroy() { context().log().onEntry().Remove(m_logToken); }

void GameSingleton::onLogMessage(const engine::LogEntry& entry) {
  if (m_logForwarder) m_logForwarder->OnLogMessage(entry, context().time().realtimeSinceStartup());
}

void GameSingleton::OnApplicationPause(bool bPaused) {
  if (bPaused) {
    if (m_onApplicationPauseDlg) m_onApplicationPauseDlg();
  }
}
