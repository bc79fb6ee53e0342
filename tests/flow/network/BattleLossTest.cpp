// A device lost in the middle of a battle: the host plays on against a bot in its client's place,
// a client that lost its host becomes the host and does the same; outside a running battle a
// lost peer is only left. Two whole games in one process, with placeholder rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/net/NetworkSystem.h"
#include "flow/GameSingleton.h"
#include "flow/network/MV_NetworkManager.h"
#include "flow/states/GameStateMachine.h"
#include "tests/flow/battle/PlaceholderMiniGame.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace battle_test {
namespace {

using testing_support::GameHarness;

// What a participant looks like on one device, at one moment.
struct Seen {
  std::string sName, sTitle, sBlason;
  // The score from currentLocalScore, which may run ahead of nConfirmed; the bot must go on from
  // at least this value.
  int nPredicted = 0;
  // The score from currentScore, the one the backend is told when the peer is lost.
  int nConfirmed = 0;
  int nTotal = 0;
};

// Fills Seen by position, so the order here must match the order of its fields: the last three are
// all ints, and a swap would still compile.
Seen See(const MV_NetworkPlayer& p) {
  return {p.playerName(), p.titleId(), p.blasonId(), p.currentLocalScore(), p.currentScore(), p.totalScore()};
}

// Reads the singletons of whichever device is current, so it has to be run through On; the same
// holds for QueueEmpty and Playing.
bool InHub() { return GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState() == "GameMainPlaceState"; }
bool QueueEmpty() { return GameSingleton::instance()->networkManager()->GetQueuedRequestCount() == 0; }

class BattleLossTest : public TwoDeviceBattle {
 protected:
  BattleLossTest() {
    EXPECT_TRUE(RunUntil([&] { return On(kHost, InHub) && On(kClient, InHub); }));
    for (int n : {kHost, kClient}) {
      On(n, [&] {
        // Past the first-time tutorial: no tutorial step, every rule seen.
        PlayerData::instance()->DeserializeDatas("sTutoId:;xMiniGameTuto:255;xTutoMask:2");
        m_standIns[n] = &harness().device(n).scene().CreateObject("Versus").AddComponent<VersusStandIn>();
        m_standIns[n]->Setup([n](int) {
          MiniGameScript script;
          script.fPlaySeconds = 3;
          script.nLocalPointsPerFrame = n == kHost ? 3 : 2;
          // The client wins its rounds with its last points, which travel before the round ends.
          script.nLastFramePoints = n == kClient ? 150 : 0;
          return script;
        });
        BattleContext::instance()->m_onGoToVsState = [standIn = m_standIns[n]] { standIn->BeginRound(); };
      });
    }
  }

  static bool Playing() {
    for (auto* game : engine::Context::Require().scene().FindObjectsOfType<PlaceholderMiniGame>())
      if (game->bPlaying()) return true;
    return false;
  }
  // Until both devices play the second round's mini-game, a second into it.
  void RunIntoSecondRound() {
    Connect();
    ASSERT_TRUE(RunUntil(
        [&] {
          // currentRound counts from zero, so 1 is the second round. Both devices must be playing,
          // as either may enter the mini-game first.
          return On(kHost, [] { return BattleContext::instance()->currentRound() == 1 && Playing(); }) &&
                 On(kClient, [] { return BattleContext::instance()->currentRound() == 1 && Playing(); });
        },
        4000));
    // Gives both players points in this round, so that there is a running score to take over
    // besides the first round's total.
    harness().RunFor(1);
  }
  // The other device's player as this device sees it, once nothing more arrives from it.
  Seen Freeze(int n) {
    // Devices are numbered 0 and 1, so 1 - n is the other one.
    const int nOther = 1 - n;
    // Only the direction towards n is held. The half second then lets n work off what had already
    // arrived, so the copy it reads no longer changes before the loss.
    harness().network().SetHold(Host(nOther), Host(n), true);
    harness().RunFor(0.5);
    return On(n, [] { return See(*BattleContext::instance()->GetPlayer(1)); });
  }
  // The device goes away: its links break at once and its game stops.
  void Vanish(int n) {
    // The links are cut before the scene is cleared, so nothing the stopping game still sends can
    // reach the survivor as a goodbye.
    harness().network().Kill("device0", "device1");
    On(n, [&] { harness().device(n).scene().Clear(); });
    // Lifts the hold that Freeze set on the survivor's side, as the two are used in pairs.
    harness().network().SetHold(Host(n), Host(1 - n), false);
  }
  static std::string Host(int n) { return n == kHost ? "device0" : "device1"; }

