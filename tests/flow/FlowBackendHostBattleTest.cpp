// What the backend client's host does with the battle: its context, its session and its search.
#include <gtest/gtest.h>

#include "account/backend/NetworkBDDManager.h"
#include "account/player/PlayerData.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkSystem.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "tests/flow/network/BattleTestSupport.h"

namespace battle_test {
namespace {

using Ready = MV_NetworkPlayer::readyState;

class FlowBackendHostBattleTest : public TwoDeviceBattle {
 protected:
  // The current host depends on which device is active, so it is looked up inside On. The tests
  // also make their calls on the returned host inside On.
  IBackendClientHost& Host(int n) {
    return *On(n, [] { return IBackendClientHost::Current(); });
  }
  bool Active(int n) {
    return On(n, [] { return engine::net::NetworkManager::Current()->isNetworkActive(); });
  }
};

TEST_F(FlowBackendHostBattleTest, ABackendFailureStopsTheBattlesSessionAndEndsItsWaitsSilently) {
  RunToVersus();
  On(kHost, [&] {
    // Only the host's own player is marked ready here, and the wait that follows is for the
    // opponent.
    Player(kHost, 0)->SetReady(Ready::rouletteReady);
    // The callback fails the test if it ever runs, so the wait has to be abandoned rather than
    // completed.
    BattleContext::instance()->LaunchWaitOpponentProcess(Ready::rouletteReady, [] { FAIL() << "no battle to go on"; });
    GameSingleton::instance()->networkManager()->PrepareAndShowErrorPopup(ErrorPopupType::noConnection);
  });
  // These checks come before the harness is run on, so the failure itself must have stopped the
  // session, emptied the battle and changed the state.
  EXPECT_FALSE(Active(kHost));
  EXPECT_EQ(On(kHost, [] { return BattleContext::instance()->playerCount(); }), 0);
  EXPECT_EQ(On(kHost, [] { return std::string(GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState()); }),
            "GameWaitState");
  // The client lost its host in a running battle: it hosts the rest against a bot. The host's
  // old wait neither shows its screen nor drops a link.
  harness().RunFor(7);
  EXPECT_TRUE(On(kClient, [] { return engine::net::NetworkSystem::Current().isHosting(); }));
  // The opponent is tested for null first, so a missing player fails the expectation instead of
  // crashing the test.
  EXPECT_TRUE(On(kClient, [] {
    const MV_NetworkPlayer* opponent = BattleContext::instance()->GetPlayer(1);
    return opponent != nullptr && opponent->isBot();
  }));
  // Looked at after the run, when a timer left over from the abandoned wait would have had time to
  // act.
  EXPECT_FALSE(On(kHost, [] { return HudManager::instance()->IsHudShown(GameHudType::waitingOpponent); }));
  EXPECT_EQ(Logged(kHost, engine::LogType::Log, "the link is dropped"), 0u);
}

TEST_F(FlowBackendHostBattleTest, TheBackendsDuelAndBattleRepliesReachTheBattle) {
  IBackendClientHost& host = Host(kHost);
  On(kHost, [&] {
    const auto battle = BattleContext::instance();
    // The first argument makes this device the duel's host and the second is the duel id. The
    // third is not checked here.
    host.SetDuelInfo(true, 14, 99);
    EXPECT_TRUE(battle->isFriendDuel());
    EXPECT_TRUE(battle->isFriendDuelHost());
    EXPECT_EQ(battle->nFriendDuelId(), 14);
    EXPECT_TRUE(host.IsFriendDuel());
    // Set by hand so that ClearDuelRequest has a pending request to clear, besides the duel
    // itself.
    battle->isInDuelRequestProcess(true);
    host.ClearDuelRequest();
    EXPECT_FALSE(battle->isFriendDuel());
    EXPECT_FALSE(battle->isInDuelRequestProcess());
    // A battle can come without a mini-game id, so the second argument is optional. The next call
    // supplies both.
    host.SetBattleWebIds(70, std::nullopt);
    EXPECT_EQ(battle->nWebBattleId(), 70);
    host.SetBattleWebIds(71, 8);
    EXPECT_EQ(battle->nWebMiniGameId(), 8);
    host.SetLeaderBoardValid();
    EXPECT_EQ(battle->leaderBoardStatus(), BattleContext::LeaderBoardStatus::valid);
    // Compares the host's answer with the battle's own, so this holds the two in agreement without
    // fixing which answer is right.
    EXPECT_EQ(host.WillBeAnInstructorGame(), battle->WillBeAnInstructorGame());
    // The status was made valid just above, so finding none afterwards shows that the reset
    // reached the battle.
    host.ResetBattle();
    EXPECT_EQ(battle->leaderBoardStatus(), BattleContext::LeaderBoardStatus::none);
  });
}

TEST_F(FlowBackendHostBattleTest, LaunchingMatchMakingBeginsASearchAndStoppingTheSessionEndsIt) {
  // The search is launched from the main place, so the test first waits for the start-up to get
  // there, and stops if it never does.
  ASSERT_TRUE(RunUntil([&] {
    return On(kHost, [] { return GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState(); }) ==
           "GameMainPlaceState";
  }));
  // After the first-time tutorial, a battle is a search rather than an instructor battle.
  On(kHost, [] { PlayerData::instance()->DeserializeDatas("sTutoId:;xMiniGameTuto:255;xTutoMask:2"); });
  On(kHost, [&] { Host(kHost).LaunchMatchMaking(); });
  EXPECT_EQ(On(kHost, [] { return std::string(GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState()); }),
            "GameMatchMakingState");
  // The match maker is checked while the search runs, so that finding null after the stop means it
  // was removed, not that it was never there.
  On(kHost, [] { EXPECT_TRUE(engine::net::NetworkManager::Current()->matchMaker() != nullptr); });
  On(kHost, [&] { Host(kHost).StopNetworkSession(); });
  On(kHost, [] { EXPECT_EQ(engine::net::NetworkManager::Current()->matchMaker(), nullptr); });
}

}  // namespace
}  // namespace battle_test
