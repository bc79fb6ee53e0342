/*
 * Runs the round screen inside a simulated solo battle and checks what it shows and in which order
 * its phases report back. A test first puts the battle in the wanted state through BattleContext,
 * then takes the screen from ShowRound(), calls Init() and steps frames with Until() until a
 * callback count or a flag changes. The round index decides the path: an ordinary round leads to
 * the roulette and the joker bar, while an index equal to the round count leads to the final
 * result, which waits for a touch. Derived fixtures add objectives, a champion event, a forced
 * mini-game or other clip lengths before the screen is shown.
 */
#include <gtest/gtest.h>

#include "account/party/EventManager.h"
#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "flow/round/FinalResult.h"
#include "flow/round/HudRoundJokerRoot.h"
#include "flow/round/LeaderboardRisingHud.h"
#include "flow/round/MiniGameCard.h"
#include "flow/round/MiniGameRoulette.h"
#include "flow/round/ObjectiveContainerHud.h"
#include "flow/round/PlayerHud.h"
#include "flow/round/RoundHud.h"
#include "flow/round/RoundSceneData.h"
#include "tests/account/party/PartyTestSupport.h"
#include "tests/flow/round/RoundTestSupport.h"
#include "toolkit/json/qvJSON.h"

namespace {

using round_test::RoundTest;

// The base SetUp() has to run first, because it spawns the bot that SetPlayers() writes to. Tests
// that need other totals call SetPlayers() again before they show the screen.
class RoundHudFlowTest : public RoundTest {
 protected:
  void SetUp() override {
    RoundTest::SetUp();
    // The local player trails 10 to 20, so a test that keeps these totals ends in a defeat.
    SetPlayers(10, 20);
    BattleContext::instance()->InitBattleInfos();
    // Fixes the outcome of the selection, so that the name on the roulette's last card is known in
    // advance.
    BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::GreatClimbing);
  }
};

TEST_F(RoundHudFlowTest, ARoundMovesTheScoresThenSpinsToTheSelectionAndOpensTheJokerBar) {
  RoundHud& round = ShowRound();
  // Counters instead of flags, so that a callback fired twice shows up as 2.
  int nReady = 0, nEnd = 0;
  round.onRouletteReadyAction([&] { ++nReady; });
  round.onEndRouletteAction([&] { ++nEnd; });
  round.Init();
  round.SetRoundValue(1);
  // The flag is set as soon as Init() returns and stays set through the round's phases; in the
  // final result it falls with the touch.
  EXPECT_TRUE(round.bIsAnimationRunning());
  EXPECT_EQ(round.roundTxt()->text(), "Round 1");
  EXPECT_EQ(round.playerHud(0)->playerName()->text(), "Me");
  EXPECT_EQ(round.playerHud(1)->playerScore()->text(), "20");

  // The appearance and the scores take their clips' time: nothing is ready in the first frames.
  Step(3);
  EXPECT_EQ(nReady, 0);
  ASSERT_TRUE(Until([&] { return nReady > 0; }));
  // Until() stops at the first frame where the count is above zero, so a value of 1 also shows
  // that this frame did not report twice.
  EXPECT_EQ(nReady, 1);
  // The animator's trace has one line for each entered state and fired event. Finding the event
  // there shows that the clip itself reported its end.
  const auto& history = round.animator()->history();
  EXPECT_NE(std::find(history.begin(), history.end(), "Event EndApparition"), history.end());

  round.LaunchRoulette();
  EXPECT_TRUE(round.miniGameRoulette()->bIsSpinning());
  ASSERT_TRUE(Until([&] { return nEnd > 0; }));
  EXPECT_EQ(nEnd, 1);
  const auto& cards = round.miniGameRoulette()->miniGameCards();
  ASSERT_EQ(cards.size(), 3u);
  // The roulette has to stop on the game selected in SetUp(), which it holds as its last card.
  EXPECT_EQ(cards.back()->miniGameName()->text(), "Great Climbing");
  // Touches before any final result change nothing.
  EXPECT_TRUE(engine::ui::EventSystem::Current().Press(*round.bkgButton()));
  // The press reached the button, yet the round goes on: a touch counts only while the final
  // result waits for one.
  EXPECT_TRUE(round.bIsAnimationRunning());

  HudRoundJokerRoot& bar = *round.jokerRoot();
  int nComeOut = 0;
  bar.Show([&] { ++nComeOut; }, [](GameItem::JokerType) { return 0; }, {1, 1, 1}, 1);
  ASSERT_TRUE(Until([&] { return bar.bIsPlayerInteractable(); }));
  // The clock is read once the bar accepts input, so the time measured below leaves out the bar's
  // own appearance.
  const double fStart = Now();
  ASSERT_TRUE(Until([&] { return nComeOut > 0; }));
  // The callback may come later than the countdown, since the bar still has to leave, but not
  // earlier.
  EXPECT_GE(Now() - fStart, bar.PLAYER_INTERACTABLE_TIME);
  // Sixty more frames give a second call of the callback the time to appear.
  Step(60);
  EXPECT_EQ(nComeOut, 1);

  round.Exit();
  // Exit() has to take the screen's handlers off both players; one left behind would still call
  // into a screen that is closed.
  EXPECT_FALSE(Player(0)->m_onUpdateTotalScoreDlg);
  EXPECT_FALSE(Player(1)->m_onEmoticonPlayedDlg);
}

