#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "flow/round/FinalResult.h"
#include "flow/round/HudRoundJokerRoot.h"
#include "flow/round/MiniGameCard.h"
#include "flow/round/MiniGameRoulette.h"
#include "flow/round/PlayerHud.h"
#include "flow/round/RoundHud.h"
#include "tests/flow/round/RoundTestSupport.h"

namespace {

using round_test::RoundTest;

class RoundHudFlowTest : public RoundTest {
 protected:
  void SetUp() override {
    RoundTest::SetUp();
    SetPlayers(10, 20);
    BattleContext::instance()->InitBattleInfos();
    BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::GreatClimbing);
  }
};

TEST_F(RoundHudFlowTest, ARoundMovesTheScoresThenSpinsToTheSelectionAndOpensTheJokerBar) {
  RoundHud& round = ShowRound();
  int nReady = 0, nEnd = 0;
  round.onRouletteReadyAction([&] { ++nReady; });
  round.onEndRouletteAction([&] { ++nEnd; });
  round.Init();
  round.SetRoundValue(1);
  EXPECT_TRUE(round.bIsAnimationRunning());
  EXPECT_EQ(round.roundTxt()->text(), "Round 1");
  EXPECT_EQ(round.playerHud(0)->playerName()->text(), "Me");
  EXPECT_EQ(round.playerHud(1)->playerScore()->text(), "20");

  // The appearance and the scores take their clips' time: nothing is ready in the first frames.
  Step(3);
  EXPECT_EQ(nReady, 0);
  ASSERT_TRUE(Until([&] { return nReady > 0; }));
  EXPECT_EQ(nReady, 1);
  const auto& history = round.animator()->history();
  EXPECT_NE(std::find(history.begin(), history.end(), "Event EndApparition"), history.end());

  round.LaunchRoulette();
  EXPECT_TRUE(round.miniGameRoulette()->bIsSpinning());
  ASSERT_TRUE(Until([&] { return nEnd > 0; }));
  EXPECT_EQ(nEnd, 1);
  const auto& cards = round.miniGameRoulette()->miniGameCards();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards.back()->miniGameName()->text(), "Great Climbing");
  // Touches before any final result change nothing.
  EXPECT_TRUE(engine::ui::EventSystem::Current().Press(*round.bkgButton()));
  EXPECT_TRUE(round.bIsAnimationRunning());

  HudRoundJokerRoot& bar = *round.jokerRoot();
  int nComeOut = 0;
  bar.Show([&] { ++nComeOut; }, [](GameItem::JokerType) { return 0; }, {1, 1, 1}, 1);
  ASSERT_TRUE(Until([&] { return bar.bIsPlayerInteractable(); }));
  const double fStart = Now();
  ASSERT_TRUE(Until([&] { return nComeOut > 0; }));
  EXPECT_GE(Now() - fStart, bar.PLAYER_INTERACTABLE_TIME);
  Step(60);
  EXPECT_EQ(nComeOut, 1);

  round.Exit();
  EXPECT_FALSE(Player(0)->m_onUpdateTotalScoreDlg);
  EXPECT_FALSE(Player(1)->m_onEmoticonPlayedDlg);
}

TEST_F(RoundHudFlowTest, AfterTheLastRoundTheFinalResultWaitsForATouch) {
  BattleContext::instance()->currentRound(BattleContext::instance()->roundCount());
  RoundHud& round = ShowRound();
  int nReady = 0;
  round.onRouletteReadyAction([&] { ++nReady; });
  round.Init();
  round.SetRoundValue(BattleContext::instance()->currentRound());
  ASSERT_TRUE(Until([&] { return round.bIsWaitingTouch(); }));
  EXPECT_EQ(nReady, 0);
  ASSERT_NE(round.finalPanel(), nullptr);
  EXPECT_TRUE(round.bIsAnimationRunning());
  // The bot leads 20 to 10: the defeat panel, first among the screen's children.
  EXPECT_EQ(round.finalPanel()->gameObject().prefabName(), FinalResult::kLoseTemplate);
  EXPECT_EQ(round.finalPanel()->transform().GetSiblingIndex(), 0);
  const engine::ui::TapResult tap = engine::ui::EventSystem::Current().Press(*round.bkgButton());
  EXPECT_TRUE(tap) << tap.sWhy;
  EXPECT_FALSE(round.bIsWaitingTouch());
  EXPECT_FALSE(round.bIsAnimationRunning());
}

}  // namespace
