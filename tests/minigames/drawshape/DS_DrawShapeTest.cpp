#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/anim/Animator.h"
#include "engine/net/NetworkManager.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/sound/SoundSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "minigames/MiniGamesContent.h"
#include "minigames/drawshape/DS_DrawShape.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/minigames/drawshape/DrawShapeStrokes.h"
#include "tests/minigames/framework/MiniGameFixtures.h"
#include "tests/minigames/framework/MiniGameRound.h"
#include "tests/testing/game/GameHarness.h"
#include "toolkit/mesh/SplineController.h"

// The draw shape on one device hosting a solo battle against a bot, the round flow's side played
// by hand, a finger drawing on the device's screen.
namespace {

using State = MiniGame::MiniGameState;
using Show = DS_DrawShape::ModelShowState;
using engine::Vector2;

class DS_DrawShapeTest : public mini_game_test::SoloBattle<DS_DrawShape> {
 protected:
  DS_DrawShapeTest() : SoloBattle(MiniGames::DrawShape) {}

  // The drawing sound with its parameter, as a device with sound content knows it.
  void DeclareSounds() {
    On([] {
      auto& sound = engine::CurrentSoundSystem();
      sound.DeclareEvent("event:/DrawShape/Picking", {{"bGood", 0.5f}});
      sound.DeclareEvent("event:/DrawShape/Ambiance");
    });
  }
  void Press(const DS_DrawShape& game, Vector2 v) {
    On([&] { draw_strokes::Press(game, v); });
    Step();
  }
  void Move(const DS_DrawShape& game, Vector2 v) {
    On([&] { draw_strokes::Move(game, v); });
    Step();
  }
  void Release(const DS_DrawShape& game, Vector2 v) {
    On([&] { draw_strokes::Release(game, v); });
    Step();
  }
  Vector2 OffModel(const DS_DrawShape& game) {
    const std::optional<Vector2> v = draw_strokes::OffModel(game, 160);
    EXPECT_TRUE(v.has_value());
    return v.value_or(Vector2{});
  }
  float Good(const DS_DrawShape& game) { return game.pickingSound()->parameters().at("bGood"); }
  std::vector<int> Stats(const DS_DrawShape& game) { return game.drawShapeStats(); }
  bool NeedleShown(const DS_DrawShape& game) { return game.m_playerNeedle->gameObject().activeSelf(); }
  bool NeedleMoving(const DS_DrawShape& game) { return game.m_playerNeedle->GetBool("Move"); }
  bool ButtonShown(const DS_DrawShape& game) {
    return game.hud()->m_animator->GetBool("Visible") && game.hud()->m_nextShapeButton->interactable();
  }
};

TEST_F(DS_DrawShapeTest, TheHostShowsTheFirstShapeOnceEveryoneIsReady) {
  DS_DrawShape* game = Enter();
  ASSERT_NE(game, nullptr);
  DS_NetworkConfig* config = game->networkConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->bIsInitialized());
  EXPECT_EQ(config->nGameDataId(), game->nMiniGameDataSelected());
  EXPECT_TRUE(config->shapeList().empty()) << "not before everyone is ready";
  EXPECT_EQ(game->hud()->m_timer->text(), "");
  EXPECT_FALSE(ButtonShown(*game));
  EXPECT_FALSE(NeedleShown(*game));
  // This device has no sound content: the drawing sound lacks its parameter, which is said once.
  EXPECT_EQ(On([] { return engine::Context::Require().log().CountOf(engine::LogType::Error); }), 1u);
  EXPECT_EQ(m_harness.CountLogged(0, engine::LogType::Error, "bGood parameter not found in drawShapeSound"), 1u);

