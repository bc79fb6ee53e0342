// What whole battles tell the backend stand-in, device by device, with placeholder rounds that keep
// the mini-games' side of the contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/net/NetworkManager.h"
#include "flow/GameSingleton.h"
#include "tests/flow/battle/BattleTestHelpers.h"
#include "tests/flow/battle/PlaceholderMiniGame.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace battle_test {
namespace {

using Methods = std::vector<std::string>;
using testing_support::GameHarness;

// The battle's requests of a device: what the hub and the account's upkeep ask on their own
// (the login, the polls, the party list) are left out.
Methods BattleMethods(const GameHarness& harness, int n) {
  // Only the party list is dropped here. The exact sequences compared below hold no login and no
  // poll either, so BackendMethods has to leave those out already.
  Methods methods = harness.BackendMethods(n);
  std::erase_if(methods, [](const std::string& s) { return s == "party.updatePartyList"; });
  return methods;
}

// The parameters of each request of that method from device n, in order.
std::vector<qvJsonObjectPtr> Params(const GameHarness& harness, int n, const std::string& sMethod) {
  std::vector<qvJsonObjectPtr> out;
  // One log holds the calls of both devices, so the filter takes the device and the method, and
  // the order of sending is kept: index 0 is the first such request, index 2 the third. A method
  // that was never sent gives an empty list, so a caller that indexes the result needs at least
  // one call.
  for (const auto& call : harness.backendCalls())
    if (call.nDevice == n && call.sMethod == sMethod) out.push_back(qvJSON::Deserialize(call.sParams).AsObject());
  return out;
}

// Every battle, quest and party request the stand-in refused, as "method: error".
std::vector<std::string> Refused(const GameHarness& harness, const std::string& sBut = "") {
  std::vector<std::string> out;
  // The device is not tested and not written in the entry, so a refusal on either device shows up
  // in the one list.
  for (const auto& call : harness.backendCalls())
    if (call.nError != 0 && call.sMethod != sBut) out.push_back(call.sMethod + ": " + std::to_string(call.nError));
  return out;
}

// The account as a battle after the first-time tutorial finds it: no tutorial step, every
// mini-game's rules seen, the first joker's tutorial done.
void FinishTutorial() { PlayerData::instance()->DeserializeDatas("sTutoId:;xMiniGameTuto:255;xTutoMask:2"); }

// Reads the account of whichever device is current, so it has to run inside On(n, ...); outside it
// there is no telling whose coins are counted.
int Coins() {
  return PlayerData::instance()->inventory().GetItemValue(GameItem::ItemType::Currency,
                                                          static_cast<int>(GameItem::Currency::Virtual));
}

// A battle can be over on screen while its last requests still wait for their turn. Tests wait for
// this before they read the backend's log, or the tail of the sequence could be absent.
bool QueueEmpty() { return GameSingleton::instance()->networkManager()->GetQueuedRequestCount() == 0; }

// Battles start from the hub, once the start-up is over.
bool InHub() { return GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState() == "GameMainPlaceState"; }

// --- Two devices ----------------------------------------------------------------------------------

struct TwoDeviceCase {
  const char* sName;
  double fLatency;
  std::uint64_t nBackendDelayFrames;
};
// GoogleTest finds this overload by the type's namespace and prints the case's name in failures,
// instead of the raw bytes of the struct.
void PrintTo(const TwoDeviceCase& c, std::ostream* os) { *os << c.sName; }

class TwoDeviceReportingTest : public TwoDeviceBattle, public ::testing::WithParamInterface<TwoDeviceCase> {
 protected:
  TwoDeviceReportingTest() : TwoDeviceBattle(GetParam().fLatency, GetParam().nBackendDelayFrames) {
    EXPECT_TRUE(RunUntil([&] { return On(kHost, InHub) && On(kClient, InHub); }));
    for (int n : {kHost, kClient}) {
      On(n, [&] {
        FinishTutorial();
        m_standIns[n] = &harness().device(n).scene().CreateObject("Versus").AddComponent<VersusStandIn>();
        // The same script serves every round, since the round argument is ignored. The host gains
        // 3 a frame against 2, but the client's burst of 40 outweighs that lead in rounds shorter
        // than about 40 frames. The tests therefore compare the two sides and do not name a
        // winner.
        m_standIns[n]->Setup([n](int) {
          MiniGameScript script;
          script.nLocalPointsPerFrame = n == kHost ? 3 : 2;
          // The client's last points come in the very last frame of play.
          script.nLastFramePoints = n == kClient ? 40 : 0;
          return script;
        });
        // The hook belongs to this device's own BattleContext, which is why it is set inside On(n,
        // ...). It holds a copy of the pointer, so it does not read the fixture's array when a
        // round begins.
        BattleContext::instance()->m_onGoToVsState = [standIn = m_standIns[n]] { standIn->BeginRound(); };
      });
    }
  }

