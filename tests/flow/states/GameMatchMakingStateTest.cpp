// Match making between whole games over the in-memory match maker and network.
#include <gtest/gtest.h>

#include <algorithm>

#include "account/design/TutorialManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/net/MemoryNetwork.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkSystem.h"
#include "engine/ui/Button.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/MatchMakingHud.h"
#include "flow/states/GameMatchMakingState.h"
#include "flow/states/StateSupport.h"
#include "tests/testing/game/GameHarness.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace {

using MM = GameMatchMakingState;
using Step = GameMatchMakingState::matchMakingState;
using engine::net::MatchDesc;
using engine::net::MatchId;
using testing_support::GameHarness;

constexpr int kLevel = 15;  // a rating of 1500: the window [1000, 2000]

class GameMatchMakingStateTest : public ::testing::Test {
 protected:
  // Runs fn as device n, so the instance() and Current() lookups inside it reach that device's own
  // objects. Read game state only inside such a call: the same lookup means another object on
  // another device.
  template <class F>
  decltype(auto) On(int n, F&& fn) {
    return m_harness.On(n, std::forward<F>(fn));
  }
  std::string StateName(int n) {
    return On(n, [] { return std::string(GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState()); });
  }
  // Brings every device to the hub before the test body starts, since Play launches a battle from
  // there. The checks are EXPECT because the fatal ASSERT macros return from their function and
  // cannot be used in a constructor.
  explicit GameMatchMakingStateTest(int nDevices = 2) : m_harness(Options(nDevices)) {
    EXPECT_TRUE(m_harness.RunUntilLoggedIn());
    EXPECT_TRUE(m_harness.RunUntil([&] {
      for (int n = 0; n < nDevices; ++n)
        if (StateName(n) != "GameMainPlaceState") return false;
      return true;
    }));
    for (int n = 0; n < nDevices; ++n)
      On(n, [] {
        // After the first-time tutorial, every mini-game's rules seen, the first joker's done.
        PlayerData::instance()->DeserializeDatas("sTutoId:;xMiniGameTuto:255;xTutoMask:2");
        // Both devices get the same level, so they have the same rating and each falls inside the
        // other's search window.
        PlayerData::instance()->levelInfos().SetupLevel(kLevel);
      });
  }

