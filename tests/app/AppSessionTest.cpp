#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "account/player/PlayerData.h"
#include "app/AccountReport.h"
#include "app/AppOptions.h"
#include "app/AppSession.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "engine/Simulation.h"
#include "engine/ui/Text.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "minigames/framework/MiniGameManager.h"
#include "screens/popups/ErrorPopup.h"
#include "services/backend/BackendServer.h"
#include "tests/testing/FullDiskVfs.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

namespace fs = std::filesystem;

// Files of one install (the device's preferences and the embedded stand-in's database) that
// outlive a run of the game, so a second run is a restart.
class AppSessionTest : public ::testing::Test {
 protected:
  AppSessionTest()
      : m_dir(std::filesystem::temp_directory_path() /
              ("merryvale-app-" + std::to_string(::getpid()) + "-" + TestName())) {
    std::filesystem::remove_all(m_dir);
  }
  // One folder name, also for a case of a table ("Test/Case").
  static std::string TestName() {
    std::string sName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(sName.begin(), sName.end(), '/', '_');
    return sName;
  }
  ~AppSessionTest() override { std::filesystem::remove_all(m_dir); }

  // One run of the game on a fresh device of this install.
  struct Run {
    engine::Simulation sim{0};
    engine::Context* device = nullptr;
    std::unique_ptr<AppSession> session;

    ~Run() {
      session.reset();
      engine::ContextScope scope(*device);
      device->scene().Clear();
    }
    // Frames until the account report is logged; the embedded stand-in is polled by the session.
    bool UntilReported(std::size_t nReports = 1, const std::function<void()>& fnPoll = {}) {
      return sim.RunUntil(
          [&] {
            if (fnPoll) fnPoll();
            return session->reports().size() >= nReports;
          },
          3000);
    }
  };

  // The device as the game's executable makes it, on this install's data folder.
  std::unique_ptr<Run> NewRun() {
    auto run = std::make_unique<Run>();
    engine::ContextOptions options = AppSession::GameDeviceOptions(m_dir);
    options.echoLog = false;
    run->device = &run->sim.AddDevice(std::move(options));
    run->session = std::make_unique<AppSession>(*run->device);
    return run;
  }

  std::unique_ptr<Run> StartRun(const std::string& sServerUrl = {}) {
    auto run = NewRun();
    EXPECT_EQ(run->session->Start(sServerUrl, Embedded()), "");
    return run;
  }

  fs::path DatabaseFile() const { return m_dir / "data" / "backend.sqlite"; }

  backend::BackendConfig Embedded() {
    backend::BackendConfig config;
    config.sDatabasePath = DatabaseFile().string();
    config.fnNow = [this] { return m_nNow; };
    config.fnLog = [this](engine::LogType, const std::string& sLine) { m_backendLog.push_back(sLine); };
    return config;
  }

  std::size_t BackendLogged(const std::string& sPart) const {
    std::size_t n = 0;
    for (const auto& sLine : m_backendLog) n += sLine.find(sPart) != std::string::npos ? 1 : 0;
    return n;
  }

  std::vector<std::string> m_backendLog;

  std::int64_t m_nNow = engine::ManualClock::kDefaultStartUtcSeconds;
  std::filesystem::path m_dir;
};

// What the server holds for the account bound to a device.
struct ServerView {
  std::int32_t nUserId = -1;
  int nCoins = 0, nGems = 0, nEnergy = 0, nLevel = 0, nQuests = 0, xAvailableGame = 0;
  std::string sName;

  static ServerView Of(backend::BackendServer& server, const std::string& sDeviceId) {
    ServerView view;
    const auto account = server.database().FindAccountOfDevice(sDeviceId);
    if (!account) return view;
    view.nUserId = account->nUserId;
    view.sName = account->sName;
    auto& accounts = server.accounts();
    using Type = GameItem::ItemType;
    view.nCoins = accounts.ItemTotal(view.nUserId, Type::Currency, static_cast<int>(GameItem::Currency::Virtual));
    view.nGems = accounts.ItemTotal(view.nUserId, Type::Currency, static_cast<int>(GameItem::Currency::Real));
    view.nEnergy = accounts.ItemTotal(view.nUserId, Type::Energy, 0);
    const backend::BackendEconomy economy = accounts.Load(view.nUserId);
    view.nLevel = economy.nLevel;
    view.xAvailableGame = economy.xAvailableGame;
    view.nQuests = static_cast<int>(accounts.Quests(view.nUserId).size());
    return view;
  }
};

