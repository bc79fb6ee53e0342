/*
 * Plays whole rounds of trick or treat as their host and checks the level, scoring, hits, the
 * candy schedule, dragging and the bot. Each test gets a game from Enter, or from Playing when it
 * needs play under way, acts on it inside On, and lets time pass with Step or RunUntil. Results
 * are read back from the score, the two round stats, the pools, the sounds and the animators'
 * histories. Bot tests replace the bot's data before play starts, because its plan and timers are
 * drawn from that data. Expected points come from the game's own settings, so the tests hold
 * whichever level is chosen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/net/NetworkManager.h"
#include "engine/sound/SoundSystem.h"
#include "flow/hud/HudManager.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/trickortreat/TT_TrickOrTreat.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"

// Trick or treat on one device hosting a solo battle against a bot, the round flow's side played
// by hand.
namespace {

using State = MiniGame::MiniGameState;
using Type = TT_CandyType;
using Enemy = TT_EnemyType;

// Counts exact matches over the whole history, so a result covers everything since the animator
// was made or last had ClearHistory called. A missing animator counts as 0, which would let an
// expectation of 0 pass.
int Count(const engine::Animator* animator, const std::string& sEntry) {
  if (animator == nullptr) return 0;
  return static_cast<int>(std::count(animator->history().begin(), animator->history().end(), sEntry));
}

// Two keys of equal value with zero slopes make the chance the same at both ends and between them.
// The bot tests use 0 to rule an outcome out and 1 to force it.
engine::AnimationCurve Flat(float fValue) { return engine::AnimationCurve({{0, fValue, 0, 0}, {1, fValue, 0, 0}}); }

class TT_TrickOrTreatTest : public mini_game_test::SoloBattle<TT_TrickOrTreat> {
 protected:
  TT_TrickOrTreatTest() : SoloBattle(MiniGames::TrickOrTreat) {}

  // Gives null when no enemy of that type is in use, as with a level that has no pumpkins, so
  // callers check before using it.
  static TT_Enemy* FirstUsed(const TT_TrickOrTreat& game, Enemy type) {
    const auto& used = game.enemyPool(type).UsedInstanceArray();
    return used.empty() ? nullptr : used.front().Get();
  }
  // The total since the start, so tests compare it with an earlier reading instead of expecting a
  // fixed number.
  std::size_t OneShots() {
    return On([] { return engine::CurrentSoundSystem().oneShots().size(); });
  }
};

// The checks before the first RunUntil read the state straight after creation, so the level and
// the standing enemies must not depend on any later frame.
TEST_F(TT_TrickOrTreatTest, TheHostBuildsItsLevelAndPermanentEnemiesAtCreation) {
  TT_TrickOrTreat* game = Enter();
  ASSERT_NE(game, nullptr);
  TT_NetworkConfig* config = game->networkConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->bIsInitialized());
  EXPECT_EQ(game->enemyPool(Enemy::pumpky).GetUsedInstanceCount(), game->gameData().nPumpkyCount);
  EXPECT_EQ(game->enemyPool(Enemy::frankensty).GetUsedInstanceCount(), game->gameData().nFrankyCount);
  EXPECT_EQ(game->enemyPool(Enemy::ghosty).GetUsedInstanceCount(), 0);
  // Pooled and used are added together so that the total stays POOL_SIZE for each kind even if
  // some candies have already been handed out.
  for (Type type : qvEnumValueList<Type>)
    EXPECT_EQ(game->candyPool(type).GetPooledInstanceCount() + game->candyPool(type).GetUsedInstanceCount(),
              TT_TrickOrTreat::POOL_SIZE);
  // The character stands at the area's centre, at its depth.
  const TT_GameArea& area = game->gameArea();
  EXPECT_EQ(game->toasty()->transform().position(),
            engine::Vector3(area.x + area.width / 2, area.y + area.height / 2, TT_TrickOrTreatTypes::TOASTY_Z));
  // Candies come from the countdown on; ghosts and movement wait for play.
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  // Reaching play also ends this wait, so a countdown without candies fails at the state check
  // below instead of running into the step limit.
  ASSERT_TRUE(RunUntil([&] { return game->ComputeCandyCount() > 0 || game->miniGameState() == State::playing; }));
  EXPECT_EQ(game->miniGameState(), State::countdown);
  EXPECT_EQ(game->enemyPool(Enemy::ghosty).GetUsedInstanceCount(), 0);
  // A level may have no pumpkins; the stillness check is then skipped, not failed.
  if (TT_Enemy* pumpky = FirstUsed(*game, Enemy::pumpky)) {
    const engine::Vector3 v = pumpky->transform().position();
    Step(5);
    EXPECT_EQ(pumpky->transform().position(), v) << "nothing moves before play";
  }
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }, 3000));
  // Key 0 holds the candies picked up and key 1 the hits taken, in the same order as gameStats.
  EXPECT_EQ(*game->ComputeStatsDic(), (MiniGame::StatsDic{{0, (*game->gameStats())[0]}, {1, (*game->gameStats())[1]}}));
  EXPECT_EQ(m_harness.CountLogged(0, engine::LogType::Error), 0u);
}

// The score keeps at 0 under a hit; two hits within the invincible time cost once and the second
// enemy does not play its catch; after it, a hit costs again.
TEST_F(TT_TrickOrTreatTest, TwoHitsWithinTheInvincibleTimeCostOnce) {
  TT_TrickOrTreat* game = Playing();
  ASSERT_NE(game, nullptr);
  TT_Enemy* first = FirstUsed(*game, Enemy::pumpky);
  ASSERT_NE(first, nullptr);
  const int nLost = game->m_nBadPointsLost;
  On([&] { game->OnToastyHit(*first); });
  EXPECT_EQ(Score(), 0) << "a hit with a score below the loss leaves 0";
  EXPECT_EQ((*game->gameStats())[1], 1);
  // Seconds are turned into frames. The wait outlasts the invincible time of the first hit, so
  // that the next hit is a fresh one.
  Step(static_cast<int>(2.2 / engine::Simulation::kDefaultStep));
  // Lifts the score well above the loss; otherwise the floor at 0 would hide whether a later hit
  // cost anything.
  On([&] { game->AddPoint(true, {}, 500); });
  TT_Candy* candy = On([&] { return game->SpawnCandy(Type::normal, 0, 0); });
  ASSERT_NE(candy, nullptr);
  On([&] { game->OnToastyHit(*first); });
  EXPECT_EQ(Score(), 500 - nLost);
  EXPECT_TRUE(game->toasty()->IsInvincible());
  // Both costly hits count here, including the one that found the score at 0: the character reacts
  // even when there is nothing to lose.
  EXPECT_EQ(Count(game->toasty()->m_animator.Get(), "SetTrigger Wrong"), 2);
  // The earlier hits may have left catch entries. Starting from an empty history makes the ignored
  // hit show as 0 and the last one as exactly 1.
  first->m_animator->ClearHistory();
  On([&] { game->OnToastyHit(*first); });
  EXPECT_EQ(Score(), 500 - nLost);
  EXPECT_EQ(Count(first->m_animator.Get(), "SetTrigger gotcha"), 0);
  EXPECT_EQ((*game->gameStats())[1], 2);
  // Counted from the second hit. The ignored third hit must not have prolonged the invincible
  // time, or the character would still be protected here.
  Step(static_cast<int>(2.1 / engine::Simulation::kDefaultStep));
  EXPECT_FALSE(game->toasty()->IsInvincible());
  On([&] { game->OnToastyHit(*first); });
  EXPECT_EQ(Score(), 500 - 2 * nLost);
  EXPECT_EQ(Count(first->m_animator.Get(), "SetTrigger gotcha"), 1);
}

// A flash candy sends away the ghosts that appear or cross; pumpkins and chasers stay.
TEST_F(TT_TrickOrTreatTest, AFlashCandyRemovesOnlyGhosts) {
  TT_TrickOrTreat* game = Playing();
  ASSERT_NE(game, nullptr);
  // Without a ghost in use, the loop over the ghosts below would check nothing and still pass.
  ASSERT_TRUE(RunUntil([&] { return game->enemyPool(Enemy::ghosty).GetUsedInstanceCount() >= 1; }, 1000));
  const int nPumpkies = game->enemyPool(Enemy::pumpky).GetUsedInstanceCount();
  const std::size_t nSounds = OneShots();
  TT_Candy* flash = On([&] { return game->SpawnCandy(Type::flash, 0, 0); });
  ASSERT_NE(flash, nullptr);
  On([&] { game->OnCandyPickup(*flash); });
  // Read before any further step: leaving ghosts stay among the used ones until their animation
  // has ended, so they can still be inspected here.
  for (const auto& ref : game->enemyPool(Enemy::ghosty).UsedInstanceArray())
    EXPECT_EQ(static_cast<TT_EnemyGhost*>(ref.Get())->state(), TT_EnemyGhost::ghostState::leaving);
  // outCandy is the trigger a killed ghost sets, so its absence shows that the pumpkins were not
  // sent away.
  for (const auto& ref : game->enemyPool(Enemy::pumpky).UsedInstanceArray())
    EXPECT_EQ(Count(ref->m_animator.Get(), "SetTrigger outCandy"), 0);
  EXPECT_EQ(flash->state(), TT_Candy::CandyState::getout);
  EXPECT_EQ(OneShots(), nSounds + 1);
  EXPECT_EQ(On([] { return engine::CurrentSoundSystem().oneShots().back().path; }),
            game->m_candyDatas[Type::flash].sCandyFx);
  // The product is cut to a whole number: a coefficient of 1.5 on 25 points gives 37.5 and scores
  // 37. The whole score is compared, so nothing else may have scored before.
  EXPECT_EQ(Score(),
            static_cast<int>(game->m_candyDatas[Type::flash].fPointCoeff * static_cast<float>(game->nGoodPointsWin())));
  // The ghosts go back to their pool at the end of their leaving animation; the pumpkins stay.
  Step(40);
  EXPECT_EQ(game->enemyPool(Enemy::pumpky).GetUsedInstanceCount(), nPumpkies);
}

// Calls the pickup directly instead of through a contact, first in play and then after the end, to
// separate the scoring from the candy's own exit.
TEST_F(TT_TrickOrTreatTest, APickupScoresItsKindsPointsAndAfterTheEndOnlySendsTheCandyAway) {
  TT_TrickOrTreat* game = Playing();
  ASSERT_NE(game, nullptr);
  TT_Candy* gold = On([&] { return game->SpawnCandy(Type::gold, 0, 0); });
  ASSERT_NE(gold, nullptr);
  // The character is moved off the schedule's candies.
  On([&] { game->toasty()->transform().SetPosition({-5000, -5000, TT_TrickOrTreatTypes::TOASTY_Z}); });
  Step();
  // Taken after the step, so that anything scored before the character moved away is already in
  // the starting values.
  const int nBefore = Score(), nGoodBefore = (*game->gameStats())[0];
  On([&] { game->OnCandyPickup(*gold); });
  const int nGold =
      static_cast<int>(game->m_candyDatas[Type::gold].fPointCoeff * static_cast<float>(game->nGoodPointsWin()));
  EXPECT_GT(nGold, game->nGoodPointsWin());
  EXPECT_EQ(Score(), nBefore + nGold);
  EXPECT_EQ((*game->gameStats())[0], nGoodBefore + 1);
  EXPECT_EQ(Count(game->toasty()->m_animator.Get(), "SetTrigger GetCandy"), 1);

  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }, 3000));
  const int nScore = Score();
  const int nGood = (*game->gameStats())[0];
  const std::size_t nSounds = OneShots();
  // In play a flash candy both scores and makes a sound, so unchanged values after this pickup
  // show that the end of the round suppresses both.
  TT_Candy* late = On([&] { return game->SpawnCandy(Type::flash, 0, 0); });
  ASSERT_NE(late, nullptr);
  On([&] { game->OnCandyPickup(*late); });
  EXPECT_EQ(Score(), nScore);
  EXPECT_EQ(OneShots(), nSounds);
  EXPECT_EQ(late->state(), TT_Candy::CandyState::getout);
  EXPECT_EQ((*game->gameStats())[0], nGood);
}

// Kept as the game has it: a candy on its way out that the character reaches first still scores.
TEST_F(TT_TrickOrTreatTest, ALeavingUntouchedCandyStillScores) {
  TT_TrickOrTreat* game = Playing();
  ASSERT_NE(game, nullptr);
  const TT_GameArea& area = game->gameArea();
  // Inside the area but close to its corner, away from the centre where the character starts, so
  // the only contact is the one made below.
  TT_Candy* candy = On([&] { return game->SpawnCandy(Type::normal, area.x + 10, area.y + 10); });
  ASSERT_NE(candy, nullptr);
  On([&] { candy->SetOut(); });
  const int nScore = Score();
  On([&] { game->toasty()->transform().SetPosition({area.x + 10, area.y + 10, TT_TrickOrTreatTypes::TOASTY_Z}); });
  Step();
  // A normal candy is worth exactly the base points, and leaving does not reduce them.
  EXPECT_EQ(Score(), nScore + game->nGoodPointsWin());
}

// A candy that falls due while the area holds nCandyMax is dropped for good; the next ones come.
TEST_F(TT_TrickOrTreatTest, ACandyDueWhileTheAreaIsFullIsNeverShown) {
  TT_TrickOrTreat* game = Playing();
  ASSERT_NE(game, nullptr);
  TT_NetworkConfig* config = game->networkConfig();
  const int nMax = game->gameData().nCandyMax;
  // The far position keeps the fillers out of the character's reach and away from the scheduled
  // places, so none is picked up or mistaken for the dropped candy.
  On([&] {
    while (game->ComputeCandyCount() < nMax) game->SpawnCandy(Type::normal, -5000, -5000);
  });
  // A copy, because the entry leaves the queue when it falls due and a reference to it would no
  // longer be valid.
  const TT_NetworkConfig::CandySpawnInfo dropped = config->candySpawnQueue().front();
  // A new spawn time at the front shows that the entry was consumed. The unchanged count below
  // then shows that it was consumed without being shown.
  ASSERT_TRUE(RunUntil([&] { return config->candySpawnQueue().front().fSpawnTime != dropped.fSpawnTime; }));
  EXPECT_EQ(game->ComputeCandyCount(), nMax);
  // Looks through every kind for a candy at exactly the scheduled place.
  auto shown = [&] {
    for (Type type : qvEnumValueList<Type>)
      for (const auto& ref : game->candyPool(type).UsedInstanceArray())
        if (ref && ref->transform().position().x == dropped.fX && ref->transform().position().y == dropped.fY)
          return true;
    return false;
  };
  EXPECT_FALSE(shown());
  // Room again: the dropped candy stays dropped, a later one appears.
  On([&] {
    for (Type type : qvEnumValueList<Type>) {
      // The list is copied because deleting a candy changes the pool's used list, which must not
      // happen while it is being walked.
      const auto used = game->candyPool(type).UsedInstanceArray();
      for (const auto& ref : used)
        if (ref) game->OnCandyDelete(*ref);
    }
  });
  ASSERT_TRUE(RunUntil([&] { return game->ComputeCandyCount() > 0; }, 200));
  EXPECT_FALSE(shown());
}

// A drag begun in the countdown holds the character without moving it; once play starts the
// same drag puts its centre on the pointer. A drag begun in play keeps its offset.
TEST_F(TT_TrickOrTreatTest, ADragBegunInTheCountdownMovesTheCharacterOnceWithNoOffset) {
  TT_TrickOrTreat* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  TT_Toasty* toasty = game->toasty();
  const engine::Vector3 vStart = toasty->transform().position();
  engine::ui::PointerEventData e;
  e.position = {300, 700};
  On([&] { toasty->OnBeginDrag(e); });
  EXPECT_TRUE(toasty->m_animator->GetBool("Hold"));
  e.position = {320, 720};
  On([&] { toasty->OnDrag(e); });
  EXPECT_EQ(toasty->transform().position(), vStart);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  e.position = {400, 800};
  On([&] { toasty->OnDrag(e); });
  // The expected place uses the same depth as the drag itself; a different depth could map the
  // same pointer to another x and y.
  const engine::Vector3 vPointer = On([&] { return TT_Toasty::ScreenToWorld(e.position, TT_Toasty::DRAG_DEPTH); });
  EXPECT_NEAR(toasty->transform().position().x, vPointer.x, 1e-3f);
  EXPECT_NEAR(toasty->transform().position().y, vPointer.y, 1e-3f);
  EXPECT_EQ(toasty->transform().position().z, TT_TrickOrTreatTypes::TOASTY_Z);
  EXPECT_EQ(toasty->offsetToMouse(), engine::Vector3());
  On([&] { toasty->OnEndDrag(e); });
  EXPECT_FALSE(toasty->m_animator->GetBool("Hold"));
  EXPECT_FALSE(toasty->bDragged());

  // Begun in play: the offset to the pointer stays.
  const engine::Vector3 vAt = toasty->transform().position();
  e.position = {500, 900};
  // The start of a drag is converted at depth 0, while its later moves use DRAG_DEPTH, so the
  // expected offset has to mix the two in the same way.
  const engine::Vector3 vBegin = On([&] { return TT_Toasty::ScreenToWorld(e.position, 0); });
  On([&] { toasty->OnBeginDrag(e); });
  e.position = {520, 880};
  On([&] { toasty->OnDrag(e); });
  const engine::Vector3 vNow = On([&] { return TT_Toasty::ScreenToWorld(e.position, TT_Toasty::DRAG_DEPTH); });
  // If the character stands at x 40 and the drag begins at 30, the offset is 10; a pointer that
  // then maps to 35 puts the character at 45.
  EXPECT_NEAR(toasty->transform().position().x, vNow.x + (vAt.x - vBegin.x), 1e-3f);
  EXPECT_NEAR(toasty->transform().position().y, vNow.y + (vAt.y - vBegin.y), 1e-3f);
}

// The bot's plan leaves out the warm-up's candies and, by the curve named for flash candies, the
// gold ones; a planned candy scores only once the time is past its take time.
TEST_F(TT_TrickOrTreatTest, TheBotScoresItsPlannedCandiesAfterTheirTakeTime) {
  TT_TrickOrTreat* game = Enter();
  ASSERT_NE(game, nullptr);
  TT_TrickOrTreatTypes::TrickOrTreatBotData boot = game->currentBoot();
  // A chance of 0 under this curve is what keeps gold candies out of the plan.
  boot.percentChanceToTakeFlashCandy = Flat(0);
  // Without hits, the bot's score can change only through its candies.
  boot.percentChanceToBeHitByEnemy = Flat(0);
  // Equal bounds fix the draw at 2 seconds, so a candy due at 3 is taken at 5.
  boot.timeToTakeCandy = {2, 2};
  game->currentBoot(boot);
  ASSERT_TRUE(RunUntil([&] { return game->botItemInfoList().has_value(); }));
  EXPECT_EQ(game->miniGameState(), State::playing);
  const auto plan = *game->botItemInfoList();
  ASSERT_FALSE(plan.empty());
  EXPECT_GT(plan.front().fSpawnTime, 2.5f) << "the warm-up's candies were handed out before the plan";
  for (const auto& info : plan) {
    EXPECT_NE(info.candyType, Type::gold);
    EXPECT_FLOAT_EQ(info.fTakeTime, info.fSpawnTime + 2);
  }
  TT_NetworkConfig* config = game->networkConfig();
  // Plan times count from the start of the game, not from the simulation's own zero, hence the
  // subtraction.
  const auto elapsed = [&] { return static_cast<float>(Now() - static_cast<double>(config->fGameStartTime())); };
  const int nBot = Player(1)->currentLocalScore();
  // The two waits bracket the take time: for 5 seconds they end just after 4.95 and 5.05. A frame
  // must be shorter than 0.05 seconds, or the first wait could already pass the take time.
  ASSERT_TRUE(RunUntil([&] { return elapsed() > plan.front().fTakeTime - 0.05f; }));
  EXPECT_EQ(Player(1)->currentLocalScore(), nBot);
  ASSERT_TRUE(RunUntil([&] { return elapsed() > plan.front().fTakeTime + 0.05f; }));
  // The bot's points use its own base value from the bot data, not the player's nGoodPointsWin,
  // and are cut to a whole number in the same way.
  EXPECT_EQ(Player(1)->currentLocalScore(),
            nBot + static_cast<int>(game->m_candyDatas[plan.front().candyType].fPointCoeff *
                                    static_cast<float>(game->currentBoot().m_nGoodActionPointWin)));
}

// The first expiry of the hit timer only schedules; each later one draws, on the schedule.
TEST_F(TT_TrickOrTreatTest, TheBotsHitDrawsFollowItsSchedule) {
  TT_TrickOrTreat* game = Enter();
  ASSERT_NE(game, nullptr);
  TT_TrickOrTreatTypes::TrickOrTreatBotData boot = game->currentBoot();
  boot.percentChanceToBeHitByEnemy = Flat(1);
  boot.minTimeBeforeEnemyHit = {1.5f, 1.5f};
  // Puts every take time far beyond the round, so that only hits can change the bot's score.
  boot.timeToTakeCandy = {1000, 1000};
  game->currentBoot(boot);
  // The value -1 marks that no draw has been scheduled yet.
  EXPECT_EQ(game->fBotNextEnemyTimer(), -1);
  ASSERT_TRUE(RunUntil([&] { return game->fBotNextEnemyTimer() != -1; }));
  // The timer holds a moment on the simulation's clock, not a remaining time: scheduled at 10, it
  // reads 11.5.
  const double fFirst = game->fBotNextEnemyTimer();
  EXPECT_NEAR(fFirst, Now() + 1.5, 1e-6);
  On([&] { BattleContext::instance()->GetPlayer(1)->AddLocalCurrentScore(500); });
  ASSERT_TRUE(RunUntil([&] { return Now() > fFirst - 0.01; }));
  EXPECT_EQ(Player(1)->currentLocalScore(), 500);
  // The timer changes when a draw is made, so the loss must already be charged by then. The next
  // draw is counted from that moment, 1.5 seconds on.
  ASSERT_TRUE(RunUntil([&] { return game->fBotNextEnemyTimer() != fFirst; }));
  EXPECT_EQ(Player(1)->currentLocalScore(), 500 - game->m_nBadPointsLost);
  EXPECT_NEAR(game->fBotNextEnemyTimer(), Now() + 1.5, 1e-6);
}

}  // namespace