  // Static because the constructor calls it to build m_harness, before any member of the fixture
  // exists.
  static GameHarness::Options Options(int nDevices) {
    GameHarness::Options options;
    options.nDevices = nDevices;
    return options;
  }
  // Gives null once the device has left match making, so a direct State(n)-> is only valid while
  // the search is still on. Tests that look at the state later keep the returned pointer, which
  // also keeps the object alive.
  std::shared_ptr<MM> State(int n) {
    return On(n,
              [] { return std::dynamic_pointer_cast<MM>(GameSingleton::instance()->stateMachine()->currentState()); });
  }
  // The hub's play button: the battle is paid for, and match making begins.
  void Play(int n, BattleType eType = BattleType::normal) {
    // This ASSERT leaves only the lambda, and the next one only Play. A failed launch is reported,
    // but the calling test runs on.
    On(n, [&] { ASSERT_TRUE(PlayerData::instance()->CheckAndLaunchBattle(eType)); });
    ASSERT_NE(State(n), nullptr);
  }
  // Device 0's clock is the time base of all tests, also of those that watch device 1.
  double Now() {
    return On(0, [] { return engine::Context::Require().time().realtimeSinceStartup(); });
  }
  // Advances in whole steps, so it stops at the first step at or past fTime, not exactly on it.
  // That is why the tests check a little before and a little after a limit, such as 9.9 and 10.1
  // for ten seconds. A time already past returns at once.
  void RunTo(double fTime) {
    while (Now() < fTime) m_harness.Steps(1);
  }
  bool Hosting(int n) {
    return On(n, [] { return engine::net::NetworkSystem::Current().isHosting(); });
  }
  int Players(int n) {
    return On(n, [] { return BattleContext::instance()->playerCount(); });
  }
  // A bot counts as the second player, so a count of 2 alone cannot tell a bot battle from a real
  // one. Tests that expect a human opponent therefore also check that this is false.
  bool BotPlays(int n) {
    return On(n, [] {
      const auto battle = BattleContext::instance();
      return battle->playerCount() == 2 && battle->IsBotGame();
    });
  }
  bool HudShown(int n) {
    return On(n, [] { return HudManager::instance()->IsHudShown(GameHudType::matchMaking); });
  }
  bool QueueEmpty(int n) {
    return On(n, [] { return GameSingleton::instance()->networkManager()->GetQueuedRequestCount() == 0; });
  }
  std::size_t Logged(int n, engine::LogType type, const std::string& sPart) {
    return m_harness.CountLogged(n, type, sPart);
  }
  // rfind with position 0 can match only at the start, which makes this a prefix test. The calls
  // stay in the order they were sent.
  std::vector<std::string> Sent(int n, const std::string& sPrefix) {
    std::vector<std::string> out;
    for (const auto& s : m_harness.BackendMethods(n))
      if (s.rfind(sPrefix, 0) == 0) out.push_back(s);
    return out;
  }
  // The battle type of the device's first "battle.createBattle"; -1 without one.
  int CreatedType(int n) {
    // The default of -1 keeps a missing call or a missing field apart from 0, which is the type of
    // a normal battle.
    const auto params = Params(n, "battle.createBattle");
    return params.empty() ? -1 : qvDicTools::GetValueInt32(params[0], "battleType", -1);
  }
  // Unlike Sent, this needs the exact method name. It gives one parsed object per call, in call
  // order.
  std::vector<qvJsonObjectPtr> Params(int n, const std::string& sMethod) {
    std::vector<qvJsonObjectPtr> out;
    for (const auto& call : m_harness.backendCalls())
      if (call.nDevice == n && call.sMethod == sMethod) out.push_back(qvJSON::Deserialize(call.sParams).AsObject());
    return out;
  }
  // A match that another game created and serves, with that average rating.
  MatchDesc ServedMatch(int nElo, const std::string& sName = MM::MATCH_NAME, const std::string& sPassword = "") {
    // Writes straight to the match directory under a session of its own, so neither device hosts
    // the match. The domain must be the one that Open asks for, or the match would not show up
    // there.
    engine::net::MatchDirectory& directory = m_harness.network().matchDirectory();
    const auto session = directory.OpenSession();
    engine::net::MatchCreateRequest request;
    request.name = sName;
    request.password = sPassword;
    request.elo = nElo;
    request.domain = 7;
    const engine::net::MatchResult created = directory.Create(session, request);
    EXPECT_TRUE(created.bSuccess) << created.sInfo;
    // The address names neither device0 nor device1, so a player can take the place in the
    // directory but finds no game to talk to behind it.
    directory.SetAddress(session, created.match.networkId, "nobody:9000");
    // The description is filled in by hand, as a list answer would carry it: one player of two, so
    // one place is left. Tests pass it to the state themselves and may alter it first.
    MatchDesc desc;
    desc.networkId = created.match.networkId;
    desc.name = sName;
    desc.averageEloScore = nElo;
    desc.maxSize = 2;
    desc.currentSize = 1;
    return desc;
  }
  // The match makers' matches of that name still open to one more player.
  std::vector<MatchId> Open(const std::string& sName = MM::MATCH_NAME, bool bPrivate = false) {
    // With the default arguments this sees only public matches, so a duel's match, which has a
    // password, is left out. A match drops from the result once its second place is taken, and the
    // tests use that as proof of a join.
    engine::net::MatchQuery query;
    query.nameFilter = sName;
    query.filterOutPrivate = !bPrivate;
    query.domain = 7;
    // One page is read, and 100 is far more than the few matches a test creates.
    query.pageSize = 100;
    std::vector<MatchId> ids;
    for (const auto& desc : m_harness.network().matchDirectory().List(query).matches) ids.push_back(desc.networkId);
    return ids;
  }

  GameHarness m_harness;
};

// --- A normal search ------------------------------------------------------------------------------

struct WindowCase {
  // Becomes the suffix of the test's name, so it must be unique in the list and made of letters
  // and digits only.
  const char* sName;
  std::vector<int> elos;  // in list order
  int nJoined;            // index in elos, -1: none (the player creates its own match)
};
// GoogleTest finds this by argument lookup and prints the case by its name. Without it a failure
// would show the raw bytes of the struct.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.sName; }

class RatingWindowTest : public GameMatchMakingStateTest, public ::testing::WithParamInterface<WindowCase> {};