  // An ASSERT in here ends only this helper, not the test that called it. The numbers passed to
  // RunUntil bound the wait, so a battle that hangs fails the test instead of blocking it.
  void PlayBattle() {
    Connect();
    ASSERT_TRUE(RunUntil([&] { return m_standIns[kHost]->bDone() && m_standIns[kClient]->bDone(); }, 4000));
    // Being done concerns the play only. With a backend 120 frames late, the last scores and the
    // end of the battle leave well after that.
    ASSERT_TRUE(RunUntil([&] { return On(kHost, QueueEmpty) && On(kClient, QueueEmpty); }, 2000));
  }

  // Indexed by device number. Each one is a component of an object in that device's own scene, so
  // calls that rely on the current device still need On(n, ...).
  VersusStandIn* m_standIns[2] = {};
};

// A backend that answers before the next request of the flow: the exact requests of each role.
class ExactSequenceTest : public TwoDeviceReportingTest {};

TEST_P(ExactSequenceTest, EachDeviceReportsItsRoundsAndTheEndOfTheBattleOnce) {
  PlayBattle();
  EXPECT_EQ(m_standIns[kHost]->nRoundsPlayed(), 3);
  // Each round is created, then scored. The quests follow the score in the first two rounds; in
  // the last one they wait until the battle has been ended and told.
  const Methods host = {
      "user.useEnergy",         "battle.createBattle",       "battle.joinBattle",
      "battle.createMiniGame",  "battle.setScoreAndStats",   "quests.checkArrayComplete",
      "battle.createMiniGame",  "battle.setScoreAndStats",   "quests.checkArrayComplete",
      "battle.createMiniGame",  "battle.setScoreAndStats",   "battle.endBattle",
      "battle.tellBattleEnded", "quests.checkArrayComplete",
  };
  // Nine requests against the host's fourteen: the five left out are the creation of the battle,
  // the three creations of rounds and the end of the battle, which are the host's alone.
  const Methods client = {
      "user.useEnergy",
      "battle.joinBattle",
      "battle.setScoreAndStats",
      "quests.checkArrayComplete",
      "battle.setScoreAndStats",
      "quests.checkArrayComplete",
      "battle.setScoreAndStats",
      "battle.tellBattleEnded",
      "quests.checkArrayComplete",
  };
  EXPECT_EQ(BattleMethods(harness(), kHost), host);
  EXPECT_EQ(BattleMethods(harness(), kClient), client);
  EXPECT_EQ(Refused(harness()), std::vector<std::string>{}) << "the stand-in accepted every request";

  // Both devices took the same result after the last round, each from its own side.
  const auto result = [&](int n) { return On(n, [] { return BattleContext::instance()->battleResult(); }); };
  const BattleContext::BattleResult h = result(kHost);
  const BattleContext::BattleResult c = result(kClient);
  ASSERT_TRUE(h.bTaken && c.bTaken);
  // Index 0 is the device's own side and index 1 the opponent's, so the two results have to mirror
  // each other. Comparing index 0 with index 0 would be wrong.
  EXPECT_EQ(h.nPoints[0], c.nPoints[1]);
  EXPECT_EQ(h.nPoints[1], c.nPoints[0]);
  EXPECT_NE(h.bWin, c.bWin) << h.nPoints[0] << " to " << h.nPoints[1];
  const auto told = [&](int n) {
    // The default of -1 is neither a win (1) nor a loss (0), so a request without the parameter
    // fails the checks below.
    return qvDicTools::GetValueInt32(Params(harness(), n, "battle.tellBattleEnded")[0], "bWin", -1);
  };
  EXPECT_EQ(told(kHost), h.bWin ? 1 : 0);
  EXPECT_EQ(told(kClient), c.bWin ? 1 : 0);
  // Each device reported its own round score whole, its last frame's burst included.
  int nReported = 0;
  // Over three rounds the bursts make 3 x 40 = 120 of these points. A score read before the last
  // frame of play would leave the sum short of the battle's result.
  for (const auto& params : Params(harness(), kClient, "battle.setScoreAndStats"))
    nReported += qvDicTools::GetValueInt32(params, "nScore", -1);
  EXPECT_EQ(nReported, c.nPoints[0]);
  // Every round was created in the battle the host created, and reported under its own id.
  const int nBattleId = On(kHost, [] { return BattleContext::instance()->nWebBattleId(); });
  for (const auto& params : Params(harness(), kHost, "battle.createMiniGame"))
    EXPECT_EQ(qvDicTools::GetValueInt32(params, "nBattleId", -1), nBattleId);
  std::vector<int> ids;
  for (const auto& params : Params(harness(), kClient, "battle.setScoreAndStats"))
    ids.push_back(qvDicTools::GetValueInt32(params, "nMiniGameId", -1));
  // Three different values mean that no round was reported under another's id. The next check is
  // still needed, since one report without an id would count here as the value -1.
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 3u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), -1), 0);
}