  std::vector<qvJsonObjectPtr> Calls(int n, const std::string& sMethod) {
    std::vector<qvJsonObjectPtr> out;
    for (const auto& call : harness().backendCalls())
      if (call.nDevice == n && call.sMethod == sMethod) out.push_back(qvJSON::Deserialize(call.sParams).AsObject());
    return out;
  }
  // Gives method and error code as text, so a failed comparison with the empty list names the
  // refused calls.
  std::vector<std::string> Refused() {
    std::vector<std::string> out;
    for (const auto& call : harness().backendCalls())
      if (call.nError != 0) out.push_back(call.sMethod + ": " + std::to_string(call.nError));
    return out;
  }
  // Counts bots among the scene's objects and not in the battle's player list, so a second bot
  // that never took a place would show too.
  std::size_t Bots(int n) {
    return On(n, [] {
      std::size_t nBots = 0;
      for (auto* p : engine::Context::Require().scene().FindObjectsOfType<MV_NetworkPlayer>())
        if (p->isBot()) ++nBots;
      return nBots;
    });
  }
  bool Hosting(int n) {
    return On(n, [] { return engine::net::NetworkSystem::Current().isHosting(); });
  }
  void FinishBattle(int n) {
    ASSERT_TRUE(RunUntil([&] { return m_standIns[n]->bDone(); }, 4000));
    ASSERT_TRUE(RunUntil([&] { return On(n, QueueEmpty); }, 2000));
  }

