/*
 * Drives real rounds of the game frame by frame and compares what players would see with the
 * game's own configuration, pool and scores. A test enters at the depth it needs: Create and Begin
 * by hand to look at set-up, Enter to reach the phases before play, Playing to start with play
 * under way. Characters come from the host's schedule or are put out by hand with a known face,
 * spot and timing, then caught through a touch, a HUD slot or a direct call. Outcomes are read
 * from the score, the character's state, the animator's history and gameStats, which counts good
 * catches first and mistakes second. Calls that need the device's engine context are wrapped in
 * On, and time moves only when a test steps or runs the simulation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/net/NetworkManager.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/expressions/EX_Expressions.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"

// The expressions game on one device hosting a solo battle against a bot, the round flow's side
// played by hand.
namespace {

using State = MiniGame::MiniGameState;
using CharacterState = EX_Character::CharacterState;
using Spawn = EX_NetworkConfig::ItemSpawnInfo;

// Looks for the exact entry "SetTrigger " plus the name anywhere in the recorded history, so a
// trigger fired long ago still counts until ClearHistory is called.
bool Triggered(const engine::Animator& animator, const std::string& sTrigger) {
  return std::count(animator.history().begin(), animator.history().end(), "SetTrigger " + sTrigger) > 0;
}

// Helpers shared by the tests below. Put bypasses the schedule, and Wanted and Decoy choose masks
// from the round's own configuration, so no test depends on which faces the round happened to
// draw.
class EX_ExpressionsTest : public mini_game_test::SoloBattle<EX_Expressions> {
 protected:
  EX_ExpressionsTest() : SoloBattle(MiniGames::Expressions) {}

  // A character that stays out a long while at that spot, made by hand.
  EX_Character* Put(EX_Expressions& game, std::uint16_t nMask, int nSpot = 0, int nCurve = 0, float fIdle = 100) {
    // The three durations run one after the other: 0.5 s to come in, fIdle to stay, 0.5 s to
    // leave. The default of 100 keeps a character out for 101 s, while a stay of 1 has it gone
    // after 2 s.
    Spawn spawn;
    spawn.nSpotId = nSpot;
    spawn.nComeInCurve = nCurve;
    spawn.nExpressionMask = nMask;
    spawn.fAppearTime = 0.5f;
    spawn.fIdleTime = fIdle;
    spawn.fDisAppearTime = 0.5f;
    return On([&] { return game.SpawnItem(spawn); });
  }
  // The index is also that of the HUD slot showing the face, which the first test checks. An index
  // past the end throws, because at() is range-checked.
  static std::uint16_t Wanted(const EX_Expressions& game, std::size_t i) {
    return game.networkConfig()->goodExpressionArray().at(i);
  }
  // A face none of the wanted ones shows.
  static std::uint16_t Decoy(const EX_Expressions& game) {
    // Counts up from 0 and returns the first mask the configuration refuses; the loop has no other
    // end, so it relies on at least one mask being unwanted.
    for (std::uint16_t nMask = 0;; ++nMask)
      if (!game.networkConfig()->IsGood(nMask, 99)) return nMask;
  }
  // A finger on the character, through the camera's ray cast; it lands at the next frame.
  void Tap(const EX_Character& item) {
    On([&] {
      // The world origin lies at screen point (540, 960), so a collider centred on (100, -200) is
      // touched at (640, 760).
      const engine::Vector2 v = item.m_collider->WorldShape().center;
      engine::Input::Current().TouchDown(0, {v.x + 540, v.y + 960});
    });
    // One frame handles the press, and a second one handles the release, so the next Tap starts
    // with no finger down. A Tap therefore moves the game on by two frames.
    Step();
    On([] { engine::Input::Current().TouchUp(0, {0, 0}); });
    Step();
  }
};

TEST_F(EX_ExpressionsTest, TheHostBuildsTheRoundAtCreationAndPlaysItToTheEnd) {
  // Create and Begin are called apart here so that what exists before Init can be checked in
  // between.
  EX_Expressions* game = On([&] { return m_round.Create<EX_Expressions>(); });
  ASSERT_NE(game, nullptr);
  // Before Init: the host built its round and reported ready.
  EX_NetworkConfig* config = game->networkConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->bIsInitialized());
  EXPECT_EQ(config->m_nGameDataId, game->nMiniGameDataSelected());
  EXPECT_NE(config->m_nInitSeed, 0u);
  EXPECT_EQ(config->goodExpressionArray().size(), static_cast<std::size_t>(game->gameData().nPlayerChoiceCount));
  EXPECT_FALSE(config->itemSpawnQueue().empty());
  EXPECT_EQ(Player(0)->currentReadyState(), MV_NetworkPlayer::readyState::miniGameReady);
  // The full count is still pooled: no character has been taken out before the round begins.
  EXPECT_EQ(game->itemPool().GetPooledInstanceCount(), EX_Expressions::ITEM_POOL_SIZE);
  ASSERT_NE(game->itemRoot(), nullptr);
  EXPECT_EQ(game->itemRoot()->name(), "ItemRoot");
  On([&] { m_round.Begin(); });

  // Init: the HUD's slots show the wanted faces in order, with the points of a catch.
  ExpressionsHud* hud = game->hud();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->m_timer->text(), "");
  const std::vector<ExpressionSlot*> slots = hud->slots();
  ASSERT_EQ(slots.size(), config->goodExpressionArray().size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(slots[i]->nExpressionMask(), Wanted(*game, i));
    // Searches for the number inside the label, so any text around it is accepted.
    EXPECT_NE(slots[i]->m_wantedPrice->text().find(std::to_string(game->nGoodPointsWin())), std::string::npos);
    const auto sprites = game->GenerateSpriteArrayFromMask(Wanted(*game, i));
    EXPECT_EQ(slots[i]->m_expressionImg[1]->sprite(), sprites[1]);
    EXPECT_EQ(slots[i]->m_expressionImg[3]->sprite(), sprites[3]);
  }
  EXPECT_EQ(game->nGoodPointsWin(), On([] { return ComputeGoodActionPoints(MiniGames::Expressions); }));
  // Characters come out during the 3-2-1 already.
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  ASSERT_TRUE(RunUntil([&] { return game->itemPool().GetUsedInstanceCount() > 0; }));
  // Checked again after the wait: had the first character only appeared once play began, the state
  // would no longer be countdown.
  EXPECT_EQ(game->miniGameState(), State::countdown);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  const double fStart = Now();
  Step();
  EXPECT_EQ(hud->m_timer->text(), std::to_string(game->gameData().gameTime));
  // The highest number out at once is sampled inside the wait's condition, since the count at the
  // end of the round would not show the peak.
  int nMostOut = 0;
  ASSERT_TRUE(RunUntil([&] {
    nMostOut = std::max(nMostOut, game->itemPool().GetUsedInstanceCount());
    return game->miniGameState() == State::ended;
  }));
  // The ended state is expected one second after the game time has run out: a gameTime of 30 would
  // give 31 s.
  EXPECT_NEAR(Now() - fStart, game->gameData().gameTime + 1, 0.05);
  EXPECT_LE(nMostOut, static_cast<int>(game->m_hideSpotArray.size())) << "one character a spot";
  EXPECT_GE(nMostOut, 2);
  EXPECT_FALSE(config->itemSpawnQueue().empty()) << "the schedule outlasts the round";
  // Nobody taps on this device during the round, so both counts stay at 0, yet both keys must be
  // present.
  EXPECT_EQ(*game->ComputeStatsDic(), (MiniGame::StatsDic{{0, 0}, {1, 0}}));
  EXPECT_EQ(On([] { return engine::Context::Require().log().CountOf(engine::LogType::Error); }), 0u);

  // Clean: the characters, their root, the configuration and the slots go.
  engine::Ref<engine::GameObject> root(game->itemRoot());
  engine::Ref<EX_NetworkConfig> configRef(config);
  engine::Ref<ExpressionSlot> slot(slots.front());
  On([&] { m_round.Exit(); });
  Step();
  EXPECT_FALSE(root);
  EXPECT_FALSE(configRef);
  EXPECT_FALSE(slot);
}

// The sooner the catch, the more it is worth: from the good points at set-up to 0 after 10 s,
// still a good catch.
TEST_F(EX_ExpressionsTest, AWantedCharacterScoresLessTheLongerItWasOut) {
  EX_Expressions* game = Playing();
  ASSERT_NE(game, nullptr);
  // Fixes the full value at 200, so the expected scores below do not depend on the computed
  // points.
  game->nGoodPointsWin(200);
  EX_Character* early = Put(*game, Wanted(*game, 0));
  EX_Character* late = Put(*game, Wanted(*game, 1), 1);
  ASSERT_NE(early, nullptr);
  ASSERT_NE(late, nullptr);
  // Stops half a step short of 2.5 s so that rounding does not push the age past it. The points
  // are cut to a whole number, so an age even slightly above 2.5 s would give 149.
  m_harness.sim().RunFor(2.5 - m_harness.sim().step() / 2);
  const double fAge = Now() - early->fSetupTimer();
  ASSERT_NEAR(fAge, 2.5, m_harness.sim().step());
  EXPECT_TRUE(On([&] { return game->OnItemPress(*early); }));
  // At 2.5 s the catch is worth (1 - 2.5 / 10) * 200 = 150.
  EXPECT_EQ(Score(0), static_cast<int>((1 - static_cast<float>(fAge) / 10) * 200));
  EXPECT_EQ(Score(0), 150);
  EXPECT_EQ(early->state(), CharacterState::found);
  EXPECT_TRUE(early->bFound());
  EXPECT_TRUE(Triggered(*early->m_animator, "Found"));
  EXPECT_TRUE(Triggered(*game->hud()->slots()[0]->m_animator, "Found")) << "the slot of that face";
  EXPECT_FALSE(Triggered(*game->hud()->slots()[1]->m_animator, "Found"));
  for (const auto& renderer : early->m_spriteRenderers) EXPECT_EQ(renderer->sortingOrder(), 10);
  // Brings the second character to about 10.5 s, where the same formula would give -10; the
  // unchanged score shows that the worth stops at 0.
  m_harness.sim().RunFor(8);
  EXPECT_TRUE(On([&] { return game->OnItemPress(*late); }));
  EXPECT_EQ(Score(0), 150) << "0 points after 10 s";
  EXPECT_EQ(game->gameStats(), (std::vector<int>{2, 0})) << "and still a good catch";
}

TEST_F(EX_ExpressionsTest, ADecoyCostsAThousand) {
  EX_Expressions* game = Playing();
  ASSERT_NE(game, nullptr);
  // Starts from 5000 so that the loss can be read as 4000 without the score going below zero.
  On([] { BattleContext::instance()->AddPoint(5000, 0); });
  EX_Character* decoy = Put(*game, Decoy(*game));
  ASSERT_NE(decoy, nullptr);
  Step(4);
  Tap(*decoy);
  EXPECT_EQ(Score(0), 4000);
  EXPECT_EQ(decoy->state(), CharacterState::found);
  EXPECT_TRUE(Triggered(*decoy->m_animator, "Wrong"));
  EXPECT_EQ(game->gameStats(), (std::vector<int>{0, 1}));
  // A tapped character is tapped once.
  Tap(*decoy);
  EXPECT_EQ(Score(0), 4000);
  // A finger on a wanted one scores.
  EX_Character* wanted = Put(*game, Wanted(*game, 2), 5);
  Step(4);
  Tap(*wanted);
  // Only a gain is required, as the amount depends on how long the character was out; the exact
  // value is checked in the test of the falling score.
  EXPECT_GT(Score(0), 4000);
  EXPECT_EQ(game->gameStats(), (std::vector<int>{1, 1}));
}

TEST_F(EX_ExpressionsTest, ASlotTakesTheFirstCharacterOutWithItsFaceOrCostsAThousand) {
  EX_Expressions* game = Playing();
  ASSERT_NE(game, nullptr);
  On([] { BattleContext::instance()->AddPoint(5000, 0); });
  const std::uint16_t nMask = Wanted(*game, 1);
  // Both show the same face and come out in the same frame, so only the order in which they were
  // spawned tells them apart.
  EX_Character* first = Put(*game, nMask, 2);
  EX_Character* second = Put(*game, nMask, 3);
  ExpressionSlot* slot = game->hud()->slots()[1];
  On([&] { slot->OnClick(); });
  EXPECT_TRUE(first->bFound());
  EXPECT_FALSE(second->bFound());
  EXPECT_TRUE(Triggered(*slot->m_animator, "Good"));
  EXPECT_GT(Score(0), 5000);
  On([&] { slot->OnClick(); });
  EXPECT_TRUE(second->bFound());
  // None out now: the slot costs a thousand at its place and plays "Bad".
  const int nScore = Score(0);
  // Empties the history after the two good clicks, so the trigger found below can only come from
  // the third.
  On([&] { slot->m_animator->ClearHistory(); });
  On([&] { slot->OnClick(); });
  EXPECT_EQ(Score(0), nScore - 1000);
  EXPECT_TRUE(Triggered(*slot->m_animator, "Bad"));
  EXPECT_EQ(game->gameStats(), (std::vector<int>{2, 1}));
  // Calls the game directly, without the slot: with no character out for that face it returns
  // false and still counts a mistake.
  EXPECT_FALSE(On([&] { return game->OnSlotPress(Wanted(*game, 0), {0, -790, 0}); }));
  EXPECT_EQ(game->gameStats(), (std::vector<int>{2, 2}));
}

TEST_F(EX_ExpressionsTest, ATapDuringTheCountdownDoesNothing) {
  EX_Expressions* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  // Put out by hand so that there is a wanted face to catch during the countdown. Both ways of
  // catching it, the touch and the slot, must be refused.
  EX_Character* item = Put(*game, Wanted(*game, 0));
  Step(4);
  Tap(*item);
  EXPECT_FALSE(item->bFound());
  EXPECT_NE(item->state(), CharacterState::found);
  On([&] { game->hud()->slots()[0]->OnClick(); });
  EXPECT_FALSE(item->bFound());
  EXPECT_EQ(Score(0), 0);
  EXPECT_EQ(game->gameStats(), (std::vector<int>{0, 0}));
}

// As the game always did: a tapped character is never given back to its pool during the round;
// the others go back once hidden.
TEST_F(EX_ExpressionsTest, ATappedCharacterNeverGoesBackToItsPool) {
  EX_Expressions* game = Playing();
  ASSERT_NE(game, nullptr);
  // With a stay of 1 s both characters are due to be gone after 2 s, well within the 3 s run
  // below. Only the first is caught.
  EX_Character* found = Put(*game, Wanted(*game, 0), 0, 0, 1);
  EX_Character* missed = Put(*game, Decoy(*game), 1, 0, 1);
  On([&] { game->OnItemPress(*found); });
  m_harness.sim().RunFor(3);
  const auto& used = game->itemPool().UsedInstanceArray();
  EXPECT_NE(std::find(used.begin(), used.end(), engine::Ref<EX_Character>(found)), used.end());
  EXPECT_EQ(std::find(used.begin(), used.end(), engine::Ref<EX_Character>(missed)), used.end());
  EXPECT_EQ(found->state(), CharacterState::found);
  // The caught character stays active and in use; it is hidden by its disabled renderers and
  // collider. The missed one is deactivated as it returns to the pool.
  EXPECT_TRUE(found->gameObject().activeSelf());
  EXPECT_FALSE(missed->gameObject().activeSelf());
  // Its animation over, it is out of sight and out of reach: a character coming out of the same
  // spot takes the touches.
  EXPECT_FALSE(found->m_collider->enabled());
  for (const auto& renderer : found->m_spriteRenderers) EXPECT_FALSE(renderer->enabled());
  // Uses spot 0 again, where the caught character still stands. Had that one kept its collider, it
  // could take this touch.
  EX_Character* next = Put(*game, Decoy(*game), 0);
  Step(4);
  Tap(*next);
  EXPECT_TRUE(next->bFound());
  EXPECT_EQ(game->gameStats(), (std::vector<int>{1, 1}));
}

// The arrival curve may overshoot: the character passes its end point and comes back; the time
// a state overran carries into the next.
TEST_F(EX_ExpressionsTest, ACharacterFollowsItsCurveInAndOut) {
  EX_Expressions* game = Playing();
  ASSERT_NE(game, nullptr);
  // The overshoot checked below needs a rebound curve at index 1, so the test stops here if the
  // game's data has another type there.
  ASSERT_EQ(game->m_apparitionAnimationDataArray[1].m_curveType, EX_ExpressionsTypes::ApparitionCurveType::rebound);
  const EX_MoveConfig& spot = *game->m_hideSpotArray[1];
  // With a stay of 0.5 s the changes of state fall due at 0.5, 1.0 and 1.5 s after set-up.
  EX_Character* item = Put(*game, Decoy(*game), 1, 1, 0.5f);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->transform().position().y, spot.m_vStartPoint.y);
  for (const auto& renderer : item->m_spriteRenderers) EXPECT_EQ(renderer->sortingOrder(), spot.m_nOrderLayer);
  const double fSetup = item->fSetupTimer();
  float fHighest = -1e9f;
  // -1 means not seen yet; each time is recorded once, on the first frame that shows the state.
  double fIdleAt = -1, fDisappearAt = -1, fGoneAt = -1;
  // The limit of 64 frames ends the loop even if the character never leaves; fGoneAt then stays at
  // -1 and the checks below fail.
  for (int i = 0; i < 64 && fGoneAt < 0; ++i) {
    Step();
    // Tested before anything else is read, so a character already back in the pool adds no height
    // or state to the measurements.
    if (!item->gameObject().activeSelf()) {
      fGoneAt = Now() - fSetup;
      break;
    }
    fHighest = std::max(fHighest, item->transform().position().y);
    if (fIdleAt < 0 && item->state() == CharacterState::idle) fIdleAt = Now() - fSetup;
    if (fDisappearAt < 0 && item->state() == CharacterState::disappear) fDisappearAt = Now() - fSetup;
  }
  const double dt = m_harness.sim().step();
  EXPECT_GT(fHighest, spot.m_vEndPoint.y + 10) << "beyond the end point";
  EXPECT_GT(fIdleAt, 0.5);
  EXPECT_LE(fIdleAt, 0.5 + dt + 1e-6);
  // The stay counts from 0.5 s, not from the frame that noticed it.
  EXPECT_GT(fDisappearAt, 1.0);
  EXPECT_LE(fDisappearAt, 1.0 + dt + 1e-6);
  EXPECT_GT(fGoneAt, 1.5);
  // Each change may be seen at most one step late, and the delays must not add up. With a step of
  // 0.04 s, idle is seen at 0.52; if each state counted from the frame that noticed it, the
  // character would go at 1.56, past the 1.54 allowed here.
  EXPECT_LE(fGoneAt, 1.5 + dt + 1e-6);
  const auto& used = game->itemPool().UsedInstanceArray();
  EXPECT_EQ(std::find(used.begin(), used.end(), engine::Ref<EX_Character>(item)), used.end()) << "back in the pool";
}

TEST_F(EX_ExpressionsTest, TheBotPlaysTheCharactersToComeAtTheStartOfPlay) {
  EX_Expressions* game = Enter();
  ASSERT_NE(game, nullptr);
  MV_NetworkPlayer* bot = Player(1);
  ASSERT_TRUE(bot->isBot());
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  // Gives the bot ten frames of countdown in which a plan made too early would show.
  Step(10);
  EXPECT_FALSE(game->botItemInfoList()) << "no plan before play";
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  // Play's start is expressed on the schedule's clock, which counts from fGameStartTime, so it can
  // be compared with the plan's fSpawnTime.
  const float fPlay = static_cast<float>(Now()) - game->networkConfig()->fGameStartTime();
  const std::size_t nLeft = game->networkConfig()->itemSpawnQueue().size();
  // The plan is made in the first frame of play. The queue was measured before this step, which
  // may itself bring a character out and shorten it.
  Step();
  ASSERT_TRUE(game->botItemInfoList());
  const auto& plan = *game->botItemInfoList();
  ASSERT_FALSE(plan.empty());
  EXPECT_LE(plan.size(), nLeft);
  EXPECT_GE(plan.front().fSpawnTime, fPlay - 2 * m_harness.sim().step()) << "nothing that came out before play";
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }));
  EXPECT_GT(bot->currentLocalScore(), 0) << "the shipped bot catches faces";
  EXPECT_LT(game->botItemInfoList()->size(), nLeft);
}

// A bot that reacts only when a character is hidden again gains nothing from it, and never loses
// points for a wanted face.
TEST_F(EX_ExpressionsTest, ABotReactingTooLateGainsNothing) {
  EX_Expressions* game = Enter();
  ASSERT_NE(game, nullptr);
  // A ratio of 1 puts the reaction at the very end of a character's time out. These settings are
  // changed before play because the bot's plan is made when play starts.
  game->m_currentBoot.characterAnimationRatioReactionTime = engine::AnimationCurve::Constant(0, 1, 1);
  // No random gap and flat curves keep chance out of the result.
  game->m_currentBoot.fRandomGapForReactionTime = 0;
  game->m_currentBoot.goodReactionPercentWithGoodElement = engine::AnimationCurve::Constant(0, 1, 1);
  game->m_currentBoot.goodReactionPercentWithBadElement = engine::AnimationCurve::Constant(0, 1, 1);
  game->m_currentBoot.m_nGoodActionPointWin = 1000;
  MV_NetworkPlayer* bot = Player(1);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  // A score well above zero lets a loss show as clearly as a gain.
  On([&] { bot->SetLocalCurrentScore(5000); });
  Step();
  const std::size_t nPlan = game->botItemInfoList()->size();
  ASSERT_TRUE(RunUntil([&] {
    // Checked each time the wait tests its condition, so a gain cancelled by a later loss would
    // not go unnoticed.
    EXPECT_EQ(bot->currentLocalScore(), 5000);
    return game->miniGameState() == State::ended;
  }));
  // Entries leave the list as the bot reacts: from a plan of 40, fewer than 30 may remain. This
  // rules out a score that stayed at 5000 merely because the bot did nothing.
  EXPECT_LT(game->botItemInfoList()->size(), nPlan - 10) << "it reacted to many";
}

}  // namespace

namespace {

// The schedule outlasts the round; a host that still runs out of it says so, once.
TEST_F(EX_ExpressionsTest, AHostThatRunsOutOfCharactersSaysSo) {
  EX_Expressions* game = Playing();
  ASSERT_NE(game, nullptr);
  const std::size_t nLeft = game->networkConfig()->itemSpawnQueue().size();
  const int nUsed = game->itemPool().GetUsedInstanceCount();
  // Moving the start 100 s into the past makes the schedule's clock jump ahead by as much, so the
  // characters still queued all fall due at once.
  On([&] { game->networkConfig()->fGameStartTime(game->networkConfig()->fGameStartTime() - 100); });
  Step(2);
  EXPECT_TRUE(game->networkConfig()->itemSpawnQueue().empty());
  // With 3 in use and 40 still queued, at least 42 must now be in use.
  EXPECT_GE(game->itemPool().GetUsedInstanceCount(), nUsed + static_cast<int>(nLeft) - 1)
      << "every one due came out; the pool grew for them";
  // Three more frames with an empty queue must not log the error again.
  Step(3);
  EXPECT_EQ(m_harness.CountLogged(0, engine::LogType::Error, "bad initial compute"), 1u);
}

// A record index this device does not hold is refused: nothing is built from it.
TEST_F(EX_ExpressionsTest, ARecordIndexTheDeviceDoesNotHoldIsRefused) {
  EX_Expressions* game = Enter();
  ASSERT_NE(game, nullptr);
  const std::uint8_t nSelected = game->nMiniGameDataSelected();
  // An index above the records held and a negative one are both refused with an empty result, and
  // the current selection stays.
  EXPECT_FALSE(On([&] { return game->RecoverGameData(200); }));
  EXPECT_FALSE(On([&] { return game->RecoverGameData(-1); }));
  EXPECT_EQ(game->nMiniGameDataSelected(), nSelected);
  EXPECT_EQ(m_harness.CountLogged(0, engine::LogType::Error, "no record 200"), 1u);
  // The contrast case: index 1 is held, so its record is returned and becomes the game's
  // selection.
  const auto record = On([&] { return game->RecoverGameData(1); });
  ASSERT_TRUE(record);
  EXPECT_EQ(game->nMiniGameDataSelected(), 1);
  EXPECT_EQ(record->sequencesArray.size(), game->gameData().sequencesArray.size());
  EXPECT_EQ(game->networkConfig()->m_expressionRoot.Get(), game);
}

}  // namespace
