#pragma once

#include <cstdint>
#include <string>

#include "engine/http/HttpServer.h"
#include "services/backend/BackendAccountStore.h"
#include "services/backend/BackendBattleMethods.h"
#include "services/backend/BackendBattles.h"
#include "services/backend/BackendConfig.h"
#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDesign.h"
#include "services/backend/BackendDispatcher.h"
#include "services/backend/BackendEconomyMethods.h"
#include "services/backend/BackendFaults.h"
#include "services/backend/BackendFriendMethods.h"
#include "services/backend/BackendMethods.h"
#include "services/backend/BackendPartyMethods.h"
#include "services/backend/BackendProgressMethods.h"
#include "services/backend/BackendSchedule.h"
#include "services/backend/BackendShopMethods.h"
#include "services/backend/BackendUserMethods.h"

namespace backend {

// The local stand-in of the game's web backend: the game's JSON-RPC envelope at
// ".../request.php" over HTTP on loopback, accounts and sessions in SQLite. Tests run it
// in-process and pump it with Poll between frames; the executable polls it in a loop.
class BackendServer {
 public:
  // Throws std::runtime_error when the database cannot be opened.
  explicit BackendServer(BackendConfig config);

  // Listens on the configured host and port; returns why it could not, or an empty text.
  std::string Start();
  void Poll(int nTimeoutMs) { m_http.Poll(nTimeoutMs); }
  void Stop() { m_http.Close(); }

  std::uint16_t port() const { return m_http.port(); }
  // "http://127.0.0.1:<port>": the game's server base address for this instance.
  std::string BaseUrl() const;

  BackendConfig& config() { return m_config; }
  BackendDatabase& database() { return m_database; }
  BackendAccountStore& accounts() { return m_accounts; }
  BackendBattles& battles() { return m_battles; }
  // The parties and events on offer: set and move their dates here.
  BackendSchedule& schedule() { return m_schedule; }
  BackendDesign& design() { return m_design; }
  BackendDispatcher& dispatcher() { return m_dispatcher; }
  // Failures to play for the client's tests.
  BackendFaults& faults() { return m_faults; }

  // One request as the socket server hands it over: what an in-process client calls directly.
  engine::HttpServerReply Handle(const engine::HttpServerRequest& request);

 private:
  engine::HttpServerReply Answer(const engine::HttpServerRequest& request);

  BackendConfig m_config;
  BackendDatabase m_database;
  BackendSchedule m_schedule;
  BackendAccountStore m_accounts;
  BackendBattles m_battles;
  BackendDispatcher m_dispatcher;
  BackendDesign m_design;
  BackendPartyMethods m_partyMethods;
  BackendProgressMethods m_progressMethods;
  BackendFriendMethods m_friendMethods;
  BackendBattleMethods m_battleMethods;
  BackendUserMethods m_userMethods;
  BackendEconomyMethods m_economyMethods;
  BackendShopMethods m_shopMethods;
  BackendMethods m_methods;
  BackendFaults m_faults;
  engine::HttpServer m_http;
};

}  // namespace backend
