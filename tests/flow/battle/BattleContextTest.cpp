/*
 * Checks the rules BattleContext keeps for a battle: who is registered, who wins or leads, when
 * all are ready, how many rounds are played, how a duel is named and what a reset clears. A test
 * usually adds player objects to the scene, lets a step start them so that they register, then
 * questions the one shared context returned by instance(). Order of registration gives the index,
 * and index 0 is the player whose side the context takes. Tests that loop over cases call Reset
 * where players or settings would otherwise carry over from one case to the next.
 */
#include <gtest/gtest.h>

#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "flow/battle/BattleContext.h"
#include "tests/flow/battle/BattleTestHelpers.h"
#include "tests/testing/Testing.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using P = MV_NetworkPlayer;
using Ready = P::readyState;
using battle_helpers::Identity;

// Player objects outside any session: each registers when it starts, as a remote player.
class BattleContextTest : public testing_support::DeviceTest {
 protected:
  // The templates must be in the catalogue before AddPlayer can instantiate PLAYER_TEMPLATE.
  BattleContextTest() {
    P::RegisterTemplates(device().catalogue());
    PlayerData::instance()->Load();
  }

  // The bot flag and identity are set before the step, because the step starts the object and so
  // registers it; the context then sees a player already filled in. Calling this twice gives
  // indices 0 and 1 in call order.
  P* AddPlayer(bool bBot = false, const Identity& id = {}) {
    P* player = scene().Instantiate(P::PLAYER_TEMPLATE)->GetComponent<P>();
    player->isBot(bBot);
    battle_helpers::SetIdentity(*player, id);
    Step();
    return player;
  }
  std::shared_ptr<BattleContext> battle() { return BattleContext::instance(); }
};

// Indices are positions in the list, not lasting ids: once a is destroyed, b moves from 1 to 0.
// Indices outside the list, -1 included, give null.
TEST_F(BattleContextTest, PlayersRegisterWhenTheyStartAndLeaveWhenDestroyed) {
  EXPECT_EQ(battle()->GetPlayer(0), nullptr);
  P* a = AddPlayer();
  P* b = AddPlayer();
  EXPECT_EQ(battle()->playerCount(), 2);
  EXPECT_EQ(battle()->GetPlayer(0), a);
  EXPECT_EQ(battle()->GetPlayer(1), b);
  EXPECT_EQ(battle()->GetPlayer(2), nullptr);
  EXPECT_EQ(battle()->GetPlayer(-1), nullptr);
  // A null must be ignored: the count below drops from 2 to 1 through the destruction of a alone.
  battle()->UnRegisterPlayer(nullptr);
  scene().Destroy(a->gameObject());
  Step();
  EXPECT_EQ(battle()->playerCount(), 1);
  EXPECT_EQ(battle()->GetPlayer(0), b);
  EXPECT_FALSE(battle()->AmITheServer());
  EXPECT_EQ(battle()->SpawnElement(P::BOT_TEMPLATE), nullptr) << "nobody here hosts";
  EXPECT_EQ(battle()->BadPlayerNumberErrorMessage(), "battle have 1 players register 1 ");
}