TEST_P(TwoDeviceReportingTest, TheCoinsCreditedAtOnceAreTheBackendsOwn) {
  // Taken before the battle, so the check further down also shows that playing it moved no coins
  // by itself: the whole difference is the 50 or the 20.
  const int nBefore[2] = {On(kHost, Coins), On(kClient, Coins)};
  PlayBattle();
  for (int n : {kHost, kClient}) {
    const bool bWin = On(n, [] { return BattleContext::instance()->IsPlayerWinner(); });
    // This call both returns the gain and adds it to the local inventory, so it is made once for
    // each device; a second call could credit the coins again.
    EXPECT_EQ(On(n, [] { return BattleContext::instance()->ComputeAndUpdateCurrencyWin(); }), bWin ? 50 : 20);
    const int nProvisional = On(n, Coins);
    EXPECT_EQ(nProvisional, nBefore[n] + (bWin ? 50 : 20));
    // The next login's inventory replaces the local one: it holds the same coins.
    On(n, [] { GameSingleton::instance()->networkManager()->UserLogin(); });
    ASSERT_TRUE(RunUntil([&] { return On(n, QueueEmpty); }));
    // Leaves a few more frames for the login's reply to be taken into the inventory before the
    // coins are read again.
    Steps(5);
    EXPECT_EQ(On(n, Coins), nProvisional) << n;
  }
}

// A backend slower than the rounds: the rounds began before the battle's id, and their ids come
// after the next round began. Every report still goes out once, under its own round's id, before
// the end of the battle is told.
class LateBackendTest : public TwoDeviceReportingTest {};

TEST_P(LateBackendTest, EveryRoundIsReportedUnderItsOwnIdBeforeTheEndIsTold) {
  PlayBattle();
  EXPECT_EQ(Refused(harness()), std::vector<std::string>{});
  const int nBattleId = On(kHost, [] { return BattleContext::instance()->nWebBattleId(); });
  const auto created = Params(harness(), kHost, "battle.createMiniGame");
  ASSERT_EQ(created.size(), 3u);
  for (const auto& params : created) EXPECT_EQ(qvDicTools::GetValueInt32(params, "nBattleId", -1), nBattleId);
  for (int n : {kHost, kClient}) {
    const Methods sent = BattleMethods(harness(), n);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "battle.setScoreAndStats"), 3) << n;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "quests.checkArrayComplete"), 3) << n;
    // Fatal on purpose: with exactly one such request, the search on the next line finds a real
    // position to count from.
    ASSERT_EQ(std::count(sent.begin(), sent.end(), "battle.tellBattleEnded"), 1) << n;
    const auto told = std::find(sent.begin(), sent.end(), "battle.tellBattleEnded");
    // Counts from the end's own position onwards, so a score sent after it would be seen here even
    // though the total of three is right.
    EXPECT_EQ(std::count(told, sent.end(), "battle.setScoreAndStats"), 0) << "every round before the pay";
    std::set<int> ids;
    // Three reports and three different ids together mean one report for each round; either check
    // alone would let a doubled or a mixed-up id through.
    for (const auto& params : Params(harness(), n, "battle.setScoreAndStats"))
      ids.insert(qvDicTools::GetValueInt32(params, "nMiniGameId", -1));
    EXPECT_EQ(ids.size(), 3u) << n;
    EXPECT_EQ(ids.count(-1), 0u) << n;
  }
}

