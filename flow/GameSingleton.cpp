/*
 * Brings the game up in two stages and then keeps it running. Awake loads the design tables and
 * the player, then creates the services; OnStart gives the backend client its address and enters
 * the first state. A table that fails to load ends Awake early and sets m_bStartupStopped, so the
 * members created after that point stay null, which is why the frame, log and pause handlers test
 * them. Afterwards each frame updates the state machine, log entries pass to the LogForwarder, and
 * pausing schedules notifications that resuming cancels.
 */
#include "flow/GameSingleton.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/design/CollectionData.h"
#include "account/design/Customisation.h"
#include "account/design/DesignTable.h"
#include "account/design/LevelBotDifficultyManager.h"
#include "account/design/MiniGameInfos.h"
#include "account/design/MiniGameLevels.h"
#include "account/design/TutorialManager.h"
#include "account/game/GameConstants.h"
#include "account/game/GameSettings.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "account/quests/Quests.h"
#include "account/shop/InAppManager.h"
#include "account/shop/ShopManager.h"
#include "engine/Context.h"
#include "engine/ads/Advertising.h"
#include "engine/http/HttpUrlPolicy.h"
#include "engine/sound/SoundSystem.h"
#include "flow/FlowBackendHost.h"
#include "flow/FlowGameRoot.h"
#include "flow/NotifManager.h"
#include "flow/battle/BattleContext.h"
#include "flow/battle/BattleScreens.h"
#include "flow/states/GameInitState.h"

std::optional<Letterbox> GameSingleton::ComputeLetterbox(int nWidth, int nHeight) {
  if (nHeight <= 0 || nWidth <= 0) return std::nullopt;  // headless or not yet known: nothing to fit
  const double w = nWidth;
  const double h = nHeight;
  // 0.5625 is 9:16, and the 0.01 keeps screens only slightly narrower from getting bars: 1080 by
  // 1920 gives 0.5725 and needs none, 1080 by 2160 gives 0.51 and does.
  if (!(w / h + 0.01 < 0.5625)) return std::nullopt;
  Letterbox box;
  // The share of the screen height that a 9:16 picture of full width takes up. For 1080 by 2160 it
  // is 1920 / 2160, about 0.889; the rest is split evenly, so the picture starts at about 0.056,
  // and the canvas scale is 1920 / 1920 = 1.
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

bool GameSingleton::LoadDesignTables() {
  // In the order the tables depend on each other.
  const std::pair<const char*, void (*)()> tables[] = {
      {"MiniGameLevels", &MiniGameLevels::Init},
      {"MiniGameInfos", &MiniGameInfos::Init},
      {"Customisations", &Customisation::Init},
      {"Quests", &Quests::Init},
      {"Party", &PartyManager::Init},
      {"Event", &EventManager::Init},
      {"ShopList", &ShopManager::Init},
      {"Collections", &CollectionData::Init},
      {"Tutorials", &TutorialManager::Init},
      {"LevelUp", &LevelUp::Init},
      {"LevelBotDifficulty", &LevelBotDifficultyManager::Init},
  };
  // Stops at the first failure without calling the later tables. If Quests throws, the three
  // before it stay loaded, Party and the rest are not tried, and the last recorded step names
  // Quests.
  for (const auto& [name, init] : tables) {
    try {
      init();
    } catch (const std::exception& e) {
      // A broken table would make every later step wrong: the start-up stops here, visibly.
      engine::LogError(std::string("Start-up stopped: the design table ") + name + " did not load: " + e.what());
      Step(std::string("design tables: failed at ") + name);
      return false;
    }
  }
  Step("design tables loaded");
  return true;
}

void GameSingleton::Awake() {
  engine::Context& device = context();
  // First, so that the account finds the root (its address, its routines) from here on.
  m_gameRoot = std::make_shared<FlowGameRoot>();
  IGameRoot::Register(m_gameRoot);
  m_serverUrl = GameSettings::Current().sServerUrl;

  m_letterbox = ComputeLetterbox(device.application().screenWidth(), device.application().screenHeight());
  Step(m_letterbox ? "letterbox applied" : "letterbox not needed");
  device.application().SetRunInBackground(true);
  Step("run in background");
  // The shop list hands its store products to the purchase service while it loads.
  InAppManager::Install();
  if (!LoadDesignTables()) {
    // OnStart reads this flag and then does nothing more, since there is neither a backend client
    // nor a state machine to work with.
    m_bStartupStopped = true;
    return;
  }
  PlayerData::instance()->Load();
  Step("player data loaded");
  Step("store purchases: service ready");
  engine::Advertising::Of(device).Initialize(GameConstants::ADS_GAME_ID(), false);
  Step("adverts initialised");
  engine::CurrentSoundSystem().SetMasterVolume(1.0f);
  Step("master volume 1");
  m_backendHost = std::make_shared<FlowBackendHost>(*this);
  // Registered before the backend client is added, so that the client has a host to call from its
  // first moment.
  IBackendClientHost::Register(m_backendHost);
  m_networkBDDManager = &gameObject().AddComponent<NetworkBDDManager>();
  Step("backend client added");
  m_gameStateMachine = std::make_unique<GameStateMachine>();
  Step("state machine created");
  WireBattleScreens(*BattleContext::instance());
  // The first function checks that the client exists and is logged in; the forwarder asks it
  // before each use of the second, which therefore uses the client without a test. Both capture
  // this, which holds because the root owns the forwarder.
  m_logForwarder =
      std::make_unique<LogForwarder>([this] { return m_networkBDDManager && m_networkBDDManager->bLoggedIn(); },
                                     [this](const std::string& sMessage, const std::string& sStackTrace, int eLogType) {
                                       m_networkBDDManager->DebugAddLog(sMessage, sStackTrace, eLogType);
                                     });
  // Hooked up only once the forwarder exists. The token is kept because OnDestroy needs it to
  // remove the handler, which would otherwise be called on a destroyed root.
  m_logToken = device.log().onEntry().Add([this](const engine::LogEntry& entry) { onLogMessage(entry); });
  Step("log hook registered");
  m_notifManager = std::make_unique<NotifManager>();
  // Notifications still pending from an earlier run go.
  m_notifManager->Init(true);
  Step("notifications: scheduler created, pending ones cancelled");
}

void GameSingleton::OnStart() {
  qvSingletonComponent<GameSingleton>::OnStart();
  if (m_bStartupStopped) return;
  // Reads the root's address now, so a SetServerUrl made before this step counts, while a later
  // one changes the root's address but not the one handed to the client here.
  const std::string sAddress = GameConstants::GetServerURL() + "/request.php";
  if (m_networkBDDManager) m_networkBDDManager->SetServerUrl(sAddress);
  Step("backend address " + engine::UrlForLog(sAddress));
  // The splash screen, the language files and the login begin.
  m_gameStateMachine->ChangeState(std::make_shared<GameInitState>());
  Step("first state GameInitState");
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

// Going to the background schedules the notifications from the player's present state, stops the
// play-time routine and tells the match-making state if it is listening. On return the scheduled
// ones are cancelled, as the player is back; the next pause works them out afresh.
void GameSingleton::OnApplicationPause(bool bPaused) {
  const auto player = PlayerData::instance();
  if (bPaused) {
    if (m_notifManager) m_notifManager->Setup();
    player->StopPlayerTimeRoutine();
    if (m_onApplicationPauseDlg) m_onApplicationPauseDlg();
    return;
  }
  if (m_notifManager) m_notifManager->CancelAll();
  // Before the first login reply there is no account to catch up on.
  if (player->isReady()) player->RefreshEnergyTimer();
}
