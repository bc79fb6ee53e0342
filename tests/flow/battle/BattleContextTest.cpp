#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "flow/battle/BattleContext.h"
#include "tests/testing/Testing.h"

namespace {

using P = MV_NetworkPlayer;
using Ready = P::readyState;

// Player objects outside any session: each registers when it starts, as a remote player.
class BattleContextTest : public testing_support::DeviceTest {
 protected:
  BattleContextTest() { P::RegisterTemplates(device().catalogue()); }

  P* AddPlayer(bool bBot = false) {
    P* player = scene().Instantiate(P::PLAYER_TEMPLATE)->GetComponent<P>();
    player->isBot(bBot);
    Step();
    return player;
  }
  std::shared_ptr<BattleContext> battle() { return BattleContext::instance(); }
};

TEST_F(BattleContextTest, PlayersRegisterWhenTheyStartAndLeaveWhenDestroyed) {
  EXPECT_EQ(battle()->GetPlayer(0), nullptr);
  P* a = AddPlayer();
  P* b = AddPlayer();
  EXPECT_EQ(battle()->playerCount(), 2);
  EXPECT_EQ(battle()->GetPlayer(0), a);
  EXPECT_EQ(battle()->GetPlayer(1), b);
  EXPECT_EQ(battle()->GetPlayer(2), nullptr);
  EXPECT_EQ(battle()->GetPlayer(-1), nullptr);
  battle()->UnRegisterPlayer(nullptr);
  scene().Destroy(a->gameObject());
  Step();
  EXPECT_EQ(battle()->playerCount(), 1);
  EXPECT_EQ(battle()->GetPlayer(0), b);
  EXPECT_FALSE(battle()->AmITheServer());
  EXPECT_EQ(battle()->SpawnElement(P::BOT_TEMPLATE), nullptr) << "nobody here hosts";
}

TEST_F(BattleContextTest, TheLeaderIsTheUniqueBestScoreOrATie) {
  struct Case {
    std::vector<int> scores;
    int nLeader;
  };
  const Case cases[] = {
      {{}, 0}, {{0}, 0}, {{0, 0}, -1}, {{4, 4}, -1}, {{5, 4}, 0}, {{4, 5}, 1}, {{7, 7, 9}, 2}, {{9, 7, 9}, -1},
  };
  for (const Case& c : cases) {
    battle()->Reset();
    for (int nScore : c.scores) {
      P* p = AddPlayer();
      p->SetLocalCurrentScore(nScore);
      p->UpdateCurrentScore(nScore);
    }
    for (bool bLocal : {true, false}) EXPECT_EQ(battle()->GetLeader(bLocal), c.nLeader) << c.scores.size();
  }
  // Predicted and confirmed scores are told apart.
  battle()->Reset();
  P* a = AddPlayer();
  P* b = AddPlayer();
  a->SetLocalCurrentScore(3);
  b->UpdateCurrentScore(3);
  EXPECT_EQ(battle()->GetLeader(true), 0);
  EXPECT_EQ(battle()->GetLeader(false), 1);
}

TEST_F(BattleContextTest, EverybodyIsReadyWhenAllShowTheStateOrABotPlays) {
  P* a = AddPlayer();
  EXPECT_FALSE(battle()->IsEveryBodyReady(Ready::none)) << "alone";
  EXPECT_TRUE(battle()->IsBotGame());
  P* b = AddPlayer();
  EXPECT_FALSE(battle()->IsBotGame());
  EXPECT_TRUE(battle()->IsEveryBodyReady(Ready::none));
  a->ChangeReadyState(static_cast<std::uint8_t>(Ready::rouletteReady));
  EXPECT_FALSE(battle()->IsEveryBodyReady(Ready::rouletteReady));
  b->ChangeReadyState(static_cast<std::uint8_t>(Ready::rouletteReady));
  EXPECT_TRUE(battle()->IsEveryBodyReady(Ready::rouletteReady));
  EXPECT_FALSE(battle()->IsEveryBodyReady(Ready::jokerReady));
  b->isBot(true);
  EXPECT_TRUE(battle()->IsEveryBodyReady(Ready::jokerReady)) << "a battle against a bot never waits";
  EXPECT_TRUE(battle()->IsBotGame());
}

TEST_F(BattleContextTest, TheBotDifficultyOfARoundAndTheRoundCount) {
  using D = BattleContext::MiniGameDifficulty;
  EXPECT_EQ(battle()->botDifficulty(), D::easy) << "no list";
  const std::vector<int> list = {2, 1};
  battle()->InitBotDifficulty(&list);
  const std::pair<int, D> rounds[] = {{0, D::hard}, {1, D::medium}, {2, D::medium}, {8, D::medium}};
  for (const auto& [nRound, eDifficulty] : rounds) {
    battle()->currentRound(nRound);
    EXPECT_EQ(battle()->botDifficulty(), eDifficulty) << nRound;
  }
  const std::vector<int> none;
  battle()->InitBotDifficulty(&none);
  EXPECT_EQ(battle()->botDifficulty(), D::easy);

  const std::pair<int, int> counts[] = {{3, 3}, {1, 1}, {9, 9}, {0, 1}, {-4, 1}, {10, 9}, {2147483647, 9}};
  for (const auto& [nAsked, nKept] : counts) {
    battle()->SetClientInfos(nAsked);
    EXPECT_EQ(battle()->roundCount(), nKept) << nAsked;
  }
}

TEST_F(BattleContextTest, ABattleLaunchesAndIsSetUpOncePerBattle) {
  auto nSetUps = [&] { return CountLogged(engine::LogType::Log, "battle set up"); };
  AddPlayer();
  battle()->isFriendDuel(true);
  battle()->currentRound(2);
  EXPECT_TRUE(battle()->MarkBattleLaunched());
  EXPECT_FALSE(battle()->MarkBattleLaunched());
  battle()->InitBattleInfos();
  battle()->InitBattleInfos();
  EXPECT_EQ(nSetUps(), 1u);
  battle()->Reset();
  EXPECT_EQ(battle()->playerCount(), 0);
  EXPECT_FALSE(battle()->isFriendDuel());
  EXPECT_EQ(battle()->currentRound(), 0);
  EXPECT_TRUE(battle()->MarkBattleLaunched()) << "the next battle";
  battle()->InitBattleInfos();
  EXPECT_EQ(nSetUps(), 2u);
}

}  // namespace