void ExpectMirrors(const AccountReport& report, const ServerView& server) {
  EXPECT_EQ(report.nUserId, server.nUserId);
  EXPECT_EQ(report.sName, server.sName);
  EXPECT_EQ(report.nLevel, server.nLevel);
  EXPECT_EQ(report.nEnergy, server.nEnergy);
  EXPECT_EQ(report.nEnergyCap, 30);
  EXPECT_EQ(report.nCoins, server.nCoins);
  EXPECT_EQ(report.nGems, server.nGems);
  EXPECT_EQ(report.nRunningQuests, server.nQuests);
  std::vector<std::string> open;
  for (int n = 0; n < MiniGameManager::miniGameCount; ++n)
    if (server.xAvailableGame & (1 << n))
      open.emplace_back(MiniGameManager::GetMiniGameName(static_cast<MiniGameManager::MiniGames>(n)));
  EXPECT_EQ(report.openMiniGames, open);
}

AccountReport ReportOf(engine::Context& device) {
  engine::ContextScope scope(device);
  return AccountReport::OfCurrentDevice();
}

TEST_F(AppSessionTest, AFreshInstallLogsInToTheEmbeddedStandInAndReportsTheServersAccount) {
  auto run = StartRun();
  backend::BackendServer* server = run->session->embeddedBackend();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(run->session->serverUrl(), server->BaseUrl() + "/Merryvale");
  EXPECT_TRUE(std::filesystem::exists(m_dir / "data" / "backend.sqlite"));
  server->schedule().AddParty("party_gold_00", m_nNow - 60, m_nNow + 3600);
  server->schedule().AddEvent("event_winter_00", m_nNow - 60, m_nNow + 3600);

  ASSERT_TRUE(run->UntilReported());
  const std::string sDeviceId = run->device->application().deviceUniqueIdentifier();
  const ServerView view = ServerView::Of(*server, sDeviceId);
  ASSERT_GT(view.nUserId, 0) << "the login made an account bound to this install";
  const AccountReport report = ReportOf(*run->device);
  ExpectMirrors(report, view);
  EXPECT_EQ(report.sParty.rfind("party_gold_00 (id ", 0), 0u) << report.sParty;
  EXPECT_EQ(report.sEvent.rfind("event_winter_00 (id ", 0), 0u) << report.sEvent;

  const std::string& text = run->session->reports().front();
  for (const std::string& line :
       {"user id         " + std::to_string(view.nUserId),
        std::string("energy          ") + std::to_string(view.nEnergy) + "/30",
        std::string("name            (not chosen yet)"), std::string("party           party_gold_00")})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  run->sim.Steps(30);
  EXPECT_EQ(run->session->reports().size(), 1u) << "one report per login";
}

TEST_F(AppSessionTest, ARestartFindsTheSameAccountWithWhatTheServerChangedMeanwhile) {
  std::int32_t nUserId = -1;
  std::string sDeviceId;
  {
    auto first = StartRun();
    ASSERT_TRUE(first->UntilReported());
    backend::BackendServer& server = *first->session->embeddedBackend();
    sDeviceId = first->device->application().deviceUniqueIdentifier();
    nUserId = ServerView::Of(server, sDeviceId).nUserId;
    server.accounts().AddItem(nUserId, GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual),
                              GameItem::ItemSource::DevGift, 1234);
    server.accounts().AddItem(nUserId, GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real),
                              GameItem::ItemSource::DevGift, 56);
    server.database().SetName(nUserId, "Rowan");
  }
  auto second = StartRun();
  EXPECT_EQ(second->device->application().deviceUniqueIdentifier(), sDeviceId) << "the install keeps its id";
  ASSERT_TRUE(second->UntilReported());
  const ServerView view = ServerView::Of(*second->session->embeddedBackend(), sDeviceId);
  EXPECT_EQ(view.nUserId, nUserId);
  EXPECT_EQ(view.nCoins, 1234);
  EXPECT_EQ(view.nGems, 56);
  const AccountReport report = ReportOf(*second->device);
  ExpectMirrors(report, view);
  EXPECT_EQ(report.sName, "Rowan");
  EXPECT_EQ(report.sParty, "");
  EXPECT_EQ(report.sEvent, "");
}