const TwoDeviceCase kImmediate{"Immediate", 0, 1};
// Longer than the state's send interval.
const TwoDeviceCase kSlowLink{"SlowLink", 0.15, 1};
// Two minutes' worth of patience is not needed, only enough frames for a reply to fall behind the
// rounds, where the other cases answer after a single frame.
const TwoDeviceCase kLateBackend{"LateBackend", 0, 120};
// The name becomes part of the test's own name, so GoogleTest accepts only letters, digits and
// underscores in it, and no duplicates within a suite.
const auto kCaseName = [](const auto& info) { return std::string(info.param.sName); };

// The late backend is left out because its delayed ids shift the requests against each other, and
// this suite compares the order exactly.
INSTANTIATE_TEST_SUITE_P(Links, ExactSequenceTest, ::testing::Values(kImmediate, kSlowLink), kCaseName);
// Runs only the tests written for the base fixture, here the one about coins. Tests of the derived
// suites are not inherited, so each suite needs its own line.
INSTANTIATE_TEST_SUITE_P(Links, TwoDeviceReportingTest, ::testing::Values(kImmediate, kSlowLink, kLateBackend),
                         kCaseName);
INSTANTIATE_TEST_SUITE_P(Links, LateBackendTest, ::testing::Values(kLateBackend), kCaseName);

// --- A device alone against a bot -----------------------------------------------------------------

class SoloReportingTest : public ::testing::Test {
 protected:
  // Static because the constructor calls it to build m_harness, before the fixture has any member
  // to work with.
  static GameHarness::Options Options() {
    GameHarness::Options options;
    options.nDevices = 1;
    return options;
  }
  template <class F>
  decltype(auto) On(F&& fn) {
    return m_harness.On(0, std::forward<F>(fn));
  }

  // The energy is spent here, not in the tests, and its queue is drained before any battle starts.
  // That is why each full sequence expected below opens with user.useEnergy.
  SoloReportingTest() : m_harness(Options()) {
    EXPECT_TRUE(m_harness.RunUntilLoggedIn());
    EXPECT_TRUE(m_harness.RunUntil([&] { return On(InHub); }));
    On([] {
      FinishTutorial();
      GameSingleton::instance()->networkManager()->UseEnergy(0);
    });
    EXPECT_TRUE(m_harness.RunUntil([&] { return On(QueueEmpty); }));
    On([&] {
      m_standIn = &m_harness.device(0).scene().CreateObject("Versus").AddComponent<VersusStandIn>();
      BattleContext::instance()->m_onGoToVsState = [standIn = m_standIn] { standIn->BeginRound(); };
    });
  }

  // Hosts alone and spawns the bot, as match making does; the battle then launches.
  void StartAgainstBot(bool bPractice = false) {
    // The practice flag is set before the bot exists, because the bot's arrival launches the
    // battle. A failed ASSERT leaves only this lambda; the wait for the player below then has to
    // catch it.
    On([&] {
      auto* manager = engine::net::NetworkManager::Current();
      manager->SetMaxConnections(1);
      ASSERT_TRUE(manager->StartLocalHost());
      BattleContext::instance()->isPracticeGame(bPractice);
    });
    // The host's own player has to be counted before the bot is spawned, so that the bot joins as
    // the second one.
    ASSERT_TRUE(m_harness.RunUntil([&] { return On([] { return BattleContext::instance()->playerCount(); }) == 1; }));
    On([&] {
      // A practice game goes to its mini-game at once.
      m_standIn->BindLaunch();
      engine::GameObject* bot = BattleContext::instance()->SpawnElement(MV_NetworkPlayer::BOT_TEMPLATE);
      // Stops before the null pointer would be dereferenced by InitBot on the next line.
      ASSERT_NE(bot, nullptr);
      MV_NetworkPlayer::InitBot(*bot);
    });
  }
  void PlayToTheEnd() {
    ASSERT_TRUE(m_harness.RunUntil([&] { return m_standIn->bDone(); }, 4000));
    ASSERT_TRUE(m_harness.RunUntil([&] { return On(QueueEmpty); }, 2000));
  }
  Methods Sent() { return BattleMethods(m_harness, 0); }
  std::vector<qvJsonObjectPtr> Sent(const std::string& sMethod) { return Params(m_harness, 0, sMethod); }
  // The script is copied into the callback and returned for every round. Call it before
  // StartAgainstBot, so that the first round already uses it.
  void Script(MiniGameScript script) {
    m_standIn->Setup([script](int) { return script; });
  }

