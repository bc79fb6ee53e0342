// The versus state between two whole games: the joker phase and its effects, the relaunch, the
// hand-over to the mini-game once per round, callbacks of a state that was left, and the
// interstitial after the battle.
#include <gtest/gtest.h>

#include "account/player/PlayerData.h"
#include "engine/net/NetworkSystem.h"
#include "engine/ui/Text.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/VsHud.h"
#include "flow/round/PlayerHud.h"
#include "flow/states/GameMiniGameState.h"
#include "flow/states/GameVsState.h"
#include "flow/states/GameWaitState.h"
#include "flow/states/StateSupport.h"
#include "tests/flow/WholeBattle.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace {

using whole_battle::WholeBattle;
using Joker = GameItem::JokerType;

// Device indexes in the battle, not player numbers: on the client's device the host is player 1.
constexpr int kHost = 0;
constexpr int kClient = 1;

class GameVsStateTest : public ::testing::Test {
 protected:
  // Bit n of xAvailableGames allows the mini-game whose MiniGames value is n. The jokers and the
  // mask are set before either device plays, so the round already finds them.
  explicit GameVsStateTest(int xAvailableGames = 0xFF) : m_battle(2) {
    for (int n : {kHost, kClient}) {
      const int nUser = m_battle.UserId(n);
      for (int k = 0; k < 3; ++k) {
        // Two of each joker, on the device and on the stand-in's account.
        m_battle.harness().backend().accounts().AddItem(nUser, GameItem::ItemType::Joker, k,
                                                        GameItem::ItemSource::Unknown, 2);
        m_battle.On(n, [k] {
          PlayerData::instance()->inventory().AddItemValue(GameItem::ItemType::Joker, k, 2,
                                                           GameItem::ItemSource::Unknown, false);
        });
      }
      // Taken after the gift, so tests measure what was spent without knowing how many jokers an
      // account starts with.
      m_jokersBefore[n] = Jokers(n);
      m_battle.On(n, [xAvailableGames] {
        PlayerData::instance()->DeserializeDatas("xAvailableGame:" + std::to_string(xAvailableGames));
      });
    }
  }
  // Both devices meet; runs until both are in the first round's versus state.
  void Meet(double fLatency = 0) {
    m_battle.harness().network().SetLatency(fLatency);
    // Created before either device plays, so the counts cover the traffic from the first
    // connection on.
    m_wire = std::make_unique<battle_test::WireLog>(m_battle.harness().network(), "device0", "device1");
    m_battle.Play(kHost);
    // The second device plays only once the first one hosts; this fixes the roles that kHost and
    // kClient stand for.
    ASSERT_TRUE(m_battle.RunUntil(
        [&] { return m_battle.On(kHost, [] { return engine::net::NetworkSystem::Current().isHosting(); }); }));
    m_battle.Play(kClient);
    ASSERT_TRUE(m_battle.RunUntil([&] { return m_battle.VsState(kHost) && m_battle.VsState(kClient); }));
  }
  // Runs until the device's joker choice opens in the round's versus state.
  bool RunToJokerChoice(int n) {
    // The state is fetched anew at each check, because the device may not be in a versus state yet
    // or may have moved to another one.
    return m_battle.RunUntil([&] {
      const auto vs = m_battle.VsState(n);
      return vs && vs->bJokerChoiceOpen();
    });
  }
  // The assertion ends only this helper, not the calling test, so a missing state is reported here
  // while the test goes on.
  void Tap(int n, Joker joker) {
    const auto vs = m_battle.VsState(n);
    ASSERT_NE(vs, nullptr);
    m_battle.On(n, [&] { vs->OnJoker(joker); });
  }
  int Multiplier(int n) {
    return m_battle.On(n, [] { return BattleContext::instance()->battleMultiplier(); });
  }
  // Runs until both devices play the round's mini-game; the multipliers then.
  std::pair<int, int> RunToMiniGame() {
    // -1 means the device has not reached the mini-game. The devices may get there in different
    // frames, so each multiplier is read once, on the first check that finds the device there:
    // {-1, -1} may become {4, -1} and then {4, 4}. If the run gives up first, the -1 stays and
    // fails the caller's comparison.
    std::pair<int, int> multipliers{-1, -1};
    EXPECT_TRUE(m_battle.RunUntil([&] {
      for (int n : {kHost, kClient})
        if (m_battle.StateName(n) == "GameMiniGameState" && (n == kHost ? multipliers.first : multipliers.second) < 0)
          (n == kHost ? multipliers.first : multipliers.second) = Multiplier(n);
      return multipliers.first >= 0 && multipliers.second >= 0;
    }));
    return multipliers;
  }
  // One inner vector for each user.useJoker call the device made, with the counts in joker order:
  // {{1, 0, 0}} is a single call that spent one DoublePoint. A call without the list still adds an
  // empty vector, and an entry that is no integer becomes -1, so neither can pass for a correct
  // report.
  std::vector<std::vector<int>> JokerUses(int n) {
    std::vector<std::vector<int>> out;
    for (const auto& call : m_battle.harness().backendCalls()) {
      if (call.nDevice != n || call.sMethod != "user.useJoker") continue;
      std::vector<int> counts;
      const qvJsonObjectPtr params = qvJSON::Deserialize(call.sParams).AsObject();
      if (const qvJsonListPtr list = qvDicTools::GetValueList(params, "jokerUse"))
        for (const auto& v : *list) counts.push_back(v.AsInteger() != nullptr ? static_cast<int>(*v.AsInteger()) : -1);
      out.push_back(counts);
    }
    return out;
  }