TEST_F(AppSessionTest, AGivenAddressIsUsedInsteadOfTheEmbeddedStandIn) {
  backend::BackendConfig config = Embedded();
  config.sDatabasePath = ":memory:";
  backend::BackendServer other(config);
  ASSERT_EQ(other.Start(), "");
  auto run = StartRun(other.BaseUrl() + "/Merryvale");
  EXPECT_EQ(run->session->embeddedBackend(), nullptr);
  ASSERT_TRUE(run->UntilReported(1, [&] { other.Poll(0); }));
  const ServerView view = ServerView::Of(other, run->device->application().deviceUniqueIdentifier());
  EXPECT_GT(view.nUserId, 0);
  ExpectMirrors(ReportOf(*run->device), view);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "data")) << "no embedded stand-in was started";
}

// The address keeps its user name and password for the connection, but no log line shows them.
TEST_F(AppSessionTest, CredentialsInAGivenAddressAreNeverLogged) {
  backend::BackendConfig config = Embedded();
  config.sDatabasePath = ":memory:";
  backend::BackendServer other(config);
  ASSERT_EQ(other.Start(), "");
  const std::string sUrl = "http://ann:s3cret@" + other.BaseUrl().substr(std::string("http://").size()) + "/Merryvale";
  auto run = StartRun(sUrl);
  ASSERT_TRUE(run->UntilReported(1, [&] { other.Poll(0); }));
  EXPECT_EQ(run->session->serverUrl(), sUrl);
  std::size_t nAddressLines = 0;
  for (const auto& entry : run->device->log().history()) {
    EXPECT_EQ(entry.message.find("s3cret"), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("ann:"), std::string::npos) << entry.message;
    if (entry.message.find("***@127.0.0.1") != std::string::npos) ++nAddressLines;
  }
  EXPECT_GE(nAddressLines, 2u) << "the address is still logged, without its credentials";
}

TEST_F(AppSessionTest, AnEmbeddedStandInThatCannotKeepItsDataStopsTheStartWithWhy) {
  std::filesystem::create_directories(m_dir);
  std::ofstream(m_dir / "data") << "a file where the data folder should be";
  engine::Simulation sim(0);
  engine::Context& device = sim.AddDevice();
  AppSession session(device);
  const std::string why = session.Start("", Embedded());
  EXPECT_NE(why.find("embedded backend"), std::string::npos) << why;
  EXPECT_EQ(session.embeddedBackend(), nullptr);
}

TEST_F(AppSessionTest, AGameThatCannotReadItsDesignTablesDoesNotRun) {
  std::filesystem::create_directories(m_dir / "no-resources");
  engine::Simulation sim(0);
  engine::ContextOptions options;
  options.resourceRoot = m_dir / "no-resources";
  engine::Context& device = sim.AddDevice(std::move(options));
  {
    AppSession session(device);
    EXPECT_NE(session.Start("", Embedded()).find("start-up stopped"), std::string::npos);
  }
  engine::ContextScope scope(device);
  device.scene().Clear();
}

