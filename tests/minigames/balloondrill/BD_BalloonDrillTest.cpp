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
#include "engine/physics/Physics2D.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudManager.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/balloondrill/BD_BalloonDrill.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/balloondrill/BalloonTaps.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"

// The balloon drill on one device hosting a solo battle against a bot, the round flow's side
// played by hand.
namespace {

using State = MiniGame::MiniGameState;
using Data = BD_BalloonDrillTypes::BalloonDrillData;
using Sequence = BD_BalloonDrillTypes::BalloonDrillDataSequence;

class BD_BalloonDrillTest : public mini_game_test::SoloBattle<BD_BalloonDrill> {
 protected:
  BD_BalloonDrillTest() : SoloBattle(MiniGames::BalloonDrill) {}

  std::vector<BD_Balloon*> Balloons(const BD_BalloonDrill& game, const std::function<bool(int)>& colour) {
    return On([&] { return balloon_taps::Balloons(game, colour); });
  }
  void Tap(const BD_Balloon& balloon) {
    On([&] { balloon_taps::Press(balloon); });
    Step();
    On([] { balloon_taps::Release(); });
    Step();
  }
  // Runs until a balloon of a colour that passes the test is on the screen, and taps it.
  void TapOne(BD_BalloonDrill& game, const std::function<bool(int)>& colour) {
    ASSERT_TRUE(RunUntil([&] { return !Balloons(game, colour).empty(); }));
    Tap(*Balloons(game, colour).front());
  }
  int Objective(const BD_BalloonDrill& game) { return game.networkConfig()->nObjectiveId(); }
};

TEST_F(BD_BalloonDrillTest, PlaysTheHostsScheduleFromTheCountdownToTheEnd) {
  BD_BalloonDrill* game = Enter();
  ASSERT_NE(game, nullptr);
  BD_BalloonDrillNetworkConfig* config = game->networkConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->bIsInitialized());
  EXPECT_EQ(game->balloonPool().GetPooledInstanceCount(), BD_BalloonDrill::BALLOON_POOL_SIZE);
  EXPECT_NE(game->selectedSpawner(), nullptr);
  EXPECT_EQ(game->m_balloonSpawner.size(), 3u);
  EXPECT_EQ(game->hud()->m_timer->text(), "");
  // The template's contract: the clouds' four triggers, the wind's ten streaks.
  ASSERT_TRUE(game->m_cloudAnimator);
  EXPECT_TRUE(game->m_cloudAnimator->controller()->Validate().empty());
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(game->m_cloudAnimator->HasParameter("Clouds" + std::to_string(i)));
  ASSERT_TRUE(game->m_windFx);
  EXPECT_EQ(game->m_windFx->windFx().size(), 10u);
  // The first seed goes when everybody is ready; the host applies its own copy.
  ASSERT_TRUE(RunUntil([&] { return config->balloonSpawnQueue().size() == 100u; }));
  EXPECT_EQ(config->balloonSpawnQueue().front().fSpawnTime,
            1.0f / config->gameData()->sequencesArray[0].balloonBySecond);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  // Balloons rise from the start of the countdown; the objective is still hidden.
  ASSERT_TRUE(RunUntil([&] { return game->balloonPool().GetUsedInstanceCount() > 0; }));
  EXPECT_EQ(game->miniGameState(), State::countdown);
  EXPECT_EQ(Objective(*game), -1);
  EXPECT_FALSE(game->hud()->m_objectiveImage->gameObject().activeSelf());

  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  EXPECT_EQ(Objective(*game), config->nFuturObjectiveId());
  EXPECT_TRUE(game->hud()->m_objectiveImage->gameObject().activeSelf());
  EXPECT_EQ(game->hud()->m_objectiveImage->sprite(), game->m_balloonPrefab->m_spritesArray[Objective(*game)]);
  const double fStart = Now();
  Step();
  EXPECT_EQ(game->hud()->m_timer->text(), std::to_string(game->balloonDrillData().gameTime));
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }));
  EXPECT_NEAR(Now() - fStart, game->balloonDrillData().gameTime + 1, 0.05);
  // Refills kept the schedule going through the whole round.
  EXPECT_GT(config->fScheduleEndTime(), Now() - config->fGameStartTime());
  EXPECT_EQ(On([] { return engine::Context::Require().log().CountOf(engine::LogType::Error); }), 0u);
}

TEST_F(BD_BalloonDrillTest, ATapScoresOnTheObjectiveColourAndCostsFiftyOnAnother) {
  BD_BalloonDrill* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  ASSERT_TRUE(RunUntil([&] { return !Balloons(*game, [](int) { return true; }).empty(); }));
  Tap(*Balloons(*game, [](int) { return true; }).front());
  EXPECT_EQ(Score(0), 0) << "a tap during the countdown does nothing";
  EXPECT_EQ(game->ballonsDrillsStats(), (std::vector<int>{0, 0}));

  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  const int nGood = game->m_nGoodBalloonPointsWin;
  EXPECT_EQ(nGood, On([] { return ComputeGoodActionPoints(MiniGames::BalloonDrill); }));
  const int o = Objective(*game);
  const int nTaps = 50 / nGood + 1;
  for (int i = 0; i < nTaps; ++i) TapOne(*game, [o](int c) { return c == o; });
  EXPECT_EQ(Score(0), nTaps * nGood);
  TapOne(*game, [o](int c) { return c != o; });
  EXPECT_EQ(Score(0), nTaps * nGood - 50);
  EXPECT_EQ(game->ballonsDrillsStats(), (std::vector<int>{nTaps, 1}));
  EXPECT_EQ(*game->ComputeStatsDic(), (MiniGame::StatsDic{{0, nTaps}, {1, 1}}));
}