  // Indexed by device and owned by the scenes, so an entry is dead once Vanish has cleared that
  // device's scene.
  VersusStandIn* m_standIns[2] = {};
};

void ExpectTakenOver(const Seen& bot, const Seen& lost) {
  EXPECT_EQ(bot.sName, lost.sName);
  EXPECT_EQ(bot.sTitle, lost.sTitle);
  EXPECT_EQ(bot.sBlason, lost.sBlason);
  // Not an equality, because the bot may already have scored before it is looked at. The total has
  // to match exactly: the round is still running and has not been added.
  EXPECT_GE(bot.nPredicted, lost.nPredicted) << "the bot goes on from the lost player's round score";
  EXPECT_EQ(bot.nTotal, lost.nTotal);
}

TEST_F(BattleLossTest, TheHostReportsItsLostClientAndABotPlaysItsPartToTheEnd) {
  RunIntoSecondRound();
  const Seen lost = Freeze(kHost);
  ASSERT_GT(lost.nPredicted, 0);
  ASSERT_GT(lost.nTotal, 0);
  // Read before the loss, to be compared with the round id in the kick report.
  const int nRoundId = On(kHost, [] { return BattleContext::instance()->nWebMiniGameId(); });
  ASSERT_GT(nRoundId, 0);
  // The panels follow the lost player, and the party set the bots' difficulties.
  std::vector<std::string> shown;
  On(kHost, [&] {
    MV_NetworkPlayer* opponent = BattleContext::instance()->GetPlayer(1);
    // The hooks are set on the player that is about to be lost. They have to pass to the bot,
    // since the panels do not register again.
    opponent->m_onChangeBlasonDlg = [&](const std::string& s) { shown.push_back("blason " + s); };
    opponent->m_onChangeTitleDlg = [&](const std::string& s) { shown.push_back("title " + s); };
    // One entry for each of the three rounds, all fiesta, so that a difficulty left over from the
    // party would be noticed after the takeover.
    const std::vector<int> fiesta(3, static_cast<int>(BattleContext::MiniGameDifficulty::fiesta));
    BattleContext::instance()->InitBotDifficulty(&fiesta);
  });
  Vanish(kClient);

  // Waits for both: a bot in the scene, and that bot standing in the opponent's place.
  ASSERT_TRUE(RunUntil(
      [&] { return Bots(kHost) == 1 && On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->isBot(); }); }));
  const Seen bot = On(kHost, [] { return See(*BattleContext::instance()->GetPlayer(1)); });
  ExpectTakenOver(bot, lost);
  EXPECT_EQ(On(kHost, [] { return BattleContext::instance()->playerCount(); }), 2) << "the lost player's object went";
  EXPECT_NE(On(kHost, [] { return BattleContext::instance()->botDifficulty(); }),
            BattleContext::MiniGameDifficulty::fiesta)
      << "the bot plays at the local player's level";
  // New ids written to the bot must reach the hooks set on the lost player.
  On(kHost, [] {
    MV_NetworkPlayer* substitute = BattleContext::instance()->GetPlayer(1);
    substitute->UpdateBlasonId("bls_Ins_00");
    substitute->UpdateTitleId("tit_Ins_00");
  });
  // On the host a hook runs inside its own write too: each panel hears it, maybe twice.
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  // The list was never cleared, so this also shows that the takeover itself sent the panels
  // nothing.
  EXPECT_EQ(shown, (std::vector<std::string>{"blason bls_Ins_00", "title tit_Ins_00"}));
  EXPECT_FALSE(On(kHost, [] { return BattleContext::instance()->isSubstitution(); }));

  // The running mini-game plays the bot at once.
  harness().RunFor(0.5);
  // Half a second is enough for the bot's score to rise above the one it took over, without a new
  // round starting.
  EXPECT_GT(On(kHost, [] { return BattleContext::instance()->GetPlayer(1)->currentLocalScore(); }), bot.nPredicted);

  FinishBattle(kHost);
  const auto kicks = Calls(kHost, "battle.kickClient");
  ASSERT_EQ(kicks.size(), 1u);
  EXPECT_EQ(qvDicTools::GetValueInt32(kicks[0], "nMiniGameId", -1), nRoundId);
  // The report carries the confirmed score and not the predicted one, which may be higher.
  EXPECT_EQ(qvDicTools::GetValueInt32(kicks[0], "nOpponentScore", -1), lost.nConfirmed);
  EXPECT_EQ(m_standIns[kHost]->nRoundsPlayed(), 3);
  EXPECT_EQ(Calls(kHost, "battle.endBattle").size(), 1u);
  EXPECT_EQ(Calls(kHost, "battle.tellBattleEnded").size(), 1u);
  // Two of the three rounds: the interrupted second one and the third.
  EXPECT_EQ(Calls(kHost, "battle.setScore").size(), 2u) << "the bot's rounds after the loss";
  EXPECT_EQ(Refused(), std::vector<std::string>{});
  const auto& result = On(kHost, [] { return BattleContext::instance()->battleResult(); });
  EXPECT_TRUE(result.bTaken);
  EXPECT_EQ(result.sNames[1], lost.sName);
  // The first round's total and the points taken over both count, and the bot must have added to
  // them.
  EXPECT_GT(result.nPoints[1], lost.nTotal + lost.nPredicted);
}