// A match maker that never answers: the search gives up on it and the game plays a bot.
TEST_F(AppSessionTest, WithoutAMatchMakerAnsweringTheGamePlaysAgainstABot) {
  // A loopback port that nothing listens on.
  const int nSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(nSocket, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t nLength = sizeof address;
  ASSERT_EQ(::bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength), 0);
  ::close(nSocket);
  auto run = StartRun();
  run->session->UseMatchMaker("127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  ASSERT_TRUE(run->UntilReported());
  engine::ContextScope scope(*run->device);
  ASSERT_TRUE(run->sim.RunUntil(
      [] { return GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState() == "GameMainPlaceState"; }, 600));
  // After the first-time tutorial: a search of the match maker, not an instructor battle.
  PlayerData::instance()->DeserializeDatas("sTutoId:;xMiniGameTuto:255;xTutoMask:2");
  ASSERT_TRUE(PlayerData::instance()->CheckAndLaunchBattle(BattleType::normal));
  ASSERT_TRUE(run->sim.RunUntil(
      [] {
        const auto battle = BattleContext::instance();
        return battle->playerCount() == 2 && battle->IsBotGame();
      },
      2000));
}

TEST_F(AppSessionTest, EachInstallKeepsItsOwnDeviceId) {
  engine::MemoryPreferenceStore first, second;
  const std::string sId = AppSession::InstallDeviceId(first, m_dir / "a" / "device-id");
  EXPECT_EQ(sId.size(), 32u);
  EXPECT_EQ(AppSession::InstallDeviceId(first, m_dir / "a" / "device-id"), sId);
  EXPECT_NE(AppSession::InstallDeviceId(second, m_dir / "b" / "device-id"), sId);
  std::ifstream kept(m_dir / "a" / "device-id");
  std::string sLine;
  std::getline(kept, sLine);
  EXPECT_EQ(sLine, sId) << "kept beside the preferences too";
}

// The identity file against the preferences: either one alone brings the identity back, the
// preferences win when both hold one, and a file that holds no id is moved aside, not trusted.
TEST_F(AppSessionTest, TheDeviceIdComesBackFromEitherPlace) {
  const fs::path idFile = m_dir / "device-id";
  engine::MemoryPreferenceStore original;
  const std::string sId = AppSession::InstallDeviceId(original, idFile);

  engine::MemoryPreferenceStore lost;
  EXPECT_EQ(AppSession::InstallDeviceId(lost, idFile), sId) << "from the file";
  EXPECT_EQ(lost.GetString("app.deviceId"), sId) << "and back into the preferences";

  fs::remove(idFile);
  EXPECT_EQ(AppSession::InstallDeviceId(original, idFile), sId) << "from the preferences";
  EXPECT_TRUE(fs::exists(idFile)) << "and back into the file";

  std::ofstream(idFile) << "someone else's\n";
  EXPECT_EQ(AppSession::InstallDeviceId(original, idFile), sId);
  std::size_t nAside = 0;
  for (const auto& entry : fs::directory_iterator(m_dir))
    nAside += entry.path().filename().string().rfind("device-id.damaged-", 0) == 0 ? 1 : 0;
  EXPECT_EQ(nAside, 1u) << "a file that holds no id is kept aside";
}

// --- Damaged files at start-up ---------------------------------------------------------------

enum class Damage { Empty, Truncated, BadHeader, BadPages, Text, Folder, Missing };
enum class Which { Preferences, Database };

struct DamageCase {
  const char* sName;
  Which eFile;
  Damage eDamage;
  // What the second run does: starts (with the same account for the preferences, a new one
  // for the database) or stops with a message holding sMessage; which file it moves aside
  // (none when empty); and the device's or the stand-in's log line.
  bool bStarts;
  const char* sAsidePrefix;
  const char* sMessage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.sName; }

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& file, const std::string& sBytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << sBytes;
}

// Overwrites the root page of the database's first index with bytes that are no page: the
// table reads as it did, only a check of every page finds it.
void DamageAnIndexPage(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' ORDER BY rootpage DESC", -1,
                               &query, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  const int nPage = sqlite3_column_int(query, 0);
  sqlite3_finalize(query);
  sqlite3_close(db);
  std::string bytes = ReadAll(file);
  constexpr std::size_t kPageSize = 4096;
  ASSERT_GE(bytes.size(), kPageSize * static_cast<std::size_t>(nPage));
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(kPageSize * static_cast<std::size_t>(nPage - 1)), kPageSize,
              '\xAB');
  WriteAll(file, bytes);
}

