// Whole games through whole battles, in which the devices lose each other half-way: each plays
// the rest against a bot in the other's place and comes back to the hub paid.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/Scene.h"
#include "flow/states/GameVsState.h"
#include "tests/flow/WholeBattle.h"

namespace {

using Ready = MV_NetworkPlayer::readyState;
using whole_battle::WholeBattle;

// Indices of the two devices; the network calls name the same two "device0" and "device1".
constexpr int kHost = 0;
constexpr int kClient = 1;

// Drives one battle between two devices. The singletons are read inside On(n, ...), so that they
// are those of device n; a read outside it would not say whose battle or player it means.
class WholeBattleLossTest : public ::testing::Test {
 protected:
  WholeBattleLossTest() : m_battle(2) {}

  // The order decides the roles: the first device must already be hosting when the second starts
  // to play, so that the second joins it as the client.
  void Meet() {
    m_battle.Play(kHost);
    ASSERT_TRUE(m_battle.RunUntil(
        [&] { return m_battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
    m_battle.Play(kClient);
    m_battle.DismissInOrder({kHost, kClient}, 1.0);
  }
  // Until the client shows the second round's roulette.
  bool RunToSecondRoulette() {
    return m_battle.RunUntil([&] {
      const auto& trace = m_battle.trace(kClient);
      // The trace lists the states entered, so the second "GameVsState" is the second round's.
      // Entering it is not enough: the roulette comes later, which the client's own ready state
      // tells. The player can still be null at that point, and then the run goes on.
      return std::count(trace.begin(), trace.end(), "GameVsState") == 2 && m_battle.On(kClient, [] {
        const MV_NetworkPlayer* me = BattleContext::instance()->GetPlayer(0);
        return me != nullptr && me->currentReadyState() == Ready::rouletteReady;
      });
    });
  }
  // Number of backend calls of this name made by device n since the start, so a call repeated by
  // mistake shows as 2.
  int Count(int n, const std::string& sMethod) {
    const auto methods = m_battle.harness().BackendMethods(n);
    return static_cast<int>(std::count(methods.begin(), methods.end(), sMethod));
  }
  // Entry 1 of the names is the opponent's. It is empty again once the battle has been reset, so a
  // test that needs the name must read it during the battle.
  std::string OpponentName(int n) {
    return m_battle.On(n, [] { return BattleContext::instance()->battleResult().sNames[1]; });
  }
  std::string OwnName(int n) {
    return m_battle.On(n, [] { return PlayerData::instance()->playerName(); });
  }

  WholeBattle m_battle;
};

// Both devices live on after the cut, so each must finish its own copy of the battle: the host
// against a bot for its client, the client against a bot for its host.
TEST_F(WholeBattleLossTest, ALinkCutInTheSecondRoundsRouletteLeavesBothToFinishAgainstABot) {
  Meet();
  ASSERT_TRUE(RunToSecondRoulette());
  // Read before the cut, so that the difference at the end is the pay of this battle alone.
  const int nCoins[2] = {m_battle.BackendCoins(kHost), m_battle.BackendCoins(kClient)};
  m_battle.harness().network().Kill("device0", "device1");
  ASSERT_TRUE(m_battle.RunBattle()) << m_battle.StateName(kHost) << " / " << m_battle.StateName(kClient);
  // Some more steps after the battle, so that a late second call or payment would still be seen by
  // the counts below.
  m_battle.harness().Steps(60);

  for (int n : {kHost, kClient}) {
    const auto& trace = m_battle.trace(n);
    // Three mini-games over the whole battle: the cut neither skips the round under way nor plays
    // one again.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "GameMiniGameState"), 3) << n;
    EXPECT_EQ(trace.back(), "GameMainPlaceState") << n;
    EXPECT_EQ(OpponentName(n), "") << "the battle was reset on the way back";
    EXPECT_EQ(Count(n, "battle.tellBattleEnded"), 1) << n;
    EXPECT_EQ(m_battle.harness().CountLogged(n, engine::LogType::Exception), 0u) << n;
  }
  // The two sides report the loss differently: the host kicks its client, the client changes
  // server. The sum below shows that neither makes the other's call.
  EXPECT_EQ(Count(kHost, "battle.kickClient"), 1);
  EXPECT_EQ(Count(kClient, "battle.changeServer"), 1);
  EXPECT_EQ(Count(kHost, "battle.changeServer") + Count(kClient, "battle.kickClient"), 0);
  // Each was paid once by the stand-in, for the battle it finished.
  for (int n : {kHost, kClient}) {
    // 50 coins pay a victory and 20 a defeat or a tie. After the cut each device has its own
    // result, so both may win or both may lose; 100 or 40 would mean a double payment.
    const int nPaid = m_battle.BackendCoins(n) - nCoins[n];
    EXPECT_TRUE(nPaid == 50 || nPaid == 20) << n << ": " << nPaid;
  }
  // Covers both devices and the whole run, also the calls made before the cut.
  for (const auto& call : m_battle.harness().backendCalls())
    EXPECT_EQ(call.nError, 0) << call.nDevice << " " << call.sMethod;
}

// Here only the client goes on: after the cut the host's scene is emptied, so nothing is expected
// of the host any more.
TEST_F(WholeBattleLossTest, AHostGoneInTheSecondRoundLeavesItsClientToFinishAgainstABotNamedLikeIt) {
  Meet();
  ASSERT_TRUE(RunToSecondRoulette());
  // Taken while the host still runs; its scene is cleared below.
  const std::string sHost = OwnName(kHost);
  m_battle.harness().network().Kill("device0", "device1");
  m_battle.On(kHost, [&] { m_battle.harness().device(kHost).scene().Clear(); });
  std::string sOpponent;
  // The result is watched on each frame because it is reset on the way back to the hub. The first
  // name seen once the result is taken is kept, and later frames do not overwrite it.
  m_battle.OnEachFrame([&] {
    m_battle.On(kClient, [&] {
      const auto& result = BattleContext::instance()->battleResult();
      if (result.bTaken && sOpponent.empty()) sOpponent = result.sNames[1];
    });
  });
  ASSERT_TRUE(m_battle.RunUntil([&] { return m_battle.StateName(kClient) == "GameMainPlaceState"; }, 20000));
  // The bot took the host's name, so the player sees the same opponent to the end.
  EXPECT_EQ(sOpponent, sHost);
  const auto& trace = m_battle.trace(kClient);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "GameMiniGameState"), 3);
  EXPECT_EQ(Count(kClient, "battle.changeServer"), 1);
  EXPECT_EQ(Count(kClient, "battle.endBattle"), 1);
  EXPECT_EQ(Count(kClient, "battle.tellBattleEnded"), 1);
  EXPECT_EQ(m_battle.harness().CountLogged(kClient, engine::LogType::Exception), 0u);
}

// --- The host lost at each step ------------------------------------------------------------------

// What the client's test sees of its battle at one frame.
struct ClientView {
  std::string sState;
  int nVsStates = 0;  // versus states entered so far
  int nRound = 0;     // rounds the client counted as played
  Ready eReady = Ready::none;
  // As this device knows it: the last ready state that reached it, which can lag behind the
  // other's own.
  Ready eHostReady = Ready::none;
  // Null when there is no versus state to show; InVersus checks this before a condition uses it.
  std::shared_ptr<GameVsState> vs;
  double fInState = 0;  // seconds in the current state
};

// A moment of the battle at which the host goes: from `hold` on (when given) nothing more of the
// host reaches the client, and once `at` holds the host is gone.
struct LossMoment {
  const char* sName;
  // Tested on each frame until it holds. When `hold` is given, it counts only from the frame in
  // which the hold has begun.
  std::function<bool(const ClientView&)> at;
  std::function<bool(const ClientView&, const ClientView& host)> hold = {};
  // The client plays a Relaunch at its first joker bar.
  bool bRelaunch = false;
  // What the client, host now, logs of the step the former host owed it; nothing when empty.
  const char* sOwed = "";
};
// Lets the test framework print the moment's name in place of the raw bytes of the struct; it is
// found because it stands in the namespace of the type.
void PrintTo(const LossMoment& m, std::ostream* os) { *os << m.sName; }

// A round enters the versus state once, so the number of entries is also the round's number. The
// null check comes last and lets the table's conditions use `vs` freely after this call.
bool InVersus(const ClientView& v, int nRound) { return v.sState == "GameVsState" && v.nVsStates == nRound && v.vs; }

// The moments follow the course of the battle. A mini-game belongs to the versus state before it,
// so two versus states with "GameMiniGameState" mean the second round's game. Where `hold` and
// `at` are the same condition, as in MiniGameBeforeItsLevel, both act in one frame: the link is
// held, then cut, and nothing sent in between arrives.
const LossMoment kLossMoments[] = {
    {"VersusIntro", [](const ClientView& v) { return InVersus(v, 1) && v.vs->bIsInit() && v.vs->bIsPlayingIntro(); }},
    {"FirstRouletteReady", [](const ClientView& v) { return InVersus(v, 1) && v.eReady == Ready::rouletteReady; }},
    {"FirstJokerBar", [](const ClientView& v) { return InVersus(v, 1) && v.vs->bJokerChoiceOpen(); }},
    {"FirstEndJoker", [](const ClientView& v) { return InVersus(v, 1) && v.eReady == Ready::endJoker; }},
    // The client's curtain closes before the host's launch comes.
    {"CurtainClosedBeforeTheLaunch",
     [](const ClientView& v) {
       // The curtain is done while the right to go on, which the host gives, is still absent; the
       // hold begun earlier keeps it from coming.
       return InVersus(v, 1) && v.vs->bEndAnimationDone() && !v.vs->bGoToMiniGameRightGiven();
     },
     [](const ClientView& v, const ClientView&) { return InVersus(v, 1) && v.vs->bGoingToMiniGame(); }, false,
     "the round's launch never came"},
    // The host goes during a Relaunch's joker phase: whether its new draw is still owed (the client
    // waits for it) or the client decides the relaunch itself as the new host, the battle goes on.
    {"RelaunchJokerPhase",
     [](const ClientView& v) { return InVersus(v, 1) && v.vs->nJokerPhases() == 1 && !v.vs->bRelaunch(); },
     [](const ClientView& v, const ClientView&) {
       // The hold needs the relaunch flag up, while `at` needs it down again. Since the flag is
       // also down before the joker is played, `at` alone could strike too early; the hold has to
       // come first.
       return InVersus(v, 1) && v.vs->bRelaunch() && v.eHostReady == Ready::endJoker;
     },
     true},
    // The host's level never comes: the round's data stays behind.
    {"MiniGameBeforeItsLevel", [](const ClientView& v) { return v.sState == "GameMiniGameState" && v.nVsStates == 2; },
     [](const ClientView& v, const ClientView&) { return v.sState == "GameMiniGameState" && v.nVsStates == 2; }},
    {"MiniGamePlaying",
     [](const ClientView& v) { return v.sState == "GameMiniGameState" && v.nVsStates == 2 && v.fInState > 1.0; }},
    {"MiniGameEnded",
     [](const ClientView& v) { return v.sState == "GameMiniGameState" && v.nVsStates == 2 && v.nRound == 2; }},
    {"SecondRoundJokerBar", [](const ClientView& v) { return InVersus(v, 2) && v.vs->bJokerChoiceOpen(); }},
    {"LastCurtainClosedBeforeTheLaunch",
     [](const ClientView& v) {
       // Same gap as in the first round, but before the last mini-game, after which no further
       // round follows.
       return InVersus(v, 3) && v.vs->bEndAnimationDone() && !v.vs->bGoToMiniGameRightGiven();
     },
     [](const ClientView& v, const ClientView&) { return InVersus(v, 3) && v.vs->bGoingToMiniGame(); }, false,
     "the round's launch never came"},
    {"LastMiniGameEnded",
     [](const ClientView& v) { return v.sState == "GameMiniGameState" && v.nVsStates == 3 && v.nRound == 3; }},
};

class HostLossMomentTest : public WholeBattleLossTest, public ::testing::WithParamInterface<LossMoment> {
 protected:
  // Takes a snapshot of device n and also keeps its state clock, so it has to be called on each
  // frame for fInState to be right.
  ClientView View(int n) {
    ClientView v;
    v.sState = m_battle.StateName(n);
    const auto& trace = m_battle.trace(n);
    v.nVsStates = static_cast<int>(std::count(trace.begin(), trace.end(), "GameVsState"));
    v.vs = m_battle.VsState(n);
    m_battle.On(n, [&] {
      const auto battle = BattleContext::instance();
      v.nRound = battle->currentRound();
      // A player that is not there leaves the ready state at none, which no moment of the table
      // waits for.
      if (const MV_NetworkPlayer* me = battle->GetPlayer(0)) v.eReady = me->currentReadyState();
      if (const MV_NetworkPlayer* other = battle->GetPlayer(1)) v.eHostReady = other->currentReadyState();
    });
    const double fNow = m_battle.On(n, [] { return engine::Context::Require().time().time(); });
    // The clock restarts when the state's name changes. The stored name is empty at first, so the
    // first call starts it too. A state seen first at 12.0 s gives 1.5 in a view taken at 13.5 s.
    if (v.sState != m_sLastState[n]) {
      m_sLastState[n] = v.sState;
      m_fStateSince[n] = fNow;
    }
    v.fInState = fNow - m_fStateSince[n];
    return v;
  }
  std::string m_sLastState[2];
  double m_fStateSince[2] = {0, 0};
};

// Runs one battle per moment of the table. The callback works in steps over the frames: play the
// Relaunch if asked, hold the link, cut it, then only watch for the opponent's name.
TEST_P(HostLossMomentTest, TheClientFinishesAgainstABotNamedLikeItsHostAndReachesTheHub) {
  const LossMoment& moment = GetParam();
  // With a delay on the link the client learns of the host's steps late, which opens the gaps some
  // of the moments lie in.
  m_battle.harness().network().SetLatency(0.15);
  // Put into the inventory before the two meet, so that the client enters the battle owning it.
  if (moment.bRelaunch)
    m_battle.On(kClient, [] {
      PlayerData::instance()->inventory().AddItemValue(GameItem::ItemType::Joker,
                                                       static_cast<int>(GameItem::JokerType::Relaunch), 1,
                                                       GameItem::ItemSource::Unknown, false);
    });
  const std::string sHost = OwnName(kHost);
  Meet();
  bool bHeld = false, bGone = false, bRelaunched = false;
  std::string sOpponent;
  m_battle.OnEachFrame([&] {
    // After the loss the conditions are no longer tested, so the link is cut once only.
    if (bGone) {
      m_battle.On(kClient, [&] {
        const auto& result = BattleContext::instance()->battleResult();
        if (result.bTaken && sOpponent.empty()) sOpponent = result.sNames[1];
      });
      return;
    }
    const ClientView client = View(kClient);
    // The flag keeps the joker from being played again when the bar opens a second time after the
    // relaunch.
    if (moment.bRelaunch && !bRelaunched && InVersus(client, 1) && client.vs->bJokerChoiceOpen()) {
      bRelaunched = true;
      m_battle.On(kClient, [&] { client.vs->OnJoker(GameItem::JokerType::Relaunch); });
    }
    // Tested before `at`, so one frame can do both. The host itself runs on behind the held link.
    if (moment.hold && !bHeld && moment.hold(client, View(kHost))) {
      bHeld = true;
      m_battle.harness().network().SetHold("device0", "device1", true);
    }
    if (moment.at(client) && (!moment.hold || bHeld)) {
      bGone = true;
      m_battle.harness().network().Kill("device0", "device1");
      m_battle.On(kHost, [&] { m_battle.harness().device(kHost).scene().Clear(); });
    }
  });
  // A moment that is never reached fails here rather than passing as a battle without a loss; the
  // two flags tell how far it came.
  ASSERT_TRUE(m_battle.RunUntil([&] { return bGone; }, 20000))
      << "the moment never came; held " << bHeld << ", relaunched " << bRelaunched;
  ASSERT_TRUE(m_battle.RunUntil([&] { return m_battle.StateName(kClient) == "GameMainPlaceState"; }, 20000))
      << m_battle.StateName(kClient);
  const auto& trace = m_battle.trace(kClient);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "GameMiniGameState"), 3);
  EXPECT_EQ(sOpponent, sHost);
  EXPECT_EQ(Count(kClient, "battle.changeServer"), 1);
  EXPECT_EQ(Count(kClient, "battle.tellBattleEnded"), 1);
  EXPECT_EQ(m_battle.harness().CountLogged(kClient, engine::LogType::Exception), 0u);
  // Only moments with a step owed by the host name a text. It must be logged exactly once: none
  // would mean that the launch arrived after all, two that it was made up for twice.
  if (*moment.sOwed != '\0') {
    EXPECT_EQ(m_battle.harness().CountLogged(kClient, engine::LogType::Log, moment.sOwed), 1u);
  }
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Moments, HostLossMomentTest, ::testing::ValuesIn(kLossMoments),
                         [](const auto& info) { return std::string(info.param.sName); });

}  // namespace