TEST_F(BattleContextTest, AWinNeedsStrictlyMorePointsAndATieIsADefeatOnBothDevices) {
  // Totals exclude the running round, so a battle is judged on total plus round. bWin and
  // bRoundWin are what the first player's device must answer.
  struct Case {
    int nTotal0, nRound0, nTotal1, nRound1;
    bool bWin, bRoundWin;
  };
  // In the third case 10+5 against 12+3 is 15 all, so nobody wins the battle, yet 5 beats 3 and
  // takes the round. In {30, 0, 0, 29} it is the reverse: 30 beats 29 overall while the round is
  // lost 0 to 29.
  const Case cases[] = {
      {0, 0, 0, 0, false, false},     {10, 0, 0, 10, false, false}, {10, 5, 12, 3, false, true},
      {10, 6, 12, 3, true, true},     {0, 1, 0, 0, true, true},     {30, 0, 0, 29, true, false},
      {40, 40, 40, 40, false, false},
  };
  for (const Case& c : cases) {
    // The same battle seen from both devices: each sees itself as player 0.
    for (bool bMirror : {false, true}) {
      // Drops the previous pair, so that the next player added gets index 0 again.
      battle()->Reset();
      const Identity me{"me", 0xFF, bMirror ? c.nTotal1 : c.nTotal0, bMirror ? c.nRound1 : c.nRound0};
      const Identity other{"other", 0xFF, bMirror ? c.nTotal0 : c.nTotal1, bMirror ? c.nRound0 : c.nRound1};
      AddPlayer(false, me);
      AddPlayer(false, other);
      const int nGap = (c.nTotal0 + c.nRound0) - (c.nTotal1 + c.nRound1);
      const bool bTie = nGap == 0;
      const bool bRoundTie = c.nRound0 == c.nRound1;
      // The mirrored device wins exactly when the first one neither won nor tied. Negating bWin
      // alone would turn a tie into a win on the second device.
      EXPECT_EQ(battle()->IsPlayerWinner(), bMirror ? (!c.bWin && !bTie) : c.bWin) << c.nTotal0 << " " << bMirror;
      EXPECT_EQ(battle()->IsMiniGamePlayerWinner(), bMirror ? (!c.bRoundWin && !bRoundTie) : c.bRoundWin);
      EXPECT_EQ(battle()->GetPlayerGap(), bMirror ? -nGap : nGap);
    }
  }
  // Alone, the player wins and the bot test holds.
  battle()->Reset();
  AddPlayer(false, {"me", 0xFF, 0, 0});
  EXPECT_TRUE(battle()->IsPlayerWinner());
  EXPECT_TRUE(battle()->IsMiniGamePlayerWinner());
  // The gap is 0 here although the player wins, so a missing opponent is not handled as a tie at 0
  // points.
  EXPECT_EQ(battle()->GetPlayerGap(), 0);
  EXPECT_TRUE(battle()->IsBotGame());
}

TEST_F(BattleContextTest, TheLeaderIsTheUniqueBestScoreOrATie) {
  // nLeader is the index of the best score, or -1 when the best score is shared. With nobody
  // registered the answer is 0, not -1.
  struct Case {
    std::vector<int> scores;
    int nLeader;
  };
  // Only a tie at the top counts: {7, 7, 9} has leader 2 despite the two sevens, while {9, 7, 9}
  // has none.
  const Case cases[] = {
      {{}, 0}, {{0}, 0}, {{0, 0}, -1}, {{4, 4}, -1}, {{5, 4}, 0}, {{4, 5}, 1}, {{7, 7, 9}, 2}, {{9, 7, 9}, -1},
  };
  for (const Case& c : cases) {
    battle()->Reset();
    for (int nScore : c.scores) {
      P* p = AddPlayer();
      // Both scores get the same value, so the local and the confirmed question must give the same
      // leader.
      p->SetLocalCurrentScore(nScore);
      p->UpdateCurrentScore(nScore);
    }
    for (bool bLocal : {true, false}) EXPECT_EQ(battle()->GetLeader(bLocal), c.nLeader) << c.scores.size();
  }
  // Predicted and confirmed scores are told apart.
  battle()->Reset();
  P* a = AddPlayer();
  P* b = AddPlayer();
  // Each player leads in one kind of score only: a has 3 predicted points and b has 3 confirmed
  // ones, so mixing the two would show up as a tie or a wrong leader.
  a->SetLocalCurrentScore(3);
  b->UpdateCurrentScore(3);
  EXPECT_EQ(battle()->GetLeader(true), 0);
  EXPECT_EQ(battle()->GetLeader(false), 1);
}

TEST_F(BattleContextTest, EverybodyIsReadyWhenAllShowTheStateOrABotPlays) {
  P* a = AddPlayer();
  // A lone player already counts as a bot game, yet is not ready: the shortcut for bots needs a
  // second player who is a bot.
  EXPECT_FALSE(battle()->IsEveryBodyReady(Ready::none)) << "alone";
  EXPECT_TRUE(battle()->IsBotGame());
  P* b = AddPlayer();
  EXPECT_FALSE(battle()->IsBotGame());
  EXPECT_TRUE(battle()->IsEveryBodyReady(Ready::none));
  a->ChangeReadyState(static_cast<std::uint8_t>(Ready::rouletteReady));
  EXPECT_FALSE(battle()->IsEveryBodyReady(Ready::rouletteReady));
  b->ChangeReadyState(static_cast<std::uint8_t>(Ready::rouletteReady));
  EXPECT_TRUE(battle()->IsEveryBodyReady(Ready::rouletteReady));
  // The state must match the one asked for; two players at rouletteReady do not pass for
  // jokerReady.
  EXPECT_FALSE(battle()->IsEveryBodyReady(Ready::jokerReady));
  b->isBot(true);
  EXPECT_TRUE(battle()->IsEveryBodyReady(Ready::jokerReady)) << "a battle against a bot never waits";
  EXPECT_TRUE(battle()->IsBotGame());
  EXPECT_FALSE(battle()->IsBattleWithJoker());
  // The last value gives a the joker right, and that is enough although b has none.
  battle_helpers::SetIdentity(*a, {"a", 0xFF, 0, 0, true});
  EXPECT_TRUE(battle()->IsBattleWithJoker());
}

