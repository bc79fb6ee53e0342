/*
 * Checks where the server gets its game design tables and what it does without them. One test
 * builds a server on the default root; the fixture's tests use a client logged in over loopback,
 * either against a server restarted on a root with a broken table or with a different table loaded
 * on the device side. Error 5 stands for a request the server cannot price and 6 for too little
 * currency, so the tests give coins to tell the two apart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "account/design/MiniGameLevels.h"
#include "engine/Resources.h"
#include "services/backend/BackendSecrets.h"
#include "tests/services/backend/BackendLoopbackFixture.h"

namespace {

namespace fs = std::filesystem;
using backend_testing::BackendLoopbackFixture;
using Manager = NetworkBDDManager;

constexpr const char* kTables[] = {"MiniGameLevels", "MiniGameInfos", "Quests", "Party",
                                   "Event",          "ShopList",      "LevelUp"};

TEST(BackendDesignTest, EveryShippedTableTheServerNeedsLoads) {
  backend::BackendConfig config;
  config.fnLog = [](engine::LogType, const std::string&) {};
  backend::BackendServer server(config);
  const fs::path root = engine::Resources::DefaultRoot() / "GameDesign";
  const auto& missing = server.design().missingTables();
  for (const char* sTable : kTables) {
    // A table whose file is not there is skipped, so the test fails only for a file that exists
    // and does not load.
    if (!fs::exists(root / (std::string(sTable) + ".xml"))) continue;
    EXPECT_EQ(std::count(missing.begin(), missing.end(), sTable), 0) << sTable;
  }
}

// The server's tables, from a root of the test's own when it says so.
class BackendOwnDesignTest : public BackendLoopbackFixture {
 protected:
  // A root with a broken table and the others absent.
  static std::string MakeRoot() {
    const fs::path root = fs::temp_directory_path() / ("merryvale-backend-" + backend::RandomHex(8));
    fs::create_directories(root / "GameDesign");
    // The elements are never closed, which makes the XML malformed. The temporary stream is closed
    // at the end of the statement, so the text is on disk before a server reads it.
    std::ofstream(root / "GameDesign" / "MiniGameLevels.xml") << "<MINIGAMELEVELS><MINIGAME gameId=\"Nope\">";
    return root.string();
  }
  ~BackendOwnDesignTest() override { fs::remove_all(m_sRoot); }
  std::string m_sRoot;
};

TEST_F(BackendOwnDesignTest, ABrokenTableIsReportedAndWhatNeedsItIsRefused) {
  m_sRoot = MakeRoot();
  // A copy of the fixture's configuration, so its log sink stays in use and only the root changes.
  backend::BackendConfig config = m_config;
  config.sResourceRoot = m_sRoot;
  // Drops the lines of the fixture's first server, so a mention of the table must come from the
  // new one.
  m_serviceLog.clear();
  m_server = std::make_unique<backend::BackendServer>(config);
  ASSERT_EQ(m_server->Start(), "");
  m_bdd.SetServerUrl(m_server->BaseUrl() + "/Merryvale/request.php");
  const auto& missing = m_server->design().missingTables();
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "MiniGameLevels"), 1);
  // This table has no file at all, yet it is listed in the same way as the broken one.
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "ShopList"), 1);
  bool bNamed = false;
  for (const auto& line : m_serviceLog) bNamed = bNamed || line.find("MiniGameLevels") != std::string::npos;
  EXPECT_TRUE(bNamed);

  LogIn();
  // With this many coins a refusal cannot be for lack of money, and the unchanged total at the end
  // shows that neither request took any.
  Give(GameItem::ItemType::Currency, 1, 100000);
  EXPECT_EQ(Call([](Manager& m) { m.UpgradeMiniGame(0); }).nError, 5) << "no price to check";
  EXPECT_EQ(Call([](Manager& m) { m.ShopBuyItem("EnergyPacks3", "", "", ""); }).nError, 5);
  EXPECT_EQ(Held(GameItem::ItemType::Currency, 1), 100000);
}

TEST_F(BackendOwnDesignTest, TheServersTablesAreItsOwnNotTheDevices) {
  LogIn();
  // The device reads a cheaper table of its own; the server keeps charging its price.
  MiniGameLevels::LoadXml(R"(<MINIGAMELEVELS>
    <MINIGAME gameId="BalloonDrill"><LEVEL nPoints="10"/><LEVEL nPoints="12" nPrice="1"/></MINIGAME>
    <MINIGAME gameId="ConveyorBelt"><LEVEL nPoints="10"/></MINIGAME>
    <MINIGAME gameId="GreatClimbing"><LEVEL nPoints="10"/></MINIGAME>
    <MINIGAME gameId="DrawShape"><LEVEL nPoints="10"/></MINIGAME>
    <MINIGAME gameId="Picking"><LEVEL nPoints="10"/></MINIGAME>
    <MINIGAME gameId="Expressions"><LEVEL nPoints="10"/></MINIGAME>
    <MINIGAME gameId="TrickOrTreat"><LEVEL nPoints="10"/></MINIGAME>
    <MINIGAME gameId="SnowArena"><LEVEL nPoints="10"/></MINIGAME>
  </MINIGAMELEVELS>)");
  // Makes sure the cheap table is really in force on the device before the server's answer is
  // judged.
  ASSERT_EQ(MiniGameLevels::GetLevels(0).at(1).nPrice, 1);
  // One coin pays the device's price of 1. The answer 6 therefore shows that the server used its
  // own, higher price.
  Give(GameItem::ItemType::Currency, 1, 1);
  EXPECT_EQ(Call([](Manager& m) { m.UpgradeMiniGame(0); }).nError, 6);
}

}  // namespace