void DoDamage(const fs::path& file, Damage eDamage) {
  switch (eDamage) {
    case Damage::Empty:
      WriteAll(file, "");
      break;
    case Damage::Truncated: {
      const std::string bytes = ReadAll(file);
      WriteAll(file, bytes.substr(0, bytes.size() / 2));
      break;
    }
    case Damage::BadHeader: {
      std::string bytes = ReadAll(file);
      std::fill_n(bytes.begin(), 16, 'X');
      WriteAll(file, bytes);
      break;
    }
    case Damage::BadPages:
      DamageAnIndexPage(file);
      break;
    case Damage::Text:
      WriteAll(file, "These are not the files you are looking for.\n");
      break;
    case Damage::Folder:
      fs::remove(file);
      fs::create_directories(file / "inside");
      break;
    case Damage::Missing:
      fs::remove(file);
      break;
  }
}

const DamageCase kDamageCases[] = {
    {"PreferencesEmpty", Which::Preferences, Damage::Empty, true, "", "keeps its identity, and its account, from"},
    {"PreferencesTruncated", Which::Preferences, Damage::Truncated, true, "prefs.sqlite.damaged-",
     "the file is damaged"},
    {"PreferencesBadHeader", Which::Preferences, Damage::BadHeader, true, "prefs.sqlite.damaged-",
     "the file is damaged"},
    {"PreferencesBadPages", Which::Preferences, Damage::BadPages, true, "prefs.sqlite.damaged-", "fails its check"},
    {"PreferencesText", Which::Preferences, Damage::Text, true, "prefs.sqlite.damaged-", "the file is damaged"},
    {"PreferencesFolder", Which::Preferences, Damage::Folder, true, "", "is a folder, not the preferences file"},
    {"PreferencesMissing", Which::Preferences, Damage::Missing, true, "", "keeps its identity, and its account, from"},
    {"DatabaseEmpty", Which::Database, Damage::Empty, true, "", "created a new database at"},
    {"DatabaseTruncated", Which::Database, Damage::Truncated, false, "", "is damaged"},
    {"DatabaseBadHeader", Which::Database, Damage::BadHeader, false, "", "is damaged"},
    {"DatabaseBadPages", Which::Database, Damage::BadPages, false, "", "is damaged"},
    {"DatabaseText", Which::Database, Damage::Text, false, "", "is damaged"},
    {"DatabaseFolder", Which::Database, Damage::Folder, false, "", "is a folder, not a database file"},
    {"DatabaseMissing", Which::Database, Damage::Missing, true, "", "created a new database at"},
};

class DamagedFileTest : public AppSessionTest, public ::testing::WithParamInterface<DamageCase> {
 protected:
  // The first run: a fresh install whose account the server changed (a name, coins).
  void FirstRun() {
    auto first = StartRun();
    ASSERT_TRUE(first->UntilReported());
    m_sDeviceId = first->device->application().deviceUniqueIdentifier();
    backend::BackendServer& server = *first->session->embeddedBackend();
    m_nUserId = ServerView::Of(server, m_sDeviceId).nUserId;
    server.accounts().AddItem(m_nUserId, GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual),
                              GameItem::ItemSource::DevGift, 1234);
    server.database().SetName(m_nUserId, "Rowan");
    EXPECT_EQ(BackendLogged("created a new database at '" + DatabaseFile().string() + "'"), 1u);
    m_backendLog.clear();
  }

  std::size_t DeviceLogged(engine::Context& device, const std::string& sPart) const {
    std::size_t n = 0;
    for (const auto& entry : device.log().history()) n += entry.message.find(sPart) != std::string::npos ? 1 : 0;
    return n;
  }

  std::string m_sDeviceId;
  std::int32_t m_nUserId = -1;
};