// In TheSecondOfThree the list is 900, 1250, 1400. 900 lies below 1000, 1250 is the first inside
// and is joined, and 1400 stays open although it is closer to the player's 1500. So the order of
// the list decides, not the distance.
TEST_P(RatingWindowTest, TheFirstListedMatchInsideTheWindowIsJoinedAndItsLevelRecorded) {
  const WindowCase& c = GetParam();
  Play(0);
  const auto mm = State(0);
  // The state's own list and its answer go: this test hands it its list, in its order.
  On(0, [] {
    // Stopping the match maker drops the request that Play has just started. It must be started
    // again at once, because the state needs one to join or create with.
    auto* manager = engine::net::NetworkManager::Current();
    manager->StopMatchMaker();
    manager->StartMatchMaker();
  });
  std::vector<MatchDesc> list;
  // The matches must exist in the directory before the list is handed over, or the join would fail
  // and the state would go on to create its own.
  for (int nElo : c.elos) list.push_back(ServedMatch(nElo));
  On(0, [&] { mm->OnInternetMatchList(true, "", list); });
  m_harness.Steps(3);
  const std::vector<MatchId> open = Open();
  // The joined match is full and no longer listed, so it counts 0 while each other one still
  // counts 1. Only the ids of the list are looked up, so a match the player creates itself does
  // not disturb the check.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const bool bJoined = static_cast<int>(i) == c.nJoined;
    EXPECT_EQ(std::count(open.begin(), open.end(), list[i].networkId), bJoined ? 0 : 1) << c.elos[i];
  }
  const auto deltas = On(0, [] { return PlayerData::instance()->lastOpponentLevelDeltaList(); });
  if (c.nJoined >= 0) {
    // The recorded value is the opponent's level minus the player's own. For 1250 it is 12 - 15 =
    // -3.
    const int nLevel = PlayerData::OpponentLevelFromElo(c.elos[static_cast<std::size_t>(c.nJoined)]);
    EXPECT_EQ(deltas, std::vector<int>{nLevel - kLevel});
    EXPECT_EQ(mm->state(), Step::TryJoin);
  } else {
    EXPECT_TRUE(deltas.empty());
    EXPECT_EQ(Logged(0, engine::LogType::Log, "No corresponding matches in list!"), 1u);
    EXPECT_EQ(mm->state(), Step::TryCreate);
  }
}

// Both bounds belong to the window, and each is tried with its neighbour outside: 999 is passed
// over and 1000 taken, 2001 is passed over and 2000 taken. NoneInside has only the two outer
// values and must fall back to creating a match.
INSTANTIATE_TEST_SUITE_P(Lists, RatingWindowTest,
                         ::testing::Values(WindowCase{"TheSecondOfThree", {900, 1250, 1400}, 1},
                                           WindowCase{"TheLowerBound", {999, 1000, 1400}, 1},
                                           WindowCase{"TheUpperBound", {2001, 2000}, 1},
                                           WindowCase{"NoneInside", {999, 2001}, -1}),
                         [](const auto& info) { return std::string(info.param.sName); });

TEST(OpponentLevelTest, HalvesGoToTheEvenNeighbour) {
  // 1250 is level 12.5 and goes down to 12, while 1350 is 13.5 and goes up to 14. Plain rounding
  // up would give 13 for the first, and cutting off the fraction 13 for the second.
  EXPECT_EQ(PlayerData::OpponentLevelFromElo(1250), 12);
  EXPECT_EQ(PlayerData::OpponentLevelFromElo(1350), 14);
}

TEST_F(GameMatchMakingStateTest, TwoPlayersMeetInOnePublicMatchAndTheHostLaunchesTheBattle) {
  Play(0);
  // The first player's match must be up before the second one searches. Otherwise the second could
  // find an empty list and host a match of its own, and the two would not meet.
  ASSERT_TRUE(m_harness.RunUntil([&] { return State(0)->state() == Step::TryCreate; }));
  EXPECT_TRUE(HudShown(0));
  EXPECT_EQ(Logged(0, engine::LogType::Log, "Create match succeeded"), 1u);
  Play(1);
  ASSERT_TRUE(m_harness.RunUntil([&] { return Players(0) == 2 && Players(1) == 2; }));
  EXPECT_TRUE(Hosting(0));
  EXPECT_FALSE(Hosting(1));
  // The launch: the host's cancel button goes off, the curtain closes on both devices.
  ASSERT_TRUE(m_harness.RunUntil([&] {
    return On(0, [] { return BattleContext::instance()->isVsLaunched(); }) &&
           On(1, [] { return BattleContext::instance()->isVsLaunched(); });
  }));
  On(0, [] {
    auto* hud = HudManager::instance()->GetHud<MatchMakingHud>(GameHudType::matchMaking);
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->cancelBtn()->interactable());
  });
  for (int n : {0, 1})
    EXPECT_TRUE(On(n, [] { return HudManager::instance()->IsHudShown(GameHudType::genericTransition); }));
  ASSERT_TRUE(m_harness.RunUntil([&] { return !Sent(0, "battle.createBattle").empty(); }));
  EXPECT_EQ(CreatedType(0), 0);
  // More steps after the first call give a repeated one, or one from the client, time to appear.
  // Only the host may create the battle, and only once.
  m_harness.Steps(30);
  EXPECT_EQ(Sent(0, "battle.createBattle").size(), 1u);
  EXPECT_TRUE(Sent(1, "battle.createBattle").empty());
}