TEST_F(BattleContextTest, TheBotDifficultyOfARound) {
  using D = BattleContext::MiniGameDifficulty;
  EXPECT_EQ(battle()->botDifficulty(), D::easy) << "no list";
  // The list holds one difficulty per round, 2 for hard and 1 for medium. Past its end the last
  // entry goes on, so rounds 2 and 8 are still medium.
  const std::vector<int> list = {2, 1};
  battle()->InitBotDifficulty(&list);
  const std::pair<int, D> rounds[] = {{0, D::hard}, {1, D::medium}, {2, D::medium}, {8, D::medium}};
  for (const auto& [nRound, eDifficulty] : rounds) {
    battle()->currentRound(nRound);
    EXPECT_EQ(battle()->botDifficulty(), eDifficulty) << nRound;
  }
  // An empty list has no last entry to repeat and must fall back to easy, as with no list at all.
  const std::vector<int> none;
  battle()->InitBotDifficulty(&none);
  EXPECT_EQ(battle()->botDifficulty(), D::easy);
}

// The rounds of a new battle: the tutorial step's count, then one round per mini-game whose
// first-play tutorial is pending (not in a duel), then a party's count, kept within 1..9.
TEST_F(BattleContextTest, TheRoundCountFollowsTheTutorialThePendingTutorialsAndTheParty) {
  // THREE has no roundCount and so takes the default of 3, while ZERO asks for a count below the
  // minimum.
  TutorialManager::LoadXml(R"(<TUTORIALS><TUTORIAL sId="ONE" roundCount="1"/><TUTORIAL sId="THREE"/>
    <TUTORIAL sId="ZERO" roundCount="0"/></TUTORIALS>)");
  struct Case {
    const char* sName;
    const char* sTuto;
    int xAvailable, xTutoDone;
    bool bDuel;
    const char* sPartyRounds;  // null: no party
    int nRounds;
  };
  // Pending tutorials are the bits in xAvailable but not in xTutoDone: 0x07 without 0x01 leaves
  // two bits, so two rounds. A duel ignores them and keeps 3. A party's count replaces them,
  // giving 5, and one that cannot be read leaves 3.
  const Case cases[] = {
      {"nothing special", "", 0x03, 0x03, false, nullptr, 3},
      {"tutorial step of one round", "ONE", 0x03, 0x03, false, nullptr, 1},
      {"a step of three, two tutorials pending", "THREE", 0x07, 0x01, false, nullptr, 2},
      {"two pending in a duel", "", 0x07, 0x01, true, nullptr, 3},
      {"a step of zero rounds", "ZERO", 0x03, 0x03, false, nullptr, 1},
      {"a party of five", "", 0x07, 0x01, false, "5", 5},
      {"a party of none", "", 0x03, 0x03, false, "0", 1},
      {"a party of fifty", "", 0x03, 0x03, false, "50", 9},
      {"a party of minus two", "", 0x03, 0x03, false, "-2", 1},
      {"a party count that is no number", "", 0x03, 0x03, false, "many", 3},
  };
  for (const Case& c : cases) {
    battle()->Reset();
    // A party counts only once the first-time tutorial is over.
    battle_helpers::SetAccount(c.sPartyRounds ? "" : c.sTuto, c.xAvailable, c.xTutoDone);
    if (c.sPartyRounds)
      battle_helpers::RunParty("champion", std::string("roundCount=\"") + c.sPartyRounds + "\"");
    else
      PartyManager::instance()->SetupParty(party_testing::JsonList("[]"));
    // This has to follow the Reset above, which clears the duel.
    if (c.bDuel) battle()->SetDuelInfo(true, 1, 2);
    EXPECT_EQ(battle()->ComputeRoundCount(), c.nRounds) << c.sName;
  }
  // The host's count as it reaches the other device is kept within bounds too.
  const std::pair<int, int> counts[] = {{3, 3}, {1, 1}, {9, 9}, {0, 1}, {-4, 1}, {10, 9}, {2147483647, 9}};
  // The largest int must come out as 9 like any other count above the range.
  for (const auto& [nAsked, nKept] : counts) {
    battle()->SetClientInfos(nAsked);
    EXPECT_EQ(battle()->roundCount(), nKept) << nAsked;
  }
}

