#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/player/GameItem.h"
#include "account/player/PlayerData.h"
#include "app/AccountReport.h"
#include "app/AppOptions.h"
#include "app/AppSession.h"
#include "engine/Context.h"
#include "engine/PreferenceStore.h"
#include "engine/Simulation.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "minigames/framework/MiniGameManager.h"
#include "services/backend/BackendServer.h"

namespace {

// Files of one install (the device's preferences and the embedded stand-in's database) that
// outlive a run of the game, so a second run is a restart.
class AppSessionTest : public ::testing::Test {
 protected:
  AppSessionTest()
      : m_dir(std::filesystem::temp_directory_path() /
              ("merryvale-app-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(m_dir);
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

  std::unique_ptr<Run> StartRun(const std::string& sServerUrl = {}) {
    auto run = std::make_unique<Run>();
    engine::ContextOptions options;
    options.name = "merryvale";
    options.preferences = std::make_unique<engine::SqlitePreferenceStore>(m_dir / "prefs.sqlite");
    options.uniqueDeviceId = AppSession::InstallDeviceId(*options.preferences);
    run->device = &run->sim.AddDevice(std::move(options));
    run->session = std::make_unique<AppSession>(*run->device);
    EXPECT_EQ(run->session->Start(sServerUrl, Embedded()), "");
    return run;
  }

  backend::BackendConfig Embedded() {
    backend::BackendConfig config;
    config.sDatabasePath = (m_dir / "data" / "backend.sqlite").string();
    config.fnNow = [this] { return m_nNow; };
    config.fnLog = [](engine::LogType, const std::string&) {};
    return config;
  }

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
  const std::string sId = AppSession::InstallDeviceId(first);
  EXPECT_EQ(sId.size(), 32u);
  EXPECT_EQ(AppSession::InstallDeviceId(first), sId);
  EXPECT_NE(AppSession::InstallDeviceId(second), sId);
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