TEST_F(GameMatchMakingStateTest, AnOwnMatchWithoutOpponentTurnsIntoABotBattleAfterTenSeconds) {
  const double fStart = Now();
  Play(0);
  ASSERT_TRUE(m_harness.RunUntil([&] { return State(0)->state() == Step::TryCreate; }));
  // The ten seconds count from here, when the own match exists, and not from the start of the
  // search.
  const double fCreated = Now();
  RunTo(fCreated + 9.9);
  EXPECT_EQ(State(0)->state(), Step::TryCreate);
  EXPECT_EQ(Open().size(), 1u);
  RunTo(fCreated + 10.1);
  // The state machine must still be in match making here, because the next check reads through
  // this pointer.
  ASSERT_NE(State(0), nullptr);
  EXPECT_NE(State(0)->state(), Step::TryCreate);
  EXPECT_TRUE(Open().empty()) << "the match maker's match is gone";
  ASSERT_TRUE(m_harness.RunUntil([&] { return BotPlays(0); }));
  EXPECT_EQ(State(0)->state(), Step::GoGame);
  EXPECT_EQ(On(0, [] { return engine::net::NetworkManager::Current()->maxConnections(); }), 1);
  ASSERT_TRUE(m_harness.RunUntil([&] { return !Sent(0, "battle.createBattle").empty(); }));
  EXPECT_LT(fStart, fCreated);
}

TEST_F(GameMatchMakingStateTest, AHostWaitsForAClientInTheMiddleOfItsHandshake) {
  Play(0);
  ASSERT_TRUE(m_harness.RunUntil([&] { return State(0)->state() == Step::TryCreate; }));
  const double fCreated = Now();
  RunTo(fCreated + 9.3);
  // The client's link is slow: it is still in its handshake when the host's ten seconds are up.
  m_harness.network().SetLatency(0.4);
  Play(1);
  ASSERT_TRUE(
      m_harness.RunUntil([&] { return On(1, [] { return engine::net::NetworkSystem::Current().isClientActive(); }); }));
  // Three seconds past the host's limit, a host that ignored the handshake would long have turned
  // to a bot.
  RunTo(fCreated + 13);
  EXPECT_FALSE(BotPlays(0)) << "the host kept its client";
  EXPECT_EQ(Players(0), 2);
  EXPECT_EQ(Players(1), 2);
  // Still a single creation, so the host kept its first match and did not close it and open
  // another.
  EXPECT_EQ(Logged(0, engine::LogType::Log, "Create match succeeded"), 1u);
}

TEST_F(GameMatchMakingStateTest, AJoinedMatchThatNeverLaunchesIsLeftForABotAfterTheRandomWait) {
  Play(0);
  ASSERT_TRUE(m_harness.RunUntil([&] { return State(0)->state() == Step::TryCreate; }));
  // The host's answers never reach the client.
  m_harness.network().SetHold("device0", "device1", true);
  // Must come before Play, which draws the wait at once. The draw is spread over 2 to 10 seconds:
  // 2 + 0.25 * 8 = 4.
  On(1, [] { engine::Context::Require().random().Script({0.25}); });  // a wait of 4 s
  Play(1);
  EXPECT_DOUBLE_EQ(State(1)->fakeIATime(), 4.0);
  ASSERT_TRUE(
      m_harness.RunUntil([&] { return On(1, [] { return engine::net::NetworkSystem::Current().isClientActive(); }); }));
  // The random wait runs from the moment the client becomes active, not from Play, so the checks
  // at 3.8 and 4.2 seconds are measured from here.
  const double fJoined = Now();
  RunTo(fJoined + 3.8);
  EXPECT_EQ(State(1)->state(), Step::TryJoin);
  RunTo(fJoined + 4.2);
  ASSERT_TRUE(m_harness.RunUntil([&] { return BotPlays(1); }));
}

TEST_F(GameMatchMakingStateTest, AClientWhoseBattleWasLaunchedDoesNotLeaveItAtTheRandomWait) {
  Play(0);
  ASSERT_TRUE(m_harness.RunUntil([&] { return State(0)->state() == Step::TryCreate; }));
  On(1, [] { engine::Context::Require().random().Script({0.0}); });  // the shortest wait, 2 s
  Play(1);
  ASSERT_TRUE(m_harness.RunUntil([&] { return On(1, [] { return BattleContext::instance()->isVsLaunched(); }); }));
  const double fLaunched = Now();
  // The versus state follows, and the battle goes on with both players past the random wait.
  RunTo(fLaunched + 12);
  // Twelve seconds exceed both the client's wait of 2 and the host's limit of 10, so a timer left
  // running on either side would have shown itself by now.
  EXPECT_FALSE(BotPlays(1));
  EXPECT_EQ(Players(1), 2);
  EXPECT_EQ(State(1), nullptr) << "match making was left";
  EXPECT_TRUE(On(1, [] { return IsBattleRunning(); }));
  EXPECT_FALSE(BotPlays(0));
}

