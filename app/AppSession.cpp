/*
 * Runs the game against a backend and keeps this install's identity. GameDeviceOptions prepares
 * the device, with its preferences and device id, before any session exists. UseStandInKeys and
 * UseMatchMaker come next, then Start, which brings up the embedded backend when no address is
 * given, points the game at it and loads the first scene. From then on the work happens in steps
 * of the device's frame loop: one polls the embedded backend, one watches the account and logs a
 * report. Both steps hold a pointer to the session, so the session must not outlive the device.
 */
#include "app/AppSession.h"

#include <cctype>
#include <filesystem>
#include <iomanip>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "account/game/GameSettings.h"
#include "account/player/PlayerData.h"
#include "app/AccountReport.h"
#include "engine/Context.h"
#include "engine/DurableFile.h"
#include "engine/EarlyLog.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/SigningKey.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "engine/http/HttpUrlPolicy.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/MatchServiceClient.h"
#include "engine/net/NetworkSystem.h"
#include "engine/store/StoreSdkStandIn.h"
#include "flow/FlowContent.h"
#include "flow/GameSingleton.h"
#include "minigames/MiniGamesContent.h"
#include "screens/ScreensContent.h"
#include "services/backend/BackendServer.h"

namespace {

constexpr const char* kDeviceIdKey = "app.deviceId";
// A device id file is one short line; a longer one is read only to be moved aside.
constexpr std::size_t kMaxDeviceIdBytes = 4096;

std::string NewDeviceId() {
  std::random_device entropy;
  std::ostringstream text;
  // Four draws of eight digits make 32 characters, within the 64 that DeviceIdIn accepts. The
  // width applies to one output only and is set again for each draw; without the padding a draw of
  // 0x1f would add "1f" instead of "0000001f".
  for (int n = 0; n < 4; ++n) text << std::hex << std::setw(8) << std::setfill('0') << entropy();
  return text.str();
}

// The id a device id file holds: one line of letters, digits, '-' and '_' (at most 64), or an
// empty text when it holds anything else.
std::string DeviceIdIn(std::string_view sBytes) {
  while (!sBytes.empty() && (sBytes.back() == '\n' || sBytes.back() == '\r')) sBytes.remove_suffix(1);
  if (sBytes.empty() || sBytes.size() > 64) return {};
  // The cast matters: isalnum is undefined for a negative char, which a damaged file can well
  // contain.
  for (const char c : sBytes)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return {};
  return std::string(sBytes);
}

// The path the game's backend lives under; the stand-in answers any.
constexpr const char* kBackendPath = "/Merryvale";

}  // namespace

AppSession::AppSession(engine::Context& device) : m_device(device) {}

// The frame steps call into this object, so they go before any member does, and the backend stops
// only once nothing polls it.
AppSession::~AppSession() {
  m_device.RemoveFrameStep(engine::FramePhase::Receive, m_pollToken);
  m_device.RemoveFrameStep(engine::FramePhase::Render, m_watchToken);
  if (m_server) m_server->Stop();
}

std::string AppSession::DefaultDatabasePath() { return (engine::UserDataDirectory() / kDatabaseFile).string(); }

engine::ContextOptions AppSession::GameDeviceOptions() { return GameDeviceOptions(engine::UserDataDirectory()); }

engine::ContextOptions AppSession::GameDeviceOptions(const std::filesystem::path& dataFolder) {
  // The device does not exist yet: what the opening finds goes first into its log.
  engine::EarlyLog early;
  engine::ContextOptions options;
  options.name = "merryvale";
  options.echoLog = true;
  options.preferences = std::make_unique<engine::SqlitePreferenceStore>(dataFolder / kPreferencesFile);
  // The id is looked up in the store opened just above, so the preferences have to come first.
  // Messages from both are collected before Take hands them to the options.
  options.uniqueDeviceId = InstallDeviceId(*options.preferences, dataFolder / kDeviceIdFile);
  options.earlyLog = early.Take();
  return options;
}