TEST_F(BattleContextTest, BothDevicesOfADuelNameItsPrivateMatchAlike) {
  struct Case {
    int nOwnId;
    bool bHost;
    int nOpponentId;
    int nDuelId;
    const char* sName;
  };
  // The host's id always comes first: the host 12 puts its own id in front, and the guest 34 puts
  // its opponent's, so both get #12#34#. The duel id serves as password. An unknown opponent, -1,
  // is written as it stands.
  const Case cases[] = {
      {12, true, 34, 77, "#12#34#"},
      {34, false, 12, 77, "#12#34#"},
      {5, true, -1, 0, "#5#-1#"},
  };
  for (const Case& c : cases) {
    PlayerData::instance()->nPlayerId(c.nOwnId);
    battle()->SetDuelInfo(c.bHost, c.nDuelId, c.nOpponentId);
    EXPECT_TRUE(battle()->isFriendDuel());
    EXPECT_EQ(battle()->ComputeDuelName(), c.sName);
    EXPECT_EQ(battle()->ComputeDuelPassword(), std::to_string(c.nDuelId));
  }
  battle()->isInDuelRequestProcess(true);
  battle()->ClearDuelRequest();
  EXPECT_FALSE(battle()->isFriendDuel());
  EXPECT_FALSE(battle()->isInDuelRequestProcess());
}

// Values are first moved off their defaults, so that a field the reset forgets fails its check
// below. When BattleContext gains a field that belongs to one battle, add it to both halves.
TEST_F(BattleContextTest, AResetLeavesNothingOfTheBattleButTheChampionDraw) {
  AddPlayer(true);
  auto b = battle();
  b->SetDuelInfo(true, 9, 8);
  b->currentRound(2);
  b->SetClientInfos(5);
  b->isPracticeGame(true);
  b->isInstructor(true);
  b->isSpecialBot(true);
  b->isSubstitution(true);
  b->isBalancingDebug(true);
  b->nWebBattleId(41);
  b->nWebMiniGameId(42);
  b->battleMultiplier(4);
  b->isMiniGameEqualizer(true);
  b->leaderBoardStatus(BattleContext::LeaderBoardStatus::valid);
  b->SetSelectedMiniGame(true, MiniGames::SnowArena);
  const std::vector<int> list = {2};
  b->InitBotDifficulty(&list);
  b->nBattleChampionRnd(17);
  EXPECT_TRUE(b->MarkBattleLaunched());
  b->MarkVsLaunched();
  b->InitBattleInfos();
  const std::uint64_t nGeneration = b->battleGeneration();

  b->Reset();
  // Exactly one step per reset, so a generation number kept from before no longer matches
  // afterwards.
  EXPECT_EQ(b->battleGeneration(), nGeneration + 1);
  EXPECT_EQ(b->playerCount(), 0);
  EXPECT_FALSE(b->isFriendDuel());
  EXPECT_FALSE(b->isFriendDuelHost());
  EXPECT_EQ(b->nFriendDuelId(), -1);
  EXPECT_EQ(b->nFriendDuelOpponentId(), -1);
  EXPECT_EQ(b->currentRound(), 0);
  EXPECT_EQ(b->roundCount(), 3);
  EXPECT_FALSE(b->isPracticeGame()) << "a practice game must not make the next battle one";
  EXPECT_FALSE(b->isInstructor());
  EXPECT_FALSE(b->isSpecialBot());
  EXPECT_FALSE(b->isSubstitution());
  EXPECT_FALSE(b->isBalancingDebug());
  EXPECT_FALSE(b->isPartyGame());
  EXPECT_EQ(b->nWebBattleId(), 0);
  EXPECT_EQ(b->nWebMiniGameId(), 0) << "a late round id must not be reported under the next battle";
  EXPECT_EQ(b->battleMultiplier(), 1);
  EXPECT_FALSE(b->isMiniGameEqualizer());
  EXPECT_EQ(b->leaderBoardStatus(), BattleContext::LeaderBoardStatus::none);
  EXPECT_FALSE(b->isSelectedMiniGame());
  EXPECT_EQ(b->selectedMiniGame(), MiniGames::BalloonDrill);
  EXPECT_EQ(b->botDifficulty(), BattleContext::MiniGameDifficulty::easy);
  EXPECT_FALSE(b->battleResult().bTaken);
  EXPECT_FALSE(b->isVsLaunched());
  EXPECT_TRUE(b->MarkBattleLaunched()) << "the next battle launches";
  EXPECT_EQ(b->nBattleChampionRnd(), 17) << "one champion draw serves every search until a battle is created";
}