TEST_F(GameMatchMakingStateTest, AJoinThatFailsMakesTheSearchCreateItsOwnMatch) {
  Play(0);
  const auto mm = State(0);
  On(0, [] {
    auto* manager = engine::net::NetworkManager::Current();
    manager->StopMatchMaker();
    manager->StartMatchMaker();
  });
  MatchDesc gone = ServedMatch(1500);
  // The rating of 1500 lies in the middle of the window, so the state does choose this match. Only
  // the changed id makes the join fail.
  gone.networkId += 1000;  // no such match
  On(0, [&] { mm->OnInternetMatchList(true, "", {gone}); });
  ASSERT_TRUE(m_harness.RunUntil([&] { return mm->state() == Step::TryCreate; }));
  EXPECT_EQ(Logged(0, engine::LogType::Error, "Join match failed"), 1u);
  EXPECT_TRUE(Hosting(0));
}

TEST_F(GameMatchMakingStateTest, WithoutAnAnsweringMatchMakerTheGamePlaysAloneAgainstABot) {
  // Set before Play, so the very first request of the search already goes unanswered.
  m_harness.network().SetMatchServiceReachable(false);
  Play(0);
  ASSERT_TRUE(m_harness.RunUntil([&] { return BotPlays(0); }));
  EXPECT_EQ(Logged(0, engine::LogType::Log, "Couldn't connect to match maker"), 1u);
  // The expected way to a bot battle: information, not an error, and nothing told the backend.
  EXPECT_EQ(Logged(0, engine::LogType::Log, "Create match failed: match maker unreachable"), 1u);
  EXPECT_EQ(Logged(0, engine::LogType::Error, "Create match failed"), 0u);
  ASSERT_TRUE(m_harness.RunUntil([&] { return !Sent(0, "battle.createBattle").empty(); }));
  // Goes over the calls of both devices, not only those of the one that played.
  for (const auto& call : m_harness.backendCalls()) EXPECT_NE(call.sMethod, "debug.addLog") << call.sParams;
}

TEST_F(GameMatchMakingStateTest, TheCancelButtonAndThePauseBothGoBackToTheHub) {
  for (bool bPause : {false, true}) {
    SCOPED_TRACE(bPause ? "pause" : "button");
    // The second round starts only when the requests of the first have gone out, so each round's
    // cancel is a call of its own.
    ASSERT_TRUE(m_harness.RunUntil([&] { return QueueEmpty(0); }));
    Play(0);
    ASSERT_TRUE(m_harness.RunUntil([&] { return State(0)->state() == Step::TryCreate; }));
    if (bPause) {
      On(0, [] { engine::Context::Require().application().SetPaused(true); });
      On(0, [] { engine::Context::Require().application().SetPaused(false); });
    } else {
      On(0, [] { HudManager::instance()->GetHud<MatchMakingHud>(GameHudType::matchMaking)->CancelMatchMaking(); });
    }
    // Checked without a step in between: the state change, the end of hosting and the removal of
    // the match all happen inside the cancel or pause call. Only the screen needs more time, for
    // its animation.
    EXPECT_EQ(StateName(0), "GameMainPlaceState");
    EXPECT_FALSE(Hosting(0));
    EXPECT_TRUE(Open().empty());
    m_harness.Steps(20);
    EXPECT_FALSE(HudShown(0)) << "the screen left with its hide animation";
  }
  const std::vector<std::string> cancels = Sent(0, "user.cancelBattle");
  // One cancel for each round. In the pause round this also shows that pausing and resuming
  // together cancel only once.
  ASSERT_EQ(cancels.size(), 2u);
  for (const auto& params : Params(0, "user.cancelBattle"))
    EXPECT_EQ(qvDicTools::GetValueInt32(params, "battleType", -1), 0);
  // The pause outside match making cancels nothing.
  On(0, [] { engine::Context::Require().application().SetPaused(true); });
  On(0, [] { engine::Context::Require().application().SetPaused(false); });
  m_harness.Steps(2);
  EXPECT_EQ(Sent(0, "user.cancelBattle").size(), 2u);
}

