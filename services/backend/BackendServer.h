#pragma once

#include <cstdint>
#include <string>

#include "engine/http/HttpServer.h"
#include "services/backend/BackendConfig.h"
#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendDispatcher.h"
#include "services/backend/BackendFaults.h"
#include "services/backend/BackendMethods.h"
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
  BackendDispatcher& dispatcher() { return m_dispatcher; }
  // Failures to play for the client's tests.
  BackendFaults& faults() { return m_faults; }

 private:
  engine::HttpServerReply Handle(const engine::HttpServerRequest& request);

  BackendConfig m_config;
  BackendDatabase m_database;
  BackendDispatcher m_dispatcher;
  BackendUserMethods m_userMethods;
  BackendMethods m_methods;
  BackendFaults m_faults;
  engine::HttpServer m_http;
};

}  // namespace backend
