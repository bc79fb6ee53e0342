/*
 * Exercises a great climbing round by injecting finger touches and then reading back the view's
 * height, the wall touches, the score and the wall cells. Grab picks a free grip and stores where
 * the finger landed; Drag and Lift carry on from that stored point, so a finger has to be grabbed
 * before it is moved or released. Each injected touch is followed by a step, because the game acts
 * on it in the next frame. Other tests call the game's wall, grip and image methods directly, or
 * let the bot play the round to its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/net/NetworkManager.h"
#include "engine/ui/Text.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/greatclimbing/GC_GreatClimbing.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/minigames/greatclimbing/GripTouches.h"
#include "tests/testing/game/GameHarness.h"

// The great climbing on one device hosting a solo battle against a bot, the round flow's side
// played by hand and the fingers injected.
namespace {

using State = MiniGame::MiniGameState;
using Cell = GC_GreatClimbingTypes::Cell;
namespace gt = grip_touches;

class GC_GreatClimbingTest : public mini_game_test::SoloBattle<GC_GreatClimbing> {
 protected:
  GC_GreatClimbingTest() : SoloBattle(MiniGames::GreatClimbing) {}

  // Height climbed in world units, 1000 to the metre. It is measured from the view's starting
  // position, so 0 means the view has not risen.
  float Height(const GC_GreatClimbing& game) { return game.cameraPosition().y - game.mainCameraInitialPosition().y; }
  // An available grip on screen, pressed by a finger that lands at the next frame.
  GC_Grip* Grab(GC_GreatClimbing& game, int nFinger, const std::set<GC_Grip*>& busy = {}) {
    // The busy set keeps a second finger off a grip that another one already holds. The filter
    // receives const grips while the set stores plain pointers, hence the cast for the lookup.
    std::vector<GC_Grip*> grips = On([&] {
      return gt::Grips(game,
                       [&](const GC_Grip& g) { return g.isAvailable() && busy.count(const_cast<GC_Grip*>(&g)) == 0; });
    });
    // A fatal gtest assertion cannot be used in a function that returns a value, so the failure is
    // recorded and null returned. Nothing is pressed and the finger's stored position is left
    // unchanged.
    if (grips.empty()) {
      ADD_FAILURE() << "no free grip on screen";
      return nullptr;
    }
    GC_Grip* grip = grips.front();
    m_fingers[nFinger] = On([&] { return gt::ScreenOf(game, gt::GripPoint(*grip)); });
    On([&] { gt::Down(nFinger, m_fingers[nFinger]); });
    Step();
    return grip;
  }
  // Moves the finger by an offset from its last position, so successive drags add up. A negative y
  // pulls the grip down and makes the view climb.
  void Drag(int nFinger, engine::Vector2 vBy) {
    m_fingers[nFinger] = m_fingers[nFinger] + vBy;
    On([&] { gt::Move(nFinger, m_fingers[nFinger]); });
    Step();
  }
  void Lift(int nFinger) {
    On([&] { gt::Up(nFinger, m_fingers[nFinger]); });
    Step();
  }

  // Last injected screen position of each finger, indexed by finger id, so ids run from 0 to 3.
  engine::Vector2 m_fingers[4];
};

TEST_F(GC_GreatClimbingTest, TheHostShowsTheFirstAreaAndIsReadyAtOnce) {
  GC_GreatClimbing* game = On([&] { return m_round.Create<GC_GreatClimbing>(); });
  ASSERT_NE(game, nullptr);
  GC_NetworkConfig* config = game->networkConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(On([] { return BattleContext::instance()->GetPlayer(0)->currentReadyState(); }),
            MV_NetworkPlayer::readyState::miniGameReady);
  EXPECT_EQ(game->m_fWallEltSize, 384);
  EXPECT_EQ(config->fWallEltSize(), 384);
  // Columns -3 to 2, rows 0 to 4, from the pools of 100.
  EXPECT_EQ(game->wallElementDico().size(), 30u);
  for (int y = 0; y < 5; ++y)
    for (int x = -3; x < 3; ++x) EXPECT_EQ(game->wallElementDico().count(GC_GreatClimbingTypes::CellKey(x, y)), 1u);
  EXPECT_EQ(game->wallPool().GetPooledInstanceCount() + game->wallPool().GetUsedInstanceCount(), 100);
  // Only a lower bound, unlike the wall pool's exact 100: the number of grips depends on what the
  // wall needs.
  EXPECT_GE(game->gripPool().GetPooledInstanceCount() + game->gripPool().GetUsedInstanceCount(), 100);
  // The wall's growth puts its first grip in column 0, row 1, so this cell has at least one. The
  // grip's object name carries the column, the row and its index within the cell.
  const GC_WallElement* first = game->wallElementDico().at("0,1").Get();
  ASSERT_FALSE(first->gripsList().empty());
  EXPECT_EQ(first->gripsList()[0]->gameObject().name(), "GripRoot_0_1_0");
  // Row 1 spans 384 to 768, so its middle is at 384 * 1.5 = 576.
  EXPECT_EQ(first->transform().localPosition(), engine::Vector3(0, 384 * 1.5f, 0));
  // The scene's delays replace the construction's 100 s.
  EXPECT_LT(game->m_fTimeBeforeFall, 5);
  On([&] { m_round.Begin(); });
  EXPECT_EQ(game->hud()->m_timer->text(), "");
  EXPECT_EQ(game->hud()->m_altitude->text(), "0.00 m");
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  Step();
  EXPECT_EQ(game->hud()->m_timer->text(), std::to_string(game->greatClimbingData().gameTime));
  const double fStart = Now();
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }, 2000));
  // The playing state lasts one second longer than the game time shown on the timer.
  EXPECT_NEAR(Now() - fStart, game->greatClimbingData().gameTime + 1, 0.1);
  EXPECT_EQ(On([] { return engine::Context::Require().log().CountOf(engine::LogType::Error); }), 0u);
}

TEST_F(GC_GreatClimbingTest, PullingAGripDownClimbsAndScoresTheMetres) {
  GC_GreatClimbing* game = Playing();
  // A fixed rate makes the expected score independent of the configured data.
  game->m_nMeterPointsWin = 100;
  GC_Grip* grip = Grab(*game, 0);
  ASSERT_NE(grip, nullptr);
  ASSERT_EQ(game->wallTouchList().size(), 1u);
  EXPECT_TRUE(grip->m_gripAnimator->GetBool("Hold"));
  EXPECT_EQ(Height(*game), 0);
  Drag(0, {0, -1250});
  EXPECT_FLOAT_EQ(Height(*game), 1250);
  Drag(0, {0, -1250});
  // 2500 world units at 1000 per metre and 100 points a metre.
  EXPECT_FLOAT_EQ(Height(*game), 2500);
  EXPECT_EQ(Score(0), 250);
  EXPECT_EQ(game->hud()->m_altitude->text(), "2.50 m");
  // The held point stays under the finger; sideways moves follow.
  Drag(0, {100, 0});
  // The finger goes right by 100, so the view goes left by 100 to keep the grip under it.
  EXPECT_FLOAT_EQ(game->cameraPosition().x, -100);
  // The window moved with the view: 7 columns by 11 rows around its cell.
  const Cell cell = game->CameraCell();
  EXPECT_EQ(game->wallElementDico().size(), 77u);
  // The window reaches 3 columns and 5 rows from the camera's cell. This corner is just inside it,
  // and the column at -4 checked next is just outside.
  EXPECT_EQ(game->wallElementDico().count(GC_GreatClimbingTypes::CellKey(cell.nX - 3, cell.nY + 5)), 1u);
  EXPECT_EQ(game->wallElementDico().count(GC_GreatClimbingTypes::CellKey(cell.nX - 4, cell.nY)), 0u);
  Lift(0);
  EXPECT_TRUE(game->wallTouchList().empty());
  EXPECT_FALSE(grip->m_gripAnimator->GetBool("Hold"));
  const auto stats = On([&] { return game->ComputeStatsDic(); });
  ASSERT_TRUE(stats.has_value());
  // 2500 units are 2.5 m, or 250 cm. It equals the score only because this test gives 100 points a
  // metre; the statistic itself does not depend on that rate.
  EXPECT_EQ(stats->at(0), 250) << "centimetres climbed";
}

TEST_F(GC_GreatClimbingTest, ASecondFingerWaitsForTheFirstThenTakesOverWithoutAJump) {
  GC_GreatClimbing* game = Playing();
  GC_Grip* a = Grab(*game, 0);
  GC_Grip* b = Grab(*game, 1, {a});
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(game->wallTouchList().size(), 2u);
  // The second finger moves 300 while the first one holds, which leaves its grip and its finger
  // apart. That gap must not turn into movement when it takes over.
  Drag(1, {0, -300});
  EXPECT_EQ(Height(*game), 0) << "only the strong hand moves the view";
  Drag(0, {0, -200});
  EXPECT_FLOAT_EQ(Height(*game), 200);
  Lift(0);
  ASSERT_EQ(game->wallTouchList().size(), 1u);
  EXPECT_EQ(game->wallTouchList().front().m_nFingerId, 1);
  EXPECT_FLOAT_EQ(Height(*game), 200) << "no jump when the second finger takes over";
  // Only movement made after the takeover counts: 200 + 150 = 350, without the earlier 300.
  Drag(1, {0, -150});
  EXPECT_FLOAT_EQ(Height(*game), 350);
}

TEST_F(GC_GreatClimbingTest, TheViewNeverGoesBelowItsStart) {
  GC_GreatClimbing* game = Playing();
  Grab(*game, 0);
  Drag(0, {0, 300});
  EXPECT_EQ(Height(*game), 0) << "pushing up at the start does nothing";
  // The 300 pushed up at the start is not kept as a debt: pulling down 200 gives a height of 200,
  // not -100.
  Drag(0, {0, -200});
  EXPECT_FLOAT_EQ(Height(*game), 200);
  // From 200 this would lead to -300, so the view is stopped at its start.
  Drag(0, {0, 500});
  EXPECT_EQ(game->cameraPosition().y, game->mainCameraInitialPosition().y) << "stops exactly at the start";
  // The view is back at 0, yet the score still stands for the highest point reached, 200 units or
  // 0.2 m.
  EXPECT_EQ(Score(0), static_cast<int>(0.2f * static_cast<float>(game->m_nMeterPointsWin)));
}

TEST_F(GC_GreatClimbingTest, ReleasingEveryGripWaitsThenFallsToTheStartWithoutLosingTheScore) {
  GC_GreatClimbing* game = Playing();
  Grab(*game, 0);
  Drag(0, {0, -1500});
  const int nScore = Score(0);
  EXPECT_GT(nScore, 0);
  Lift(0);
  const double fReleased = Now();
  // Ends at the first frame in which the view drops, so the elapsed time measures the wait before
  // the fall rather than the fall itself.
  ASSERT_TRUE(RunUntil([&] { return Height(*game) < 1500; }));
  EXPECT_NEAR(Now() - fReleased, game->m_fTimeBeforeFall, 0.1);
  ASSERT_TRUE(RunUntil([&] { return Height(*game) <= 0; }));
  EXPECT_EQ(game->cameraPosition().y, game->mainCameraInitialPosition().y);
  // Extra frames show that the fall has ended and does not carry the view or the fall total past
  // the start.
  Step(10);
  EXPECT_EQ(Height(*game), 0);
  EXPECT_FLOAT_EQ(game->fTotalFall(), 1500);
  EXPECT_EQ(Score(0), nScore);
  const auto stats = On([&] { return game->ComputeStatsDic(); });
  EXPECT_EQ(stats->at(0), 150);
  EXPECT_EQ(stats->at(1), 150) << "centimetres fallen";
}

// The fall ramps up along a quarter sine to its full speed; without a ramp time it starts at full
// speed rather than dividing by zero.
TEST_F(GC_GreatClimbingTest, TheFallRampsUpToItsFullSpeed) {
  // Frames run at 32 a second, so a speed of 320 units a second is 10 units a frame. Both passes
  // must reach that step, one after its ramp and the other from its first frame.
  for (const float fRamp : {0.8f, 0.0f}) {
    GC_GreatClimbing* game = Playing();
    game->m_fTimeBeforeFall = 0.5f;
    game->m_fTimeToReachFallSpeed = fRamp;
    game->m_fFallSpeed = 320;
    Grab(*game, 0);
    // High enough that the view is still falling when measured: the ramp pass steps 26 more
    // frames, at most 260 of the 1800 units.
    Drag(0, {0, -1800});
    Lift(0);
    ASSERT_TRUE(RunUntil([&] { return Height(*game) < 1800; }));
    if (fRamp > 0) {
      const float fFirst = 1800 - Height(*game);
      EXPECT_LT(fFirst, 320.0f / 32) << "the ramp starts slow";
      // 0.8 s at 32 frames is 25.6, cut to 25; the added frame puts the measurement past the end
      // of the ramp.
      Step(static_cast<int>(fRamp * 32) + 1);
    }
    const float fBefore = Height(*game);
    Step();
    EXPECT_FLOAT_EQ(fBefore - Height(*game), 320.0f / 32) << "full speed, ramp " << fRamp;
    // Each pass starts its own game through Playing, so this round has to be closed first.
    On([&] { m_round.Exit(); });
    Step(3);
  }
}

TEST_F(GC_GreatClimbingTest, AnObstacleTakesItsHitsBeforeTheGripCanBeHeldAndKeepsThemOffScreen) {
  GC_GreatClimbing* game = Playing();
  GC_Grip* grip = On([&] { return gt::Grips(*game, [](const GC_Grip& g) { return g.isAvailable(); }); }).front();
  // Taken now because the cell is looked up again after it has left the window, when this grip may
  // no longer belong to it.
  const std::string sKey = GC_GreatClimbingTypes::CellKey(grip->gripData()->nBlocX, grip->gripData()->nBlocY);
  // Writing the life into the grip's data turns a free grip into one blocked by an obstacle that
  // needs two hits.
  grip->gripData()->nObstacleLife = 2;
  const engine::Vector2 v = On([&] { return gt::ScreenOf(*game, gt::GripPoint(*grip)); });
  // Press and release get a frame each, so the game sees two separate events and each call counts
  // as one hit.
  auto Press = [&] {
    On([&] { gt::Down(0, v); });
    Step();
    On([&] { gt::Up(0, v); });
    Step();
  };
  Press();
  EXPECT_EQ(game->nFlowerKills(), 1);
  EXPECT_TRUE(game->wallTouchList().empty());
  const auto& history = grip->m_obstacleAnimator->history();
  EXPECT_NE(std::find(history.begin(), history.end(), "SetTrigger Touch"), history.end());
  Press();
  EXPECT_EQ(game->nFlowerKills(), 2);
  EXPECT_TRUE(grip->isAvailable());
  EXPECT_TRUE(grip->m_obstacleAnimator->GetBool("IsDead"));
  On([&] { gt::Down(0, v); });
  Step();
  EXPECT_EQ(game->wallTouchList().size(), 1u) << "now it holds";
  EXPECT_EQ(game->nFlowerKills(), 2) << "a press on an available grip is no hit";
  On([&] { gt::Up(0, v); });
  Step();

  // The cell scrolls out of the window and back: the same grips, hits and foliage.
  const auto data = game->wallElementDico().at(sKey)->data();
  // The arguments are the cell the view leaves and the cell it enters. Row 40 is far beyond the 5
  // rows the window reaches, so the starting cells are dropped; the reverse call brings them back.
  On([&] { game->CheckAndGenerateNewWallElements(game->CameraCell(), {0, 40}); });
  EXPECT_EQ(game->wallElementDico().count(sKey), 0u);
  On([&] { game->CheckAndGenerateNewWallElements({0, 40}, game->CameraCell()); });
  ASSERT_EQ(game->wallElementDico().count(sKey), 1u);
  const GC_WallElement* back = game->wallElementDico().at(sKey).Get();
  // The rebuilt element points at the very same data, which is why the hits survive while the wall
  // element and grips showing them are replaced.
  EXPECT_EQ(back->data(), data);
  bool bFound = false;
  for (const auto& ref : back->gripsList())
    if (ref->gripData()->nObstacleLife == 2) {
      bFound = true;
      EXPECT_EQ(ref->gripData()->nHit, 2);
      EXPECT_TRUE(ref->isAvailable());
      EXPECT_FALSE(ref->m_obstacleRoot->activeSelf()) << "a cleared obstacle stays cleared";
    }
  EXPECT_TRUE(bFound);
}

TEST_F(GC_GreatClimbingTest, ObstaclePiecesFollowTheLifeLeft) {
  GC_GreatClimbing* game = Playing();
  GC_Grip* grip = game->gripPool().UsedInstanceArray().front().Get();
  auto data = std::make_shared<GC_GreatClimbingTypes::GripData>();
  struct Case {
    int nLife, nHit, nPieces;
  };
  // Pieces shown are the life minus the hits, never below zero: life 3 with 1 hit shows 2. With
  // none left the whole obstacle root is hidden, so the separate pieces are not counted.
  for (const Case c : {Case{3, 0, 3}, Case{2, 0, 2}, Case{1, 0, 1}, Case{3, 1, 2}, Case{2, 2, 0}, Case{0, 0, 0}}) {
    data->nObstacleLife = c.nLife;
    data->nHit = c.nHit;
    On([&] { grip->Setup(data, nullptr, nullptr, nullptr); });
    int nShown = 0;
    for (const auto& piece : grip->m_obstacleLife) nShown += piece->activeSelf() ? 1 : 0;
    EXPECT_EQ(grip->m_obstacleRoot->activeSelf(), c.nPieces > 0) << c.nLife << "/" << c.nHit;
    if (c.nPieces > 0) {
      EXPECT_EQ(nShown, c.nPieces) << c.nLife << "/" << c.nHit;
    }
  }
  // The end of a "Touch" takes one piece away.
  data->nObstacleLife = 3;
  data->nHit = 0;
  On([&] { grip->Setup(data, nullptr, nullptr, nullptr); });
  On([&] { grip->OnEndTouch(); });
  // The mask has one bit per piece shown. It goes from three bits to two although the hit count in
  // the data is still 0.
  EXPECT_EQ(__builtin_popcount(static_cast<unsigned>(grip->xObstacleMask())), 2);
  // An image shown again at the same size keeps its sprite and collider as they are.
  GC_GripImg* image = grip->m_gripImg.Get();
  const float fRadius = image->circleCollider()->radius();
  // A radius of 1 serves as a marker: if Init set up the collider again, it would be overwritten.
  // The next call uses another size, wrapped to stay a valid id, and must overwrite it.
  image->circleCollider()->SetRadius(1);
  On([&] { image->Init(image->nSpriteId(), *grip); });
  EXPECT_EQ(image->circleCollider()->radius(), 1);
  On([&] { image->Init((image->nSpriteId() + 1) % GC_GreatClimbingTypes::GRIP_SIZE_COUNT, *grip); });
  EXPECT_NE(image->circleCollider()->radius(), 1);
  EXPECT_GT(fRadius, 0);
}

TEST_F(GC_GreatClimbingTest, TheBotClimbsItsCurveOnTheHost) {
  GC_GreatClimbing* game = Playing();
  const auto& boot = game->currentBoot();
  // The bot's target altitude lies within the range given by its data, x being the lowest and y
  // the highest.
  EXPECT_GE(game->fBootFinalAltitude(), boot.finalAltitude.x);
  EXPECT_LE(game->fBootFinalAltitude(), boot.finalAltitude.y);
  EXPECT_LT(game->nBootAnimCurveSelected(), static_cast<int>(boot.altEvolution.size()));
  int nLast = 0;
  bool bDown = false;
  // The condition runs as the round advances, so it also records the bot's latest score and
  // whether it ever dropped. Score(1) is the bot's, Score(0) the player's.
  ASSERT_TRUE(RunUntil([&] {
    const int n = Score(1);
    bDown = bDown || n < nLast;
    nLast = n;
    return game->miniGameState() == State::ended;
  }));
  EXPECT_FALSE(bDown) << "the bot's score never goes down";
  // The bot's final score is its curve's end value times its target altitude times its points per
  // metre. The bounds below leave one point for rounding above and a tenth below.
  const float fEnd = boot.altEvolution[static_cast<std::size_t>(game->nBootAnimCurveSelected())].Evaluate(1) *
                     game->fBootFinalAltitude() * static_cast<float>(boot.m_nGoodActionPointWin);
  EXPECT_GT(nLast, 0);
  EXPECT_LE(nLast, static_cast<int>(fEnd) + 1);
  EXPECT_GE(nLast, static_cast<int>(fEnd * 0.9f));
}

TEST_F(GC_GreatClimbingTest, AMouseClickIsNoTouchAndHoldsNothing) {
  GC_GreatClimbing* game = Playing();
  // Aimed at a free grip, the same target Grab would give a finger, so that the kind of input is
  // what differs.
  GC_Grip* grip = On([&] { return gt::Grips(*game, [](const GC_Grip& g) { return g.isAvailable(); }); }).front();
  const engine::Vector2 v = On([&] { return gt::ScreenOf(*game, gt::GripPoint(*grip)); });
  On([&] { engine::Input::Current().MouseDown(0, v); });
  Step();
  On([&] { engine::Input::Current().MouseUp(0, v); });
  Step();
  EXPECT_TRUE(game->wallTouchList().empty());
}

TEST_F(GC_GreatClimbingTest, CleanPutsTheViewBackAndLeavesNothingBehind) {
  GC_GreatClimbing* game = Playing();
  Grab(*game, 0);
  Drag(0, {0, -900});
  // The camera and its start are fetched before the exit, since they are compared once the round
  // is over and the game should no longer be asked for them.
  engine::Camera* eye = game->m_mainCamera.Get();
  const engine::Vector3 vStart = game->mainCameraInitialPosition();
  On([&] { m_round.Exit(); });
  EXPECT_EQ(eye->transform().position(), vStart);
  // The round's objects are looked for only after two frames, which gives their removal time to
  // complete.
  Step(2);
  EXPECT_EQ(On([] { return engine::Context::Require().scene().FindObjectOfType<GC_NetworkConfig>(); }), nullptr);
  EXPECT_EQ(On([] { return engine::Context::Require().scene().FindObjectOfType<GC_Grip>(); }), nullptr);
}

}  // namespace
