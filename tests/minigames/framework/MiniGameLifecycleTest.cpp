/*
 * Plays a probe mini-game through a round on one simulated device and checks the order of its
 * states: init, countdown, playing, ended, then back to the versus state. The fixture logs in,
 * hosts, adds a bot and waits for the first versus state; a test then calls Enter, advances frames
 * with Step or RunUntil, and calls Exit to clean the round up. Device state is reached through On,
 * while the probe's recorded calls and state are read directly. The remaining tests cover the
 * curtain, the statistics sent to the backend, the bot's scoring and the rules popup that can hold
 * back the countdown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/net/NetworkManager.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/framework/MiniGameRulesPopup.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/minigames/framework/ProbeGame.h"
#include "tests/testing/game/GameHarness.h"

namespace {

using State = MiniGame::MiniGameState;
// The slot the probe takes over, and the game whose tutorial bit decides whether the rules popup
// is due.
constexpr MiniGames kGame = MiniGames::Expressions;

// The probe's content is registered beside the real one because the fixture puts the probe's
// template name into the manager's table.
testing_support::GameHarness::Options SoloOptions() {
  testing_support::GameHarness::Options options;
  options.nDevices = 1;
  options.contentRegistrars = {&RegisterMiniGamesContent, &probe::RegisterProbeContent};
  return options;
}

// One device that hosts a solo battle against a bot, its first scene with the mini-game manager,
// the probe in the manager's slot of the round's game, and the round flow's side played by hand.
class MiniGameLifecycleTest : public ::testing::Test {
 protected:
  // Runs fn on device 0, where the singletons and Context::Require() belong to that device.
  // decltype(auto) passes a returned reference or pointer through unchanged.
  template <class F>
  decltype(auto) On(F&& fn) {
    return Harness().On(0, std::forward<F>(fn));
  }
  // EXPECT is used at this level because gtest's ASSERT macros return from the function, which a
  // constructor does not allow. Those inside the lambdas leave only the lambda.
  MiniGameLifecycleTest() : m_harness(SoloOptions()) {
    EXPECT_TRUE(m_harness.RunUntilLoggedIn());
    On([&] {
      // The tutorial is over and this game's rules were seen.
      SetAccount("", 0xFF, 0xFF);
      // Installed before hosting, so that the first versus state is counted; the last wait below
      // relies on it.
      battle_test::CountFlowHooks(m_hooks);
      // From here on, entering a round of kGame builds the probe in place of the real game.
      MiniGameManager::instance()->m_miniGamePrefabs[kGame] = probe::ProbeGame::TEMPLATE;
      auto* network = engine::net::NetworkManager::Current();
      network->SetMaxConnections(1);
      ASSERT_TRUE(network->StartLocalHost());
    });
    // The host's player must be in before the bot is spawned: the tests take the host as player 0
    // and the bot as player 1.
    EXPECT_TRUE(m_harness.RunUntil([&] { return On([] { return BattleContext::instance()->playerCount(); }) == 1; }));
    On([] {
      engine::GameObject* bot = BattleContext::instance()->SpawnElement(MV_NetworkPlayer::BOT_TEMPLATE);
      ASSERT_NE(bot, nullptr);
      MV_NetworkPlayer::InitBot(*bot);
      BattleContext::instance()->SetSelectedMiniGame(true, kGame);
    });
    EXPECT_TRUE(m_harness.RunUntil([&] { return On([] { return BattleContext::instance()->playerCount(); }) == 2; }));
    // The battle starts: its versus state comes first.
    EXPECT_TRUE(m_harness.RunUntil([&] { return m_hooks.nGoToVsState == 1; }));
  }

  // Writes the account in its serialized form. An empty id with 0xFF twice gives
  // "sTutoId:;xAvailableGame:255;xMiniGameTuto:255;xTutoMask:2". Both masks hold one bit per
  // mini-game, so clearing a bit of xTutoDone makes that game's rules unseen.
  static void SetAccount(const std::string& sTutoId, int xAvailable, int xTutoDone) {
    PlayerData::instance()->DeserializeDatas("sTutoId:" + sTutoId + ";xAvailableGame:" + std::to_string(xAvailable) +
                                             ";xMiniGameTuto:" + std::to_string(xTutoDone) + ";xTutoMask:2");
  }

  void Step(int n = 1) { m_harness.Steps(n); }
  // The bound turns a state that never comes into a false result instead of an endless loop.
  bool RunUntil(const std::function<bool()>& done, int nMax = 2000) { return m_harness.RunUntil(done, nMax); }
  double Now() {
    return On([] { return engine::Context::Require().time().time(); });
  }

  // The probe belongs to the scene. After Exit it can still be read until the next Step, which
  // removes it; the tests look at m_calls in that gap.
  probe::ProbeGame* Enter() {
    return On([&] { return m_round.Enter<probe::ProbeGame>(); });
  }
  State StateOf(probe::ProbeGame* game) { return game->miniGameState(); }
  HudManager& Hud() {
    return *On([] { return HudManager::instance(); });
  }
  // The curtain closed, as the versus state leaves it before the round.
  void CloseCurtain() {
    On([] {
      HudManager::instance()->ShowHud(GameHudType::genericTransition);
      HudManager::instance()->GetHud<GenericTransitionHud>(GameHudType::genericTransition)->StartTransitionIn(nullptr);
    });
    // 20 frames at 32 a second are 0.625 s, longer than the curtain's 0.4 s, so it is fully closed
    // on return.
    Step(20);
  }
  std::string Timer() {
    return On([] {
      auto* hud = HudManager::instance()->GetHud<probe::ProbeHud>(GameHudType::miniGame);
      return hud != nullptr && hud->m_timer ? hud->m_timer->text() : std::string("<none>");
    });
  }

  testing_support::GameHarness& Harness() { return m_harness; }

  // Declared before the harness and so destroyed after it: the hooks installed on the device count
  // into this object.
  battle_test::FlowHookCounts m_hooks;
  testing_support::GameHarness m_harness;
  probe::MiniGameRound m_round;
};

TEST_F(MiniGameLifecycleTest, PlaysTheRoundFromTheWaitToTheVersusState) {
  CloseCurtain();
  probe::ProbeGame* game = Enter();
  ASSERT_NE(game, nullptr);
  // A bot plays: everybody counts as ready as soon as the wait starts.
  EXPECT_EQ(StateOf(game), State::init);
  EXPECT_TRUE(game->bAllPlayerReady());
  EXPECT_FALSE(game->bInitDone());
  EXPECT_TRUE(On([] { return HudManager::instance()->GetHudObject(GameHudType::miniGame) != nullptr; }));
  EXPECT_FALSE(On([] { return HudManager::instance()->IsHudShown(GameHudType::background); }));
  EXPECT_EQ(Timer(), "");

  // The curtain opens in the first frame in which the game is ready.
  Step();
  EXPECT_TRUE(game->bInitDone());
  EXPECT_FALSE(On([] {
    return HudManager::instance()
        ->GetHudObject(GameHudType::genericTransition)
        ->GetComponent<engine::Animator>()
        ->GetBool("TransitionActive");
  }));
  // Curtain (0.4 s), then the countdown's intro (0.5 s), then the 3-2-1 (3 s) while warming up.
  ASSERT_TRUE(RunUntil([&] { return StateOf(game) == State::countdown; }));
  EXPECT_TRUE(On([] { return HudManager::instance()->IsHudShown(GameHudType::countdown); }));
  // Compares the whole list, so a repeated or early hook call fails too.
  EXPECT_EQ(game->m_calls, (std::vector<std::string>{"Init", "InitWarmUp"}));
  // The shared start time marks the beginning of the countdown, not of play, which comes 3 s
  // later.
  EXPECT_NEAR(game->networkConfig()->fGameStartTime(), Now(), 1e-3);
  const double fWarmUp = Now();
  ASSERT_TRUE(RunUntil([&] { return StateOf(game) == State::playing; }));
  // States are only seen at frame ends, hence a tolerance of two frames.
  EXPECT_NEAR(Now() - fWarmUp, 3.0, 2.0 / 32);
  // Exact equality holds because the timer is stamped in the very frame on which RunUntil stops.
  EXPECT_EQ(game->fStartTimer(), Now());
  ASSERT_NE(game->musicAmbiant(), nullptr);
  EXPECT_TRUE(game->musicAmbiant()->playing());
  // Keeps its own handle on the sound, because the game drops its one at the end and the release
  // must still be checked.
  const auto ambience = game->musicAmbiant();

  // 30 s of play show 30 down to 0, and 0 for a whole second.
  Step();
  EXPECT_EQ(Timer(), "30");
  // The labels 30 to 0 are 31 values of one second each, so at 30.5 s the timer shows 0 and play
  // goes on until 31 s.
  ASSERT_TRUE(RunUntil([&] { return Now() - game->fStartTimer() >= 30.5; }));
  EXPECT_EQ(Timer(), "0");
  EXPECT_EQ(StateOf(game), State::playing);
  ASSERT_TRUE(RunUntil([&] { return StateOf(game) == State::ended; }));
  // 31 s are exactly 992 frames of 1/32 s, a step that binary floating point holds exactly, so
  // almost no tolerance is needed.
  EXPECT_NEAR(Now() - game->fStartTimer(), 31.0, 1e-9);
  EXPECT_EQ(game->m_calls.back(), "StopPlaying");
  EXPECT_FALSE(game->musicAmbiant());
  EXPECT_TRUE(ambience->released());
  EXPECT_TRUE(ambience->fadedOut());

  // The end animation, the statistics to the battle, the curtain, then the versus state.
  const int nRoundBefore = On([] { return BattleContext::instance()->currentRound(); });
  // The count was already 1 when the fixture finished, so 2 means this round handed back to the
  // versus state.
  ASSERT_TRUE(RunUntil([&] { return m_hooks.nGoToVsState == 2; }));
  EXPECT_EQ(On([] { return BattleContext::instance()->currentRound(); }), nRoundBefore + 1);
  EXPECT_TRUE(On([] { return HudManager::instance()->IsHudShown(GameHudType::genericTransition); }));
  EXPECT_EQ(On([] { return BattleContext::instance()->GetPlayer(0)->currentReadyState(); }),
            MV_NetworkPlayer::readyState::miniGameEnded);

  On([&] { m_round.Exit(); });
  // The game's own cleanup runs before the base's, so it is the next to last entry.
  EXPECT_EQ(game->m_calls.back(), "Clean:base");
  EXPECT_EQ(game->m_calls[game->m_calls.size() - 2], "Clean:game");
  EXPECT_TRUE(On([] { return HudManager::instance()->IsHudShown(GameHudType::background); }));
  // Destruction takes effect during a frame, so the HUD, the configuration and the game are looked
  // for only after this step.
  Step();
  EXPECT_FALSE(On([] { return HudManager::instance()->GetHudObject(GameHudType::miniGame) != nullptr; }));
  EXPECT_FALSE(
      On([] { return engine::Context::Require().scene().FindObjectOfType<probe::ProbeNetworkConfig>() != nullptr; }));
  EXPECT_FALSE(On([] { return engine::Context::Require().scene().FindObjectOfType<MiniGame>() != nullptr; }));
}

TEST_F(MiniGameLifecycleTest, WithoutACurtainTheCountdownStartsAtOnce) {
  probe::ProbeGame* game = Enter();
  ASSERT_NE(game, nullptr);
  // One frame is enough here because no curtain was ever shown, so there is no opening to wait
  // for.
  Step();
  EXPECT_TRUE(game->bInitDone());
  EXPECT_TRUE(On([] { return HudManager::instance()->IsHudShown(GameHudType::countdown); }));
  On([&] { m_round.Exit(); });
}

// A curtain switched off is open already: waiting for it to open would never end.
TEST_F(MiniGameLifecycleTest, ACurtainAlreadyOpenIsNotWaitedFor) {
  // Showing and then hiding leaves a curtain that exists but is switched off, unlike the previous
  // test, where none was made.
  On([] {
    HudManager::instance()->ShowHud(GameHudType::genericTransition);
    HudManager::instance()->HideHud(GameHudType::genericTransition);
  });
  probe::ProbeGame* game = Enter();
  ASSERT_NE(game, nullptr);
  Step();
  EXPECT_TRUE(game->bInitDone());
  EXPECT_TRUE(On([] { return HudManager::instance()->IsHudShown(GameHudType::countdown); }));
  On([&] { m_round.Exit(); });
}

TEST_F(MiniGameLifecycleTest, TheStatisticsGoToTheBattleAtTheEnd) {
  probe::ProbeGame* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil([&] { return StateOf(game) == State::ended; }));
  // Read once the state is ended, when no further action can change the counts compared below.
  const auto stats = game->ComputeStatsDic();
  ASSERT_TRUE(stats.has_value());
  // One good action every kHitFrames frames of play, counted under statistic 0.
  EXPECT_GT(stats->at(0), 0);
  EXPECT_EQ(stats->at(1), 0);
  EXPECT_EQ(On([] { return BattleContext::instance()->GetPlayer(0)->currentLocalScore(); }),
            stats->at(0) * game->nGoodPointsWin());
  ASSERT_TRUE(RunUntil([&] { return m_hooks.nGoToVsState == 2; }));
  // Gives the request a few frames to show up among the recorded backend calls.
  m_harness.Steps(10);
  bool bReported = false;
  for (const auto& call : m_harness.backendCalls())
    if (call.sMethod == "battle.setScoreAndStats") {
      // Without this flag the test would pass when no report was sent, since the checks sit inside
      // the loop.
      bReported = true;
      EXPECT_NE(call.sParams.find("\"nScore\":" + std::to_string(stats->at(0) * game->nGoodPointsWin())),
                std::string::npos)
          << call.sParams;
      // Matches the serialized text, so with 12 good actions the call must contain
      // "dic":{"0":12,"1":0}, zero count included.
      EXPECT_NE(call.sParams.find("\"dic\":{\"0\":" + std::to_string(stats->at(0)) + ",\"1\":0}"), std::string::npos)
          << call.sParams;
    }
  EXPECT_TRUE(bReported);
  On([&] { m_round.Exit(); });
}

TEST_F(MiniGameLifecycleTest, TheDefaultBotScoresOnlyWhilePlaying) {
  probe::ProbeGame* game = Enter();
  ASSERT_NE(game, nullptr);
  MV_NetworkPlayer* bot = On([] { return BattleContext::instance()->GetPlayer(1); });
  ASSERT_TRUE(RunUntil([&] { return StateOf(game) == State::playing; }));
  // Still 0 on reaching play, so nothing was scored during the warm-up.
  EXPECT_EQ(bot->currentLocalScore(), 0);
  // A draw of 99 in [0, 100) scores 100; anything else nothing.
  On([&] {
    // Scripted draws make the two calls predictable: 0.995 becomes 99 and scores 100, 0.5 becomes
    // 50 and scores nothing.
    engine::Context::Require().random().Script({0.995, 0.5});
    game->UpdatePlayerBoot(*bot);
    game->UpdatePlayerBoot(*bot);
  });
  EXPECT_EQ(bot->currentLocalScore(), 100);
  ASSERT_TRUE(RunUntil([&] { return StateOf(game) == State::ended; }));
  const int nAtEnd = bot->currentLocalScore();
  // Over about a thousand frames of play the bot scored about ten times.
  EXPECT_GT(nAtEnd, 100);
  // About 992 frames with a 1 in 100 chance of 100 points give roughly 1000. The bounds are wide
  // because these draws are not scripted; the lower one asks for at least one hit beyond the
  // scripted 100.
  EXPECT_LT(nAtEnd, 3000);
  Step(10);
  EXPECT_EQ(bot->currentLocalScore(), nAtEnd);
  On([&] { m_round.Exit(); });
}

// The rules popup: due while the tutorial step asks for it, or in a bot battle the first time
// the game is played; closing it goes on with the 3-2-1.
TEST_F(MiniGameLifecycleTest, TheRulesPopupShowsOnceForANewGameAndTheCountdownWaitsForIt) {
  // Clears only this game's bit and leaves the others seen; a flag of 0x04, for instance, would
  // give 0xFB.
  On([] { SetAccount("", 0xFF, 0xFF & ~MiniGameCatalogue::GetMiniGameFlag(kGame)); });
  probe::ProbeGame* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil(
      [&] { return On([] { return HudManager::instance()->IsNoMainPlacePopupShown(NoMainPlacePopup::FtuePopup); }); }));
  // The game is marked as seen as soon as the popup shows, not when it is closed.
  EXPECT_TRUE(
      On([] { return MiniGameCatalogue::IsMiniGameInMask(PlayerData::instance()->xMiniGameTutoDone(), kGame); }));
  auto* rules = On([] {
    return HudManager::instance()
        ->GetNoMainPlacePopupObject(NoMainPlacePopup::FtuePopup)
        ->GetComponent<MiniGameRulesPopup>();
  });
  ASSERT_NE(rules, nullptr);
  ASSERT_NE(rules->miniGameAnimation(), nullptr);
  EXPECT_EQ(rules->miniGameAnimation()->prefabName(), MiniGameRulesPopup::RulesAnimationTemplateName(kGame));
  EXPECT_FALSE(rules->m_validButton->activeSelf());
  // The countdown waits while the popup is open; the OK button shows after its delay.
  Step(40);
  EXPECT_EQ(StateOf(game), State::init);
  EXPECT_TRUE(rules->m_validButton->activeSelf());
  // -1 means that no delay is running any more.
  EXPECT_EQ(rules->fOpenTimer(), -1);
  // Goes through the button as a player would. The state is checked without a step, so closing
  // must start the countdown within this call.
  On([&] { rules->m_validButton->GetComponent<engine::ui::Button>()->OnSubmit(); });
  EXPECT_EQ(StateOf(game), State::countdown);
  On([&] { m_round.Exit(); });

  // The next round of the same game shows none.
  Step(20);
  probe::ProbeGame* next = Enter();
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(RunUntil([&] { return StateOf(next) == State::countdown; }));
  EXPECT_FALSE(On([] { return HudManager::instance()->IsNoMainPlacePopupShown(NoMainPlacePopup::FtuePopup); }));
  On([&] { m_round.Exit(); });
}

TEST_F(MiniGameLifecycleTest, CleaningUpWithTheRulesOpenClosesThemWithoutRestartingTheCountdown) {
  // No game's rules were seen, so the popup is due for this one.
  On([] { SetAccount("", 0xFF, 0); });
  probe::ProbeGame* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil(
      [&] { return On([] { return HudManager::instance()->IsNoMainPlacePopupShown(NoMainPlacePopup::FtuePopup); }); }));
  auto* rules = On([] {
    return HudManager::instance()
        ->GetNoMainPlacePopupObject(NoMainPlacePopup::FtuePopup)
        ->GetComponent<MiniGameRulesPopup>();
  });
  // Closed by the player, then the round is cleaned up while the popup still hides.
  On([&] { rules->Close(); });
  EXPECT_EQ(StateOf(game), State::countdown);
  const auto nCalls = game->m_calls.size();
  On([&] { m_round.Exit(); });
  // Closing already started the warm-up. A second entry would mean that the cleanup ran the
  // popup's callback again and restarted the countdown of a round being torn down.
  EXPECT_EQ(std::count(game->m_calls.begin(), game->m_calls.end(), "InitWarmUp"), 1);
  EXPECT_GE(game->m_calls.size(), nCalls);
}

TEST_F(MiniGameLifecycleTest, WithoutARulesPopupTemplateTheCountdownGoesOn) {
  On([] {
    SetAccount("", 0xFF, 0);
    // The rules are due but the popup has no template, so opening it fails. The round must then go
    // on by itself, as no popup will ever close to release the countdown.
    HudManager::instance()->m_noMainPlacePopupPrefab[NoMainPlacePopup::FtuePopup] = "";
  });
  probe::ProbeGame* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil([&] { return StateOf(game) == State::countdown; }));
  // Exactly one error, so the opening is not tried again on each frame.
  EXPECT_EQ(m_harness.CountLogged(0, engine::LogType::Error, "the rules popup could not be opened"), 1u);
  On([&] { m_round.Exit(); });
}

// Needs no battle, so it uses a harness of its own and opens the popup directly.
TEST(MiniGameRulesPopupTest, OpenedTwiceKeepsOneAnimationAndRestartsTheDelay) {
  testing_support::GameHarness harness(SoloOptions());
  ASSERT_TRUE(harness.RunUntilLoggedIn());
  MiniGameRulesPopup* rules = harness.On(0, [] {
    engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::FtuePopup, false);
    return popup != nullptr ? popup->GetComponent<MiniGameRulesPopup>() : nullptr;
  });
  ASSERT_NE(rules, nullptr);
  // Shared by both callbacks: a final count of 1 shows that the second Setup replaced the first
  // callback instead of adding to it.
  int nClosed = 0;
  harness.On(0, [&] {
    rules->Setup(
        MiniGames::Picking, [&] { ++nClosed; }, false);
  });
  // 16 frames are 0.5 s, half of the first delay, so a delay that was not restarted would show.
  harness.Steps(16);
  const double fSecond = harness.On(0, [&] {
    rules->Setup(
        MiniGames::SnowArena, [&] { ++nClosed; }, false);
    return engine::Context::Require().time().time();
  });
  // The first animation needs a frame to be destroyed before the children are counted.
  harness.Steps(1);
  EXPECT_EQ(harness.On(0, [&] { return rules->m_miniGameRoot->transform().childCount(); }), 1);
  EXPECT_EQ(rules->miniGameAnimation()->prefabName(),
            MiniGameRulesPopup::RulesAnimationTemplateName(MiniGames::SnowArena));
  // A full second from the second Setup; the first delay would have ended at about fSecond + 0.5.
  EXPECT_DOUBLE_EQ(rules->fOpenTimer(), fSecond + 1.0);
  EXPECT_FALSE(rules->m_validButton->activeSelf());
  harness.On(0, [&] { rules->Close(); });
  EXPECT_EQ(nClosed, 1);
  EXPECT_FALSE(
      harness.On(0, [] { return HudManager::instance()->IsNoMainPlacePopupShown(NoMainPlacePopup::FtuePopup); }));
}

}  // namespace
