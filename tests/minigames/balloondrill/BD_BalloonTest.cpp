/*
 * Exercises the drill's balloons and wind streaks on a test device, without a round or a manager.
 * The fixture builds a prefab, a pool and a spawner, and hands the spawner callbacks that read the
 * fixture's own fields, so a test changes the wind, the playing state or the wanted colour by
 * assigning a field. A balloon goes from the pool to the band, rises, and returns to the pool at
 * the deletion height or at the end of its burst. Animator states are read after a Step or RunFor,
 * which let the frame take effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2DRaycaster.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sound/SoundSystem.h"
#include "minigames/balloondrill/BD_Balloon.h"
#include "minigames/balloondrill/BD_BalloonSpawner.h"
#include "minigames/balloondrill/WindFx.h"
#include "tests/testing/Testing.h"

// Balloons, their launch band and the wind's effect, without the game around them.
namespace {

using engine::Vector2;
using engine::Vector3;

class BD_BalloonTest : public testing_support::DeviceTest {
 protected:
  // The templates enter the catalogue before the first Instantiate looks one up, and the pool is
  // built from the prefab's component, so these steps keep their order.
  BD_BalloonTest() {
    BD_Balloon::RegisterTemplates(device().catalogue());
    WindFx::RegisterTemplates(device().catalogue());
    engine::GameObject* prefab = scene().Instantiate(BD_Balloon::TEMPLATE, nullptr, false);
    m_prefab = prefab->GetComponent<BD_Balloon>();
    m_root = &scene().CreateObject("BalloonRoot");
    m_pool.Init(m_prefab, 4, &m_root->transform());
    engine::GameObject& band = scene().CreateObject("Spawner");
    band.transform().SetPosition({0, -1100, 0});
    m_spawner = &band.AddComponent<BD_BalloonSpawner>();
    // The band is 800 wide around x 0: ratios 0 to 1 cover x -400 to 400.
    m_spawner->m_fSize = 800;
    // The callbacks capture the fixture and read its fields when called, so a value assigned after
    // a balloon's launch still counts.
    m_spawner->Init([] { return 1.0f; }, [this] { return m_vWind; }, &m_pool,
                    [this](int nColor, Vector3) {
                      m_touched.push_back(nColor);
                      // The answer picks the burst: true for the objective's colour leads to
                      // Explosion, false to Explosion_wrong.
                      return nColor == m_nObjective;
                    },
                    [this] { return m_bPlaying; });
  }
  void TearDown() override {
    // The pool gives up its balloons while the device's scene is still there; the base class takes
    // the device down afterwards.
    m_pool.Destroy();
    DeviceTest::TearDown();
  }

  // A finger pressed and lifted where the balloon stands, through the camera's ray cast.
  void Tap(const BD_Balloon& balloon) {
    const Vector3 v = balloon.transform().position();
    // World (0, 0) is the centre of a 1080 by 1920 screen and one unit is one pixel, so a balloon
    // at (0, 100) is touched at (540, 1060). AddCamera must have run, or there is no ray cast to
    // find it.
    const Vector2 screen{v.x + 540, v.y + 960};
    engine::Input::Current().TouchDown(0, screen);
    Step();
    engine::Input::Current().TouchUp(0, screen);
    Step();
  }
  void AddCamera() {
    engine::GameObject& eye = scene().CreateObject("Main Camera");
    eye.transform().SetPosition({0, 0, -100});
    eye.AddComponent<engine::Camera>().SetOrthographicSize(960);
    eye.AddComponent<engine::Physics2DRaycaster>();
  }

  // The arguments come in another order than SpawnBalloon's, colour first, so that a test names
  // only what it varies. By default the balloon starts at x 0, nearest and at full size.
  BD_Balloon& Spawn(int nColor, float fDepth = 0, float fRatio = 0.5f, float fSpeed = 320) {
    return *m_spawner->SpawnBalloon(fRatio, fSpeed, nColor, fDepth);
  }

  BD_Balloon* m_prefab = nullptr;
  engine::GameObject* m_root = nullptr;
  qvObjectPool<BD_Balloon> m_pool;
  BD_BalloonSpawner* m_spawner = nullptr;
  Vector2 m_vWind;
  int m_nObjective = 2;
  bool m_bPlaying = true;
  std::vector<int> m_touched;
};

TEST_F(BD_BalloonTest, DepthPlacesAndScalesTheBalloonAcrossTheBand) {
  BD_Balloon& nearest = Spawn(0, 0, 0.25f);
  // Ratio 1.0 gives x = -400 + 1.0 * 800 = 400, and ratio 0.25 above gives -200. Depth 0 to 1
  // moves z from -10 to 10 and shrinks the scale from 1 to 0.5.
  BD_Balloon& farthest = Spawn(1, 1, 1.0f);
  EXPECT_EQ(nearest.transform().localPosition(), Vector3(-200, 0, -10));
  EXPECT_EQ(farthest.transform().localPosition(), Vector3(400, 0, 10));
  EXPECT_EQ(nearest.transform().localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(farthest.transform().localScale(), Vector3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(farthest.colorId(), 1);
  EXPECT_EQ(farthest.m_balloonSprite->sprite(), farthest.m_spritesArray[1]);
  EXPECT_TRUE(farthest.m_collider->enabled());
  Step();
  EXPECT_EQ(farthest.m_animator->currentStateName(), "Balloon_on");
}

TEST_F(BD_BalloonTest, RisesDriftsWithTheWindAndReturnsAboveTheScreen) {
  BD_Balloon& balloon = Spawn(0, 0, 0.5f, 400);
  // Set after the launch: the wind acts on balloons already in flight, at depth 0 by 64 units in
  // one second.
  m_vWind = {64, 0};
  sim().RunFor(1.0);
  const Vector3 v = balloon.transform().position();
  EXPECT_NEAR(v.y, -1100 + 400, 1e-3);
  EXPECT_NEAR(v.x, 64, 1e-3);
  EXPECT_EQ(m_pool.GetUsedInstanceCount(), 1);
  // With the first second this makes 8.75 s at 400 units a second, a rise of 3500, which is past
  // the limit.
  sim().RunFor(7.75);  // 3100 units above the band is the deletion height
  EXPECT_EQ(m_pool.GetUsedInstanceCount(), 0);
  EXPECT_FALSE(balloon.gameObject().activeSelf());
}

TEST_F(BD_BalloonTest, ATapBurstsOnceWhilePlayingAndTheBurstReturnsTheBalloon) {
  AddCamera();
  m_bPlaying = false;
  // Speed 0 keeps the balloon under the finger through all the taps, and colour 2 is the
  // objective.
  BD_Balloon& balloon = Spawn(2, 0, 0.5f, 0);
  balloon.transform().SetPosition({0, 100, 0});
  Tap(balloon);
  EXPECT_TRUE(m_touched.empty()) << "nothing bursts before play";
  EXPECT_TRUE(balloon.m_collider->enabled());
  m_bPlaying = true;
  Tap(balloon);
  // The first accepted tap disabled the collider, so this one finds nothing and m_touched keeps a
  // single entry.
  Tap(balloon);
  EXPECT_EQ(m_touched, std::vector<int>{2});
  EXPECT_FALSE(balloon.m_collider->enabled());
  EXPECT_EQ(balloon.m_animator->currentStateName(), "Explosion");
  EXPECT_EQ(m_pool.GetUsedInstanceCount(), 1);
  sim().RunFor(0.5);
  EXPECT_EQ(m_pool.GetUsedInstanceCount(), 0) << "back to the pool at the end of the burst";
}

TEST_F(BD_BalloonTest, AWrongTouchColoursTheBurstWithTheBalloonsColour) {
  BD_Balloon& balloon = Spawn(4);
  // A copy, because Touch recolours the effect's gradient. Only the colour keys may change; the
  // alpha keys carry the fade and must stay.
  const engine::Gradient before = balloon.m_explosionFlatFx->colorOverLifetime();
  Step();
  balloon.Touch();
  const engine::Gradient& after = balloon.m_explosionFlatFx->colorOverLifetime();
  ASSERT_EQ(after.colorKeys().size(), before.colorKeys().size());
  for (const auto& key : after.colorKeys()) EXPECT_EQ(key.color, balloon.m_colorArray[4]);
  EXPECT_EQ(after.alphaKeys().size(), before.alphaKeys().size());
  for (std::size_t i = 0; i < after.alphaKeys().size(); ++i)
    EXPECT_EQ(after.alphaKeys()[i].alpha, before.alphaKeys()[i].alpha);
  for (const auto& piece : balloon.m_explosionSprites) EXPECT_EQ(piece->color(), balloon.m_colorArray[4]);
  Step();
  EXPECT_EQ(balloon.m_animator->currentStateName(), "Explosion_wrong");
}

TEST_F(BD_BalloonTest, AColourWithoutSpriteKeepsTheSpriteAndBurstsWhite) {
  BD_Balloon& balloon = Spawn(3);
  // Colour 9 has no sprite: the id changes, yet the picture of colour 3 remains.
  balloon.SetColorId(9);
  EXPECT_EQ(balloon.colorId(), 9);
  EXPECT_EQ(balloon.m_balloonSprite->sprite(), balloon.m_spritesArray[3]);
  balloon.Touch();
  for (const auto& key : balloon.m_explosionFlatFx->colorOverLifetime().colorKeys())
    EXPECT_EQ(key.color, engine::Color::White());
}

TEST_F(BD_BalloonTest, TheTemplateHasSixColoursAndAnswersItsAnimationEvents) {
  EXPECT_GE(m_prefab->m_spritesArray.size(), 6u);
  EXPECT_GE(m_prefab->m_colorArray.size(), 6u);
  BD_Balloon& balloon = Spawn(0);
  EXPECT_TRUE(balloon.m_animator->controller()->Validate().empty());
  EXPECT_TRUE(balloon.m_animator->MissingEventHandlers().empty());
  EXPECT_TRUE(balloon.m_animator->HasState("Balloon_on"));
  EXPECT_TRUE(balloon.m_animator->HasParameter("Explosion"));
  EXPECT_TRUE(balloon.m_animator->HasParameter("Explosion_wrong"));
}

TEST_F(BD_BalloonTest, TheWindSoundsAndItsStreaksCycleUntilItStops) {
  engine::GameObject* object = scene().Instantiate(WindFx::TEMPLATE);
  WindFx& wind = *object->GetComponent<WindFx>();
  ASSERT_EQ(wind.windFx().size(), 10u);
  auto shown = [&] {
    int n = 0;
    for (const auto& streak : wind.windFx()) n += streak->gameObject().activeSelf() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(shown(), 0);
  wind.SetWind({50, 0});
  ASSERT_TRUE(wind.windAmb());
  EXPECT_EQ(wind.windAmb()->path(), WindFx::WIND_SOUND);
  EXPECT_TRUE(wind.windAmb()->playing());
  int nMostShown = 0;
  for (int i = 0; i < 200; ++i) {
    Step();
    // The streaks come and go, so the peak over 200 frames is kept instead of one sample that
    // might fall between them.
    nMostShown = std::max(nMostShown, shown());
  }
  EXPECT_GT(nMostShown, 0);
  // Taken before StopWind, so the checks below still reach the sound whatever windAmb() gives
  // afterwards.
  const auto sound = wind.windAmb();
  wind.StopWind();
  EXPECT_FALSE(sound->playing());
  EXPECT_TRUE(sound->fadedOut());
  EXPECT_TRUE(sound->released());
  EXPECT_EQ(shown(), 0);
  // No streak may start again once the wind has stopped, even after 100 more frames.
  Step(100);
  EXPECT_EQ(shown(), 0);
}

}  // namespace