  GameHarness m_harness;
  VersusStandIn* m_standIn = nullptr;
};

TEST_F(SoloReportingTest, TheHostReportsItsBotsScoreAfterItsOwnAndEndsTheBattleAfterTheLastRound) {
  StartAgainstBot();
  PlayToTheEnd();
  const Methods round = {"battle.createMiniGame", "battle.setScoreAndStats", "battle.setScore"};
  Methods expected = {"user.useEnergy", "battle.createBattle", "battle.joinBattle"};
  for (int r = 0; r < 3; ++r) {
    expected.insert(expected.end(), round.begin(), round.end());
    // Rounds 0 and 1 are followed by their quests; round 2's come after the end is told. That
    // makes 3 + 9 + 2 + 3 = 17 requests in all.
    if (r < 2) expected.push_back("quests.checkArrayComplete");
  }
  for (const char* s : {"battle.endBattle", "battle.tellBattleEnded", "quests.checkArrayComplete"})
    expected.push_back(s);
  EXPECT_EQ(Sent(), expected);
  EXPECT_EQ(Refused(m_harness), std::vector<std::string>{});
  // The bot has no account of its own, so its score goes out under the player id "-1", sent as
  // text and not as a number.
  for (const auto& params : Sent("battle.setScore"))
    EXPECT_EQ(qvDicTools::GetValueString(params, "nPlayerId", ""), "-1");
  EXPECT_EQ(qvDicTools::GetValueInt32(Sent("battle.createBattle")[0], "battleType", -1), 0);
}

TEST_F(SoloReportingTest, APracticeGameEndsItsBattleAfterEachMiniGameAndCountsNoRound) {
  StartAgainstBot(true);
  // The return to the menu marks the end here, since a practice game stops after one mini-game and
  // the usual three rounds are not played.
  ASSERT_TRUE(m_harness.RunUntil(
      [&] {
        return On([] { return GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState(); }) ==
               "GameMainMenuState";
      },
      2000));
  ASSERT_TRUE(m_harness.RunUntil([&] { return On(QueueEmpty); }));
  // One round only, and no battle.tellBattleEnded: the quests follow battle.endBattle directly.
  const Methods expected = {"user.useEnergy",        "battle.createBattle",      "battle.joinBattle",
                            "battle.createMiniGame", "battle.setScoreAndStats",  "battle.setScore",
                            "battle.endBattle",      "quests.checkArrayComplete"};
  EXPECT_EQ(Sent(), expected);
  On([] {
    EXPECT_EQ(BattleContext::instance()->currentRound(), 0);
    EXPECT_FALSE(BattleContext::instance()->isPracticeGame()) << "the practice game is over";
    EXPECT_FALSE(engine::net::NetworkManager::Current()->isNetworkActive());
  });
}

TEST_F(SoloReportingTest, AMiniGameWithoutGoodActionsReportsNoneAndTheRoundsQuestsFollowTheScores) {
  MiniGameScript script;
  script.stats = {{1, 3}};
  Script(script);
  StartAgainstBot();
  PlayToTheEnd();
  const auto quests = Sent("quests.checkArrayComplete");
  ASSERT_EQ(quests.size(), 3u);
  // The request is turned back into text so that a key can be looked for at any depth, without
  // knowing how the entries are nested.
  const std::string sFirst = qvJSON::Serialize(qvJsonValue(quests[0]));
  EXPECT_EQ(sFirst.find("goodActionDone"), std::string::npos) << sFirst;
  EXPECT_NE(sFirst.find("\"pointsWin\""), std::string::npos);
  // The last report holds the battle's own entries too, for the whole battle (-1).
  const std::string sLast = qvJSON::Serialize(qvJsonValue(quests[2]));
  EXPECT_NE(sLast.find("\"miniGameId\":-1"), std::string::npos) << sLast;
  EXPECT_NE(sLast.find("\"miniGame\":\"none\""), std::string::npos) << sLast;
}

