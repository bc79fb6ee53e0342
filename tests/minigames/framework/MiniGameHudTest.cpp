/*
 * Runs the HUD against a live local battle and checks that names, banners, scores and the leader
 * mark travel from the player objects to their panels. The fixture registers the templates, hosts
 * the battle and waits for two players; only then does a test instantiate the HUD, whose panels
 * can be read at once. Later score changes reach the panels through callbacks set on the players,
 * so the tests read the result without stepping a frame. Two ways for a HUD to go away are
 * covered, with Exit and without.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/party/PartyManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "minigames/framework/MiniGameHud.h"
#include "minigames/framework/MiniGamePlayerPanel.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/ProbeGame.h"

namespace {

// A solo battle's two players (the host's own and a bot) and the probe's HUD over them.
class MiniGameHudTest : public battle_test::LocalBattle {
 protected:
  void SetUp() override {
    probe::RegisterProbeContent(device().catalogue());
    device().catalogue().RegisterPrefab(MiniGamePlayerPanel::TEMPLATE, &MiniGamePlayerPanel::Build);
    StartLocalHost();
    m_bot = SpawnBot();
    ASSERT_NE(m_bot, nullptr);
    // The tests index players 0 and 1, so none may start before the battle counts the bot too.
    ASSERT_TRUE(sim().RunUntil([] { return BattleContext::instance()->playerCount() == 2; }, 20));
  }
  probe::ProbeHud& MakeHud() {
    engine::GameObject* object = device().scene().Instantiate(probe::ProbeHud::TEMPLATE);
    return *object->GetComponent<probe::ProbeHud>();
  }
  // Null when the HUD has no panel object for player n, so a test can assert on it before reading
  // fields.
  static MiniGamePlayerPanel* PanelOf(const MiniGameHud& hud, int n) {
    engine::GameObject* object = hud.PanelObject(n);
    return object != nullptr ? object->GetComponent<MiniGamePlayerPanel>() : nullptr;
  }

  // Player 1 of the battle, borrowed: the scene owns it.
  MV_NetworkPlayer* m_bot = nullptr;
};

TEST_F(MiniGameHudTest, OnePanelPerPlayerUnderItsAnchorWithTheDefaultBanners) {
  probe::ProbeHud& hud = MakeHud();
  ASSERT_EQ(hud.playerArrayLength(), 2);
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    MiniGamePlayerPanel* panel = PanelOf(hud, n);
    ASSERT_NE(panel, nullptr);
    // Compares addresses, so a panel hung under the other player's anchor fails.
    EXPECT_EQ(&panel->transform().parent()->gameObject(), hud.m_playerPos[static_cast<std::size_t>(n)].Get());
    const MV_NetworkPlayer* player = Player(n);
    EXPECT_EQ(panel->sName(), player->playerName());
    EXPECT_EQ(panel->sTitleId(), player->titleId());
    EXPECT_EQ(panel->sBlasonId(), player->blasonId());
    EXPECT_EQ(panel->nLevel(), player->playerLevel());
    EXPECT_EQ(panel->nBannerId(), n);
    EXPECT_EQ(panel->sBanName(), n == 0 ? "default0" : "default1");
    EXPECT_EQ(panel->banType(), Customisation::BannerType::Center);
  }
  EXPECT_EQ(Logged(engine::LogType::Warning, "no sprite"), 0u) << "the default banners are shipped";
}

TEST_F(MiniGameHudTest, AChampionBotWearsThePartyBossBanner) {
  // Set before the HUD is made, because the banner names are read straight after that.
  BattleContext::instance()->isSpecialBot(true);
  probe::ProbeHud& hud = MakeHud();
  ASSERT_NE(PanelOf(hud, 1), nullptr);
  EXPECT_EQ(PanelOf(hud, 0)->sBanName(), "default0");
  EXPECT_EQ(PanelOf(hud, 1)->sBanName(), PartyManager::instance()->GetCurrentBossBanner());
  EXPECT_EQ(Logged(engine::LogType::Warning, "no sprite"), 0u) << "the boss banners are shipped";
}

TEST_F(MiniGameHudTest, ScoresReachTheirPanelsAndTheLeaderIsMarkedButNotInATie) {
  probe::ProbeHud& hud = MakeHud();
  Player(0)->AddLocalCurrentScore(30);
  EXPECT_EQ(PanelOf(hud, 0)->nScore(), 30);
  EXPECT_TRUE(PanelOf(hud, 0)->bWinning());
  EXPECT_FALSE(PanelOf(hud, 1)->bWinning());
  m_bot->AddLocalCurrentScore(50);
  EXPECT_EQ(PanelOf(hud, 1)->nScore(), 50);
  EXPECT_FALSE(PanelOf(hud, 0)->bWinning());
  EXPECT_TRUE(PanelOf(hud, 1)->bWinning());
  // 30 + 20 ties the bot's 50, so the mark must leave player 1 without passing to player 0.
  Player(0)->AddLocalCurrentScore(20);
  EXPECT_FALSE(PanelOf(hud, 0)->bWinning());
  EXPECT_FALSE(PanelOf(hud, 1)->bWinning());
  // The same rule for any leader the battle reports.
  hud.OnChangeLeader(0);
  EXPECT_TRUE(PanelOf(hud, 0)->bWinning());
  // -1 stands for no leader.
  hud.OnChangeLeader(-1);
  EXPECT_FALSE(PanelOf(hud, 0)->bWinning());
}

TEST_F(MiniGameHudTest, AfterExitThePanelsAndThePlayersCallbacksAreGone) {
  probe::ProbeHud& hud = MakeHud();
  // A Ref turns false once its object is destroyed, where a raw pointer would dangle.
  engine::Ref<MiniGamePlayerPanel> panel = PanelOf(hud, 0);
  hud.Exit();
  EXPECT_FALSE(hud.hasPlayerArray());
  EXPECT_EQ(hud.Panel(0), nullptr);
  EXPECT_FALSE(Player(0)->m_onUpdateLocalCurrentScoreDlg);
  EXPECT_FALSE(Player(0)->m_onChangeLeaderDlg);
  EXPECT_FALSE(m_bot->m_onChangeLeaderDlg);
  Player(0)->AddLocalCurrentScore(40);
  m_bot->AddLocalCurrentScore(10);
  Step();
  EXPECT_FALSE(panel);
  EXPECT_EQ(Player(0)->currentLocalScore(), 40);
  // A HUD destroyed without its Exit leaves callbacks that find it absent.
  probe::ProbeHud& second = MakeHud();
  // The bot goes from 10 to 110 against 45, so the leader callback is exercised as well as the
  // score callback.
  device().scene().Destroy(second.gameObject());
  Step();
  Player(0)->AddLocalCurrentScore(5);
  m_bot->AddLocalCurrentScore(100);
  EXPECT_EQ(Player(0)->currentLocalScore(), 45);
}

TEST_F(MiniGameHudTest, PlayersBeyondTheAnchorsGetNoPanel) {
  engine::GameObject& object = device().scene().CreateObject("Hud");
  // Kept inactive until the anchors are set, since the HUD builds its panels when it becomes
  // active.
  object.SetActive(false);
  auto& hud = object.AddComponent<MiniGameCommonHud>();
  hud.m_playerPos = {&device().scene().CreateObject("Anchor", &object.transform())};
  object.SetActive(true);
  EXPECT_EQ(hud.playerArrayLength(), 2);
  EXPECT_NE(hud.Panel(0), nullptr);
  EXPECT_EQ(hud.Panel(1), nullptr);
  // Player 1 has no panel here, so both the score and the leader change must cope with a null one.
  m_bot->AddLocalCurrentScore(10);
  hud.OnChangeLeader(1);
}

TEST_F(MiniGameHudTest, TheTimerShowsTheSecondsLeftOrNothing) {
  probe::ProbeHud& hud = MakeHud();
  ASSERT_TRUE(hud.m_timer);
  // A negative time blanks the text while 0 still shows, and 1234 stays plain seconds.
  const std::pair<int, const char*> cases[] = {{-1, ""}, {0, "0"}, {30, "30"}, {1234, "1234"}};
  for (const auto& [nTime, sText] : cases) {
    hud.UpdateTime(nTime);
    EXPECT_EQ(hud.m_timer->text(), sText);
    EXPECT_EQ(MiniGameTimeText(nTime), sText);
  }
}

}  // namespace
