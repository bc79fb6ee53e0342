// The local stand-in of the game's web backend, on loopback, until Ctrl-C.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/PreferenceStore.h"
#include "engine/SigningKey.h"
#include "engine/StopSignal.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "engine/store/StoreSdkStandIn.h"
#include "services/backend/BackendServer.h"

namespace {

// The game's built-in server address points here.
constexpr std::uint16_t kDefaultPort = 18080;

// The whole text must be a decimal number within min and max. strtol clamps a number too large for
// a long to the largest one, which then fails the upper bound, so overflow needs no test of its
// own.
bool ParseNumber(const char* text, long min, long max, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= min && value <= max;
}

// Writes straight into config, so main's defaults stay where no option replaces them, and the
// later of two equal options wins. After false, config may be partly filled and is not to be used.
bool Parse(int argc, char** argv, backend::BackendConfig& config) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    long number = 0;
    if (std::strcmp(argv[i], "--port") == 0 && hasValue && ParseNumber(argv[++i], 0, 65535, number)) {
      // The cast loses nothing, as ParseNumber has already held the number to 65535.
      config.nPort = static_cast<std::uint16_t>(number);
    } else if (std::strcmp(argv[i], "--db") == 0 && hasValue) {
      config.sDatabasePath = argv[++i];
    } else if (std::strcmp(argv[i], "--host") == 0 && hasValue) {
      config.sHost = argv[++i];
    } else if (std::strcmp(argv[i], "--min-version") == 0 && hasValue && ParseNumber(argv[++i], 0, 1000000, number)) {
      config.nMinimumVersion = static_cast<int>(number);
    } else if (std::strcmp(argv[i], "--maintenance") == 0) {
      config.bMaintenance = true;
    } else if (std::strcmp(argv[i], "--keys") == 0 && hasValue) {
      // The file the games' store and advertising stand-ins are given too.
      std::string why;
      const auto key = engine::SigningKey::FromFile(argv[++i], why);
      if (!key) {
        // The reason is printed here because main knows only that parsing failed; it adds the
        // usage text and exits with 2.
        std::fprintf(stderr, "backend: --keys: %s\n", why.c_str());
        return false;
      }
      // These are the same two purposes AppSession::UseStandInKeys derives with. Given the same
      // file, game and backend therefore arrive at the same pair of keys; a purpose changed on one
      // side alone would break the match.
      config.pStoreKey = key->Derive(engine::StoreSdkStandIn::kKeyPurpose);
      config.pAdvertKey = key->Derive(engine::ScriptedAdvertising::kKeyPurpose);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  backend::BackendConfig config;
  config.nPort = kDefaultPort;
  // The same folder and file name as AppSession::DefaultDatabasePath, so accounts made with the
  // game's embedded backend are found here too. Set before Parse so that --db can replace it.
  config.sDatabasePath = (engine::UserDataDirectory() / "backend.sqlite").string();
  if (!Parse(argc, argv, config)) {
    std::fprintf(stderr,
                 "usage: merryvale-backend [--port N] [--host 127.0.0.1|::1|localhost] [--db FILE|:memory:] "
                 "[--min-version N] [--maintenance] [--keys FILE]\n");
    return 2;
  }
  // Installed before the server starts, so that Ctrl-C during start-up already ends the loop
  // below.
  const std::atomic<bool>& stopRequested = engine::InstallStopSignals();
  try {
    if (config.sDatabasePath != ":memory:") {
      const std::filesystem::path folder = std::filesystem::path(config.sDatabasePath).parent_path();
      // A bare file name such as "test.sqlite" has no parent folder, and there is nothing to
      // create for it.
      if (!folder.empty()) std::filesystem::create_directories(folder);
    }
    // Built inside the try block, so an exception from opening its data is printed and ends the
    // process with 1. It gets config without a move because the messages below still read the host
    // and the path.
    backend::BackendServer server(config);
    if (const std::string error = server.Start(); !error.empty()) {
      std::fprintf(stderr, "backend: cannot listen on %s:%u: %s\n", config.sHost.c_str(), config.nPort, error.c_str());
      return 1;
    }
    std::fprintf(stderr, "backend: serving %s/request.php, data in %s\n", server.BaseUrl().c_str(),
                 config.sDatabasePath.c_str());
    while (!stopRequested.load()) server.Poll(100);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "backend: %s\n", e.what());
    return 1;
  }
  // Reached only when a stop was requested; the server has been destroyed by then, at the end of
  // the try block.
  std::fprintf(stderr, "backend: stopped\n");
  return 0;
}