// Reads both places, settles on one id, then brings each place that differs into line. With "A" in
// the preferences and "B" in the file, the result is "A" and the file is rewritten. With empty
// preferences and "B" in the file, "B" is returned and put back into the preferences. On an
// ordinary restart both agree and nothing is written.
std::string AppSession::InstallDeviceId(engine::IPreferenceStore& preferences, const std::filesystem::path& idFile) {
  const std::string sInPreferences = preferences.GetString(kDeviceIdKey);
  const engine::DurableFile::ReadResult kept = engine::DurableFile::Read(idFile, kMaxDeviceIdBytes);
  std::string sKept;
  switch (kept.eFound) {
    case engine::DurableFile::Found::File:
      sKept = DeviceIdIn(kept.sBytes);
      // sKept stays empty here, so the write further down puts a good id in the file's place. The
      // old content is moved aside first to keep it from being overwritten.
      if (sKept.empty()) {
        std::error_code ec;
        const auto aside = engine::DurableFile::MoveAside(idFile, ec);
        engine::LogWarning(
            "Device identity: '" + idFile.string() + "' holds no device id; " +
            (aside ? "moved it to '" + aside->string() + "'" : "it cannot be moved aside (" + ec.message() + ")"));
      }
      break;
    case engine::DurableFile::Found::Folder:
      engine::LogError("Device identity: '" + idFile.string() +
                       "' is a folder, not the file that keeps this device's identity; move it out of the way, or "
                       "losing the preferences will lose this device's account");
      break;
    case engine::DurableFile::Found::Unreadable:
      engine::LogError("Device identity: cannot read '" + idFile.string() + "' (" + kept.sError + ")");
      break;
    case engine::DurableFile::Found::Missing:
      break;
  }

  // The preferences have the last word when both hold one: they are what the earlier runs used.
  std::string sId = !sInPreferences.empty() ? sInPreferences : sKept;
  if (sId.empty()) {
    sId = NewDeviceId();
    engine::LogInfo("Device identity: a new one for this install, kept in the preferences and in '" + idFile.string() +
                    "'");
  } else if (sInPreferences.empty()) {
    engine::LogWarning(
        "Device identity: the preferences held none (new, emptied or moved aside); this device "
        "keeps its identity, and its account, from '" +
        idFile.string() + "'");
  } else if (!sKept.empty() && sKept != sInPreferences) {
    engine::LogWarning("Device identity: '" + idFile.string() +
                       "' held another one than the preferences; it now "
                       "holds the preferences' one");
  }
  // Only a missing id is ever written here, because a non-empty one in the preferences has already
  // been chosen as sId.
  if (sInPreferences != sId) preferences.SetString(kDeviceIdKey, sId);
  // A folder cannot be replaced by a file, and an unreadable file may still hold a good id, so
  // both are left as they are.
  if (sKept != sId && kept.eFound != engine::DurableFile::Found::Folder &&
      kept.eFound != engine::DurableFile::Found::Unreadable) {
    // The line break added here is stripped again by DeviceIdIn. A failed write is logged but does
    // not stop the game, as the id is still returned.
    if (const std::string why = engine::DurableFile::Write(idFile, sId + "\n"); !why.empty())
      engine::LogError("Device identity: cannot keep it in '" + idFile.string() + "': " + why);
  }
  return sId;
}

// Everything the backend needs is put into config before it is moved into the server; config must
// not be read after that. Exceptions from creating keys, folders or the server become the returned
// text.
std::string AppSession::StartEmbedded(backend::BackendConfig config) {
  try {
    // The device's store and advertising stand-ins sign what this backend checks: with the keys
    // of a key file when one was given, else with keys made for this run alone.
    if (!config.pStoreKey) config.pStoreKey = m_storeKey ? m_storeKey : engine::SigningKey::Generate();
    if (!config.pAdvertKey) config.pAdvertKey = m_advertKey ? m_advertKey : engine::SigningKey::Generate();
    // Keys that came in with config are attached too, so the device signs with the same keys the
    // backend checks, wherever they came from.
    AttachKeys(config.pStoreKey, config.pAdvertKey);
    // ":memory:" names no file and needs no folder. A bare file name has an empty parent path,
    // which create_directories must not be given.
    if (config.sDatabasePath != ":memory:") {
      const std::filesystem::path folder = std::filesystem::path(config.sDatabasePath).parent_path();
      if (!folder.empty()) std::filesystem::create_directories(folder);
    }
    // The stand-in writes on this device: a write it finds no room for is the device's storage.
    if (!config.fnStorageFull) {
      // The path is captured as a copy because config is moved away below, while this callback
      // lives on inside it.
      config.fnStorageFull = [this, sPath = config.sDatabasePath](bool bFull) {
        if (bFull) {
          m_device.storage().ReportFull(sPath);
        } else {
          m_device.storage().ReportWritten();
        }
      };
    }
    m_server = std::make_unique<backend::BackendServer>(std::move(config));
  } catch (const std::exception& e) {
    return std::string("embedded backend: ") + e.what();
  }
  if (std::string why = m_server->Start(); !why.empty()) {
    // Dropping the server keeps embeddedBackend() null after a failed start, and leaves the
    // destructor nothing to stop.
    m_server.reset();
    return "embedded backend cannot listen: " + why;
  }
  m_sServerUrl = m_server->BaseUrl() + kBackendPath;
  m_pollToken = m_device.AddFrameStep(
      engine::FramePhase::Receive, [this] { m_server->Poll(0); }, engine::StepRank::LocalService);
  return {};
}