TEST_F(RoundHudFlowTest, AfterTheLastRoundTheFinalResultWaitsForATouch) {
  // An index equal to the round count means that the last round has been played. It is set before
  // Init(), which starts the screen on the path to the final result.
  BattleContext::instance()->currentRound(BattleContext::instance()->roundCount());
  RoundHud& round = ShowRound();
  int nReady = 0;
  round.onRouletteReadyAction([&] { ++nReady; });
  round.Init();
  round.SetRoundValue(BattleContext::instance()->currentRound());
  ASSERT_TRUE(Until([&] { return round.bIsWaitingTouch(); }));
  // The roulette is not offered after the last round, so the ready callback stays silent although
  // it was set.
  EXPECT_EQ(nReady, 0);
  ASSERT_NE(round.finalPanel(), nullptr);
  EXPECT_TRUE(round.bIsAnimationRunning());
  // The bot leads 20 to 10: the defeat panel, first among the screen's children.
  EXPECT_EQ(round.finalPanel()->gameObject().prefabName(), FinalResult::kLoseTemplate);
  EXPECT_EQ(round.finalPanel()->transform().GetSiblingIndex(), 0);
  // The press goes through the event system, so it also checks that nothing lies over the button;
  // sWhy gives the reason if the press is refused.
  const engine::ui::TapResult tap = engine::ui::EventSystem::Current().Press(*round.bkgButton());
  EXPECT_TRUE(tap) << tap.sWhy;
  // One touch ends both the wait and the running flag.
  EXPECT_FALSE(round.bIsWaitingTouch());
  EXPECT_FALSE(round.bIsAnimationRunning());
}

}  // namespace

