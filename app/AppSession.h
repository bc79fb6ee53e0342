#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "services/backend/BackendConfig.h"

namespace backend {
class BackendServer;
}
namespace engine {
class Context;
class SigningKey;
struct ContextOptions;
class IPreferenceStore;
}  // namespace engine

// One run of the game on a device: the backend it talks to (the embedded stand-in unless an
// address is given), the first scene, and the account report each time the login reply has made
// the account mirror ready. The embedded stand-in is polled from the device's frame loop, on the
// game's own thread, so no lock is shared between them.
class AppSession {
 public:
  explicit AppSession(engine::Context& device);
  ~AppSession();
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  // Starts the backend (sServerUrl empty: the stand-in with `embedded`), points the game at it and
  // loads the first scene. Returns why the game cannot run, or an empty text.
  std::string Start(const std::string& sServerUrl, backend::BackendConfig embedded);
  // The match maker ("HOST:PORT") the battles meet through, from the next search on; without one
  // answering, the game plays against bots.
  void UseMatchMaker(const std::string& sAddress);
  // The device's store and advertising stand-ins sign with the keys drawn from this file, as a
  // backend stand-in given the same file checks them. Returns why it cannot, or an empty text.
  std::string UseStandInKeys(const std::string& sKeyFile);

  // The files of the player's data, in the user's data directory.
  static constexpr const char* kPreferencesFile = "prefs.sqlite";
  static constexpr const char* kDeviceIdFile = "device-id";
  static constexpr const char* kDatabaseFile = "backend.sqlite";

  // The stand-in's file under the user's data directory.
  static std::string DefaultDatabasePath();
  // This install's device id: made once, then kept both in the preferences and in its own small
  // file (written whole or not at all), so that a restart finds the same account even when the
  // preferences were lost or moved aside as damaged, and two installs never share one.
  static std::string InstallDeviceId(engine::IPreferenceStore& preferences, const std::filesystem::path& idFile);
  // The game's device as its executable makes it: its name, the log on the console, the
  // preferences in the data folder (the user's data directory by default), this install's device
  // id, and what opening them found, first in its log.
  static engine::ContextOptions GameDeviceOptions(const std::filesystem::path& dataFolder);
  static engine::ContextOptions GameDeviceOptions();

  // Null when the game talks to another backend.
  backend::BackendServer* embeddedBackend() const { return m_server.get(); }
  // The base address the game was pointed at.
  const std::string& serverUrl() const { return m_sServerUrl; }
  // Every report logged so far, oldest first.
  const std::vector<std::string>& reports() const { return m_reports; }

 private:
  std::string StartEmbedded(backend::BackendConfig config);
  void WatchAccount();

  // Attaches the keys to the device's stand-ins.
  void AttachKeys(const std::shared_ptr<const engine::SigningKey>& store,
                  const std::shared_ptr<const engine::SigningKey>& adverts);

  engine::Context& m_device;
  std::shared_ptr<const engine::SigningKey> m_storeKey;
  std::shared_ptr<const engine::SigningKey> m_advertKey;
  std::unique_ptr<backend::BackendServer> m_server;
  std::string m_sServerUrl;
  engine::EventToken m_pollToken;
  engine::EventToken m_watchToken;
  bool m_bWasReady = false;
  std::vector<std::string> m_reports;
};