// --- Champion and instructor battles --------------------------------------------------------------

TEST_F(GameMatchMakingStateTest, AChampionComesAfterAFakeSearchOfTheRandomWait) {
  On(0, [] {
    PartyManager::LoadXml(R"(<PARTIES><PARTY sId="c" type="champion"><PARAM nFightChancePercent="0"/>
      <STEPS/><REWARDS/></PARTY></PARTIES>)");
    // The party's period is built around the device's own clock, from 10 seconds ago to 1000
    // seconds ahead, so it is running when the battle is launched.
    const std::uint32_t nNow = engine::Context::Require().time().UtcNowSeconds();
    PartyManager::instance()->SetupParty(
        qvJSON::Deserialize("[{\"nPartyId\":3,\"sPartyModelId\":\"c\",\"begin\":" + std::to_string(nNow - 10) +
                            ",\"end\":" + std::to_string(nNow + 1000) + "}]")
            .AsList());
    engine::Context::Require().random().Script({1.0});  // the longest wait, 10 s
  });
  Play(0);
  // Held for the whole test, so that its state can be read again after the long wait.
  const auto mm = State(0);
  EXPECT_EQ(mm->state(), Step::FakeBeforeIA);
  EXPECT_DOUBLE_EQ(mm->fakeIATime(), 10.0);
  EXPECT_TRUE(HudShown(0)) << "the screen shows a search";
  EXPECT_TRUE(On(0, [] { return BattleContext::instance()->isSpecialBot(); }));
  const double fStart = Now();
  RunTo(fStart + 9.9);
  EXPECT_EQ(mm->state(), Step::FakeBeforeIA);
  ASSERT_TRUE(m_harness.RunUntil([&] { return BotPlays(0); }));
  // The bot may not come early: the full scripted wait of 2 + 1.0 * 8 = 10 seconds must have
  // passed.
  EXPECT_GE(Now(), fStart + 10);
  ASSERT_TRUE(m_harness.RunUntil([&] { return !Sent(0, "battle.createBattle").empty(); }));
  EXPECT_EQ(CreatedType(0), 2);
}

TEST_F(GameMatchMakingStateTest, AnInstructorBattleShowsNoScreenAndNeedsNoMatchMaker) {
  // Replaces the player data that the fixture loaded, which described a player past the tutorial.
  On(0, [] { PlayerData::instance()->DeserializeDatas("sTutoId:TUTO2_001;xMiniGameTuto:1;xTutoMask:0"); });
  m_harness.network().SetMatchServiceReachable(false);
  Play(0, BattleType::tutorial);
  const auto mm = State(0);
  EXPECT_FALSE(mm->bShowMatchMakingHud());
  EXPECT_FALSE(HudShown(0));
  EXPECT_EQ(On(0, [] { return engine::net::NetworkManager::Current()->matchMaker(); }), nullptr);
  EXPECT_TRUE(On(0, [] { return BattleContext::instance()->isInstructor(); }));
  ASSERT_TRUE(m_harness.RunUntil([&] { return BotPlays(0); }, 10));
  // The service is unreachable here, so any attempt to use it would have left this message. Its
  // absence shows that none was made.
  EXPECT_EQ(Logged(0, engine::LogType::Log, "Couldn't connect"), 0u);
}

// --- Friend duels ---------------------------------------------------------------------------------

class DuelMatchMakingTest : public GameMatchMakingStateTest {
 protected:
  int UserId(int n) {
    return On(n, [] { return PlayerData::instance()->nPlayerId(); });
  }
  // Call this before Play, since the state takes its role and the match's name from the duel info.
  // Both sides carry the same duel id, with opposite roles and each other's user id.
  void SetDuel(int n, bool bHost, int nDuelId, int nOpponent) {
    On(n, [&] { BattleContext::instance()->SetDuelInfo(bHost, nDuelId, nOpponent); });
  }
};