namespace {

// The state was entered, since that line of the animator's trace.
bool Entered(const engine::Animator& animator, const std::string& sState, std::size_t nFrom = 0) {
  // The trace grows over the whole life of the animator, so a caller that asks about a later run
  // passes the size it had before that run.
  const auto& history = animator.history();
  // The start is clamped to the size, so the iterator cannot pass the end: with nFrom 12 and 9
  // lines the search starts at 9 and finds nothing.
  return std::find(history.begin() + static_cast<std::ptrdiff_t>(std::min(nFrom, history.size())), history.end(),
                   "Enter " + sState) != history.end();
}

// Shows the same screen object twice, as two rounds of one battle do. The counter therefore goes
// on from 1 to 2 in the second run, and the reference from the first ShowRound() stays in use.
TEST_F(RoundHudFlowTest, OnlyTheFirstRoundPlaysTheFirstAppearance) {
  RoundHud& round = ShowRound();
  int nReady = 0;
  round.onRouletteReadyAction([&] { ++nReady; });
  round.Init();
  ASSERT_TRUE(Until([&] { return nReady == 1; }));
  EXPECT_TRUE(Entered(*round.animator(), "FirstAppearance"));
  Hud().HideHud(GameHudType::round);
  // Round indices count from zero, so 1 is the second round.
  BattleContext::instance()->currentRound(1);
  // Taken between the two runs: the first run's "FirstAppearance" is still in the trace and would
  // make the last check fail.
  const std::size_t nSince = round.animator()->history().size();
  ShowRound();
  round.Init();
  ASSERT_TRUE(Until([&] { return nReady == 2; }));
  EXPECT_TRUE(Entered(*round.animator(), "Appearance", nSince));
  EXPECT_FALSE(Entered(*round.animator(), "FirstAppearance", nSince));
}

TEST_F(RoundHudFlowTest, APendingLeaderboardShowsTheFrameAfterTheReplyAndNoObjectives) {
  auto battle = BattleContext::instance();
  battle->currentRound(battle->roundCount());
  // The battle's leaderboard reply is still awaited. The final result has to reach its wait for a
  // touch all the same.
  battle->leaderBoardStatus(BattleContext::LeaderBoardStatus::waiting);
  RoundHud& round = ShowRound();
  round.Init();
  ASSERT_TRUE(Until([&] { return round.bIsWaitingTouch(); }));
  // Ten frames in the waiting status, to see that the leaderboard is not built early.
  Step(10);
  EXPECT_EQ(round.leaderBoardRisingHud(), nullptr);
  EXPECT_EQ(round.objectiveContainerHud(), nullptr);
  battle->leaderBoardStatus(BattleContext::LeaderBoardStatus::valid);
  // The screen looks at the status as frames pass, so one step after the change has to be enough.
  Step(1);
  EXPECT_NE(round.leaderBoardRisingHud(), nullptr);
  EXPECT_EQ(round.objectiveContainerHud(), nullptr);
  // The screen's exit takes the final panel and the leaderboard away.
  round.Exit();
  // The objects are looked at a frame after Exit(), when their removal has taken effect.
  Step(1);
  EXPECT_EQ(round.finalPanel(), nullptr);
  EXPECT_EQ(round.leaderBoardRisingHud(), nullptr);
}

// More than three objectives advanced by the battle compress the final panel.
class CompressedFinalTest : public RoundHudFlowTest {
 protected:
  // Plays to the final result after the battle advanced the first nObjectives of four objectives,
  // and returns the vertical position of the panel's body. The level has four objectives in both
  // tests, so the difference comes from how many advanced and not from how many exist.
  float BodyAfterAdvancing(int nObjectives) {
    // The goal of 9 lies far above the single point given below, so no objective completes. The
    // ids a to d have to match the ones built in the loop.
    LevelUp::LoadXml(R"(<LEVELUP><LEVEL nLevel="1">
      <OBJECTIVE sId="a" questType="gamePlayed" nGoalValue="9"/><OBJECTIVE sId="b" questType="gamePlayed" nGoalValue="9"/>
      <OBJECTIVE sId="c" questType="gamePlayed" nGoalValue="9"/><OBJECTIVE sId="d" questType="gamePlayed" nGoalValue="9"/>
    </LEVEL></LEVELUP>)");
    std::string sObjectives, sUpdates;
    for (int n = 0; n < 4; ++n) {
      // Turns the index into an id: n = 2 gives "c".
      const std::string sId(1, static_cast<char>('a' + n));
      sObjectives += std::string(n > 0 ? "," : "") + R"({"sObjectiveId":")" + sId + R"(","nCurrentValue":0})";
      // Only a prefix of the objectives is updated, so the comma rule of the line above holds here
      // too: with nObjectives = 3 the list has a, b and c, and n = 3 adds nothing.
      if (n < nObjectives)
        sUpdates += std::string(n > 0 ? "," : "") + R"({"sObjectiveId":")" + sId + R"(","nScore":1})";
    }
    auto& levels = PlayerData::instance()->levelInfos();
    // The objectives have to exist before UpdateProgression() can find them by their ids.
    levels.SetupLevel(qvJSON::Deserialize(R"({"level":1,"objectives":[)" + sObjectives + "]}").AsObject());
    levels.UpdateProgression(qvJSON::Deserialize("[" + sUpdates + "]").AsList(), false);
    auto battle = BattleContext::instance();
    battle->currentRound(battle->roundCount());
    RoundHud& round = ShowRound();
    round.Init();
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion needs a function that returns
    // void.
    EXPECT_TRUE(Until([&] { return round.bIsWaitingTouch(); }));
    // The container lists the objectives that advanced, not the four of the level.
    EXPECT_EQ(round.objectiveContainerHud()->nObjectivesCount(), nObjectives);
    return round.finalPanel()->popup()->anchoredPosition().y;
  }
};

TEST_F(CompressedFinalTest, FourObjectivesCompressThePanel) {
  const float fBody = BodyAfterAdvancing(4);
  // The body rests at -250 and compression shifts it by 200, which gives -50.
  EXPECT_FLOAT_EQ(fBody, -250.0f + 200.0f);
}

// Three is the largest number that leaves the body at its resting place, so the two tests stand on
// both sides of the limit.
TEST_F(CompressedFinalTest, ThreeObjectivesLeaveThePanelAsItIs) { EXPECT_FLOAT_EQ(BodyAfterAdvancing(3), -250.0f); }

// A champion battle: its own victory panel and the event amounts of champion results.
class ChampionFinalTest : public RoundHudFlowTest {
 protected:
  // Plays a champion battle with the given totals up to its final panel. The four reward amounts
  // differ (10, 30, 15 and 50), so the text on the panel tells which of them was chosen.
  FinalResult& RunToFinal(int nLocal, int nBot) {
    EventManager::LoadXml(R"(<EVENTS><EVENT sId="winter" special="winter" currency="WinterEvent">
      <REWARDS defeat="10" victory="30" championDefeat="15" championVictory="50"/></EVENT></EVENTS>)");
    // The event's window opens 10 s before the present and closes 10 s after it, so the event is
    // running when the battle is played.
    const std::uint32_t nNow = device().time().UtcNowSeconds();
    EventManager::instance()->SetupEvent(
        party_testing::JsonList("[" + party_testing::EventEntry(3, "winter", nNow - 10, nNow + 10) + "]"));
    // Replaces the 10 and 20 of SetUp(), before the screen reads them.
    SetPlayers(nLocal, nBot);
    auto battle = BattleContext::instance();
    // This flag makes it a champion battle, which selects the champion amounts and, for a win, the
    // special panel.
    battle->isSpecialBot(true);
    battle->currentRound(battle->roundCount());
    RoundHud& round = ShowRound();
    round.Init();
    EXPECT_TRUE(Until([&] { return round.bIsWaitingTouch(); }));
    return *round.finalPanel();
  }
};

TEST_F(ChampionFinalTest, AChampionBeatenShowsItsOwnPanelAndTheChampionVictoryAmount) {
  FinalResult& panel = RunToFinal(40, 10);
  EXPECT_EQ(panel.gameObject().prefabName(), FinalResult::kSpecialWinTemplate);
  // 50 is the champion victory amount; an ordinary victory would show 30.
  EXPECT_EQ(panel.valueText(FinalResult::FinalInfoType::specialCurrency)->text(), "50");
}

TEST_F(ChampionFinalTest, ALostChampionBattleShowsTheDefeatPanelWithTheChampionDefeatAmount) {
  FinalResult& panel = RunToFinal(10, 40);
  // A defeat has no panel of its own for champions, only its own amount: 15 where an ordinary
  // defeat shows 10.
  EXPECT_EQ(panel.gameObject().prefabName(), FinalResult::kLoseTemplate);
  EXPECT_EQ(panel.valueText(FinalResult::FinalInfoType::specialCurrency)->text(), "15");
}

// The third round of a champion battle reveals the party's forced mini-game on its own roulette.
class SpecialRouletteTest : public RoundTest {
 protected:
  // The party has to exist before the battle is set up, so it starts in this hook, which RoundTest
  // calls ahead of StartLocalHost().
  void BeforeBattle() override { battle_helpers::RunParty("champion", R"(forcedMiniGame="SnowArena")"); }
};

TEST_F(SpecialRouletteTest, TheForcedMiniGameRollsOnTheSpecialRouletteBeforeTheRoundGoesOn) {
  auto battle = BattleContext::instance();
  battle->isSpecialBot(true);
  battle->currentRound(2);
  // Checks the precondition: despite its name, the method returns the number of the forced
  // mini-game.
  ASSERT_EQ(battle->IsForcedMiniGame(), static_cast<int>(MiniGames::SnowArena));
  // A different game is selected for the ordinary roulette, so the change to SnowArena seen below
  // can only come from the special one.
  battle->SetSelectedMiniGame(true, MiniGames::BalloonDrill);
  RoundHud& round = ShowRound();
  EXPECT_FALSE(round.specialRoulette()->gameObject().activeSelf());
  // A reference to the roulette's own table, filled before Init() so that the colour and the sound
  // are there when the reveal reads them.
  auto& data = round.specialRoulette()->miniGameDatas();
  data[MiniGames::SnowArena].m_material = engine::Color{0.2f, 0.4f, 1, 1};
  data[MiniGames::SnowArena].m_sSound = "event:/Menu/SnowArena";
  int nEnd = 0;
  round.onEndRouletteAction([&] { ++nEnd; });
  round.Init();
  round.LaunchRoulette();
  ASSERT_TRUE(Until([&] { return round.specialRoulette()->gameObject().activeSelf(); }));
  // The end of the ordinary roulette is held back while the special one runs; the callback comes
  // once, after the reveal.
  EXPECT_EQ(nEnd, 0);
  EXPECT_EQ(battle->selectedMiniGame(), MiniGames::SnowArena);
  EXPECT_EQ(round.specialRoulette()->card()->miniGameName()->text(), "Snow Arena");
  EXPECT_EQ(round.specialRoulette()->particles()->tint().b, 1.0f);
  const auto& shots = engine::CurrentSoundSystem().oneShots();
  // Other sounds of the screen are in the same list, so the path is searched for and not expected
  // at a fixed place.
  EXPECT_TRUE(std::any_of(shots.begin(), shots.end(), [](const auto& s) { return s.path == "event:/Menu/SnowArena"; }));
  ASSERT_TRUE(Until([&] { return nEnd > 0; }));
  EXPECT_EQ(nEnd, 1);
}

TEST_F(SpecialRouletteTest, AMiniGameWithoutDataKeepsTheEffectAndPlaysNoSound) {
  RoundHud& round = ShowRound();
  MiniGameSpecialRoulette& special = *round.specialRoulette();
  // Tint and sound count are noted before Setup(), because the test is about what stays unchanged.
  const engine::Color tint = special.particles() != nullptr ? special.particles()->tint() : engine::Color::White();
  const std::size_t nShots = engine::CurrentSoundSystem().oneShots().size();
  int nEnd = 0;
  // Calls the special roulette directly, without Init() or a party. Its callback still has to
  // come, or the round would stop at a game that has no data.
  special.Setup([&] { ++nEnd; }, static_cast<int>(MiniGames::Picking));
  ASSERT_TRUE(Until([&] { return nEnd > 0; }));
  EXPECT_EQ(special.particles()->tint().r, tint.r);
  EXPECT_EQ(engine::CurrentSoundSystem().oneShots().size(), nShots);
}

// Every template of the round screen answers every event its clips fire.
class RoundTemplatesTest : public RoundTest {};

TEST_F(RoundTemplatesTest, EveryClipEventHasItsHandlerAndEveryControllerIsSound) {
  for (const std::string& sTemplate :
       {HudManager::HudTemplateName(GameHudType::round), std::string(MiniGameCard::kTemplate),
        std::string(FinalResult::kWinTemplate), std::string(FinalResult::kLoseTemplate),
        std::string(FinalResult::kSpecialWinTemplate), std::string(ObjectiveContainerHud::kTemplate),
        std::string(ObjectiveItem::kTemplate), std::string(LeaderboardRisingHud::kTemplate),
        std::string(HudManager::kJokerUITemplate), std::string(HudManager::kEmoticoneButtonTemplate),
        std::string(HudManager::kEmoticonePlayedTemplate)}) {
    // The template is built under the HUD canvas, the parent it has in the game.
    engine::GameObject* object = device().scene().Instantiate(sTemplate, &Hud().transform(), true);
    ASSERT_NE(object, nullptr) << sTemplate;
    // The argument includes inactive children, so parts that are still switched off are checked as
    // well.
    for (engine::Animator* animator : object->GetComponentsInChildren<engine::Animator>(true)) {
      // Parts switched off until used (the special roulette) wake when switched on.
      animator->gameObject().SetActive(true);
      // Both calls return lists of problems, so empty means sound. The template and object names
      // tell which of the many checks failed.
      EXPECT_TRUE(animator->controller()->Validate().empty()) << sTemplate << " " << animator->gameObject().name();
      EXPECT_TRUE(animator->MissingEventHandlers().empty()) << sTemplate << " " << animator->gameObject().name();
    }
  }
}

// The flow does not rest on its clips' lengths: ten times longer, or a frame each.
class RoundClipLengthTest : public RoundHudFlowTest, public testing::WithParamInterface<double> {};

// The parameter is a factor on the clip lengths: 10 makes them ten times longer, while 0 stands
// for one frame each. The order of the callbacks has to be the same for both.
TEST_P(RoundClipLengthTest, TheWholeRoundRunsInOrderWhateverTheClipLengths) {
  const char* clips[] = {"RoundHud.FirstAppearance",
                         "RoundHud.Appearance",
                         "RoundHud.ScoresDisplay",
                         "RoundHud.FinalScore",
                         "RoundHud.Bounce",
                         "MiniGameCard.Select",
                         "MiniGameCard.LevelShow",
                         "MiniGameCard.LevelHide",
                         "MiniGameCard.LevelEqual",
                         "JokerBar.Show",
                         "JokerBar.ChangeText",
                         "JokerBar.Hide",
                         "JokerBar.PLAYER_INTERACTABLE_TIME",
                         "JokerUI.Appear",
                         "JokerUI.MoveOff",
                         "Roulette.Rotation.Key1.Time"};
  // The lengths are written before ShowRound(), so the screen starts with them.
  SceneData& data = SceneData::Of(kRoundHudSceneData);
  const double fFrame = sim().step();
  for (const char* sId : clips)
    data.Set(sId, GetParam() > 0 ? static_cast<float>(data.Float(sId, 0) * GetParam()) : static_cast<float>(fFrame));
  // The callbacks share this list, so its size also serves as the progress that Until() waits for.
  std::vector<std::string> order;
  RoundHud& round = ShowRound();
  round.onRouletteReadyAction([&] { order.push_back("ready"); });
  round.onEndRouletteAction([&] { order.push_back("roulette"); });
  round.Init();
  // Ten times the default of 2000 frames, to match the longest clips.
  const int nMax = 20000;
  ASSERT_TRUE(Until([&] { return !order.empty(); }, nMax));
  round.LaunchRoulette();
  ASSERT_TRUE(Until([&] { return order.size() == 2; }, nMax));
  round.jokerRoot()->Show([&] { order.push_back("jokers"); }, [](GameItem::JokerType) { return 0; }, {1, 1, 1}, 1);
  ASSERT_TRUE(Until([&] { return order.size() == 3; }, nMax));
  // The second roulette reports through the same callback as the first, which is why "roulette"
  // stands twice in the expected order.
  round.RelaunchRoulette();
  ASSERT_TRUE(Until([&] { return order.size() == 4; }, nMax));
  EXPECT_EQ(order, (std::vector<std::string>{"ready", "roulette", "jokers", "roulette"}));
  // Leaves and hides the screen before the same object is used again for the final result.
  round.Exit();
  Hud().HideHud(GameHudType::round);

  BattleContext::instance()->currentRound(BattleContext::instance()->roundCount());
  ShowRound();
  round.Init();
  ASSERT_TRUE(Until([&] { return round.bIsWaitingTouch(); }, nMax));
  // Calls the handler directly; the way of a real touch through the event system is covered by
  // another test.
  round.OnBkgPress();
  EXPECT_FALSE(round.bIsAnimationRunning());
}

INSTANTIATE_TEST_SUITE_P(Lengths, RoundClipLengthTest, testing::Values(10.0, 0.0));

}  // namespace