  ASSERT_TRUE(RunUntil([&] { return config->shapeList().size() == 1u; }));
  EXPECT_EQ(game->shownShapes(), std::vector<int>{0});
  const DS_DrawShapeTypes::Shape& shape = config->shapeList()[0];
  EXPECT_EQ(shape.size(), static_cast<std::size_t>(game->drawShapeData().pointsCount.x));
  // One node a point, in the shape's order, at the rectangle's depth; a strip of 100 pieces.
  const auto& nodes = game->m_splineController->transforms();
  ASSERT_EQ(nodes.size(), shape.size());
  for (std::size_t i = 0; i < nodes.size(); ++i)
    EXPECT_EQ(nodes[i]->transform().position(), (engine::Vector3{shape[i].x, shape[i].y, 0})) << i;
  ASSERT_NE(game->modelShape(), nullptr);
  EXPECT_EQ(game->modelShape()->GetLineCount(), DS_DrawShape::MODEL_SAMPLES);
  EXPECT_EQ(game->modelShape()->GetLineStartPos(0), nodes[0]->transform().position()) << "the curve starts on a point";
  EXPECT_EQ(game->modelShape()->GetLineStopPos(99), game->modelShape()->GetLineStartPos(0)) << "and closes";
  EXPECT_EQ(game->m_meshFilter->sharedMesh(), game->modelShape()->mesh());
  const auto* collider = game->m_meshFilter->GetComponent<engine::MeshCollider>();
  ASSERT_NE(collider, nullptr) << "added with the first shape";
  EXPECT_EQ(collider->triangleCount(), 2 * DS_DrawShape::MODEL_SAMPLES);
  EXPECT_EQ(game->modelShowState(), Show::visible);
  EXPECT_EQ(game->m_meshFilter->gameObject().name(), "ModelMesh");
  EXPECT_EQ(game->m_playerMeshFilter->gameObject().name(), "PlayerMesh");
  // The line's colour is one of the scene's.
  const engine::Color line = game->m_playerMeshFilter->GetComponent<engine::MeshRenderer>()->material()->color();
  EXPECT_NE(std::find(game->m_drawColors.begin(), game->m_drawColors.end(), line), game->m_drawColors.end());
}

// A stroke: a point tested at the press, none for a move of exactly the step, and one a piece
// once the finger moves further; the needle follows and stops when the finger rests.
TEST_F(DS_DrawShapeTest, AStrokeTestsAPointAtEveryStepOfTheLine) {
  DeclareSounds();
  DS_DrawShape* game = Playing();
  ASSERT_NE(game, nullptr);
  const Vector2 a = OffModel(*game);
  Press(*game, a);
  EXPECT_EQ(Stats(*game), (std::vector<int>{0, 1}));
  EXPECT_EQ(Good(*game), 0.25f);
  EXPECT_TRUE(NeedleShown(*game));
  EXPECT_TRUE(game->pickingSound()->playing());
  EXPECT_TRUE(game->bIsDrawStart());
  EXPECT_EQ(game->playerShape().GetLineCount(), 0);
  EXPECT_EQ(Player(0)->currentLocalScore(), 0) << "a score never goes below 0";

  Move(*game, a + Vector2{10, 0});
  EXPECT_EQ(Stats(*game), (std::vector<int>{0, 1})) << "exactly the step does not extend the line";
  Move(*game, a + Vector2{25, 0});
  EXPECT_EQ(Stats(*game), (std::vector<int>{0, 3}));
  const qvLinesMesh& line = game->playerShape();
  ASSERT_EQ(line.GetLineCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(line.GetLineStartPos(i).x, a.x + 12.5f * static_cast<float>(i), 1e-3) << i;
    EXPECT_NEAR(line.GetLineStopPos(i).x, a.x + 12.5f * static_cast<float>(i + 1), 1e-3) << i;
  }
  // The texture runs on along the stroke; the second piece joins the first.
  EXPECT_EQ(line.lines()->at(1).uvs, (std::vector<Vector2>{{0.5f, 0}, {0.5f, 1}, {1, 0}, {1, 1}}));
  EXPECT_FALSE(line.lines()->at(0).bUsePreviousLinePoints);
  EXPECT_TRUE(line.lines()->at(1).bUsePreviousLinePoints);
  EXPECT_EQ(game->nPlayerInMeshPoint(), 2);
  EXPECT_NEAR(game->vLastInputPos().x, a.x + 25, 1e-3);
  EXPECT_EQ(game->m_playerMeshFilter->GetComponent<engine::MeshCollider>()->triangleCount(), 4);
  EXPECT_TRUE(NeedleMoving(*game));

  // Resting: the needle stops after 0.3 s but stays; the line does not grow.
  RunFor(0.25);
  EXPECT_TRUE(NeedleMoving(*game));
  RunFor(0.1);
  EXPECT_FALSE(NeedleMoving(*game));
  EXPECT_TRUE(NeedleShown(*game));
  EXPECT_TRUE(game->pickingSound()->fadedOut());
  Release(*game, a + Vector2{25, 0});
  EXPECT_FALSE(NeedleShown(*game));

  // A new stroke that starts on the line drawn before scores nothing, but sounds good.
  Press(*game, a + Vector2{12, 0});
  EXPECT_EQ(Stats(*game), (std::vector<int>{0, 3}));
  EXPECT_EQ(Good(*game), 0.75f);
  EXPECT_EQ(game->nPlayerInMeshPoint(), 0);
  Release(*game, a + Vector2{12, 0});

  // On the model: a good point and its points.
  const Vector2 on = draw_strokes::ModelSamples(*game).at(0);
  Press(*game, on);
  EXPECT_EQ(Stats(*game), (std::vector<int>{1, 3}));
  EXPECT_EQ(Good(*game), 0.75f);
  EXPECT_EQ(Player(0)->currentLocalScore(), game->m_nGoodDrawPointsWin);
  EXPECT_EQ(game->ComputeStatsDic(), (MiniGame::StatsDic{{0, 1}, {1, 3}}));
}