TEST_P(DamagedFileTest, TheNextStartUpKeepsTheAccountOrSaysWhyAndKeepsTheFile) {
  const DamageCase& c = GetParam();
  FirstRun();
  const fs::path file = c.eFile == Which::Preferences ? m_dir / "prefs.sqlite" : DatabaseFile();
  DoDamage(file, c.eDamage);
  const std::string sDamaged = fs::is_regular_file(file) ? ReadAll(file) : "";

  auto second = NewRun();
  const std::string why = second->session->Start("", Embedded());
  EXPECT_EQ(second->device->application().deviceUniqueIdentifier(), m_sDeviceId) << "the same identity";

  if (!c.bStarts) {
    // One message that names the file, says what is wrong and how to start over; the file as it was.
    EXPECT_NE(why.find(file.string()), std::string::npos) << why;
    EXPECT_NE(why.find(c.sMessage), std::string::npos) << why;
    if (c.eDamage != Damage::Folder) {
      EXPECT_NE(why.find("left untouched"), std::string::npos) << why;
      EXPECT_NE(why.find("move it aside"), std::string::npos) << why;
      EXPECT_TRUE(ReadAll(file) == sDamaged) << "never overwritten";
    } else {
      EXPECT_TRUE(fs::is_directory(file / "inside"));
    }
    EXPECT_EQ(second->session->embeddedBackend(), nullptr);
    return;
  }
  ASSERT_EQ(why, "");
  ASSERT_TRUE(second->UntilReported());
  backend::BackendServer& server = *second->session->embeddedBackend();
  const ServerView view = ServerView::Of(server, m_sDeviceId);
  const AccountReport report = ReportOf(*second->device);
  ExpectMirrors(report, view);
  if (c.eFile == Which::Preferences) {
    EXPECT_EQ(view.nUserId, m_nUserId) << "the same account comes back";
    EXPECT_EQ(report.sName, "Rowan");
    EXPECT_EQ(view.nCoins, 1234);
    EXPECT_EQ(DeviceLogged(*second->device, c.sMessage), 1u) << "one line says what happened";
  } else {
    // The old accounts are gone with the file: a new one, and the stand-in says so and where.
    EXPECT_GT(view.nUserId, 0);
    EXPECT_EQ(report.sName, "");
    EXPECT_EQ(BackendLogged(std::string(c.sMessage) + " '" + file.string() + "'"), 1u);
  }

  std::vector<std::string> aside;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string sName = entry.path().filename().string();
    // SQLite's journals go aside with the file they belong to.
    const bool bJournal = sName.ends_with("-wal") || sName.ends_with("-shm") || sName.ends_with("-journal");
    if (sName.find(".damaged-") != std::string::npos && !bJournal) aside.push_back(sName);
  }
  if (*c.sAsidePrefix == '\0') {
    EXPECT_TRUE(aside.empty()) << aside.front();
  } else {
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside.front().rfind(c.sAsidePrefix, 0), 0u) << aside.front();
    EXPECT_TRUE(ReadAll(file.parent_path() / aside.front()) == sDamaged) << "kept as it was";
    EXPECT_NE(DeviceLogged(*second->device, "moved it to '" + (file.parent_path() / aside.front()).string() + "'"), 0u);
  }
  if (c.eDamage == Damage::Folder) {
    EXPECT_TRUE(fs::is_directory(file / "inside")) << "a folder in the way is left alone";
  }
}

INSTANTIATE_TEST_SUITE_P(, DamagedFileTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.sName); });

// The stand-in's database moved aside as its message says: the next start makes a new one.
TEST_F(AppSessionTest, ADamagedDatabaseMovedAsideAsTheMessageSaysStartsOver) {
  {
    auto first = StartRun();
    ASSERT_TRUE(first->UntilReported());
  }
  DoDamage(DatabaseFile(), Damage::Text);
  {
    auto stopped = NewRun();
    EXPECT_NE(stopped->session->Start("", Embedded()).find("is damaged"), std::string::npos);
  }
  fs::rename(DatabaseFile(), DatabaseFile().string() + ".damaged");
  m_backendLog.clear();
  auto again = StartRun();
  ASSERT_TRUE(again->UntilReported());
  EXPECT_EQ(BackendLogged("created a new database at"), 1u);
}