namespace {

TEST_F(RoundHudFlowTest, TheBotDecidesOnItsJokerAtItsMomentOfTheBarsCountdown) {
  PlayerData::instance()->levelInfos().SetupLevel(qvJSON::Deserialize(R"({"level":3})").AsObject());
  RoundHud& round = ShowRound();
  // Scripted ahead of Init() and Show(), so the value is waiting when the bot's moment is drawn.
  device().random().Script({0.5});  // the moment: the middle of the phase
  round.Init();
  HudRoundJokerRoot& bar = *round.jokerRoot();
  bar.Show([] {}, [](GameItem::JokerType) { return 0; }, {1, 1, 1}, 1);
  ASSERT_TRUE(Until([&] { return bar.bIsPlayerInteractable(); }));
  const double fStart = Now();
  // The value falls to -1 once the bot has taken its decision.
  ASSERT_TRUE(Until([&] { return round.fJokerBotRatioTime() == -1; }));
  // The time passed is compared as a share of the phase, so the test holds for other phase
  // lengths. The margin covers the frame step: in a phase of 10 s, 4.8 s to 5.2 s would pass.
  EXPECT_NEAR((Now() - fStart) / bar.PLAYER_INTERACTABLE_TIME, 0.5, 0.02);
}

TEST_F(RoundHudFlowTest, TheBotsPanelSendsItsOwnEmoteThroughTheBotsUpdate) {
  RoundHud& round = ShowRound();
  PlayerHud& botPanel = *round.playerHud(1);
  // A played emote is one child of the panel's container, so the child count is the number of
  // bubbles.
  auto bubbles = [](PlayerHud& panel) { return panel.emoticonePlayedContainer()->transform().childCount(); };
  round.Init();
  // Init() has to put the screen's check on the bot; without this handler the panel's timer would
  // not run.
  ASSERT_TRUE(Bot().m_onMinigameBootUpdate);
  // The bot's every frame on the host runs its panel's check: one draw, past its second.
  device().random().Script({0.99});
  // Still short of the bot's one-second wait, so the timer is running and the draw is not yet
  // used.
  sim().RunFor(0.9);
  EXPECT_GT(botPanel.botIconeTime(), 0);
  // 0.9 s and 0.3 s make 1.2 s, past the second. The high draw of 0.99 sends no emote, and -1
  // shows that the check is over.
  sim().RunFor(0.3);
  EXPECT_EQ(botPanel.botIconeTime(), -1);
  EXPECT_EQ(bubbles(botPanel), 0);
  // A second Init() arms the check again; the lowest draw, 0.0, then makes the bot send its emote.
  round.Init();
  device().random().Script({0.0});
  sim().RunFor(1.2);
  EXPECT_EQ(bubbles(botPanel), 1);
  EXPECT_EQ(bubbles(*round.playerHud(0)), 0);
}

}  // namespace