TEST_F(BattleLossTest, AClientThatLostItsHostHostsAndABotNamedLikeTheHostPlaysToTheEnd) {
  RunIntoSecondRound();
  const Seen former = Freeze(kClient);
  ASSERT_GT(former.nTotal, 0);
  // The battle keeps its backend id across the change of host; it is checked in the report and
  // again at the end.
  const int nBattleId = On(kClient, [] { return BattleContext::instance()->nWebBattleId(); });
  ASSERT_GT(nBattleId, 0);
  Vanish(kHost);

  ASSERT_TRUE(RunUntil([&] { return Bots(kClient) == 1 && Object(kClient, 1) == nullptr; }));
  EXPECT_TRUE(Hosting(kClient));
  // Hosting on the network is not enough: the battle's own rules must see this device as the
  // server too, or nobody would launch the last round.
  EXPECT_TRUE(On(kClient, [] { return BattleContext::instance()->AmITheServer(); }));
  EXPECT_EQ(On(kClient, [] { return BattleContext::instance()->playerCount(); }), 2);
  ExpectTakenOver(On(kClient, [] { return See(*BattleContext::instance()->GetPlayer(1)); }), former);
  EXPECT_EQ(On(kClient, [] { return engine::net::NetworkManager::Current()->matchMaker(); }), nullptr);

  // The device now draws and launches the last round itself, and reports as the host does.
  FinishBattle(kClient);
  const auto changes = Calls(kClient, "battle.changeServer");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(qvDicTools::GetValueInt32(changes[0], "nBattleId", -1), nBattleId);
  EXPECT_EQ(qvDicTools::GetValueInt32(changes[0], "nOpponentScore", -1), former.nConfirmed);
  EXPECT_EQ(m_standIns[kClient]->nRoundsPlayed(), 3);
  // Only the third round is created here; the ids of the first two came from the former host.
  EXPECT_EQ(Calls(kClient, "battle.createMiniGame").size(), 1u);
  EXPECT_EQ(Calls(kClient, "battle.endBattle").size(), 1u);
  EXPECT_EQ(Calls(kClient, "battle.tellBattleEnded").size(), 1u);
  EXPECT_EQ(Refused(), std::vector<std::string>{});
  EXPECT_EQ(On(kClient, [] { return BattleContext::instance()->nWebBattleId(); }), nBattleId);
  EXPECT_EQ(On(kClient, [] { return BattleContext::instance()->battleResult().sNames[1]; }), former.sName);
  EXPECT_EQ(Logged(kClient, engine::LogType::Error, ""), 0u);
}

TEST_F(BattleLossTest, AHostLostWhileTheClientWaitsAtTheRoundsFirstStepLeavesTheClientToPlayTheRound) {
  Connect();
  // Nothing more from the host once the client has entered the second round's mini-game: not its
  // ready step, not the round's backend id.
  ASSERT_TRUE(RunUntil(
      [&] {
        // One round played and a mini-game in the scene means the second round has been entered,
        // though not yet started.
        return m_standIns[kClient]->nRoundsPlayed() == 1 && On(kClient, [] {
                 return !engine::Context::Require().scene().FindObjectsOfType<PlaceholderMiniGame>().empty();
               });
      },
      4000));
  harness().network().SetHold("device0", "device1", true);
  harness().RunFor(1);
  // Makes sure the loss falls into the wait; if the round were already running, the test would
  // prove nothing about it.
  ASSERT_FALSE(On(kClient, Playing)) << "the client waits for the host at the round's first step";
  Vanish(kHost);
  // The bot has to satisfy the ready step that the lost host never answered, or the client would
  // wait until the limit.
  ASSERT_TRUE(RunUntil([&] { return On(kClient, Playing); })) << "the bot is there: the wait is over";
  FinishBattle(kClient);
  EXPECT_EQ(m_standIns[kClient]->nRoundsPlayed(), 3);
  EXPECT_EQ(Calls(kClient, "battle.changeServer").size(), 1u);
  EXPECT_EQ(Calls(kClient, "battle.createMiniGame").size(), 2u)
      << "the round whose id never came from the former host, then the last one";
  // Three rounds, three reports, including the one whose id this device had to create itself.
  EXPECT_EQ(Calls(kClient, "battle.setScoreAndStats").size(), 3u) << "every round reported, under its own id";
  EXPECT_EQ(Calls(kClient, "battle.tellBattleEnded").size(), 1u);
  EXPECT_EQ(Refused(), std::vector<std::string>{});
}

TEST_F(BattleLossTest, AClientSilentAtAReadyStepIsDroppedAndBothFinishAgainstABot) {
  RunIntoSecondRound();
  // The link stays up, but nothing more comes from the client: the host waits at the round's end.
  harness().network().SetHold("device1", "device0", true);
  // Neither scene is cleared in this test, so both games go on and each has to reach the end of
  // its own battle.
  FinishBattle(kHost);
  FinishBattle(kClient);
  // Exactly one entry: the silent client is dropped once and not again at later ready steps.
  EXPECT_EQ(Logged(kHost, engine::LogType::Log, "the link is dropped"), 1u);
  // Each side reports the loss in its own role: the host kicks the client, the client takes over
  // as server.
  EXPECT_EQ(Calls(kHost, "battle.kickClient").size(), 1u);
  EXPECT_EQ(Calls(kClient, "battle.changeServer").size(), 1u);
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(Bots(n), 1u) << n;
    EXPECT_EQ(Calls(n, "battle.tellBattleEnded").size(), 1u) << n;
  }
  EXPECT_EQ(Refused(), std::vector<std::string>{});
}