TEST_F(DuelMatchMakingTest, TheGuestJoinsTheHostsPrivateMatch) {
  SetDuel(0, true, 21, UserId(1));
  SetDuel(1, false, 21, UserId(0));
  Play(0, BattleType::friendly);
  ASSERT_TRUE(m_harness.RunUntil([&] { return State(0)->state() == Step::TryCreate; }));
  EXPECT_FALSE(State(0)->bIsWaitingTimeOut()) << "a duel host waits for its guest";
  // The name holds the host's id and then the guest's, so each side can build it from the duel
  // info alone, with no search by rating.
  const std::string sName = "#" + std::to_string(UserId(0)) + "#" + std::to_string(UserId(1)) + "#";
  EXPECT_EQ(Open(sName, true).size(), 1u);
  EXPECT_TRUE(Open().empty()) << "nobody else finds it";
  Play(1, BattleType::friendly);
  On(1, [] {
    auto* hud = HudManager::instance()->GetHud<MatchMakingHud>(GameHudType::matchMaking);
    EXPECT_FALSE(hud->cancelBtn()->interactable()) << "the guest cannot cancel with the button";
  });
  ASSERT_TRUE(m_harness.RunUntil([&] { return Players(0) == 2 && Players(1) == 2; }));
  // Passes the ten seconds after which a public host would take a bot.
  RunTo(Now() + 12);
  EXPECT_FALSE(BotPlays(0));
  ASSERT_TRUE(m_harness.RunUntil([&] { return !Sent(0, "battle.createBattle").empty(); }));
  EXPECT_EQ(CreatedType(0), 1);
}

TEST_F(DuelMatchMakingTest, AGuestListingTwoDuelMatchesJoinsTheLastOne) {
  // No device has the id 4242. The two matches below stand in for that host's, with the duel id 21
  // as their password.
  SetDuel(1, false, 21, 4242);
  const std::string sName = "#4242#" + std::to_string(UserId(1)) + "#";
  // A rating of 0 is far outside the window of a normal search, yet one of these is joined: a duel
  // goes by name and not by rating.
  const MatchDesc first = ServedMatch(0, sName, "21");
  const MatchDesc second = ServedMatch(0, sName, "21");
  Play(1, BattleType::friendly);
  m_harness.Steps(4);
  const std::vector<MatchId> open = Open(sName, true);
  // The first match stays open and the second is full. This is the reverse of a normal search,
  // which takes the first one that fits.
  EXPECT_EQ(std::count(open.begin(), open.end(), first.networkId), 1);
  EXPECT_EQ(std::count(open.begin(), open.end(), second.networkId), 0);
}

TEST_F(DuelMatchMakingTest, CancellingADuelTellsTheBackendTheBattleThenTheDuel) {
  SetDuel(0, true, 21, UserId(1));
  Play(0, BattleType::friendly);
  ASSERT_TRUE(m_harness.RunUntil([&] { return State(0)->state() == Step::TryCreate; }));
  On(0, [] { HudManager::instance()->GetHud<MatchMakingHud>(GameHudType::matchMaking)->CancelMatchMaking(); });
  EXPECT_EQ(StateName(0), "GameMainPlaceState");
  ASSERT_TRUE(m_harness.RunUntil([&] { return Sent(0, "message.cancelDuel").size() == 1; }));
  std::vector<std::string> order;
  // Other backend calls may lie between the two, so only these methods are kept and their order is
  // compared.
  for (const auto& s : m_harness.BackendMethods(0))
    if (s == "user.cancelBattle" || s == "message.cancelDuel") order.push_back(s);
  EXPECT_EQ(order, (std::vector<std::string>{"user.cancelBattle", "message.cancelDuel"}));
  ASSERT_EQ(Params(0, "user.cancelBattle").size(), 1u);
  EXPECT_EQ(qvDicTools::GetValueInt32(Params(0, "user.cancelBattle")[0], "battleType", -1), 1);
  EXPECT_EQ(qvDicTools::GetValueInt32(Params(0, "message.cancelDuel")[0], "nDuelId", -1), 21);
  // The duel must be cleared from the battle context as well, or it would still be set when the
  // next battle is launched.
  EXPECT_FALSE(On(0, [] { return BattleContext::instance()->isFriendDuel(); }));
}

TEST_F(DuelMatchMakingTest, AGuestWhoseDuelIsGoneOrWhoseListFailsCancels) {
  // First the match maker answers with an empty list, then it does not answer at all. Both must
  // end in the hub and not in a bot battle or a public match.
  for (bool bReachable : {true, false}) {
    SCOPED_TRACE(bReachable ? "no match" : "no answer");
    ASSERT_TRUE(m_harness.RunUntil([&] { return QueueEmpty(1); }));
    m_harness.network().SetMatchServiceReachable(bReachable);
    // Set again in each round, because the cancel of the round before ended the duel.
    SetDuel(1, false, 21, 4242);
    Play(1, BattleType::friendly);
    ASSERT_TRUE(m_harness.RunUntil([&] { return StateName(1) == "GameMainPlaceState"; }));
    EXPECT_FALSE(Hosting(1)) << "a duel never becomes a public match";
    EXPECT_TRUE(Open().empty());
  }
  ASSERT_TRUE(m_harness.RunUntil([&] { return QueueEmpty(1); }));
  EXPECT_EQ(Sent(1, "message.cancelDuel").size(), 2u);
}

