/*
 * Plays conveyor belt rounds in a simulated game and checks orders, meals, timer, score,
 * statistics and the bot's actions. A test enters the game, runs frames until the state it needs,
 * acts inside On, then steps again and compares. The config holds the order and meal queues, while
 * plates, spots and pooled meals belong to the game, so the tests check that both sides agree at
 * the same moment. Frame counts rely on a step of 1/32 s, and the tests close by leaving the round
 * through m_round.Exit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/mesh/Mesh.h"
#include "engine/net/NetworkManager.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/conveyorbelt/CB_ConveyorBelt.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"

// The conveyor belt on one device hosting a solo battle against a bot, the round flow's side
// played by hand.
namespace {

using State = MiniGame::MiniGameState;

class CB_ConveyorBeltTest : public mini_game_test::SoloBattle<CB_ConveyorBelt> {
 protected:
  CB_ConveyorBeltTest() : SoloBattle(MiniGames::ConveyorBelt) {}

  // Null and hidden plates are skipped, so the result may be shorter than the game's list of
  // views. The pointers are borrowed: the game keeps the plates.
  static std::vector<CB_OrderView*> ShownPlates(const CB_ConveyorBelt& game) {
    std::vector<CB_OrderView*> shown;
    for (const auto& plate : game.orderViews())
      if (plate && plate->bIsShown()) shown.push_back(plate.Get());
    return shown;
  }
  // The mask has one bit per spot, so the count of set bits is the number of taken spots. A plate
  // on its way out still counts, which is how this can exceed the number of current orders.
  static int UsedSpots(const CB_ConveyorBelt& game) { return std::popcount(game.xPlotUsedMask()); }
};

TEST_F(CB_ConveyorBeltTest, PlaysTheHostsOrdersAndMealsFromTheCountdownToTheEnd) {
  CB_ConveyorBelt* game = Enter();
  ASSERT_NE(game, nullptr);
  CB_NetworkConfig* config = game->networkConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->bIsInitialized());
  // All 100 orders are still queued because none has been shown yet, in agreement with the empty
  // list of plates checked below.
  EXPECT_EQ(config->orderSpawnQueue().size(), 100u);
  EXPECT_EQ(config->mealSpawnQueue().size(), 50u) << "the first meals, from Init";
  EXPECT_EQ(game->mealPool().GetPooledInstanceCount(), CB_ConveyorBelt::MEAL_POOL_SIZE);
  ASSERT_EQ(game->orderViews().size(), 6u);
  EXPECT_TRUE(ShownPlates(*game).empty());
  EXPECT_EQ(game->hud()->m_timer->text(), "");
  EXPECT_EQ(game->fConveyorSpeed(), config->gameData()->sequencesArray.front().conveyorSpeed);
  // The belt keeps its speed in texture heights per second, not world units: a conveyor speed of
  // 256 would give 256 / 1024 = 0.25.
  EXPECT_EQ(game->m_belt->fSpeed(), game->fConveyorSpeed() / 1024);
  const engine::MeshFilter* beltMesh = game->m_belt->GetComponent<engine::MeshFilter>();
  ASSERT_NE(beltMesh, nullptr);
  ASSERT_NE(beltMesh->sharedMesh(), nullptr) << "a display draws the belt";
  EXPECT_EQ(beltMesh->sharedMesh()->triangles().size(), 6u);
  EXPECT_EQ(config->reorderEltId(), (std::array<int, 6>{0, 1, 2, 3, 4, 5}));

  // Orders and meals arrive during the countdown; nobody can grab a meal yet.
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  ASSERT_TRUE(RunUntil([&] { return game->mealPool().GetUsedInstanceCount() > 0; }));
  EXPECT_EQ(game->miniGameState(), State::countdown);
  EXPECT_FALSE(game->CanMoveMeal());
  const int nShownMax = config->GetCurrentSequence().orderShown;
  EXPECT_EQ(static_cast<int>(ShownPlates(*game).size()), nShownMax);
  // The game's order list and the visible plates are counted separately, so an order without a
  // plate, or a plate left over, shows up here.
  EXPECT_EQ(game->orderList().size(), static_cast<std::size_t>(nShownMax));
  // A new meal enters at the top of the belt, across its width.
  const CB_Meal* meal = game->mealPool().UsedInstanceArray().back().Get();
  EXPECT_LE(std::abs(meal->transform().position().x), game->m_nBeltSize * 0.5f);
  EXPECT_GT(meal->transform().position().y, 1500);

  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  EXPECT_TRUE(game->CanMoveMeal());
  Step();
  EXPECT_EQ(game->hud()->m_timer->text(), "30");
  const double fStart = game->fStartTimer();
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }, 2000));
  // The round ends 31 s after the start although the timer first showed 30. The 0.1 s margin is
  // about three frames of 1/32 s.
  EXPECT_NEAR(Now() - fStart, 31, 0.1);
  EXPECT_EQ(game->hud()->m_timer->text(), "0");
  // Meals in use plus meals at rest must be at least the pool's first size, so none was lost
  // during play. The pool may have grown, hence no exact count.
  EXPECT_GT(game->mealPool().GetUsedInstanceCount() + game->mealPool().GetPooledInstanceCount(),
            CB_ConveyorBelt::MEAL_POOL_SIZE - 1);
  ASSERT_TRUE(RunUntil([&] { return m_hooks.nGoToVsState == 2; }, 2000));
  On([&] { m_round.Exit(); });
  // Two more frames run after the exit, so errors logged by late cleanup are still counted below.
  Step(2);
  EXPECT_EQ(m_harness.CountLogged(0, engine::LogType::Error), 0u);
  EXPECT_EQ(m_harness.CountLogged(0, engine::LogType::Exception), 0u);
}

// Served orders leave the shown list at the drop, while their plates keep their spots until the
// end of their 1.5 s outro: another order slides in at a free spot meanwhile.
TEST_F(CB_ConveyorBeltTest, AServedOrderMakesRoomAtOnceWhileItsPlateLeaves) {
  CB_ConveyorBelt* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  CB_NetworkConfig* config = game->networkConfig();
  const int nShown = config->GetCurrentSequence().orderShown;
  ASSERT_EQ(nShown, 2) << "the first record's first phase";
  ASSERT_EQ(static_cast<int>(ShownPlates(*game).size()), nShown);
  EXPECT_EQ(UsedSpots(*game), nShown);
  ASSERT_TRUE(RunUntil([&] { return game->mealPool().GetUsedInstanceCount() > 0; }));

  CB_OrderView* plate = ShownPlates(*game).front();
  CB_Meal* meal = game->mealPool().UsedInstanceArray().front().Get();
  // The round decides which meal and order come first, so the plate is asked before the drop
  // whether they match. The later checks branch on that answer and hold either way.
  const bool bValid = plate->GetOrder().IsMealValid(meal->itemId(), meal->colorId());
  const int nPoints = game->m_nGoodPointsWin;
  On([&] { plate->PlaceMeal(*meal); });
  // No frame has run since the drop: the order leaves the list inside PlaceMeal itself.
  EXPECT_EQ(config->currentOrderList().size(), static_cast<std::size_t>(nShown - 1));
  EXPECT_EQ(game->conveyorBeltStats(), bValid ? (std::vector<int>{1, 0}) : (std::vector<int>{0, 1}));
  // A wrong meal costs points, but the score starts at 0 and cannot go lower, so 0 is expected in
  // that case.
  EXPECT_EQ(Score(0), bValid ? nPoints : 0);
  Step();
  // Two orders were shown, so three spots are taken now: the one that stayed, the one leaving and
  // the new one.
  EXPECT_EQ(UsedSpots(*game), nShown + 1) << "a new order at another spot";
  EXPECT_EQ(config->currentOrderList().size(), static_cast<std::size_t>(nShown));
  // With the step above this makes 47 frames, 47 / 32 = 1.47 s, just short of the 1.5 s outro.
  Step(46);
  EXPECT_EQ(UsedSpots(*game), nShown + 1);
  // 50 frames in all, 1.56 s, so the outro is over and its spot is released.
  Step(3);
  EXPECT_EQ(UsedSpots(*game), nShown) << "the served plate's spot is free";
  EXPECT_FALSE(plate->bIsShown());
  On([&] { m_round.Exit(); });
}

// Scores and statistics: good points on a fitting meal, 50 away on a wrong one, never below 0.
TEST_F(CB_ConveyorBeltTest, ServingScoresAndCountsTheMeals) {
  CB_ConveyorBelt* game = Enter();
  ASSERT_NE(game, nullptr);
  // A fixed gain makes the sums below known in advance: 300, then 250, then 250 + 4 x 300 = 1450.
  game->m_nGoodPointsWin = 300;
  On([&] { game->TellValidMeal(false, 0); });
  EXPECT_EQ(Score(0), 0) << "the score stays at 0";
  On([&] { game->TellValidMeal(true, 1); });
  EXPECT_EQ(Score(0), 300);
  On([&] { game->TellValidMeal(false, 1); });
  EXPECT_EQ(Score(0), 250);
  for (int i = 0; i < 4; ++i) On([&] { game->TellValidMeal(true, 2); });
  EXPECT_EQ(Score(0), 1450);
  // Key 0 holds the fitting meals, 1 + 4 = 5, and key 1 the wrong ones, 2. The first wrong meal
  // counts although it took no points.
  EXPECT_EQ(game->ComputeStatsDic(), (MiniGame::StatsDic{{0, 5}, {1, 2}}));
  On([&] { m_round.Exit(); });
}

// The bot plays no meals: its first call schedules its first action 1 / clickBySecond later; each
// action then draws r in [0, 100) and scores when r is at most goodClickPercent x 100.
TEST_F(CB_ConveyorBeltTest, TheBotActsFromItsCurvesAlone) {
  CB_ConveyorBelt* game = Enter();
  ASSERT_NE(game, nullptr);
  MV_NetworkPlayer* bot = Player(1);
  ASSERT_NE(bot, nullptr);
  // Without this the frames run by RunUntil could make the bot act too, and the schedule and score
  // checked here would no longer come from the calls below.
  bot->m_onMinigameBootUpdate = nullptr;  // called by hand below
  auto act = [&](std::optional<int> r) {
    On([&] {
      // Adding 0.5 puts the scripted value in the middle of the wanted hundredth, so rounding
      // cannot tip it to a neighbour: r = 40 scripts 0.405, which becomes 40.
      if (r) engine::Context::Require().random().Script({(*r + 0.5) / 100});
      game->UpdatePlayerBoot(*bot);
    });
  };
  act(std::nullopt);
  // -1 stands for no action scheduled.
  EXPECT_EQ(game->fBootNextActionTimer(), -1) << "nothing before play";
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  const double fStart = game->fStartTimer();
  act(std::nullopt);
  const float fRate = game->currentBoot().clickBySecond.Evaluate(0);
  // The bot is first called up to one frame after the start time, so the margin is one frame, 1/32
  // s, plus a little rounding.
  EXPECT_NEAR(game->fBootNextActionTimer(), fStart + 1.0 / fRate, 1.0 / 32 + 1e-6);
  EXPECT_EQ(bot->currentLocalScore(), 0);

  const double fNext = game->fBootNextActionTimer();
  ASSERT_TRUE(RunUntil([&] { return Now() > fNext; }));
  // The curves are read at the share of the game time already played, 0 at the start and 1 at the
  // end.
  const auto p = static_cast<float>((Now() - fStart) / game->conveyorBeltData().gameTime);
  // The draw is compared as a whole number, so the limit is truncated the same way. A draw equal
  // to it still scores, and one above it is a miss.
  const int nLimit = static_cast<int>(game->currentBoot().goodClickPercent.Evaluate(p) * 100);
  act(nLimit);
  const int nGood = game->currentBoot().m_nGoodActionPointWin;
  // With a gain of 0 the next check would pass even if the bot had done nothing.
  ASSERT_GT(nGood, 0);
  EXPECT_EQ(bot->currentLocalScore(), nGood);
  // The next action is counted from the moment of this one, not from the time it was due, so a
  // late call pushes the later ones back.
  EXPECT_NEAR(game->fBootNextActionTimer(), Now() + 1.0 / game->currentBoot().clickBySecond.Evaluate(p), 1e-3);
  // This draw would be a miss, so an unchanged score shows that the call returned before its
  // action was due.
  act(nLimit + 1);
  EXPECT_EQ(bot->currentLocalScore(), nGood) << "not due yet";
  const double fThen = game->fBootNextActionTimer();
  ASSERT_TRUE(RunUntil([&] { return Now() > fThen; }));
  act(nLimit + 1);
  // Now the same draw counts and takes points off, again with 0 as the floor.
  EXPECT_EQ(bot->currentLocalScore(), std::max(0, nGood - game->m_nBadPointsLost));
  On([&] { m_round.Exit(); });
}

}  // namespace