TEST_F(BattleLossTest, ACutLinkLeavesEachDeviceToFinishAgainstABot) {
  RunIntoSecondRound();
  harness().network().Kill("device0", "device1");
  FinishBattle(kHost);
  FinishBattle(kClient);
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(Bots(n), 1u) << n;
    // The former host goes on hosting and the client starts to, so two separate battles are
    // running from here.
    EXPECT_TRUE(Hosting(n)) << n;
    EXPECT_EQ(Calls(n, "battle.tellBattleEnded").size(), 1u) << n;
  }
  EXPECT_EQ(Calls(kHost, "battle.kickClient").size(), 1u);
  EXPECT_EQ(Calls(kClient, "battle.changeServer").size(), 1u);
  EXPECT_EQ(Refused(), std::vector<std::string>{});
  // The result shows the real opponent's name on each device, although a bot played the last part.
  EXPECT_EQ(On(kHost, [] { return BattleContext::instance()->battleResult().sNames[1]; }), PlayerName(kClient));
  EXPECT_EQ(On(kClient, [] { return BattleContext::instance()->battleResult().sNames[1]; }), PlayerName(kHost));
}

// --- Outside a running battle ---------------------------------------------------------------------

struct GuardCase {
  const char* sName;
  // When true, the battle is played to its end before the session is ended.
  bool bAfterBattle;
  // What ends the session, on which device.
  enum class End { Stop, StopAtTheEnd, Cut } eEnd;
  // The device that ends the session. It makes no difference for Cut, which breaks the link for
  // both.
  int nDevice;
};
// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.sName; }

// Runs the two-device fixture once for each GuardCase.
class BattleLossGuardTest : public BattleLossTest, public ::testing::WithParamInterface<GuardCase> {
 protected:
  void End(const GuardCase& c) {
    switch (c.eEnd) {
      case GuardCase::End::Stop:
        // Used for the client as well: a device that only joined leaves through the same call.
        On(c.nDevice, [] { engine::net::NetworkManager::Current()->StopHost(); });
        break;
      case GuardCase::End::StopAtTheEnd:
        On(c.nDevice, [] {
          MV_NetworkManager* manager = MV_NetworkManager::Current();
          manager->StopBattleSession();
          // With its migration manager gone, a device that left on purpose has nothing to start a
          // takeover with.
          EXPECT_EQ(manager->migrationManager(), nullptr);
        });
        break;
      case GuardCase::End::Cut:
        harness().network().Kill("device0", "device1");
        break;
    }
  }
};

// A takeover belongs to a running battle only. Before the launch and after the end, losing the
// peer must bring neither a bot nor a report, whichever side left and however it did.
TEST_P(BattleLossGuardTest, NoBotAndNoReportWhenThePeerIsLostOutsideARunningBattle) {
  Connect();
  if (GetParam().bAfterBattle) {
    FinishBattle(kHost);
    FinishBattle(kClient);
  } else {
    // Both hold both players; the client's ready step is still to come.
    ASSERT_FALSE(On(kHost, [] { return BattleContext::instance()->isBattleLaunched(); }));
  }
  End(GetParam());
  // Time enough for a wrongly started substitution to show itself before the checks.
  harness().RunFor(2);
  for (int n : {kHost, kClient}) {
    EXPECT_EQ(Bots(n), 0u) << n;
    EXPECT_FALSE(On(n, [] { return BattleContext::instance()->isSubstitution(); })) << n;
  }
  // The client must not become a host in any of the cases, even when it is the host that went.
  EXPECT_FALSE(Hosting(kClient));
  EXPECT_EQ(Calls(kHost, "battle.kickClient").size(), 0u);
  EXPECT_EQ(Calls(kClient, "battle.changeServer").size(), 0u);
  // A host that is still up keeps just its own player, which gives 1; one that has stopped has
  // none left.
  EXPECT_EQ(On(kHost, [] { return BattleContext::instance()->playerCount(); }), Hosting(kHost) ? 1 : 0)
      << "the lost client's object goes";
}

