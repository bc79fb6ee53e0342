#pragma once

#include <cstdint>
#include <string>

#include "engine/Context.h"
#include "engine/Simulation.h"
#include "fuzz/support/StandInHttpClient.h"
#include "services/backend/BackendServer.h"

class NetworkBDDManager;

// The whole game on one device, logged in to the stand-in backend in-process: the real backend
// client, its reply handlers and the account mirror, as the app runs them. Built once per fuzz
// run (the design tables are read once); every input starts from a logged-in account.
class FuzzGame {
 public:
  static FuzzGame& Instance();

  engine::Context& device() { return *m_device; }
  NetworkBDDManager& backend();
  StandInHttpClient& http() { return *m_http; }
  backend::BackendServer& server() { return m_server; }

  void Pump(int nFrames) { m_sim.Steps(nFrames); }
  // Logs in again from whatever the last input left (an error popup, failed mode, a dropped
  // account) and clears the log; aborts when the game cannot get its account back.
  void Recover();

 private:
  FuzzGame();
  static backend::BackendConfig Config(std::int64_t& nNow);

  std::int64_t m_nNow = 1767225600;
  backend::BackendServer m_server;
  engine::Simulation m_sim{0};
  engine::Context* m_device = nullptr;
  StandInHttpClient* m_http = nullptr;
};
