/*
 * Follows the joker bar of the round screen through its phase: it opens, becomes playable, counts
 * down and reports its end once. The fixture plays the part of the round: it opens the bar with
 * two callbacks, one for the end and one for a tap, and counts their calls. A tap only sends a
 * joker; the joker takes effect when AddJokerPlayed is called, as the host's echo would do. Later
 * tests add the first-joker tutorial and the bot, whose decision is fed by scripted random draws.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/round/HudRoundJokerRoot.h"
#include "flow/round/RoundHud.h"
#include "tests/flow/round/RoundTestSupport.h"
#include "toolkit/json/qvJSON.h"

namespace {

using round_test::RoundTest;
using Joker = GameItem::JokerType;

class JokerBarTest : public RoundTest {
 protected:
  // The bar belongs to the round screen, so the screen must be shown and initialised before Bar()
  // is used.
  void SetUp() override {
    RoundTest::SetUp();
    SetPlayers();
    m_round = &ShowRound();
    m_round->Init();
  }
  HudRoundJokerRoot& Bar() { return *m_round->jokerRoot(); }
  // Opens the bar with these counts; the player's taps are counted by kind.
  void Open(std::vector<int> nValues = {2, 2, 2}, int nGap = 1) {
    // The tap callback returns how many jokers of the kind are left, and the bar shows that
    // number: with 3 it returns 2. The kind's enum value is also its index in the counts and among
    // the buttons: 0 DoublePoint, 1 Relaunch, 2 Equals.
    Bar().Show([this] { ++m_nComeOut; },
               [this](Joker joker) {
                 ++m_nSent[joker];
                 return --m_nLeft[static_cast<int>(joker)];
               },
               nValues, nGap);
    // Set after Show, which is early enough as the callback reads it only on a tap.
    m_nLeft = nValues;
  }
  bool Interactable(int nJoker) { return Bar().jokerButton(nJoker)->interactable(); }
  // 1 is the full ring at the start of the countdown, 0 the empty one at its end.
  float Ring() { return Bar().countdownImg()->fillAmount(); }

  RoundHud* m_round = nullptr;
  int m_nComeOut = 0;
  std::map<Joker, int> m_nSent;
  std::vector<int> m_nLeft;
};

TEST_F(JokerBarTest, ButtonsActOnlyWithJokersLeftAndEqualsOnlyWithALevelGap) {
  struct Case {
    std::vector<int> nValues;
    int nGap;
    bool bDouble, bRelaunch, bEquals;
  };
  // A button needs a count above zero, and Equals also a gap other than 0, of either sign: -2
  // allows it. The last case gives only two counts, so the third button has none to rely on and
  // must stay off.
  const Case cases[] = {
      {{1, 1, 1}, 1, true, true, true},   {{1, 1, 1}, 0, true, true, false}, {{0, 2, 3}, -2, false, true, true},
      {{1, 0, 0}, 3, true, false, false}, {{1, 1}, 0, true, true, false},
  };
  for (const Case& c : cases) {
    // Switched off first, so that a button found on was switched on by this Open and not by the
    // case before.
    for (int n = 0; n < 3; ++n) Bar().jokerButton(n)->SetInteractable(false);
    Open(c.nValues, c.nGap);
    EXPECT_EQ(Interactable(0), c.bDouble);
    EXPECT_EQ(Interactable(1), c.bRelaunch);
    EXPECT_EQ(Interactable(2), c.bEquals);
    EXPECT_EQ(Bar().jokerValue(0)->text(), std::to_string(c.nValues[0]));
  }
  // Just after opening the bar still announces the mini-game; buttons that look active do not yet
  // mean that the phase has begun.
  EXPECT_FALSE(Bar().bIsPlayerInteractable());
  EXPECT_EQ(Bar().caption()->text(), "Mini-game selected!");
  ASSERT_TRUE(Until([&] { return Bar().bIsPlayerInteractable(); }));
  EXPECT_EQ(Bar().caption()->text(), "Play your jokers!");
  EXPECT_EQ(Ring(), 1.0f);
}

// The other tests take the length from the bar itself, so a changed value shows up only here.
TEST_F(JokerBarTest, TheIntendedPhaseLengthComesFromTheSceneData) { EXPECT_EQ(Bar().PLAYER_INTERACTABLE_TIME, 8.0f); }

TEST_F(JokerBarTest, AJokerPlayedLateGivesBothPlayersTheFullTimeAgain) {
  Open();
  ASSERT_TRUE(Until([&] { return Bar().bIsPlayerInteractable(); }));
  const float fTime = Bar().PLAYER_INTERACTABLE_TIME;
  // With 8 seconds this lets 5 pass; 3 of 8 are left, less than half the ring.
  sim().RunFor(fTime - 3);
  EXPECT_LT(Ring(), 0.5f);
  // The opponent's joker restarts the countdown, so the end must come a whole phase after this
  // moment and not after the 3 seconds that were left.
  Bar().AddJokerPlayed(1, Joker::DoublePoint);
  const double fRestart = Now();
  EXPECT_EQ(Ring(), 1.0f);
  ASSERT_EQ(Bar().playedJokers().size(), 1u);
  ASSERT_TRUE(Until([&] { return m_nComeOut > 0; }));
  EXPECT_GE(Now() - fRestart, fTime);
  // The badge went to the opponent's row at the end of its appearance.
  ASSERT_TRUE(Bar().playedJokers()[0]);
  EXPECT_EQ(Bar().playedJokers()[0]->transform().parent(), Bar().playerJokerRoot(1));
}

TEST_F(JokerBarTest, AClosedBarNeverReopensAndReportsItsEndOnce) {
  Open();
  ASSERT_TRUE(Until([&] { return m_nComeOut > 0; }));
  EXPECT_EQ(Ring(), 0.0f);
  // On an open bar this would refill the ring; on a closed one it must change nothing.
  Bar().AddJokerPlayed(1, Joker::Relaunch);
  EXPECT_FALSE(Bar().bIsPlayerInteractable());
  EXPECT_EQ(Ring(), 0.0f);
  Bar().OnJokerButton(0);
  // Longer than a whole phase, so a countdown restarted by mistake would have ended and made the
  // count 2.
  sim().RunFor(Bar().PLAYER_INTERACTABLE_TIME + 2);
  EXPECT_EQ(m_nComeOut, 1);
  EXPECT_TRUE(m_nSent.empty());
}

TEST_F(JokerBarTest, ATapBeforeTheHostsEchoSendsTheJokerOnce) {
  Open({3, 3, 1});
  ASSERT_TRUE(Until([&] { return Bar().bIsPlayerInteractable(); }));
  // Two taps in one frame and a third a step later, all before an echo: only the first one sends.
  Bar().OnJokerButton(0);
  Bar().OnJokerButton(0);
  Step(1);
  Bar().OnJokerButton(0);
  EXPECT_EQ(m_nSent[Joker::DoublePoint], 1);
  EXPECT_EQ(Bar().jokerValue(0)->text(), "2");
  // Two jokers are left, so the button stays on although further taps of this kind are ignored in
  // this phase.
  EXPECT_TRUE(Interactable(0));
  // The last one of its kind: its button goes off.
  Bar().OnJokerButton(2);
  EXPECT_EQ(m_nSent[Joker::Equals], 1);
  EXPECT_EQ(Bar().jokerValue(2)->text(), "0");
  EXPECT_FALSE(Interactable(2));
  // A Relaunch ends the phase at once.
  Bar().Hide();
  ASSERT_TRUE(Until([&] { return m_nComeOut > 0; }));
  // The next phase of the round (after the relaunch) takes each kind once again.
  Open({2, 3, 2});
  ASSERT_TRUE(Until([&] { return Bar().bIsPlayerInteractable(); }));
  Bar().OnJokerButton(0);
  // One from each phase: the counter is not cleared in between, so 2 means that the new phase
  // accepted the kind once more.
  EXPECT_EQ(m_nSent[Joker::DoublePoint], 2);
}

TEST_F(JokerBarTest, TheBadgesMoveOffWhenCleanedAndGoAtTheScreensExit) {
  Open();
  Bar().AddJokerPlayed(0, Joker::DoublePoint);
  Bar().AddJokerPlayed(1, Joker::Equals);
  Bar().AddJokerPlayed(2, Joker::Equals);  // no such player
  // The badge for player 2 is refused, as only rows 0 and 1 exist.
  ASSERT_EQ(Bar().playedJokers().size(), 2u);
  // A badge joins its row only at the end of its appearance, hence the wait.
  ASSERT_TRUE(Until([&] { return Bar().playerJokerRoot(0)->childCount() == 1; }));
  Bar().CleanJokerPlayed();
  // The list is empty at once, while the badge itself needs some time to leave the row.
  EXPECT_TRUE(Bar().playedJokers().empty());
  ASSERT_TRUE(Until([&] { return Bar().playerJokerRoot(0)->childCount() == 0; }));
  Bar().AddJokerPlayed(1, Joker::Relaunch);
  ASSERT_TRUE(Until([&] { return Bar().playerJokerRoot(1)->childCount() == 1; }));
  // This badge is still appearing when the screen exits, and the one of player 1 already stands in
  // its row; the exit has to remove both.
  Bar().AddJokerPlayed(0, Joker::Relaunch);
  m_round->Exit();
  Step(1);
  EXPECT_EQ(Bar().playerJokerRoot(1)->childCount(), 0);
  EXPECT_TRUE(Bar().playedJokers().empty());
}

TEST_F(JokerBarTest, AfterTheScreensExitTheBarCallsNothingBack) {
  Open();
  ASSERT_TRUE(Until([&] { return Bar().bIsPlayerInteractable(); }));
  // Leaves in the middle of the phase. The callbacks belong to a screen that is gone, so neither a
  // tap nor the end of the time may call them.
  m_round->Exit();
  Bar().OnJokerButton(0);
  sim().RunFor(Bar().PLAYER_INTERACTABLE_TIME + 2);
  EXPECT_EQ(m_nComeOut, 0);
  EXPECT_TRUE(m_nSent.empty());
}

// The first-joker tutorial of the shipped table, in a bot battle where jokers have just opened.
class FirstJokerTutorialTest : public JokerBarTest {
 protected:
  // Adds to the open round screen what the tutorial asks for: an account, level 2 and one
  // DoublePoint joker in the inventory. All of it must be there before the test opens the bar.
  void SetUp() override {
    JokerBarTest::SetUp();
    battle_helpers::SetAccount("", LocalGames(), 0xFF, 0);
    PlayerData::instance()->levelInfos().SetupLevel(qvJSON::Deserialize(R"({"level":2})").AsObject());
    const GameItem joker(GameItem::ItemType::Joker, 0, 1, GameItem::ItemSource::Unknown, 0, "", "");
    PlayerData::instance()->inventory().AddItems(std::span<const GameItem>(&joker, 1), false);
  }
};

TEST_F(FirstJokerTutorialTest, OnlyTheDoublePointPlaysAndTheCountdownWaitsForItsEcho) {
  Open();
  ASSERT_TRUE(Until([&] { return Bar().currentTuto() != nullptr; }));
  // More than a whole phase goes by without the bar ending, so the countdown has not started while
  // the tutorial is up.
  sim().RunFor(Bar().PLAYER_INTERACTABLE_TIME + 1);
  EXPECT_FALSE(Bar().bIsPlayerInteractable());
  EXPECT_EQ(m_nComeOut, 0);
  // Taps on the other two kinds are swallowed and do not close the tutorial either.
  Bar().OnJokerButton(1);
  Bar().OnJokerButton(2);
  EXPECT_TRUE(m_nSent.empty());
  EXPECT_NE(Bar().currentTuto(), nullptr);
  Bar().OnJokerButton(0);
  EXPECT_EQ(m_nSent[Joker::DoublePoint], 1);
  EXPECT_EQ(Bar().currentTuto(), nullptr);
  // The tap closes the tutorial but does not start the phase; a lost echo would leave the bar
  // waiting.
  EXPECT_FALSE(Bar().bIsPlayerInteractable());
  // The host's echo starts the countdown.
  Bar().AddJokerPlayed(0, Joker::DoublePoint);
  EXPECT_TRUE(Bar().bIsPlayerInteractable());
  ASSERT_TRUE(Until([&] { return m_nComeOut > 0; }));
}

TEST_F(JokerBarTest, TutorialBubblesStandAboveTheirJokerAndLiftWhatTheyPointAt) {
  using Anchor = TutorialManager::mainPlaceTutorialAnchor;
  using Highlight = TutorialManager::tutorialHighlight;
  const engine::Vector3 vDefault{1, 2, 3};
  // Button 1 is the Relaunch, the one the first anchor points at.
  const engine::Vector3 vButton = Bar().jokerButton(1)->transform().position();
  const engine::Vector3 vAbove = Bar().ComputePositionForAnchor(Anchor::JokerRelaunch, vDefault);
  EXPECT_FLOAT_EQ(vAbove.x, vButton.x);
  EXPECT_FLOAT_EQ(vAbove.y, vButton.y + HudRoundJokerRoot::kTutoBubbleOffset);
  // An anchor that is not on this bar gives back the default position.
  const engine::Vector3 vOther = Bar().ComputePositionForAnchor(Anchor::ButtonPlay, vDefault);
  EXPECT_EQ(vOther.y, vDefault.y);

  // Highlights come as a mask with one bit per enum value. Three bits are asked for, but the
  // upgrade button is not part of the bar, so two entries come back.
  auto bit = [](Highlight e) { return 1 << static_cast<int>(e); };
  const auto list = Bar().ComputeHighlightList(bit(Highlight::jokers) | bit(Highlight::JokerRelaunch) |
                                               bit(Highlight::upgradeButton));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].m_root, &Bar().transform());
  EXPECT_EQ(list[1].m_root, &Bar().jokerButton(1)->transform());
  // The entry keeps the former parent and the place among its children, which are needed to put
  // the button back after it was lifted.
  EXPECT_EQ(list[1].m_normalParent, Bar().jokerButton(1)->transform().parent());
  EXPECT_EQ(list[1].m_nParentChildId, Bar().jokerButton(1)->transform().GetSiblingIndex());
  EXPECT_TRUE(Bar().ComputeHighlightList(0).empty());
}

// The bot's own joker, from the round screen's per-frame report of the phase.
class BotJokerTest : public JokerBarTest {
 protected:
  // The bot's choice depends on the player's level and on the level gap in the selected mini-game,
  // so both are set here. The two players report to one list, as pairs of player and joker.
  void SetUp() override {
    JokerBarTest::SetUp();
    PlayerData::instance()->levelInfos().SetupLevel(qvJSON::Deserialize(R"({"level":3})").AsObject());
    BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::BalloonDrill);
    Player(0)->m_onJokerPlayedDlg = [this](int nPlayer, std::uint8_t nJoker) { m_played.push_back({nPlayer, nJoker}); };
    Bot().m_onJokerPlayedDlg = Player(0)->m_onJokerPlayedDlg;
  }
  // The gap is the bot's level minus the local player's: -2 gives the player level 2 and the bot
  // 0. The steps let the new levels arrive before the gap is checked.
  void SetBotGap(int nGap) {
    const int nLocal = nGap < 0 ? -nGap : 0;
    const int nBot = nGap > 0 ? nGap : 0;
    Player(0)->CallCmdInitPlayer("Me", "", "", true, LocalGames(), 3, {nLocal, 0});
    Bot().CallCmdInitPlayer("Bot", "", "", true, LocalGames(), 3, {nBot, 0});
    Step(3);
    ASSERT_EQ(BattleContext::instance()->ComputeMiniGameLevelGap(MiniGames::BalloonDrill), nGap);
  }
  std::vector<std::pair<int, int>> m_played;
};

TEST_F(BotJokerTest, TheBotDecidesOnceAtItsMomentAndPicksByTheLevelGap) {
  struct Case {
    int nGap;
    std::initializer_list<double> draws;  // the generator's next draws: the chance, then the pick
    int nJoker;                           // -1: none played
  };
  // At gap 0 a first draw of 0.05 plays and 0.10 does not; the second draw then picks, with 0.0,
  // 0.5 and 0.9 giving jokers 0, 1 and 2. With a gap of 2 or 5 the bot plays DoublePoint without a
  // second draw. At -2 even a low pick of 0.1 gives Relaunch.
  const Case cases[] = {
      {0, {0.05, 0.0}, 0},  {0, {0.05, 0.5}, 1}, {0, {0.05, 0.9}, 2}, {1, {0.05, 0.9}, 2},
      {-1, {0.05, 0.4}, 1}, {2, {0.05}, 0},      {5, {0.05}, 0},      {-2, {0.05, 0.1}, 1},
      {-3, {0.05, 0.9}, 2}, {0, {0.10}, -1},     {-2, {0.99}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gap " << c.nGap << ", first draw " << *c.draws.begin());
    SetBotGap(c.nGap);
    m_played.clear();
    Bot().ResetJokerPhase();  // each case is a round of its own
    // Init takes one draw for the moment of the decision, so it is scripted apart from the draws
    // of the decision itself.
    device().random().Script({0.5});
    m_round->Init();  // the moment: the middle of the phase
    EXPECT_NEAR(m_round->fJokerBotRatioTime(), 0.5f, 1e-6);
    device().random().Script(c.draws);
    // 0.45 lies before the moment at 0.5, so nothing may be drawn or played yet.
    m_round->UpdateBotPlayerJoker(0.45f);
    Step(2);
    EXPECT_TRUE(m_played.empty());
    m_round->UpdateBotPlayerJoker(0.55f);
    // -1 marks the decision as taken, also when the bot chose not to play. The later report at 0.9
    // therefore draws nothing more.
    EXPECT_EQ(m_round->fJokerBotRatioTime(), -1);
    m_round->UpdateBotPlayerJoker(0.9f);
    Step(3);
    if (c.nJoker < 0) {
      EXPECT_TRUE(m_played.empty());
    } else {
      ASSERT_EQ(m_played.size(), 1u);
      EXPECT_EQ(m_played[0].first, 1);  // the opponent's joker
      EXPECT_EQ(m_played[0].second, c.nJoker);
    }
  }
}

TEST_F(BotJokerTest, ABeginnerFacesNoBotJoker) {
  PlayerData::instance()->levelInfos().SetupLevel(qvJSON::Deserialize(R"({"level":0})").AsObject());
  device().random().Script({0.5});
  m_round->Init();
  // Draws of 0.0 would make the bot play at the level set in SetUp, so the silence here comes from
  // the player's level 0 alone.
  device().random().Script({0.0, 0.0});
  m_round->UpdateBotPlayerJoker(0.9f);
  Step(3);
  EXPECT_TRUE(m_played.empty());
}

}  // namespace
