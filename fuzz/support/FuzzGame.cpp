/*
 * Keeps one simulated game alive across inputs and brings it back to a logged-in state between
 * them. The constructor wires the device to the in-process HTTP client, registers the content,
 * loads the first scene and ends in Recover, which a target calls again after its input. Code that
 * touches the game's objects runs inside a ContextScope for the device.
 */
#include "fuzz/support/FuzzGame.h"

#include <cstdlib>

#include "account/backend/NetworkBDDManager.h"
#include "account/player/PlayerData.h"
#include "engine/Scene.h"
#include "flow/FlowContent.h"
#include "account/game/GameSettings.h"

FuzzGame& FuzzGame::Instance() {
  static FuzzGame game;
  return game;
}

backend::BackendConfig FuzzGame::Config(std::int64_t& nNow) {
  backend::BackendConfig config;
  // Captured by reference, so the server sees each step Recover adds to m_nNow; that member has to
  // outlive the server.
  config.fnNow = [&nNow] { return nNow; };
  config.fnLog = [](engine::LogType, const std::string&) {};
  return config;
}

FuzzGame::FuzzGame() : m_server(Config(m_nNow)) {
  engine::ContextOptions options;
  options.name = "fuzz-game";
  options.uniqueDeviceId = "fuzz-device";
  m_device = &m_sim.AddDevice(std::move(options));
  engine::ContextScope scope(*m_device);
  m_http = &StandInHttpClient::InstallOn(*m_device, m_server.dispatcher());
  // Never contacted: the stand-in answers in-process.
  GameSettings::SetServerUrl("http://127.0.0.1:9/Merryvale");
  RegisterFlowContent(m_device->catalogue());
  m_device->scene().LoadScene(kFirstSceneName);
  Recover();
}

NetworkBDDManager& FuzzGame::backend() {
  engine::ContextScope scope(*m_device);
  NetworkBDDManager* bdd = m_device->scene().FindObjectOfType<NetworkBDDManager>();
  if (bdd == nullptr) std::abort();
  return *bdd;
}

void FuzzGame::Recover() {
  // The override goes first, or the login below could be answered with the last input's bytes.
  m_http->SetOverride(nullptr);
  ++m_nNow;
  {
    engine::ContextScope scope(*m_device);
    // Either half missing calls for a login: the client's flag or a ready account mirror.
    if (!backend().bLoggedIn() || !PlayerData::instance()->isReady()) backend().UserLogin();
  }
  const bool bReady = m_sim.RunUntil(
      [this] {
        engine::ContextScope scope(*m_device);
        return backend().bLoggedIn() && PlayerData::instance()->isReady();
      },
      200);
  // A game that cannot log in to a sound backend any more is a fault of its own.
  if (!bReady) std::abort();
  m_device->log().ClearHistory();
}