// The same device numbers that On and Calls take; a case stores one of them as its nDevice.
constexpr int kHostDevice = 0;
constexpr int kClientDevice = 1;
using E = GuardCase::End;
// The last argument turns sName into the test's name, so each name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BattleLossGuardTest,
                         ::testing::Values(GuardCase{"TheHostCancelsBeforeTheLaunch", false, E::Stop, kHostDevice},
                                           GuardCase{"TheClientGivesUpBeforeTheLaunch", false, E::Stop, kClientDevice},
                                           GuardCase{"TheLinkIsCutBeforeTheLaunch", false, E::Cut, kHostDevice},
                                           GuardCase{"TheLinkIsCutAfterTheBattle", true, E::Cut, kHostDevice},
                                           GuardCase{"TheHostLeavesAtTheEnd", true, E::StopAtTheEnd, kHostDevice},
                                           GuardCase{"TheClientLeavesAtTheEnd", true, E::StopAtTheEnd, kClientDevice}),
                         [](const auto& info) { return std::string(info.param.sName); });

// --- The substitution on its own ------------------------------------------------------------------

class SubstitutionRoutineTest : public LocalBattle {
 protected:
  // The session exists but does not host yet, which lets a test choose when hosting starts.
  SubstitutionRoutineTest() { m_session = &device().scene().CreateObject("Session").AddComponent<MV_NetworkManager>(); }
  void Substitute() {
    // The null player means there is nobody to replace. The callback only counts, so a test can
    // tell a finished routine from one that is waiting or was given up.
    m_session->StartRoutine(m_session->SubstitudePlayerByBot(nullptr, [this](const auto&) { ++m_nEnded; }));
  }
  std::size_t Bots() {
    std::size_t n = 0;
    for (auto* p : device().scene().FindObjectsOfType<MV_NetworkPlayer>())
      if (p->isBot()) ++n;
    return n;
  }

  MV_NetworkManager* m_session = nullptr;
  // How often a substitution has reported its end.
  int m_nEnded = 0;
};

TEST_F(SubstitutionRoutineTest, ItWaitsUntilThisDeviceHostsAndWithNobodyToReplaceTheBotTakesNothing) {
  Substitute();
  // Without a host the routine has to keep waiting: the substitution is marked as under way, but
  // there is no bot and no end.
  Step(3);
  EXPECT_TRUE(BattleContext::instance()->isSubstitution());
  EXPECT_EQ(Bots(), 0u);
  EXPECT_EQ(m_nEnded, 0);
  StartLocalHost();
  Step(2);
  // Once this device hosts, two frames are enough for the bot to appear and the end to be reported
  // once.
  EXPECT_EQ(m_nEnded, 1);
  ASSERT_EQ(Bots(), 1u);
  ASSERT_NE(Player(1), nullptr);
  EXPECT_TRUE(Player(1)->isBot());
  // With no lost player to copy from, the bot must still have a name.
  EXPECT_FALSE(Player(1)->playerName().empty()) << "a bot of its own";
}

TEST_F(SubstitutionRoutineTest, ABattleResetMeanwhileEndsItWithoutABot) {
  Substitute();
  Step(2);
  // Reset comes while the routine waits for a host. Hosting starts only afterwards, so a routine
  // that had missed the reset would now create its bot.
  BattleContext::instance()->Reset();
  StartLocalHost();
  Step(3);
  EXPECT_EQ(Bots(), 0u);
  // A routine that was given up does not report an end, so whoever waits for the callback is not
  // told of a bot that does not exist.
  EXPECT_EQ(m_nEnded, 0);
  EXPECT_FALSE(BattleContext::instance()->isSubstitution());
}

}  // namespace
}  // namespace battle_test