// A full disk, played by refusing every write of SQLite: the login cannot keep its session, and
// the player hears that the device's storage is full rather than that the network failed. Once
// there is room again the popup's retry logs in, and nothing of the account was lost.
TEST_F(AppSessionTest, AFullStorageSaysSoAndLosesNothing) {
  testing_support::FullDiskVfs disk;
  {
    auto first = StartRun();
    ASSERT_TRUE(first->UntilReported());
    backend::BackendServer& server = *first->session->embeddedBackend();
    const std::int32_t nUserId = ServerView::Of(server, first->device->application().deviceUniqueIdentifier()).nUserId;
    server.accounts().AddItem(nUserId, GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Virtual),
                              GameItem::ItemSource::DevGift, 1234);
  }
  disk.SetFull(true);
  auto run = StartRun();
  engine::ContextScope scope(*run->device);
  auto popup = [] {
    engine::GameObject* object = HudManager::instance()->GetNoMainPlacePopupObject(NoMainPlacePopup::ErrorPopup);
    return object != nullptr && object->activeInHierarchy() ? object->GetComponent<ErrorPopup>() : nullptr;
  };
  ASSERT_TRUE(run->sim.RunUntil([&] { return popup() != nullptr; }, 600));
  EXPECT_GT(disk.refusedWrites(), 0);
  EXPECT_EQ(popup()->errorType(), ErrorPopupType::storageFull);
  EXPECT_EQ(popup()->errorText()->text(), qvLanguageManager::instance()->GetString("str_error_storageFull"));
  std::size_t nLines = 0;
  for (const auto& entry : run->device->log().history())
    nLines += entry.message.find("the device's storage is full") != std::string::npos ? 1 : 0;
  EXPECT_EQ(nLines, 1u);
  EXPECT_TRUE(run->session->reports().empty()) << "no account without a login";

  disk.SetFull(false);
  popup()->OnBtnPress();
  ASSERT_TRUE(run->UntilReported());
  const ServerView view =
      ServerView::Of(*run->session->embeddedBackend(), run->device->application().deviceUniqueIdentifier());
  EXPECT_EQ(view.nCoins, 1234) << "nothing was lost";
  ExpectMirrors(ReportOf(*run->device), view);
}

TEST(AppOptionsTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::int64_t frames;
    std::string server;
  } cases[] = {
      {{}, true, -1, ""},
      {{"--frames", "200"}, true, 200, ""},
      {{"--frames", "-1"}, false, 0, ""},
      {{"--frames", "12x"}, false, 0, ""},
      {{"--frames"}, false, 0, ""},
      {{"--frames", "9223372036854775807"}, true, INT64_MAX, ""},
      {{"--frames", "9223372036854775808"}, false, 0, ""},  // does not fit: refused, not cut down
      {{"--frames", "99999999999999999999999"}, false, 0, ""},
      {{"--server", "https://ann:s3cret@play.example/Merryvale"},
       true,
       -1,
       "https://ann:s3cret@play.example/Merryvale"},
      {{"--server", "https://play.example/Merryvale/"}, true, -1, "https://play.example/Merryvale"},
      {{"--server", "http://127.0.0.1:18080/Merryvale", "--frames", "5"}, true, 5, "http://127.0.0.1:18080/Merryvale"},
      {{"--server", "http://play.example/Merryvale"}, false, 0, ""},  // device and session ids in the clear
      {{"--server", "ftp://127.0.0.1/Merryvale"}, false, 0, ""},
      {{"--server", "not an address"}, false, 0, ""},
      {{"--server", "http://ann:s3cret@play.example/Merryvale"}, false, 0, ""},
      {{"--server", "http://ann:s3/cret@127.0.0.1/Merryvale"}, false, 0, ""},
      {{"--verbose"}, false, 0, ""},
  };
  for (const auto& c : cases) {
    const AppOptions options = AppOptions::Parse(c.args);
    std::string line;
    for (const auto& arg : c.args) line += arg + " ";
    EXPECT_EQ(options.sError.empty(), c.ok) << line << options.sError;
    EXPECT_EQ(options.sError.find("s3cret"), std::string::npos) << options.sError;
    if (!c.ok) continue;
    EXPECT_EQ(options.nFrames, c.frames) << line;
    EXPECT_EQ(options.sServerUrl, c.server) << line;
  }
}

}  // namespace
