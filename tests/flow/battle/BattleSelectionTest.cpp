// The host's choice of each round's mini-game, on a device hosting alone against a bot, and the
// champion and instructor decisions of match making.
#include <gtest/gtest.h>

#include <set>

#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "flow/minigame/IMiniGame.h"
#include "tests/flow/battle/BattleTestHelpers.h"
#include "tests/flow/network/BattleTestSupport.h"

namespace battle_test {
namespace {

using battle_helpers::RunParty;
using battle_helpers::SetAccount;
using G = MiniGames;

class BattleSelectionTest : public LocalBattle {
 protected:
  std::shared_ptr<BattleContext> battle() { return BattleContext::instance(); }

  // The account, then a battle against a bot, launched and set up.
  void Launch(int xAvailable, int xTutoDone, const std::string& sTuto = "") {
    SetAccount(sTuto, xAvailable, xTutoDone);
    StartLocalHost();
    ASSERT_NE(SpawnBot(), nullptr);
    Step(2);
    ASSERT_TRUE(battle()->isBattleLaunched());
  }
  // The host's choice for the round, as every device receives it.
  G Select() {
    battle()->SelectMiniGame();
    const G chosen = battle()->selectedMiniGame();
    Step();
    EXPECT_TRUE(battle()->isSelectedMiniGame());
    EXPECT_EQ(battle()->selectedMiniGame(), chosen);
    return chosen;
  }
  std::vector<G> PlayRounds(int nRounds) {
    std::vector<G> played;
    for (int r = 0; r < nRounds; ++r) {
      battle()->currentRound(r);
      played.push_back(Select());
    }
    return played;
  }
};

TEST_F(BattleSelectionTest, TwoMiniGamesOverThreeRoundsNeverRepeatARound) {
  Launch(0x03, 0xFF);
  // A draw equal to the mini-game selected before (the solo battle's preselected balloon drill
  // here) is drawn again. Round 1 draws the second of two, round 2 has only the first left;
  // round 3 starts a new cycle with round 2's mini-game, and the second draw gives the other.
  device().random().Script({0.99});
  battle()->currentRound(0);
  EXPECT_EQ(Select(), G::ConveyorBelt);
  battle()->currentRound(1);
  EXPECT_EQ(Select(), G::BalloonDrill);
  device().random().Script({0.0});
  battle()->currentRound(2);
  EXPECT_EQ(Select(), G::ConveyorBelt);
}

TEST_F(BattleSelectionTest, OneMiniGamePlaysEveryRound) {
  Launch(0x20, 0xFF);
  EXPECT_EQ(PlayRounds(3), (std::vector<G>{G::Expressions, G::Expressions, G::Expressions}));
}

TEST_F(BattleSelectionTest, ARelaunchRedrawsAnotherMiniGameUnlessATutorialChoseIt) {
  Launch(0x03, 0xFF);
  battle()->currentRound(0);
  const G first = Select();
  EXPECT_NE(Select(), first) << "the relaunch of a drawn round";
}

class SeededSelectionTest : public BattleSelectionTest, public ::testing::WithParamInterface<int> {};

TEST_P(SeededSelectionTest, TwoRoundsInARowNeverPlayTheSameMiniGameAndEveryOneComesUp) {
  device().random().Seed(static_cast<std::uint64_t>(GetParam()));
  Launch(0x19, 0xFF);  // BalloonDrill, DrawShape, Picking
  const std::vector<G> played = PlayRounds(9);
  EXPECT_EQ(std::set<G>(played.begin(), played.end()), (std::set<G>{G::BalloonDrill, G::DrawShape, G::Picking}));
  for (std::size_t r = 1; r < played.size(); ++r) EXPECT_NE(played[r], played[r - 1]) << "round " << r;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededSelectionTest, ::testing::Range(1, 9));

TEST_F(BattleSelectionTest, ATutorialStepNamesItsRoundsAndTheRoundsItDoesNotNameAreDrawn) {
  TutorialManager::LoadXml(R"(<TUTORIALS><TUTORIAL sId="T" roundCount="3" miniGames="Picking"/></TUTORIALS>)");
  Launch(0x31, 0xFF, "T");  // BalloonDrill, Picking, Expressions
  device().random().Script({0.0, 0.0});
  const std::vector<G> played = PlayRounds(3);
  EXPECT_EQ(played[0], G::Picking);
  EXPECT_NE(played[1], G::Picking) << "drawn, and never the round before's again";
  EXPECT_NE(played[2], played[1]);
  // A relaunch in a round the step names chooses the same mini-game again.
  battle()->currentRound(0);
  EXPECT_EQ(Select(), G::Picking);
  EXPECT_EQ(Select(), G::Picking);
}

TEST_F(BattleSelectionTest, APendingFirstPlayTutorialChoosesTheRoundExceptInADuel) {
  // Picking's rules were never seen.
  Launch(0x13, 0x03);
  EXPECT_EQ(PlayRounds(2), (std::vector<G>{G::Picking, G::Picking}));
  battle()->SetDuelInfo(true, 3, 4);
  device().random().Script({0.0});
  battle()->currentRound(0);
  EXPECT_EQ(Select(), G::BalloonDrill) << "in a friend duel the bag decides";
}

TEST_F(BattleSelectionTest, AChampionPlaysThePartysForcedMiniGameInTheThirdRoundOnly) {
  RunParty("champion", R"(forcedMiniGame="SnowArena")");
  battle()->isSpecialBot(true);
  Launch(0x83, 0xFF);  // BalloonDrill, ConveyorBelt, SnowArena
  // The first cycle of the bag leaves the forced mini-game to the third round.
  // Draws that would reach it were it in the bag.
  device().random().Script({0.99, 0.99});
  for (G g : PlayRounds(2)) EXPECT_NE(g, G::SnowArena);
  const std::pair<int, int> rounds[] = {{0, -1}, {1, -1}, {2, 7}, {3, -1}};
  for (const auto& [nRound, nForced] : rounds) {
    battle()->currentRound(nRound);
    EXPECT_EQ(battle()->IsForcedMiniGame(), nForced) << nRound;
  }
  battle()->isSpecialBot(false);
  battle()->currentRound(2);
  EXPECT_EQ(battle()->IsForcedMiniGame(), -1) << "not a champion battle";
}

// A build that has only some of the games: the others are neither drawn, nor chosen by a
// tutorial, nor forced for a champion.
class PartialBuild : public IMiniGameManager {
 public:
  IMiniGame* InstantiateMiniGame(MiniGames) override { return nullptr; }
  bool HasMiniGame(MiniGames game) const override { return game == G::BalloonDrill || game == G::Expressions; }
};

TEST_F(BattleSelectionTest, OnlyTheGamesThisBuildHasArePlayed) {
  const auto build = std::make_shared<PartialBuild>();
  IMiniGameManager::Register(build);
  RunParty("champion", R"(forcedMiniGame="Picking")");
  battle()->isSpecialBot(true);
  // Picking's rules were never seen, and the players share five games.
  Launch(0x3B, 0x03);
  device().random().Script({0.99, 0.0, 0.99, 0.0, 0.99, 0.0});
  std::set<G> played;
  for (G g : PlayRounds(6)) played.insert(g);
  EXPECT_EQ(played, (std::set<G>{G::BalloonDrill, G::Expressions}));
  battle()->currentRound(2);
  EXPECT_EQ(battle()->IsForcedMiniGame(), -1) << "the party's forced game is not in this build";
}

TEST_F(BattleSelectionTest, APartyWithoutAForcedMiniGameForcesNone) {
  for (const char* sParams : {R"(forcedMiniGame="")", R"(roundCount="3")", R"(forcedMiniGame="NoSuchGame")"}) {
    RunParty("champion", sParams);
    SetAccount("", 0x03, 0x03);
    battle()->isSpecialBot(true);
    battle()->currentRound(2);
    EXPECT_EQ(battle()->IsForcedMiniGame(), std::string(sParams).find("NoSuchGame") != std::string::npos ? 0 : -1)
        << sParams << ": a name that is no mini-game gives the balloon drill";
  }
}

TEST_F(BattleSelectionTest, TheBattleIsSetUpBeforeAnyDrawAndTheBackendsReplyBringsOnlyItsId) {
  Launch(0x07, 0xFF);
  EXPECT_EQ(Logged(engine::LogType::Log, "battle set up"), 1u) << "at the launch, before any reply";
  battle()->currentRound(0);
  const G first = Select();
  // The reply comes late, with the round count it relays.
  battle()->OnBattleWebCreated(false, 42);
  Step(2);
  EXPECT_EQ(battle()->nWebBattleId(), 42);
  EXPECT_EQ(battle()->nBattleChampionRnd(), -1);
  EXPECT_EQ(Logged(engine::LogType::Log, "battle set up"), 1u) << "the bag and its draws stay";
  battle()->currentRound(1);
  const G second = Select();
  battle()->currentRound(2);
  const G third = Select();
  EXPECT_EQ(std::set<G>({first, second, third}).size(), 3u) << "one cycle of the same bag";
}

TEST_F(BattleSelectionTest, ARulesTutorialShowsOnceInABotBattle) {
  Launch(0x03, 0x01);
  battle()->SetSelectedMiniGame(true, G::ConveyorBelt);
  EXPECT_TRUE(battle()->IsMiniGameTutorial());
  EXPECT_FALSE(battle()->IsMiniGameTutorial()) << "its rules were shown";
  EXPECT_TRUE(MiniGameCatalogue::IsMiniGameInMask(PlayerData::instance()->xMiniGameTutoDone(), G::ConveyorBelt));
}

// The champion decision, on the device that starts match making.
TEST_F(BattleSelectionTest, AChampionComesToThePartysFirstBattleOrWithinTheChance) {
  struct Case {
    const char* sName;
    const char* sType;
    int nGamePlayed;
    bool bGoldenTicket;
    int nDrawn;  // -1: drawn now, from the script
    bool bChampion;
  };
  const Case cases[] = {
      {"first battle of the party", "champion", 0, false, 99, true},
      {"within the chance", "champion", 4, false, 19, true},
      {"at the chance", "champion", 4, false, 20, false},
      {"a golden ticket doubles it", "champion", 4, true, 39, true},
      {"beyond the doubled chance", "champion", 4, true, 40, false},
      {"drawn now", "champion", 4, false, -1, false},
      {"another kind of party", "gold", 0, false, 0, false},
  };
  for (const Case& c : cases) {
    const std::string sMore =
        ",\"nGamePlayed\":" + std::to_string(c.nGamePlayed) + ",\"bGold\":" + (c.bGoldenTicket ? "true" : "false");
    RunParty(c.sType, R"(nFightChancePercent="20")", sMore);
    SetAccount("", 0x03, 0x03);
    battle()->nBattleChampionRnd(c.nDrawn);
    device().random().Script({0.5});
    EXPECT_EQ(battle()->ComputeIfSpecialBattle(), c.bChampion) << c.sName;
    EXPECT_EQ(battle()->isSpecialBot(), c.bChampion) << c.sName;
    EXPECT_FALSE(battle()->isInstructor());
    if (c.nDrawn == -1) {
      EXPECT_EQ(battle()->nBattleChampionRnd(), 50) << "one draw of 0 to 99";
    }
  }
  // A first play of a mini-game's rules makes it an instructor battle first.
  SetAccount("", 0x03, 0x01);
  EXPECT_TRUE(battle()->ComputeIfSpecialBattle());
  EXPECT_TRUE(battle()->isInstructor());
  EXPECT_FALSE(battle()->isSpecialBot());
}

}  // namespace
}  // namespace battle_test