// Leaving the drawing disc ends the needle; coming back continues the line from where it was.
TEST_F(DS_DrawShapeTest, OutsideTheDiscNothingIsDrawn) {
  DS_DrawShape* game = Playing();
  ASSERT_NE(game, nullptr);
  const Vector2 a = OffModel(*game);
  Press(*game, a);
  const std::vector<int> before = Stats(*game);
  const Vector2 outside{game->m_vAreaCenter.x + game->m_fDrawingAreaRange * 0.5f + 5, game->m_vAreaCenter.y};
  Move(*game, outside);
  EXPECT_FALSE(NeedleShown(*game));
  EXPECT_EQ(Stats(*game), before);
  EXPECT_EQ(game->playerShape().GetLineCount(), 0);
  Move(*game, {game->m_vAreaCenter.x, game->m_fDrawMinY - 1});
  EXPECT_EQ(Stats(*game), before);
  Move(*game, a + Vector2{0, 30});
  EXPECT_EQ(game->playerShape().GetLineCount(), 3) << "the stroke goes on from its last point";
}

TEST_F(DS_DrawShapeTest, AFadedModelStillScores) {
  DeclareSounds();
  DS_DrawShape* game = Playing();
  ASSERT_NE(game, nullptr);
  game->m_bFadeModel = true;
  const Vector2 a = OffModel(*game);
  Press(*game, a);
  EXPECT_EQ(game->modelShowState(), Show::fade);
  const float T = game->drawShapeData().fModelFadeOutTime;
  RunFor(T / 2);
  const float fAlpha = game->modelShape()->mesh()->colors().at(0).a;
  EXPECT_GT(fAlpha, 0.4f);
  EXPECT_LT(fAlpha, 0.6f);
  RunFor(T / 2 + 0.1);
  EXPECT_EQ(game->modelShowState(), Show::hide);
  EXPECT_EQ(game->modelShape()->mesh()->colors().at(0).a, 0);
  Release(*game, a);
  Press(*game, draw_strokes::ModelSamples(*game).at(50));
  EXPECT_EQ(Stats(*game), (std::vector<int>{1, 1}));
  // A second stroke does not fade it again.
  EXPECT_EQ(game->modelShowState(), Show::hide);
}