TEST_F(DuelMatchMakingTest, ThePauseCancelsADuelGuestWhoseButtonIsOff) {
  SetDuel(1, false, 21, UserId(0));
  // The host's match comes later: the guest waits for its list's answer first.
  Play(1, BattleType::friendly);
  ASSERT_NE(State(1), nullptr);
  // No step is run between Play and the pause, so the guest's list is still unanswered and the
  // cancel meets a request under way.
  On(1, [] { engine::Context::Require().application().SetPaused(true); });
  EXPECT_EQ(StateName(1), "GameMainPlaceState");
  // Requests leave only while the harness runs steps. Right after the pause the state has changed,
  // but the backend has heard nothing yet.
  EXPECT_EQ(Sent(1, "user.cancelBattle").size(), 0u) << "queued, not yet sent";
  On(1, [] { engine::Context::Require().application().SetPaused(false); });
  ASSERT_TRUE(m_harness.RunUntil([&] { return Sent(1, "message.cancelDuel").size() == 1; }));
  EXPECT_EQ(Sent(1, "user.cancelBattle").size(), 1u);
}

TEST_F(DuelMatchMakingTest, FriendsWhoInvitedEachOtherPlayTheOlderDuel) {
  const int nMe = UserId(0);
  const int nFriend = UserId(1);
  // The friend invited first (duel 12) and waits in its own duel's match; this player invited
  // the friend too (duel 30).
  SetDuel(1, true, 12, nMe);
  Play(1, BattleType::friendly);
  ASSERT_TRUE(m_harness.RunUntil([&] { return State(1)->state() == Step::TryCreate; }));
  SetDuel(0, true, 30, nFriend);
  Play(0, BattleType::friendly);
  ASSERT_TRUE(m_harness.RunUntil([&] { return State(0)->state() == Step::TryCreate; }));
  const auto mm = State(0);
  // Builds the duel list as the backend would send it. Its first entry has id 1, lower than all
  // others here, but belongs to host 999, so a check on age alone, without the host, would pick
  // the wrong duel.
  const auto duels = [&](int nDuelId) {
    return qvJSON::Deserialize("[{\"nDuelId\":1,\"nHostId\":999},{\"nDuelId\":" + std::to_string(nDuelId) +
                               ",\"nHostId\":" + std::to_string(nFriend) + "}]")
        .AsList();
  };
  // A younger duel of the friend changes nothing.
  On(0, [&] { PlayerData::instance()->m_onDuelsSet(duels(31)); });
  // 31 is higher than this player's own 30, so the friend's duel is the younger one and this
  // player stays host of its own match.
  EXPECT_TRUE(On(0, [] { return BattleContext::instance()->isFriendDuelHost(); }));
  EXPECT_EQ(mm->state(), Step::TryCreate);
  // The older one makes this player its guest.
  On(0, [&] { PlayerData::instance()->m_onDuelsSet(duels(12)); });
  // 12 is lower than 30, so the roles turn around inside the callback itself: the context takes
  // over the friend's duel id and the cancel button goes off, as for any guest.
  On(0, [&] {
    const auto battle = BattleContext::instance();
    EXPECT_TRUE(battle->isFriendDuel());
    EXPECT_FALSE(battle->isFriendDuelHost());
    EXPECT_EQ(battle->nFriendDuelId(), 12);
    EXPECT_EQ(battle->nFriendDuelOpponentId(), nFriend);
    EXPECT_FALSE(HudManager::instance()->GetHud<MatchMakingHud>(GameHudType::matchMaking)->cancelBtn()->interactable());
  });
  EXPECT_EQ(mm->state(), Step::TryJoin);
  ASSERT_TRUE(m_harness.RunUntil([&] { return Players(0) == 2 && Players(1) == 2; }));
  // The friend's match is the one that lives on, so the device that hosted first still hosts, and
  // this one has given up its own.
  EXPECT_TRUE(Hosting(1));
  EXPECT_FALSE(Hosting(0));
  ASSERT_TRUE(m_harness.RunUntil([&] { return QueueEmpty(0); }));
  // Duel 12 must not be cancelled, since both are now playing it. The queue is emptied first so
  // that a second, unwanted cancel would already be counted.
  ASSERT_EQ(Params(0, "message.cancelDuel").size(), 1u) << "only this player's own duel is off";
  EXPECT_EQ(qvDicTools::GetValueInt32(Params(0, "message.cancelDuel")[0], "nDuelId", -1), 30);
  EXPECT_TRUE(Sent(0, "user.cancelBattle").empty()) << "the battle goes on, as the friend's guest";
}

}  // namespace
