/*
 * Checks how the mini-game manager lists and instantiates games, and how mini-game records are
 * read from XML text. Questions about flags, names and masks are static and run without a device.
 * The fixture tests run on a simulated device, because they need its catalogue, its frames or its
 * log, and a harness test starts the game with its real content. Records go through two stages:
 * Parse sorts the elements into datas and boots, then Fill writes them into a balancing object,
 * whose defaults stand wherever the text gives no usable value.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "minigames/framework/MiniGameManager.h"

namespace {

// The mini-games name the catalogue through their manager; both names are one enumeration.
static_assert(std::is_same_v<MiniGameManager::MiniGames, MiniGames>);

TEST(MiniGameManagerTest, AnswersTheCataloguesQuestionsUnderItsName) {
  EXPECT_EQ(MiniGameManager::miniGameCount, MiniGameCatalogue::miniGameCount);
  // The flag is a single bit, 1 << 3, so flags can be combined into the availability masks used
  // below.
  EXPECT_EQ(MiniGameManager::GetMiniGameFlag(MiniGameManager::MiniGames::DrawShape), 0x08);
  EXPECT_EQ(MiniGameManager::GetMiniGameName(MiniGameManager::MiniGames::SnowArena), "SnowArena");
}

}  // namespace

#include "engine/Scene.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/framework/MiniGame.h"
#include "minigames/framework/MiniGameRecords.h"
#include "tests/minigames/framework/ProbeGame.h"
#include "tests/testing/Testing.h"
#include "tests/testing/game/GameHarness.h"

namespace {

TEST(MiniGameManagerTest, ListsTheGamesOfAMaskInOrder) {
  using G = MiniGameManager::MiniGames;
  EXPECT_EQ(
      MiniGameManager::ComputeAvailableMiniGame(MiniGameManager::xDEFAULT_AVAILABLE_MG),
      (std::vector<G>{G::BalloonDrill, G::ConveyorBelt, G::GreatClimbing, G::DrawShape, G::Picking, G::Expressions}));
  EXPECT_EQ(MiniGameManager::ComputeAvailableMiniGame(MiniGameManager::xTUTO_START_MG),
            (std::vector<G>{G::BalloonDrill}));
  EXPECT_TRUE(MiniGameManager::ComputeAvailableMiniGame(MiniGameManager::xNOT_AVAILABLE_MG).empty());
  // 256 sets bit 8 alone, which matches no game, so the list stays empty.
  EXPECT_TRUE(MiniGameManager::ComputeAvailableMiniGame(256).empty());
}

class MiniGameManagerDeviceTest : public testing_support::DeviceTest {};

TEST_F(MiniGameManagerDeviceTest, InstantiatesTheTemplateOfItsSlotBehindTheRoundFlowsSeam) {
  EXPECT_EQ(IMiniGameManager::Current(), nullptr);
  // Registered before anything is instantiated, since the probe templates assigned below are found
  // through the device's catalogue.
  probe::RegisterProbeContent(device().catalogue());
  MiniGameManager& manager = MiniGameManager::Install();
  ASSERT_NE(IMiniGameManager::Current(), nullptr);
  EXPECT_EQ(manager.m_miniGamePrefabs[MiniGames::DrawShape], "MiniGame/DrawShape");
  // The slot can be redirected after Install because the template name is read at each
  // instantiation. The real games are not registered here, so the probe stands in for one.
  manager.m_miniGamePrefabs[MiniGames::DrawShape] = probe::ProbeGame::TEMPLATE;

  IMiniGame* first = IMiniGameManager::Current()->InstantiateMiniGame(MiniGames::DrawShape);
  IMiniGame* second = IMiniGameManager::Current()->InstantiateMiniGame(MiniGames::DrawShape);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Each call makes a new controller object, placed at the scene's root; nothing is reused from
  // the first call.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->controllerObject().transform().parent(), nullptr);
  EXPECT_NE(first->controllerObject().GetComponent<probe::ProbeGame>(), nullptr);

  // A slot without a template, or a template without a controller: nothing, and a log line.
  manager.m_miniGamePrefabs[MiniGames::Picking] = "";
  EXPECT_EQ(manager.InstantiateMiniGame(MiniGames::Picking), nullptr);
  // SnowArena still has the template name Install gave it, but nothing in this test registered
  // that template.
  EXPECT_EQ(manager.InstantiateMiniGame(MiniGames::SnowArena), nullptr);
  manager.m_miniGamePrefabs[MiniGames::Picking] = probe::ProbeHud::TEMPLATE;
  EXPECT_EQ(manager.InstantiateMiniGame(MiniGames::Picking), nullptr);
  // 9 lies outside the manager's slots and must give null like the other failures.
  EXPECT_EQ(manager.InstantiateMiniGame(static_cast<MiniGames>(9)), nullptr);
  // Four calls failed above, yet exactly three errors carry this text.
  EXPECT_EQ(CountLogged(engine::LogType::Error, "InstantiateMiniGame"), 3u);
  // The battles' draw asks the same question without making anything.
  EXPECT_TRUE(IMiniGameManager::Current()->HasMiniGame(MiniGames::DrawShape));
  // Picking still names the HUD template, so it is emptied first: this checks a slot without a
  // template, not a template without a controller.
  manager.m_miniGamePrefabs[MiniGames::Picking] = "";
  EXPECT_FALSE(IMiniGameManager::Current()->HasMiniGame(MiniGames::Picking));
  EXPECT_FALSE(IMiniGameManager::Current()->HasMiniGame(MiniGames::SnowArena)) << "an unknown template";
  EXPECT_FALSE(IMiniGameManager::Current()->HasMiniGame(static_cast<MiniGames>(9)));

  // The seam lives as long as the manager.
  MiniGameManager::DestroyInstance();
  // The check follows one frame after the destruction, so the seam has to be gone by then, not
  // within the call itself.
  Step();
  EXPECT_EQ(IMiniGameManager::Current(), nullptr);
}

TEST(MiniGameContentTest, TheGamesFirstSceneCreatesTheManager) {
  testing_support::GameHarness::Options options;
  options.nDevices = 1;
  // The test never calls Install itself, so the manager found below must come from this
  // registrar's content and the start-up.
  options.contentRegistrars = {&RegisterMiniGamesContent};
  testing_support::GameHarness harness(options);
  harness.On(0, [] {
    ASSERT_NE(IMiniGameManager::Current(), nullptr);
    EXPECT_TRUE(MiniGameManager::IsInstanceValid());
    // The manager has to outlast scene changes, as the round flow reaches it through the seam.
    EXPECT_TRUE(MiniGameManager::instance()->gameObject().survivesSceneLoad());
  });
}

TEST(MiniGameRecordsTest, ReadsTheBaseFieldsAndTheGamesOwn) {
  const MiniGameRecords records = MiniGameRecords::Parse(
      R"(<RECORDS>
        <DATA gameDifficulty="fiesta" playerLevelMin="4" playerLevelMax="12.5" gameTime="45" nTargets="9"/>
        <DATA/>
        <BOOT bootDifficulty="hard" miniGameLevelMin="1" miniGameLevelMax="3"/>
        <OTHER gameTime="1"/>
      </RECORDS>)",
      "test");
  // The OTHER element lands in neither list, although it carries a known attribute.
  ASSERT_EQ(records.datas().size(), 2u);
  ASSERT_EQ(records.boots().size(), 1u);
  probe::ProbeBalancing balancing;
  // Fill reads the base fields itself and the callbacks add only the game's own. Passing
  // d.nTargets as the fallback keeps the default when the attribute is missing.
  records.Fill(
      balancing, [](const MiniGameRecord& r, probe::ProbeData& d) { d.nTargets = r.Int("nTargets", d.nTargets); },
      [](const MiniGameRecord&, probe::ProbeBot&) {});
  const probe::ProbeData& fiesta = balancing.m_datas[0];
  EXPECT_EQ(fiesta.gameDifficulty, BattleContext::MiniGameDifficulty::fiesta);
  // The level range is a pair, minimum in x and maximum in y: here 4 and 12.5.
  EXPECT_EQ(fiesta.m_playerLevelAccepted.x, 4.0f);
  EXPECT_EQ(fiesta.m_playerLevelAccepted.y, 12.5f);
  EXPECT_EQ(fiesta.gameTime, 45);
  EXPECT_EQ(fiesta.nTargets, 9);
  // A record without attributes keeps every default.
  const probe::ProbeData& plain = balancing.m_datas[1];
  EXPECT_EQ(plain.gameDifficulty, BattleContext::MiniGameDifficulty::easy);
  EXPECT_EQ(plain.m_playerLevelAccepted.y, 20.0f);
  EXPECT_EQ(plain.gameTime, 30);
  EXPECT_EQ(balancing.m_bootDatas[0].bootDifficulty, BattleContext::MiniGameDifficulty::hard);
  EXPECT_EQ(balancing.m_bootDatas[0].miniGamelevel.y, 3.0f);
}

class MiniGameRecordsDeviceTest : public testing_support::DeviceTest {};

TEST_F(MiniGameRecordsDeviceTest, BadRecordsKeepTheirDefaultsAndAreLogged) {
  const MiniGameRecords bad = MiniGameRecords::Parse(
      R"(<RECORDS><DATA gameTime="soon" playerLevelMax="NaN" gameDifficulty="impossible"/></RECORDS>)", "bad");
  probe::ProbeBalancing balancing;
  bad.Fill(
      balancing, [](const MiniGameRecord&, probe::ProbeData&) {}, [](const MiniGameRecord&, probe::ProbeBot&) {});
  ASSERT_EQ(balancing.m_datas.size(), 1u);
  EXPECT_EQ(balancing.m_datas[0].gameTime, 30);
  EXPECT_EQ(balancing.m_datas[0].m_playerLevelAccepted.y, 20.0f);
  EXPECT_EQ(balancing.m_datas[0].gameDifficulty, BattleContext::MiniGameDifficulty::easy);
  // Three attributes are bad and all three fall back, but only two errors carry this text.
  EXPECT_EQ(CountLogged(engine::LogType::Error, "Mini-game record"), 2u);
  // A file that does not read gives no records: the game keeps one default of each.
  for (const char* sText : {"<RECORDS><DATA gameTime=\"3\"", "not xml at all <", ""}) {
    SCOPED_TRACE(sText);
    const MiniGameRecords broken = MiniGameRecords::Parse(sText, "broken");
    EXPECT_TRUE(broken.datas().empty());
    // The same balancing object is filled on each pass and already holds one data record, so a
    // size of 1 also shows that fills do not pile up.
    broken.Fill(
        balancing, [](const MiniGameRecord&, probe::ProbeData&) {}, [](const MiniGameRecord&, probe::ProbeBot&) {});
    EXPECT_EQ(balancing.m_datas.size(), 1u);
    EXPECT_EQ(balancing.m_bootDatas.size(), 1u);
  }
  // A missing resource gives empty records and one error naming it, not a failure.
  EXPECT_TRUE(MiniGameRecords::Of("SceneData/NoSuchRecords").datas().empty());
  EXPECT_EQ(CountLogged(engine::LogType::Error, "NoSuchRecords not found"), 1u);
}

}  // namespace