// The order counts: the backend first, since its address is known only once it listens, then the
// address and the content, and the first scene last, because loading it sets the game going.
std::string AppSession::Start(const std::string& sServerUrl, backend::BackendConfig embedded) {
  if (sServerUrl.empty()) {
    if (std::string why = StartEmbedded(std::move(embedded)); !why.empty()) return why;
  } else {
    m_sServerUrl = sServerUrl;
  }
  // The calls below that take no device, such as GameSingleton::instance(), work on the current
  // one, which this scope sets to m_device until Start returns.
  engine::ContextScope scope(m_device);
  engine::LogInfo(std::string(m_server ? "Embedded backend at " : "Backend at ") + engine::UrlForLog(m_sServerUrl));
  GameSettings::SetServerUrl(m_sServerUrl);
  RegisterFlowContent(m_device.catalogue());
  RegisterScreensContent(m_device.catalogue());
  RegisterMiniGamesContent(m_device.catalogue());
  m_device.scene().LoadScene(kFirstSceneName);
  const auto root = GameSingleton::instance();
  // A missing root object counts as a stopped start-up too. The watch step is added only after
  // this test, so a failed start logs no account report.
  if (!root || root->startupStopped()) return "the game's start-up stopped (see the log above)";
  m_watchToken = m_device.AddFrameStep(engine::FramePhase::Render, [this] { WatchAccount(); });
  return {};
}

void AppSession::AttachKeys(const std::shared_ptr<const engine::SigningKey>& store,
                            const std::shared_ptr<const engine::SigningKey>& adverts) {
  // The pointer form of dynamic_cast gives null for a store or advertising service of another
  // kind, which is then left without a key.
  if (auto* standIn = dynamic_cast<engine::StoreSdkStandIn*>(&engine::IStoreSdk::Of(m_device)))
    standIn->AttachSigningKey(store);
  if (auto* standIn = dynamic_cast<engine::ScriptedAdvertising*>(&engine::Advertising::Of(m_device)))
    standIn->AttachSigningKey(adverts);
}

// Call it before Start: StartEmbedded takes m_storeKey and m_advertKey if they are set and
// otherwise generates its own. One file yields two keys, each derived for its purpose. When the
// file gives no key, the members stay as they were.
std::string AppSession::UseStandInKeys(const std::string& sKeyFile) {
  std::string sWhy;
  const std::shared_ptr<const engine::SigningKey> key = engine::SigningKey::FromFile(sKeyFile, sWhy);
  if (!key) return sWhy;
  m_storeKey = key->Derive(engine::StoreSdkStandIn::kKeyPurpose);
  m_advertKey = key->Derive(engine::ScriptedAdvertising::kKeyPurpose);
  AttachKeys(m_storeKey, m_advertKey);
  return {};
}

void AppSession::UseMatchMaker(const std::string& sAddress) {
  engine::ContextScope scope(m_device);
  // The address is copied into the factory, which outlives this call. Each use builds a new client
  // with a transport of its own.
  engine::net::NetworkSystem::Of(m_device).settings().createMatchService = [sAddress] {
    return std::make_unique<engine::net::MatchServiceClient>(std::make_unique<engine::net::EnetTransport>(), sAddress);
  };
  engine::LogInfo("Match maker at " + sAddress);
}

void AppSession::WatchAccount() {
  // Every login reply makes the mirror ready again after an error dropped it; each gets a report.
  const bool bReady = PlayerData::instance()->isReady();
  // Only the change from not ready to ready counts. Frames that read no, yes, yes, no, yes give
  // two reports, at the second and the fifth.
  if (bReady && !m_bWasReady) {
    m_reports.push_back(AccountReport::OfCurrentDevice().ToText());
    engine::LogInfo(m_reports.back());
  }
  m_bWasReady = bReady;
}
