#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/SigningKey.h"
#include "engine/http/HttpServer.h"
#include "engine/social/SocialTokenVerifier.h"

namespace backend {

// How one stand-in backend runs. Tests give an in-memory database, an ephemeral port and their
// own clock; the executable a file under the user's data directory and the game's default port.
struct BackendConfig {
  std::string sDatabasePath = ":memory:";
  std::string sHost = "127.0.0.1";
  std::uint16_t nPort = 0;
  // Logins whose "sVersion" is below this get ObsoleteVersion.
  int nMinimumVersion = 17;
  // Every method answers Maintenance while this is set.
  bool bMaintenance = false;
  std::int64_t nSessionLifetimeSeconds = 30 * 24 * 3600;
  // Where the design tables are read; the engine's resource root (MERRYVALE_RESOURCES or the
  // built-in default) when empty.
  std::string sResourceRoot;
  // Unix seconds; the system clock when empty.
  std::function<std::int64_t()> fnNow;
  // Where the service's own lines go; stderr when empty. Session ids never reach it.
  std::function<void(engine::LogType, const std::string&)> fnLog;
  // Sees every request with the reply it got, whichever way it came (a test's record of the
  // traffic over the socket); nothing when empty.
  std::function<void(const engine::HttpServerRequest&, const engine::HttpServerReply&)> fnOnExchange;
  // Told, each time it changes, whether the database's storage is full: true when a write was
  // refused for want of space, false when a later one went through. Nothing when empty.
  std::function<void(bool bFull)> fnStorageFull;
  // The social network's record of the tokens it issued; without one no social id is accepted.
  std::shared_ptr<engine::SocialTokenVerifier> pSocialVerifier;
  // The keys the store and advertising stand-ins sign their receipts and reward tokens with;
  // without one no store purchase, or no advert reward, is accepted.
  std::shared_ptr<const engine::SigningKey> pStoreKey;
  std::shared_ptr<const engine::SigningKey> pAdvertKey;
};

}  // namespace backend