  // The jokers of each kind in the device's own inventory, in the same order as Jokers, so the two
  // can be compared directly.
  std::vector<int> LocalJokers(int n) {
    return m_battle.On(n, [] {
      std::vector<int> out;
      for (int k = 0; k < 3; ++k)
        out.push_back(PlayerData::instance()->inventory().GetItemValue(GameItem::ItemType::Joker, k));
      return out;
    });
  }
  // The jokers of each kind on the device's account at the stand-in.
  std::vector<int> Jokers(int n) {
    std::vector<int> out;
    for (int k = 0; k < 3; ++k)
      out.push_back(
          m_battle.harness().backend().accounts().ItemTotal(m_battle.UserId(n), GameItem::ItemType::Joker, k));
    return out;
  }

  // Declared before m_wire, so the wire log, which is built on this battle's network, is destroyed
  // first.
  WholeBattle m_battle;
  std::unique_ptr<battle_test::WireLog> m_wire;
  std::vector<int> m_jokersBefore[2];
};

// Each DoublePoint doubles the multiplier: 1 becomes 2, then 4, and both devices must agree on it.
TEST_F(GameVsStateTest, TwoDoublePointsMakeFourOnBothDevices) {
  Meet();
  ASSERT_TRUE(RunToJokerChoice(kHost));
  ASSERT_TRUE(RunToJokerChoice(kClient));
  Tap(kHost, Joker::DoublePoint);
  Tap(kClient, Joker::DoublePoint);
  // A second tap before the host's echo sends nothing more.
  Tap(kClient, Joker::DoublePoint);
  // Read before any further frame runs, so the count comes from the client's own bookkeeping and
  // not from the host's answer.
  EXPECT_EQ(m_battle.VsState(kClient)->nUsedJoker(Joker::DoublePoint), 1);
  EXPECT_EQ(RunToMiniGame(), std::make_pair(4, 4));
  // Only the client's first tap crosses the wire as this command; the host's own joker adds none.
  EXPECT_EQ(m_wire->Count("CmdPlayJoker"), 1u);
  for (int n : {kHost, kClient}) EXPECT_EQ(JokerUses(n), (std::vector<std::vector<int>>{{1, 0, 0}})) << n;
}

