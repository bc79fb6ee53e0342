// The wait for the opponent at a ready step, on a whole game's root and HUD and its manual clock.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "tests/testing/game/GameHarness.h"

namespace {

using P = MV_NetworkPlayer;
using Ready = P::readyState;

// A single logged-in device hosts the player objects under test. Test code reaches it through On,
// and a wait that is not already met moves on only when the harness steps frames, so each test
// decides exactly how far the clock gets.
class BattleWaitTest : public ::testing::Test {
 protected:
  // EXPECT is used because a constructor cannot contain a fatal gtest assertion; a failed login is
  // recorded and the test body still runs.
  BattleWaitTest() : m_harness(Options()) { EXPECT_TRUE(m_harness.RunUntilLoggedIn()); }

  static testing_support::GameHarness::Options Options() {
    testing_support::GameHarness::Options options;
    options.nDevices = 1;
    return options;
  }
  template <class F>
  decltype(auto) On(F&& fn) {
    return m_harness.On(0, std::forward<F>(fn));
  }
  // A player object outside any session, registered at its start.
  P* AddPlayer(bool bBot = false) {
    P* player = On([&] { return m_harness.device(0).scene().Instantiate(P::PLAYER_TEMPLATE)->GetComponent<P>(); });
    player->isBot(bBot);
    // The player registers itself when it starts, so one frame must pass before a test relies on
    // the battle knowing it.
    m_harness.Steps(1);
    return player;
  }
  void SetState(P* player, Ready state) {
    On([&] { player->ChangeReadyState(static_cast<std::uint8_t>(state)); });
  }
  // Waits at the state from now on, counting the callback's calls.
  void Wait(Ready state) {
    On([&] { BattleContext::instance()->LaunchWaitOpponentProcess(state, [this] { ++m_nCalled; }); });
  }
  bool ScreenShown() {
    return On([] { return HudManager::instance()->IsHudShown(GameHudType::waitingOpponent); });
  }
  // The drop is seen only through its log text. If that message is reworded, checks for zero pass
  // without proving anything.
  std::size_t Disconnects() { return m_harness.CountLogged(0, engine::LogType::Log, "the link is dropped"); }
  // Runs until that much real time passed since the wait began (at the frame before Wait).
  void RunTo(double fSeconds) {
    // The target counts from m_fStart, not from this call: RunTo(0.5) followed by RunTo(3) ends at
    // 3 seconds, not 3.5.
    const double fTarget = m_fStart + fSeconds;
    while (On([] { return engine::Context::Require().time().realtimeSinceStartup(); }) < fTarget) m_harness.Steps(1);
  }
  void MarkStart() {
    m_fStart = On([] { return engine::Context::Require().time().realtimeSinceStartup(); });
  }

  testing_support::GameHarness m_harness;
  int m_nCalled = 0;
  double m_fStart = 0;
};

TEST_F(BattleWaitTest, AnOpponentArrivingAfterThreeSecondsSeesTheWaitingScreenButNoDisconnect) {
  P* me = AddPlayer();
  P* other = AddPlayer();
  SetState(me, Ready::rouletteReady);
  MarkStart();
  Wait(Ready::rouletteReady);
  RunTo(0.5);
  EXPECT_FALSE(ScreenShown()) << "strictly after half a second";
  // RunTo stops at the first frame at or past the half second; two more frames take the clock
  // beyond a strict limit.
  m_harness.Steps(2);
  EXPECT_TRUE(ScreenShown());
  RunTo(3);
  EXPECT_EQ(m_nCalled, 0);
  SetState(other, Ready::rouletteReady);
  m_harness.Steps(1);
  EXPECT_EQ(m_nCalled, 1);
  EXPECT_FALSE(ScreenShown()) << "the wait hides what it showed";
  // Seven seconds is past the five-second limit, so a wait still running after its callback would
  // have dropped the link by now.
  RunTo(7);
  EXPECT_EQ(Disconnects(), 0u);
  EXPECT_EQ(m_nCalled, 1);
}

TEST_F(BattleWaitTest, AnOpponentThatNeverAnswersIsDisconnectedOnceAndTheWaitEndsWithItsBot) {
  P* me = AddPlayer();
  AddPlayer();
  SetState(me, Ready::jokerReady);
  MarkStart();
  Wait(Ready::jokerReady);
  RunTo(5);
  EXPECT_EQ(Disconnects(), 0u) << "strictly after five seconds";
  m_harness.Steps(2);
  EXPECT_EQ(Disconnects(), 1u);
  RunTo(9);
  EXPECT_EQ(Disconnects(), 1u) << "once";
  EXPECT_TRUE(ScreenShown());
  EXPECT_EQ(m_nCalled, 0);
  // The substitute takes the lost player's place.
  AddPlayer(true);
  m_harness.Steps(1);
  // The test never gives the bot a ready state; its arrival is enough to complete the wait.
  EXPECT_EQ(m_nCalled, 1);
  EXPECT_FALSE(ScreenShown());
}

TEST_F(BattleWaitTest, ABattleAgainstABotNeverWaits) {
  AddPlayer();
  AddPlayer(true);
  Wait(Ready::miniGameReady);
  EXPECT_EQ(m_nCalled, 1) << "at the first step, inside the call";
  // The wait is already over here, so the mark only serves to run past both the half-second and
  // the five-second limits.
  MarkStart();
  RunTo(6);
  EXPECT_FALSE(ScreenShown());
  EXPECT_EQ(Disconnects(), 0u);
}

TEST_F(BattleWaitTest, AWaitOfABattleThatWasResetEndsSilently) {
  P* me = AddPlayer();
  AddPlayer();
  SetState(me, Ready::rouletteReady);
  MarkStart();
  Wait(Ready::rouletteReady);
  RunTo(1);
  // The screen must be up first, otherwise finding it hidden after the reset would prove nothing.
  ASSERT_TRUE(ScreenShown());
  On([] { BattleContext::instance()->Reset(); });
  m_harness.Steps(1);
  EXPECT_FALSE(ScreenShown()) << "nothing of that battle stays over the hub";
  // The next battle's players are ready at once; the old wait must not take them for its own.
  P* next = AddPlayer();
  AddPlayer();
  SetState(next, Ready::rouletteReady);
  // Counted from the old wait's start, eight seconds passes its five-second limit, so a surviving
  // wait would show as a disconnect.
  RunTo(8);
  EXPECT_EQ(m_nCalled, 0);
  EXPECT_EQ(Disconnects(), 0u);
  EXPECT_FALSE(ScreenShown());
}

TEST_F(BattleWaitTest, SeveralWaitsEndEachOnItsOwnState) {
  P* me = AddPlayer();
  P* other = AddPlayer();
  int nJoker = 0;
  SetState(me, Ready::rouletteReady);
  Wait(Ready::rouletteReady);
  // Both waits are pending together, and the separate counter tells which of them ended.
  On([&] { BattleContext::instance()->LaunchWaitOpponentProcess(Ready::jokerReady, [&] { ++nJoker; }); });
  SetState(other, Ready::rouletteReady);
  m_harness.Steps(1);
  EXPECT_EQ(m_nCalled, 1);
  EXPECT_EQ(nJoker, 0);
  SetState(me, Ready::jokerReady);
  SetState(other, Ready::jokerReady);
  m_harness.Steps(1);
  EXPECT_EQ(nJoker, 1);
  EXPECT_EQ(m_nCalled, 1);
}

}  // namespace
