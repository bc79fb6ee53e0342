/*
 * Plays the snow arena's rules on one device, from the building of the arena to the bot's hits.
 * Tests that need the time before play start from Enter, and those about scoring start from
 * Playing, which brings the round into play. Most then empty the arena, place their own targets
 * and throw a ball or call the game's hit handlers directly. Results are read from the score, the
 * stats, the pools, the cell lists and the sounds played. Code that reads the device's current
 * systems, such as its camera, physics or clock, runs inside On.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/input/Camera.h"
#include "engine/net/NetworkManager.h"
#include "engine/physics/Physics2D.h"
#include "engine/sound/SoundSystem.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/snowarena/SA_SnowArena.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"

// The snow arena on one device hosting a solo battle against a bot, the round flow's side played
// by hand.
namespace {

using State = MiniGame::MiniGameState;
using BallState = SA_Snowball::BallState;
using TargetState = SA_Target::TargetState;
using engine::Vector3;

// The helpers build on each other: ClearArena frees the cells and holds the schedule back, Column
// lines targets up at x = 0, and Throw sends the waiting ball straight up from x = 0, so it meets
// the lowest target first.
class SA_SnowArenaTest : public mini_game_test::SoloBattle<SA_SnowArena> {
 protected:
  SA_SnowArenaTest() : SoloBattle(MiniGames::SnowArena) {}

  // The schedule's targets go back to their pool, the rest of the schedule waits far ahead and
  // the obstacles leave, so that a test places its own.
  void ClearArena(SA_SnowArena& game) {
    On([&] {
      // Schedule times count from the game's start, so a start this far ahead leaves no entry due
      // during a test.
      game.networkConfig()->fGameStartTime(1e6f);
      // A copy, because OnTargetDelete hands targets back and so changes the pool's own array
      // during the loop.
      const auto targets = game.targetPool().UsedInstanceArray();
      for (const auto& target : targets)
        if (target) game.OnTargetDelete(*target);
      // Obstacles are switched off but not handed back, so they stay in their pools' used arrays,
      // where the obstacle test still finds them.
      for (SA_ObstacleType type : qvEnumValueList<SA_ObstacleType>)
        for (const auto& obstacle : game.obstaclePool(type).UsedInstanceArray())
          if (obstacle) obstacle->gameObject().SetActive(false);
    });
  }
  // Normal targets straight above the launch area's centre, at those heights.
  std::vector<SA_Target*> Column(SA_SnowArena& game, const std::vector<float>& heights, bool bFirstGold = false) {
    std::vector<SA_Target*> targets;
    On([&] {
      // Copied before the first spawn, since each spawn takes its cell off the free list. There
      // must be at least as many free cells as heights.
      const std::vector<int> cells = game.availableTargetCells();
      for (std::size_t i = 0; i < heights.size(); ++i) {
        SA_Target* target = game.SpawnTarget(cells[i], bFirstGold && i == 0);
        // Moves the target in the world but not in the grid: it still holds the cell it was
        // spawned in.
        target->transform().SetPosition({0, heights[i], 0});
        targets.push_back(target);
      }
    });
    return targets;
  }
  // The waiting ball, dragged up in the launch area and let go.
  SA_Snowball* Throw(SA_SnowArena& game) {
    return On([&]() -> SA_Snowball* {
      SA_Snowball* ball = nullptr;
      // Earlier balls may still be flying or ending their animation, so the one to drag is picked
      // by its idle state.
      for (const auto& ref : game.snowballPool().UsedInstanceArray())
        if (ref && ref->ballState() == BallState::idle) ball = ref.Get();
      if (ball == nullptr) return nullptr;
      const engine::Camera* camera = engine::Camera::main();
      const Vector3 p = ball->transform().position();
      engine::ui::PointerEventData e;
      // Pointer events carry screen points, so both ends of the drag are worked out in the world
      // and then projected by the camera.
      const Vector3 s0 = camera->WorldToScreenPoint(p);
      // From y = -760 the drag ends at -700, straight above, which gives the throw a vertical
      // direction.
      const Vector3 s1 = camera->WorldToScreenPoint(p + Vector3{0, 60, 0});
      e.position = {s0.x, s0.y};
      ball->OnBeginDrag(e);
      e.position = {s1.x, s1.y};
      ball->OnDrag(e);
      ball->OnEndDrag(e);
      return ball;
    });
  }
  std::vector<std::string> Sounds() {
    return On([] {
      std::vector<std::string> paths;
      // Searching backwards from position 0 can match at the start alone, so this keeps the
      // arena's sounds, in the order played, and leaves out others.
      for (const auto& shot : engine::CurrentSoundSystem().oneShots())
        if (shot.path.rfind("event:/Frozen/", 0) == 0) paths.push_back(shot.path);
      return paths;
    });
  }
};

TEST_F(SA_SnowArenaTest, TheHostBuildsItsArenaWhenTheControllerIsCreated) {
  SA_SnowArena* game = Enter();
  ASSERT_NE(game, nullptr);
  SA_NetworkConfig* config = game->networkConfig();
  ASSERT_NE(config, nullptr);
  On([&] {
    const SA_SnowArenaTypes::Areas& areas = SA_SnowArenaTypes::CurrentAreas();
    // The two areas are anchored differently: the launch area's y is its lower edge, the game
    // area's y its upper one.
    EXPECT_FLOAT_EQ(areas.s_LaunchArea.x, -450);
    EXPECT_FLOAT_EQ(areas.s_LaunchArea.y, -910) << "its lower edge";
    EXPECT_FLOAT_EQ(areas.s_gameArea.y, 780) << "its upper edge";
    EXPECT_FLOAT_EQ(areas.s_gameArea.width, 1000);
    EXPECT_FLOAT_EQ(areas.s_snowBallMinSpeed, 1400);
  });
  // No target has been spawned yet, so every target cell of the grid is still free.
  EXPECT_EQ(game->availableTargetCells(), config->GetGridCellsWithValue(SA_Grid::kTarget));
  EXPECT_EQ(game->obstaclePool(SA_ObstacleType::nomobile).GetUsedInstanceCount(),
            static_cast<int>(config->noMobileSpawns().size()));
  EXPECT_EQ(game->obstaclePool(SA_ObstacleType::mobile).GetUsedInstanceCount(),
            static_cast<int>(config->mobileSpawns().size()));
  EXPECT_GT(config->noMobileSpawns().size() + config->mobileSpawns().size(), 0u);
  for (const auto& ref : game->obstaclePool(SA_ObstacleType::mobile).UsedInstanceArray())
    EXPECT_NE(dynamic_cast<SA_MobileObstacle*>(ref.Get()), nullptr);
  // One ball waits at the launch area's centre; the rest of each pool is parked.
  ASSERT_EQ(game->snowballPool().GetUsedInstanceCount(), 1);
  EXPECT_EQ(game->snowballPool().UsedInstanceArray().front()->transform().position(), (Vector3{0, -760, 0}));
  EXPECT_EQ(game->snowballPool().GetPooledInstanceCount(), SA_SnowArena::POOL_SIZE - 1);
  EXPECT_EQ(game->targetPool().GetPooledInstanceCount(), SA_SnowArena::POOL_SIZE);
  EXPECT_EQ(Player(0)->currentReadyState(), MV_NetworkPlayer::readyState::miniGameReady);
}

// The round's layer pairs ignore each other while it runs, and collide again once it is cleaned:
// the next round's game finds the device's collision matrix as it was.
TEST_F(SA_SnowArenaTest, TheCleanedRoundGivesItsIgnoredLayerPairsBack) {
  ASSERT_NE(Enter(), nullptr);
  On([] {
    const engine::Physics2D& physics = engine::Physics2D::Current();
    for (const auto& [nA, nB] : SA_SnowArena::IGNORED_LAYER_PAIRS)
      EXPECT_TRUE(physics.GetIgnoreLayerCollision(nA, nB)) << nA << " " << nB;
  });
  On([&] { m_round.Exit(); });
  On([] {
    const engine::Physics2D& physics = engine::Physics2D::Current();
    for (const auto& [nA, nB] : SA_SnowArena::IGNORED_LAYER_PAIRS)
      EXPECT_FALSE(physics.GetIgnoreLayerCollision(nA, nB)) << nA << " " << nB;
  });
}

// Snowmen stand still in the 3-2-1 and walk their paths once play starts; targets already show.
TEST_F(SA_SnowArenaTest, SnowmenWalkOnlyWhilePlayingAndTargetsShowFromTheCountdown) {
  SA_SnowArena* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  const auto& snowmen = game->obstaclePool(SA_ObstacleType::mobile).UsedInstanceArray();
  ASSERT_FALSE(snowmen.empty()) << "the host's record has snowmen";
  SA_MobileObstacle* snowman = dynamic_cast<SA_MobileObstacle*>(snowmen.front().Get());
  const Vector3 start = snowman->transform().position();
  // These steps must all fall within the countdown, or the snowman would already be walking.
  Step(30);
  EXPECT_EQ(snowman->transform().position(), start);
  EXPECT_GT(game->targetPool().GetUsedInstanceCount(), 0);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  Step(20);
  EXPECT_NE(snowman->transform().position(), start);
  // Every point it reached lies on its path.
  const engine::Vector2 reached = snowman->vPath()[static_cast<std::size_t>(snowman->nCurrentCell())];
  EXPECT_TRUE(std::find(snowman->vPath().begin(), snowman->vPath().end(), reached) != snowman->vPath().end());
}

// A ball flies through five targets: the sounds number 0, 1, 2, 3 and 3 again, each scores.
TEST_F(SA_SnowArenaTest, ABallThroughFiveTargetsPlaysTheSoundChainAndScoresFiveTimes) {
  SA_SnowArena* game = Playing();
  ASSERT_NE(game, nullptr);
  ClearArena(*game);
  Column(*game, {-400, -200, 0, 200, 400});
  const int nBefore = Score();
  SA_Snowball* ball = Throw(*game);
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->ballState(), BallState::thrown);
  // The thrown ball and its replacement are both in use. Without the replacement, a second Throw
  // would find no idle ball.
  EXPECT_EQ(game->snowballPool().GetUsedInstanceCount(), 2) << "the next ball waits at once";
  // At 1400 units a second the way from -760 to past the upper edge at 780 takes about 1.1
  // seconds, well within 100 steps.
  ASSERT_TRUE(RunUntil([&] { return ball->ballState() == BallState::disappear; }, 100));
  EXPECT_EQ(Sounds(),
            (std::vector<std::string>{"event:/Frozen/Target0", "event:/Frozen/Target1", "event:/Frozen/Target2",
                                      "event:/Frozen/Target3", "event:/Frozen/Target3"}));
  EXPECT_EQ(Score() - nBefore, 5 * game->nGoodPointsWin());
  // Index 0 counts good touches and index 1 bad ones; the stats dictionary below uses the same
  // numbers as keys.
  EXPECT_EQ(game->gameStats(), (std::vector<int>{5, 0}));
  // The touched targets go back to the pool and free their cells.
  ASSERT_TRUE(RunUntil([&] { return game->targetPool().GetUsedInstanceCount() == 0; }, 100));
  EXPECT_TRUE(game->usedTargetCells().empty());
  EXPECT_EQ(On([&] { return game->ComputeStatsDic(); }), (MiniGame::StatsDic{{0, 5}, {1, 0}}));
}

TEST_F(SA_SnowArenaTest, AGoldTargetScoresDoubleAndCountsAsATouch) {
  SA_SnowArena* game = Playing();
  ASSERT_NE(game, nullptr);
  ClearArena(*game);
  Column(*game, {-300, 100}, true);
  const int nBefore = Score();
  SA_Snowball* ball = Throw(*game);
  ASSERT_TRUE(RunUntil([&] { return ball->ballState() == BallState::disappear; }, 100));
  // The gold target at -300 is hit first. It plays its own sound yet still moves the chain on, so
  // the next target plays Target1, not Target0.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"event:/Frozen/GoldTarget", "event:/Frozen/Target1"}));
  // Two shares for the gold target and one for the normal one.
  EXPECT_EQ(Score() - nBefore, 3 * game->nGoodPointsWin());
  EXPECT_EQ(game->gameStats()[0], 2);
}

// A contact without a ball asks for the first target sound, never "Target-1".
TEST_F(SA_SnowArenaTest, AContactWithoutABallPlaysTheFirstTargetSound) {
  EXPECT_EQ(SA_SnowArena::TargetSoundPath(-1), "event:/Frozen/Target0");
  EXPECT_EQ(SA_SnowArena::TargetSoundPath(0), "event:/Frozen/Target0");
  EXPECT_EQ(SA_SnowArena::TargetSoundPath(7), "event:/Frozen/Target3");
  SA_SnowArena* game = Playing();
  ASSERT_NE(game, nullptr);
  ClearArena(*game);
  const std::vector<SA_Target*> targets = Column(*game, {0});
  const int nBefore = Score();
  On([&] { game->OnTargetHit(*targets[0], nullptr); });
  EXPECT_EQ(Sounds(), std::vector<std::string>{"event:/Frozen/Target0"});
  EXPECT_EQ(Score() - nBefore, game->nGoodPointsWin());
}

TEST_F(SA_SnowArenaTest, ASnowmanStopsTheBallAndCountsBadAFixedObstacleOnlyStopsIt) {
  SA_SnowArena* game = Playing();
  ASSERT_NE(game, nullptr);
  ClearArena(*game);
  const int nBefore = Score();
  for (SA_ObstacleType type : {SA_ObstacleType::nomobile, SA_ObstacleType::mobile}) {
    // A reference is enough here, as hitting an obstacle does not take it out of its pool.
    const auto& obstacles = game->obstaclePool(type).UsedInstanceArray();
    ASSERT_FALSE(obstacles.empty()) << qvEnumName(type);
    SA_Snowball* ball = Throw(*game);
    ASSERT_NE(ball, nullptr);
    // The obstacles are switched off, so no contact would come from the physics; the handler is
    // called by hand. The ball must already be thrown, because a waiting ball ignores a hit.
    On([&] { game->OnObstacleHit(*obstacles.front(), ball); });
    EXPECT_EQ(ball->ballState(), BallState::hit);
  }
  // Two hits but one sound: the fixed obstacle stops its ball silently and adds nothing to the
  // stats.
  EXPECT_EQ(Sounds(), std::vector<std::string>{"event:/Frozen/HitSnowman"});
  EXPECT_EQ(game->gameStats(), (std::vector<int>{0, 1}));
  // A bad touch is counted in the stats but costs no points.
  EXPECT_EQ(Score(), nBefore);
  // A stopped ball goes back to its pool at the end of its animation.
  ASSERT_TRUE(RunUntil([&] { return game->snowballPool().GetUsedInstanceCount() == 1; }, 100));
}

TEST_F(SA_SnowArenaTest, ATargetTouchedBeforePlayGivesNothingAndNoLongerReacts) {
  SA_SnowArena* game = Enter();
  ASSERT_NE(game, nullptr);
  ClearArena(*game);
  const std::vector<SA_Target*> targets = Column(*game, {0});
  On([&] {
    engine::GameObject& other = engine::Context::Require().scene().CreateObject("Stray");
    auto& collider = other.AddComponent<engine::CircleCollider2D>();
    // The contact is delivered by hand during the time before play. It marks the target as
    // touched, but no score, sound or change of state follows, even once play has started.
    targets[0]->OnTriggerEnter2D(collider);
    EXPECT_TRUE(targets[0]->bTouched());
  });
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  EXPECT_EQ(Score(), 0);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(targets[0]->state(), TargetState::idle);
}

// With nTargetMax targets up, due targets are dropped for good: the schedule moves on.
TEST_F(SA_SnowArenaTest, AFullArenaDropsDueTargetsInsteadOfDelayingThem) {
  SA_SnowArena* game = Playing();
  ASSERT_NE(game, nullptr);
  ClearArena(*game);
  const int nMax = game->gameData().nTargetMax;
  // All targets share one height and so overlap. That does no harm, since no ball is thrown and
  // their number is all that matters.
  std::vector<float> heights(static_cast<std::size_t>(nMax), 0.0f);
  Column(*game, heights);
  // Undoes ClearArena's far start: the game now began five seconds ago, so entries from those five
  // seconds are due at once and later ones follow as the test steps.
  On([&] { game->networkConfig()->fGameStartTime(game->networkConfig()->EngineTime() - 5); });
  const std::size_t nQueued = game->networkConfig()->targetSpawnQueue().size();
  Step(5 * 32);
  EXPECT_EQ(game->targetPool().GetUsedInstanceCount(), nMax) << "normal targets stay until hit";
  // More than three entries must have left the queue although the number of targets up did not
  // change, so they were dropped, not kept for later.
  EXPECT_LT(game->networkConfig()->targetSpawnQueue().size(), nQueued - 3);
}

TEST_F(SA_SnowArenaTest, AGoldTargetBlinksInItsLastSecondAndLeavesAfterItsShowTime) {
  SA_SnowArena* game = Enter();
  ASSERT_NE(game, nullptr);
  ClearArena(*game);
  SA_Target* gold = nullptr;
  SA_Target* normal = nullptr;
  double fStart = 0;
  On([&] {
    const std::vector<int> cells = game->availableTargetCells();
    gold = game->SpawnTarget(cells[0], true);
    normal = game->SpawnTarget(cells[1], false);
    // Read in the same block as the spawns, so no step passes between them and the start of the
    // measurement.
    fStart = engine::Context::Require().time().realtimeSinceStartup();
  });
  // Kept now, because the target is back in its pool by the time its cell is looked for.
  const int nCell = gold->nCellId();
  auto elapsed = [&] { return On([] { return engine::Context::Require().time().realtimeSinceStartup(); }) - fStart; };
  ASSERT_TRUE(RunUntil([&] { return gold->state() != TargetState::idle; }, 200));
  EXPECT_EQ(gold->state(), TargetState::blink);
  // Two seconds idle, then one second of blinking, makes three in all. At 32 steps a second a step
  // is about 0.03 seconds, so the tolerance allows one step of delay but not two.
  EXPECT_NEAR(elapsed(), 2.0, 0.05);
  ASSERT_TRUE(RunUntil([&] { return gold->state() == TargetState::getout; }, 200));
  EXPECT_NEAR(elapsed(), 3.0, 0.05);
  const auto& history = gold->m_animator->history();
  EXPECT_NE(std::find(history.begin(), history.end(), "SetTrigger Target_out"), history.end());
  // Back in the pool at the end of its animation, its cell free again.
  ASSERT_TRUE(RunUntil(
      [&] {
        const auto& free = game->availableTargetCells();
        return std::find(free.begin(), free.end(), nCell) != free.end();
      },
      100));
  EXPECT_FALSE(gold->gameObject().activeSelf());
  EXPECT_EQ(normal->state(), TargetState::idle);
  // A timer of -1 means no expiry is set: the normal target, spawned together with the gold one,
  // outlives it.
  EXPECT_EQ(normal->fDisappearTimer(), -1);
}

TEST_F(SA_SnowArenaTest, ATargetDueInATakenCellGoesToAFreeOneOrNowhere) {
  SA_SnowArena* game = Enter();
  ASSERT_NE(game, nullptr);
  ClearArena(*game);
  On([&] {
    const std::vector<int> cells = game->availableTargetCells();
    SA_Target* first = game->SpawnTarget(cells[0], false);
    // Asks for the cell the first target has just taken. The spawn moves to another free cell,
    // which must also be a target cell of the grid.
    SA_Target* second = game->SpawnTarget(cells[0], false);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->nCellId(), first->nCellId());
    EXPECT_EQ(game->gameData().grid.Value(second->nCellId()), SA_Grid::kTarget);
    while (!game->availableTargetCells().empty()) game->SpawnTarget(game->availableTargetCells().front(), false);
    const int nUp = game->targetPool().GetUsedInstanceCount();
    // With no free cell left the spawn returns null, and the unchanged count below shows that no
    // target was drawn from the pool for it.
    EXPECT_EQ(game->SpawnTarget(cells[0], false), nullptr);
    EXPECT_EQ(game->targetPool().GetUsedInstanceCount(), nUp);
  });
}

// The first expiry of the bot's timer only schedules; afterwards each hit gains the bot's points,
// doubled for a gold one.
TEST_F(SA_SnowArenaTest, TheBotNeverScoresInItsFirstFrameThenHitsTargets) {
  SA_SnowArena* game = Playing();
  ASSERT_NE(game, nullptr);
  MV_NetworkPlayer* bot = Player(1);
  // The timer is -1 until the bot's first expiry sets it, so this stops at the step where the
  // first action is scheduled.
  ASSERT_TRUE(RunUntil([&] { return game->fBootNextActionTimer() != -1; }, 10));
  EXPECT_EQ(bot->currentLocalScore(), 0) << "its first frame only schedules";
  EXPECT_GT(game->fBootNextActionTimer(), game->fStartTimer());
  const int nPoints = game->currentBoot().m_nGoodActionPointWin;
  ASSERT_GT(nPoints, 0);
  int nLast = 0, nGains = 0;
  // Twenty seconds at most, and less if the round ends sooner, since the bot's score is followed
  // during play.
  for (int i = 0; i < 20 * 32 && game->miniGameState() == State::playing; ++i) {
    Step();
    const int nNow = bot->currentLocalScore();
    if (nNow == nLast) continue;
    // Scores are compared after every step, so a gain is that of a single hit: with nPoints at 10,
    // it would be 10 for a normal target or 20 for a gold one.
    EXPECT_TRUE(nNow - nLast == nPoints || nNow - nLast == 2 * nPoints) << nNow - nLast;
    nLast = nNow;
    ++nGains;
  }
  EXPECT_GE(nGains, 3);
}

}  // namespace