TEST_F(BattleContextTest, ABattleIsSetUpOncePerBattle) {
  // The count runs over the whole test, so it goes from 1 to 2 after the reset instead of starting
  // again.
  auto nSetUps = [&] { return CountLogged(engine::LogType::Log, "battle set up"); };
  AddPlayer(false, {"a", 0x05});
  AddPlayer(false, {"b", 0x0D});
  // The mini-games on offer are those both players own: 0x05 and 0x0D share bits 0 and 2, which
  // gives these two. Further down, 0x02 and 0x04 share no bit.
  battle()->InitBattleInfos();
  EXPECT_EQ(battle()->GetAvailableMiniGames(),
            (std::vector<MiniGames>{MiniGames::BalloonDrill, MiniGames::GreatClimbing}));
  battle()->InitBattleInfos();
  EXPECT_EQ(nSetUps(), 1u);
  battle()->Reset();
  AddPlayer(false, {"a", 0x02});
  AddPlayer(false, {"b", 0x04});
  battle()->InitBattleInfos();
  EXPECT_EQ(nSetUps(), 2u);
  // Two players who share no mini-game play the balloon drill rather than a roulette without cards.
  EXPECT_EQ(battle()->GetAvailableMiniGames(), std::vector<MiniGames>{MiniGames::BalloonDrill});
  EXPECT_EQ(battle()->ChooseNextMiniGame(), MiniGames::BalloonDrill);
}

TEST_F(BattleContextTest, TheShareTextNamesBothPlayersAndTheirPoints) {
  qvLanguageManager::instance()->AddTextFile("en-US", "en-US", "Texts");
  qvLanguageManager::instance()->SetAndLoadLanguage(0);
  AddPlayer(false, {"Ann", 0xFF, 30, 12});
  AddPlayer(false, {"Bob", 0xFF, 40, 1});
  const std::string sText = battle()->GetFinalText();
  const std::string sWin = qvLanguageManager::instance()->GetString("str_fb_shareWin");
  const std::string sLose = qvLanguageManager::instance()->GetString("str_fb_shareLose");
  // If both texts were equal, the comparison below could not tell whether the winner's one was
  // chosen.
  ASSERT_NE(sWin, sLose);
  std::string sExpected = sWin;
  // The points shown include the running round: 30+12 is 42 and 40+1 is 41, so Ann wins and the
  // winning text is expected, although Bob's total is higher.
  for (const auto& [sFrom, sTo] : std::vector<std::pair<std::string, std::string>>{
           {"%NAME0%", "Ann"}, {"%NAME1%", "Bob"}, {"%SCORE0%", "42"}, {"%SCORE1%", "41"}})
    if (const auto at = sExpected.find(sFrom); at != std::string::npos) sExpected.replace(at, sFrom.size(), sTo);
  EXPECT_EQ(sText, sExpected);
}

TEST_F(BattleContextTest, NoOpponentToDisconnectIsNoFault) {
  battle()->Disconnect();
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "nobody to disconnect"), 1u);
  AddPlayer();
  // The reset empties the list, so the second Disconnect again finds nobody, and the warning count
  // rises to 2.
  battle()->Reset();
  battle()->Disconnect();
  EXPECT_EQ(CountLogged(engine::LogType::Warning, "nobody to disconnect"), 2u);
}

TEST_F(BattleContextTest, OnlyTheLocalPlayersPredictedScoreMoves) {
  P* remote = AddPlayer();
  battle()->AddPoint(5, 0);
  battle()->SetPoint(9, 0);
  // No player has index 7; the call must pass without effect.
  battle()->AddPoint(5, 7);
  EXPECT_EQ(remote->currentLocalScore(), 0) << "a remote player's points come from its own device";
}

}  // namespace