TEST_F(SoloReportingTest, ATutorialStepThatHoldsProgressionBackSendsScoresButNoQuests) {
  // Replaces the finished tutorial set by the fixture, and has to come before the start, since the
  // step decides how many rounds are played.
  On([] { PlayerData::instance()->DeserializeDatas("sTutoId:TUTO2_001;xMiniGameTuto:255;xTutoMask:2"); });
  StartAgainstBot();
  PlayToTheEnd();
  const Methods sent = Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "battle.setScoreAndStats"), 1) << "the step's one round";
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "quests.checkArrayComplete"), 0);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "battle.tellBattleEnded"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "user.updateTutorial"), 1) << "the battle ended the step";
}

struct PartyCase {
  const char* sName;
  const char* sType;
  bool bChampion;
  int nPlayerPerFrame, nBotPerFrame;
  int nAddValue;  // kNothing, or kBattleTotal: the player's points of the battle
};
// Both markers are negative, so they cannot be mistaken for a real value such as 100, 40 or 1.
constexpr int kNothing = -1;
constexpr int kBattleTotal = -2;
void PrintTo(const PartyCase& c, std::ostream* os) { *os << c.sName; }

class PartyReportingTest : public SoloReportingTest, public ::testing::WithParamInterface<PartyCase> {};

TEST_P(PartyReportingTest, APartyBattleSendsItsPointsJustBeforeTellingItsEnd) {
  const PartyCase& c = GetParam();
  // The party and the champion flag are set before the battle starts, as they decide what is sent
  // at its end.
  On([&] { battle_helpers::RunParty(c.sType, ""); });
  MiniGameScript script;
  script.nLocalPointsPerFrame = c.nPlayerPerFrame;
  script.nBotPointsPerFrame = c.nBotPerFrame;
  Script(script);
  On([&] { BattleContext::instance()->isSpecialBot(c.bChampion); });
  StartAgainstBot();
  PlayToTheEnd();
  const Methods sent = Sent();
  const auto told = std::find(sent.begin(), sent.end(), "battle.tellBattleEnded");
  ASSERT_NE(told, sent.end());
  const auto status = On([] { return BattleContext::instance()->leaderBoardStatus(); });
  if (c.nAddValue == kNothing) {
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "party.updateScore"), 0);
    EXPECT_EQ(status, BattleContext::LeaderBoardStatus::none);
  } else {
    // Guards the step back on the next line, which needs a request before the end of the battle.
    ASSERT_NE(told, sent.begin());
    EXPECT_EQ(*(told - 1), "party.updateScore");
    // The total is known only after play, so it is read from the result. In the MaxPoints case the
    // player loses at 1 against 3 a frame, and its points are still sent whole.
    const int nExpected = c.nAddValue == kBattleTotal
                              ? On([] { return BattleContext::instance()->battleResult().nPoints[0]; })
                              : c.nAddValue;
    EXPECT_EQ(qvDicTools::GetValueInt32(Sent("party.updateScore")[0], "addValue", -1), nExpected);
    EXPECT_EQ(qvDicTools::GetValueInt32(Sent("party.updateScore")[0], "partyId", -1), 5);
    EXPECT_NE(status, BattleContext::LeaderBoardStatus::none);
  }
  // Holds for each case, even the one that sends no points: the battle is still told as a party
  // battle.
  EXPECT_EQ(qvDicTools::GetValueInt32(Sent("battle.tellBattleEnded")[0], "bPartyBattle", -1), 1);
}

// The points per frame settle the outcome: 3 to 1 wins, 1 to 3 loses, and 2 to 2 ties and earns
// the 40 of a defeat. The two champion cases differ only in the flag, which turns nothing sent
// into 1.
INSTANTIATE_TEST_SUITE_P(Parties, PartyReportingTest,
                         ::testing::Values(PartyCase{"GoldVictory", "gold", false, 3, 1, 100},
                                           PartyCase{"GoldDefeat", "gold", false, 1, 3, 40},
                                           PartyCase{"GoldTieIsADefeat", "gold", false, 2, 2, 40},
                                           PartyCase{"ChampionPartyOrdinaryBattle", "champion", false, 3, 1, kNothing},
                                           PartyCase{"ChampionPartyChampionWon", "champion", true, 3, 1, 1},
                                           PartyCase{"MaxPoints", "maxPoints", false, 1, 3, kBattleTotal}),
                         [](const auto& info) { return std::string(info.param.sName); });

}  // namespace
}  // namespace battle_test