TEST_F(GameVsStateTest, ARelaunchAfterTheOthersDoublePointCancelsItAndStaysCharged) {
  Meet();
  ASSERT_TRUE(RunToJokerChoice(kHost));
  ASSERT_TRUE(RunToJokerChoice(kClient));
  Tap(kHost, Joker::DoublePoint);
  // Waits until the host's joker has taken effect on the client, so the relaunch surely comes
  // after it.
  ASSERT_TRUE(m_battle.RunUntil([&] { return Multiplier(kClient) == 2; }));
  Tap(kClient, Joker::Relaunch);
  // The roulette spins again and a second joker phase opens on both devices.
  ASSERT_TRUE(m_battle.RunUntil([&] {
    const auto h = m_battle.VsState(kHost);
    const auto c = m_battle.VsState(kClient);
    return h && c && h->nJokerPhases() == 2 && c->nJokerPhases() == 2;
  }));
  // One selection for the first draw and one for the relaunch.
  EXPECT_EQ(m_wire->Count("RpcSelectMiniGame"), 2u);
  // The multiplier had reached 2 and is back at 1, so the relaunch took the DoublePoint away on
  // both sides.
  EXPECT_EQ(RunToMiniGame(), std::make_pair(1, 1));
  EXPECT_TRUE(JokerUses(kHost).empty()) << "the DoublePoint was given back";
  EXPECT_EQ(JokerUses(kClient), (std::vector<std::vector<int>>{{0, 1, 0}}));
  // The stand-in's accounts: one relaunch spent, nothing else; the devices' inventories agree.
  m_battle.harness().Steps(10);
  std::vector<int> spent = Jokers(kClient);
  // Turns what is left into what was spent, kind by kind: a relaunch count that fell from n to n -
  // 1 gives 1.
  for (int k = 0; k < 3; ++k) spent[k] = m_jokersBefore[kClient][k] - spent[k];
  EXPECT_EQ(spent, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(Jokers(kHost), m_jokersBefore[kHost]);
  for (int n : {kHost, kClient}) EXPECT_EQ(LocalJokers(n), Jokers(n)) << n;
}

// With a single bit set in the mask, the second draw has to give the same mini-game as the first.
class SingleMiniGameTest : public GameVsStateTest {
 protected:
  SingleMiniGameTest() : GameVsStateTest(1 << static_cast<int>(MiniGames::Picking)) {}
};

TEST_F(SingleMiniGameTest, ARelaunchThatDrawsTheSameMiniGameAgainStillGoesOn) {
  // The latency keeps the two devices apart in time while the repeated draw travels between them.
  Meet(0.15);
  ASSERT_TRUE(RunToJokerChoice(kClient));
  Tap(kClient, Joker::Relaunch);
  EXPECT_EQ(RunToMiniGame(), std::make_pair(1, 1));
  EXPECT_EQ(m_wire->Count("RpcSelectMiniGame"), 2u);
  auto& games = dynamic_cast<battle_test::PlaceholderMiniGameManager&>(*m_battle.harness().miniGameManager(kClient));
  // Two selections were sent, yet the client made the game's controller only once.
  EXPECT_EQ(games.instantiated(), std::vector<MiniGames>{MiniGames::Picking});
  EXPECT_EQ(m_battle.harness().CountLogged(kHost, engine::LogType::Log, "did not answer"), 0u);
}

TEST_F(GameVsStateTest, EachStepOfTheRoundRunsOnceHoweverOftenItIsCalled) {
  Meet();
  ASSERT_TRUE(RunToJokerChoice(kHost));
  ASSERT_TRUE(RunToJokerChoice(kClient));
  // Holding the state keeps this very object callable even after its device has moved on, and the
  // repeated calls below must all reach the same one.
  const auto host = m_battle.VsState(kHost);
  // The bar closes, and a late joker makes it close a second time.
  m_battle.On(kHost, [&] {
    host->OnEndJokerChoice();
    host->OnEndJokerChoice();
  });
  m_battle.On(kClient, [&] { m_battle.VsState(kClient)->OnEndJokerChoice(); });
  ASSERT_TRUE(m_battle.RunUntil([&] { return host->bEndAnimationDone(); }));
  // Repeats later steps by hand once the closing animation is done. The counts below show that the
  // repeats add no second launch message, no second ready report and no second controller.
  m_battle.On(kHost, [&] {
    host->ApplyJokerChoice();
    host->OnEndTransitionIn();
  });
  RunToMiniGame();
  EXPECT_EQ(m_wire->Count("RpcLaunchMiniGame"), 1u);
  EXPECT_EQ(m_battle.harness().CountLogged(kHost, engine::LogType::Log, "client said ready : endJoker"), 1u);
  auto& games = dynamic_cast<battle_test::PlaceholderMiniGameManager&>(*m_battle.harness().miniGameManager(kHost));
  EXPECT_EQ(games.instantiated().size(), 1u);
}

TEST_F(GameVsStateTest, AStateLeftForTheWaitStateNeitherClosesTheCurtainNorLaunches) {
  Meet();
  ASSERT_TRUE(RunToJokerChoice(kHost));
  // This pointer keeps the left state alive, so its pending callbacks still have an object to
  // reach; the test shows that they then do nothing.
  const auto host = m_battle.VsState(kHost);
  m_battle.On(kHost, [&] { host->OnEndJokerChoice(); });
  m_battle.On(kClient, [&] { m_battle.VsState(kClient)->OnEndJokerChoice(); });
  // Inside the half second before the curtain, a backend failure takes the host away.
  ASSERT_TRUE(m_battle.RunUntil([&] { return !host->bJokerChoiceOpen(); }));
  m_battle.harness().Steps(2);
  m_battle.On(kHost, [] { ChangeGameState(std::make_shared<GameWaitState>()); });
  // Gives the delayed curtain and launch ample time to come due, so their absence below means they
  // were dropped and are not just late.
  m_battle.harness().Steps(90);
  EXPECT_EQ(m_battle.StateName(kHost), "GameWaitState");
  EXPECT_FALSE(host->bEndAnimationDone());
  EXPECT_EQ(m_wire->Count("RpcLaunchMiniGame"), 0u);
  EXPECT_TRUE(m_battle.On(kHost, [] { return !IsBattleRunning(); }));
}

TEST_F(GameVsStateTest, ABattleRunsOnlyBetweenTheLaunchAndItsResult) {
  EXPECT_FALSE(m_battle.On(kHost, [] { return IsBattleRunning(); })) << "in the hub";
  Meet();
  for (int n : {kHost, kClient}) EXPECT_TRUE(m_battle.On(n, [] { return IsBattleRunning(); })) << n;
  // The larger limit leaves room for the whole battle, since the result is taken only at its end.
  ASSERT_TRUE(m_battle.RunUntil(
      [&] { return m_battle.On(kHost, [] { return BattleContext::instance()->battleResult().bTaken; }); }, 20000));
  EXPECT_FALSE(m_battle.On(kHost, [] { return IsBattleRunning(); })) << "behind the final result";
}

TEST_F(GameVsStateTest, TheIntroShowsBothPlayersThenLeavesTheRoundScreenItsHooks) {
  Meet();
  ASSERT_TRUE(m_battle.RunUntil([&] {
    const auto vs = m_battle.VsState(kClient);
    return vs && vs->bIsInit();
  }));
  // The client's own copy of the host's player; the hooks checked below are those bound on the
  // client's device.
  MV_NetworkPlayer* host = m_battle.On(kClient, [] { return BattleContext::instance()->GetPlayer(1); });
  ASSERT_NE(host, nullptr);
  // The intro plays: its panels follow the players' identities.
  EXPECT_TRUE(m_battle.VsState(kClient)->bIsPlayingIntro());
  EXPECT_TRUE(host->m_onChangeBlasonDlg);
  EXPECT_TRUE(host->m_onChangeTitleDlg);
  m_battle.On(kClient, [&] {
    const auto* vs = HudManager::instance()->GetHud<VsHud>(GameHudType::vs);
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(vs->playerHud(1), nullptr);
    // Looks for the name inside the text, so the panel may show more around it.
    EXPECT_NE(vs->playerHud(1)->playerName()->text().find(host->playerName()), std::string::npos);
  });
  // The hidden versus screen marks the end of the intro, when its hooks must be gone.
  ASSERT_TRUE(m_battle.RunUntil(
      [&] { return !m_battle.On(kClient, [] { return HudManager::instance()->IsHudShown(GameHudType::vs); }); }));
  // Its end unbinds its own hooks and keeps those the round screen bound under it.
  EXPECT_FALSE(host->m_onChangeBlasonDlg);
  EXPECT_FALSE(host->m_onChangeTitleDlg);
  EXPECT_TRUE(host->m_onChangeNameDlg);
  EXPECT_TRUE(host->m_onUpdateTotalScoreDlg);
}

// The base constructor still hands out jokers, so a bar that stays away is due to the missing
// right and not to an empty inventory.
class NoJokerRightTest : public GameVsStateTest {
 protected:
  NoJokerRightTest() {
    // New players: below the joker level and before the first joker's tutorial.
    for (int n : {kHost, kClient})
      m_battle.On(n, [] {
        PlayerData::instance()->DeserializeDatas("xTutoMask:0");
        PlayerData::instance()->levelInfos().SetupLevel(1);
      });
  }
};

TEST_F(NoJokerRightTest, WithoutAJokerRightTheRoundGoesFromTheRouletteToTheMiniGameWithoutABar) {
  Meet();
  bool bBarOpened = false;
  // -1 means not seen yet; each time is stored once, at the first frame that shows the event.
  double fJokerReady = -1, fMiniGame = -1;
  // The callback holds this test's locals by reference, so frames may run only while the test body
  // does.
  m_battle.OnEachFrame([&] {
    const double fNow = m_battle.On(kHost, [] { return engine::Context::Require().time().time(); });
    // Noted before the early return below, because the device may have no versus state left once
    // the mini-game has begun.
    if (fMiniGame < 0 && m_battle.StateName(kHost) == "GameMiniGameState") fMiniGame = fNow;
    const auto vs = m_battle.VsState(kHost);
    if (!vs) return;
    bBarOpened = bBarOpened || vs->bJokerChoiceOpen();
    // The joker phase is counted even when no bar opens, which makes it a usable starting point
    // for the delay.
    if (fJokerReady < 0 && vs->nJokerPhases() > 0) fJokerReady = fNow;
  });
  RunToMiniGame();
  EXPECT_FALSE(bBarOpened);
  // Half a second after the joker step, then the curtain's closing, and the game begins.
  EXPECT_GE(fMiniGame - fJokerReady, GameVsState::kGoToMiniGameDelay);
  // The extra second is the room left for the curtain to close.
  EXPECT_LT(fMiniGame - fJokerReady, GameVsState::kGoToMiniGameDelay + 1.0);
  std::vector<std::string> ready;
  // Keeps only the bracketed part of each line, so the steps are compared by value and order
  // without the text before them.
  for (const auto& line : m_wire->With("C>H CMD CmdSetReady")) ready.push_back(line.substr(line.find('[')));
  EXPECT_EQ(ready, (std::vector<std::string>{"[01]", "[02]", "[03]", "[06]"})) << "no endJoker step";
  EXPECT_TRUE(JokerUses(kHost).empty());
}

// Calls the go-to-versus hook directly from two states: the wait state refuses it with a warning
// and stays, while the mini-game state lets the change happen.
TEST(VersusHookTest, TheVersusStateFollowsOnlyMatchMakingOrAMiniGame) {
  WholeBattle battle(1);
  battle.On(kHost, [] {
    // A mini-game's end that comes after a backend failure took the game to the wait state.
    ChangeGameState(std::make_shared<GameWaitState>());
    BattleContext::instance()->m_onGoToVsState();
  });
  EXPECT_EQ(battle.StateName(kHost), "GameWaitState");
  EXPECT_EQ(battle.harness().CountLogged(kHost, engine::LogType::Warning, "No versus state from GameWaitState"), 1u);
  battle.On(kHost, [] {
    ChangeGameState(std::make_shared<GameMiniGameState>());
    BattleContext::instance()->m_onGoToVsState();
  });
  EXPECT_EQ(battle.StateName(kHost), "GameVsState");
}

// --- The interstitial after a battle ------------------------------------------------------------

struct AdvertCase {
  // Also becomes the test's name suffix, so it must be unique and hold only characters allowed in
  // a test name.
  const char* sName;
  bool bReady;
  bool bFreeAds;
  const char* sTutorial;
  bool bShown;
};
// GoogleTest finds this by argument lookup and prints the case's name in failure messages in place
// of its raw bytes.
void PrintTo(const AdvertCase& c, std::ostream* os) { *os << c.sName; }

class InterstitialTest : public ::testing::TestWithParam<AdvertCase> {};

TEST_P(InterstitialTest, TheWayBackToTheHubShowsItOnlyWhenDue) {
  const AdvertCase& c = GetParam();
  WholeBattle battle(1);
  auto& adverts = battle.Adverts(kHost);
  // Set before the state runs its quit step, which is where the advert is shown or skipped.
  adverts.SetReady("video", c.bReady);
  battle.On(kHost, [&] {
    PlayerData::instance()->freeAds(c.bFreeAds);
    PlayerData::instance()->DeserializeDatas(std::string("sTutoId:") + c.sTutorial);
    // The curtain closed behind the final result.
    std::make_shared<GameVsState>()->OnEndTransitionQuit();
  });
  // The way back ends in the hub in each case, whether or not the advert was shown.
  EXPECT_EQ(battle.StateName(kHost), "GameMainPlaceState");
  const auto& calls = adverts.calls();
  // An exact count, so an advert shown twice fails as well.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Show:video"), c.bShown ? 1 : 0);
}

// The first row is the one case where the advert is due. The others each change a single condition
// of it, so a failing row points at the check that broke.
INSTANTIATE_TEST_SUITE_P(Cases, InterstitialTest,
                         ::testing::Values(AdvertCase{"Due", true, false, "", true},
                                           AdvertCase{"NotReady", false, false, "", false},
                                           AdvertCase{"FreeOfAdverts", true, true, "", false},
                                           AdvertCase{"DuringTheTutorial", true, false, "TUTO2_001", false}),
                         [](const auto& info) { return std::string(info.param.sName); });

}  // namespace