// The button shows 3 s of real time after the first stroke on a shape, never before one; it
// brings the next shape 0.1 s after the tap, with a fresh line.
TEST_F(DS_DrawShapeTest, TheNextShapeButtonShowsThreeSecondsAfterTheFirstStroke) {
  DS_DrawShape* game = Playing();
  ASSERT_NE(game, nullptr);
  DS_NetworkConfig* config = game->networkConfig();
  RunFor(4);
  EXPECT_FALSE(ButtonShown(*game)) << "no stroke yet";
  const Vector2 a = OffModel(*game);
  Press(*game, a);
  Move(*game, a + Vector2{40, 0});
  Release(*game, a + Vector2{40, 0});
  RunFor(2.75);
  EXPECT_FALSE(ButtonShown(*game));
  RunFor(0.35);
  ASSERT_TRUE(ButtonShown(*game));
  EXPECT_EQ(game->fStartDrawTimer(), -1);

  const engine::Vector3 vLast = game->vLastInputPos();
  On([&] { game->hud()->m_nextShapeButton->OnSubmit(); });
  Step();
  EXPECT_FALSE(ButtonShown(*game));
  EXPECT_EQ(game->modelShape(), nullptr);
  EXPECT_EQ(game->m_meshFilter->sharedMesh(), nullptr);
  EXPECT_EQ(game->m_playerMeshFilter->sharedMesh(), nullptr);
  EXPECT_EQ(game->m_meshFilter->GetComponent<engine::MeshCollider>()->triangleCount(), 0);
  EXPECT_EQ(game->m_playerMeshFilter->GetComponent<engine::MeshCollider>()->triangleCount(), 0);
  EXPECT_EQ(game->playerShape().GetLineCount(), 0);
  ASSERT_TRUE(RunUntil([&] { return game->modelShape() != nullptr; }));
  EXPECT_EQ(config->shapeList().size(), 2u);
  EXPECT_EQ(config->nCurrentShape(), 1);
  EXPECT_EQ(game->shownShapes(), (std::vector<int>{0, 1}));
  EXPECT_EQ(game->m_splineController->transforms().size(), config->shapeList()[1].size()) << "the old nodes went";
  // What the player drew before stays as it was until a new press.
  EXPECT_EQ(game->vLastInputPos(), vLast);
  EXPECT_EQ(game->nPlayerInMeshPoint(), 3);
  RunFor(4);
  EXPECT_FALSE(ButtonShown(*game)) << "no stroke on the new shape yet";
}

// The timer shows 30 down to 0, a whole second each, and the round ends when it would show -1;
// meanwhile the bot's score follows its curve to its final score.
TEST_F(DS_DrawShapeTest, TheRoundLastsItsGameTimeAndTheBotFollowsItsCurve) {
  DS_DrawShape* game = Playing();
  ASSERT_NE(game, nullptr);
  const int nTime = game->drawShapeData().gameTime;
  const double fStart = game->fStartTimer();
  std::vector<std::string> shown;
  std::vector<int> botScores;
  while (game->miniGameState() == State::playing && Now() - fStart < nTime + 5) {
    const std::string sText = game->hud()->m_timer->text();
    if (!sText.empty() && (shown.empty() || shown.back() != sText)) shown.push_back(sText);
    botScores.push_back(Player(1)->currentLocalScore());
    Step();
  }
  EXPECT_EQ(game->miniGameState(), State::ended);
  EXPECT_NEAR(Now() - fStart, nTime + 1, 0.05);
  std::vector<std::string> expected;
  for (int t = nTime; t >= 0; --t) expected.push_back(std::to_string(t));
  EXPECT_EQ(shown, expected);
  ASSERT_FALSE(botScores.empty());
  EXPECT_EQ(botScores.front(), 0) << "the bot's first call only arms it";
  EXPECT_TRUE(std::is_sorted(botScores.begin(), botScores.end()));
  const float fFinal = game->fBootFinalScore();
  EXPECT_GT(fFinal, 0);
  EXPECT_NEAR(botScores.back(), fFinal, fFinal * 0.02f);
  EXPECT_GE(game->nBootAnimCurveSelected(), 0);
  EXPECT_LT(game->nBootAnimCurveSelected(), static_cast<int>(game->currentBoot().pointsEvolution.size()));
}

// Play ends with the finger down: the needle goes; Clean takes the configuration and the sound.
TEST_F(DS_DrawShapeTest, TheEndOfPlayHidesTheNeedleAndCleanReleasesTheSound) {
  DeclareSounds();
  DS_DrawShape* game = Playing();
  ASSERT_NE(game, nullptr);
  Press(*game, OffModel(*game));
  ASSERT_TRUE(NeedleShown(*game));
  ASSERT_TRUE(RunUntil([&] { return game->miniGameState() == State::ended; }));
  EXPECT_FALSE(NeedleShown(*game));
  const std::shared_ptr<engine::SoundInstance> sound = game->pickingSound();
  On([&] { m_round.Exit(); });
  Step();
  EXPECT_TRUE(sound->released());
  EXPECT_EQ(On([] { return engine::Context::Require().scene().FindObjectOfType<DS_NetworkConfig>(); }), nullptr);
}

}  // namespace