// As the game always did: the clouds' time starts at 0 and catches up with the engine time by 5 s a
// frame, a cloud trigger in each of those frames.
TEST_F(BD_BalloonDrillTest, CloudsCatchUpFiveSecondsAFrameAtTheStart) {
  m_harness.sim().RunFor(20);  // the device has run a while before this round
  BD_BalloonDrill* game = Enter();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  ASSERT_GT(Now(), 10) << "the clouds must have some catching up to do";
  EXPECT_EQ(game->fCloudTime(), 0);
  engine::Animator* clouds = game->m_cloudAnimator.Get();
  auto triggers = [&] {
    return std::count_if(clouds->history().begin(), clouds->history().end(),
                         [](const std::string& s) { return s.rfind("SetTrigger Clouds", 0) == 0; });
  };
  int nFrames = 0;
  while (game->fCloudTime() < Now()) {
    const auto nBefore = triggers();
    Step();
    ASSERT_EQ(triggers(), nBefore + 1) << "frame " << nFrames;
    ++nFrames;
  }
  EXPECT_EQ(nFrames, static_cast<int>(game->fCloudTime() / 5));
  EXPECT_GE(nFrames, 2);
  const auto nCaughtUp = triggers();
  Step(32);
  EXPECT_EQ(triggers(), nCaughtUp) << "then one every 5 s";
}

TEST_F(BD_BalloonDrillTest, TheBotTapsFromItsCurves) {
  BD_BalloonDrill* game = Enter();
  ASSERT_NE(game, nullptr);
  MV_NetworkPlayer* bot = Player(1);
  ASSERT_TRUE(bot->isBot());
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  Step(10);
  EXPECT_EQ(bot->currentLocalScore(), 0) << "the bot waits for play";
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }));
  // Realistic records: the bot scores in a round, and its wrong taps cost it.
  EXPECT_GT(bot->currentLocalScore(), 0);
  EXPECT_GT(game->currentBoot().m_nGoodActionPointWin, 0);
}

TEST_F(BD_BalloonDrillTest, ABotThatAlwaysHitsScoresTwiceASecondFromItsSecondCall) {
  BD_BalloonDrill* game = Enter();
  ASSERT_NE(game, nullptr);
  MV_NetworkPlayer* bot = Player(1);
  // The test calls the bot itself, in place of the bot's player object.
  On([&] { bot->m_onMinigameBootUpdate = nullptr; });
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::playing; }));
  auto& boot = const_cast<BD_BalloonDrillTypes::BalloonDrillBootData&>(game->currentBoot());
  boot.clickBySecond = engine::AnimationCurve::Constant(0, 1, 2);
  boot.goodClickPercent = engine::AnimationCurve::Constant(0, 1, 1);
  const int nPoints = boot.m_nGoodActionPointWin;
  ASSERT_GT(nPoints, 0);
  std::vector<int> scores;
  for (int i = 0; i <= 68; ++i) {  // frames of 1/32 s
    On([&] { game->UpdatePlayerBoot(*bot); });
    scores.push_back(bot->currentLocalScore());
    Step();
  }
  EXPECT_EQ(scores[0], 0) << "the first call only schedules";
  EXPECT_EQ(scores[16], 0);
  EXPECT_EQ(scores[17], nPoints) << "half a second later";
  EXPECT_EQ(scores[34], 2 * nPoints);
  EXPECT_EQ(scores[68], 4 * nPoints);
}

// The wind follows the record's sequences on the device's own clock: from 1 s after the countdown
// began it blows the balloons sideways; a wind still blowing when the round is left goes quiet.
TEST_F(BD_BalloonDrillTest, TheWindBlowsWithItsSequenceAndStopsWithTheRound) {
  BD_BalloonDrill* game = Enter();
  ASSERT_NE(game, nullptr);
  Data data = game->networkConfig()->gameData().value();
  data.sequencesArray.resize(1);
  Sequence wind = data.sequencesArray[0];
  wind.startTime = 1;
  wind.disruptiveElements = {BD_BalloonDrillTypes::DisruptiveElt::wind};
  wind.disruptiveElementSpeed = {50, 0};
  data.sequencesArray.push_back(wind);
  On([&] { game->networkConfig()->SetGameData(0, data); });
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::countdown; }));
  const double fWarmUp = game->networkConfig()->fGameStartTime();
  EXPECT_EQ(game->vMoveModificator(), engine::Vector2(0, 0));
  ASSERT_TRUE(RunUntil([&] { return game->vMoveModificator() == engine::Vector2(50, 0); }));
  EXPECT_NEAR(Now() - fWarmUp, 1, 0.05);
  const auto sound = game->m_windFx->windAmb();
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->path(), "event:/Balloon/Wind");
  EXPECT_TRUE(sound->playing());
  ASSERT_TRUE(RunUntil([&] { return !Balloons(*game, [](int) { return true; }).empty(); }));
  BD_Balloon* balloon = Balloons(*game, [](int) { return true; }).front();
  const engine::Vector3 vBefore = balloon->transform().position();
  Step(32);
  const float fRise = balloon->vDir().x * balloon->fSpeed();
  EXPECT_NEAR(balloon->transform().position().x - vBefore.x, fRise + 50, 0.5) << "a second of drift";

  On([&] { m_round.Exit(); });
  Step();
  EXPECT_FALSE(sound->playing());
  EXPECT_TRUE(sound->released());
  EXPECT_EQ(On([] { return engine::CurrentSoundSystem().PlayingCount("event:/Balloon/Wind"); }), 0);
}

}  // namespace
