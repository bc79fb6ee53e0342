#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "minigames/snowarena/SA_SnowArena.h"
#include "minigames/snowarena/SA_Snowball.h"
#include "tests/testing/Testing.h"

// A snowball on its own: the drag that throws it, its flight at a fixed speed, its bounces off
// the arena's side walls and the end of its flight. Without a camera, screen points are world
// points.
namespace {

using engine::Vector3;
using State = SA_Snowball::BallState;
constexpr float kDt = static_cast<float>(engine::Simulation::kDefaultStep);

class SA_SnowballTest : public testing_support::DeviceTest {
 protected:
  SA_SnowballTest() {
    RegisterSnowArenaContent(device().catalogue());
    SA_SnowArenaTypes::Areas& areas = SA_SnowArenaTypes::CurrentAreas();
    areas.s_gameArea = {-500, 780, 1000, 1300};
    areas.s_LaunchArea = {-450, -910, 900, 300};
    areas.s_snowBallMinSpeed = 1400;
  }

  SA_Snowball& Ball(Vector3 vPos = {0, -760, 0}) {
    engine::GameObject* object = scene().Instantiate("SA_Snowball");
    EXPECT_NE(object, nullptr);
    auto* ball = object->GetComponent<SA_Snowball>();
    object->transform().SetPosition(vPos);
    ball->Setup([this] { return m_bCanMove; },
                [](Vector3 p) { return p.x >= -450 && p.x <= 450 && p.y >= -910 && p.y <= -610; },
                [this](SA_Snowball&) { ++m_nLaunches; }, [this](SA_Snowball&) { ++m_nDeleted; });
    return *ball;
  }
  // A ball already in flight from vPos along vDir.
  SA_Snowball& Flying(Vector3 vPos, Vector3 vDir) {
    SA_Snowball& ball = Ball(vPos);
    Drag(ball, {{vPos.x, vPos.y}, {vPos.x + vDir.x, vPos.y + vDir.y}});
    ball.transform().SetPosition(vPos);
    EXPECT_EQ(ball.ballState(), State::thrown);
    return ball;
  }
  static void Drag(SA_Snowball& ball, const std::vector<engine::Vector2>& points, bool bRelease = true) {
    engine::ui::PointerEventData e;
    e.position = points.front();
    ball.OnBeginDrag(e);
    for (std::size_t i = 1; i < points.size(); ++i) {
      e.position = points[i];
      ball.OnDrag(e);
    }
    if (bRelease) ball.OnEndDrag(e);
  }
  static std::string LastAnim(const SA_Snowball& ball) {
    const auto& history = ball.m_animator->history();
    return history.empty() ? std::string() : history.back();
  }
  static bool Played(const SA_Snowball& ball, const std::string& sLine) {
    const auto& history = ball.m_animator->history();
    return std::find(history.begin(), history.end(), sLine) != history.end();
  }
  static float Length(float x, float y) { return std::sqrt(x * x + y * y); }

  bool m_bCanMove = true;
  int m_nLaunches = 0;
  int m_nDeleted = 0;
};

TEST_F(SA_SnowballTest, TheSideWallsTurnBackALeadingEdgeThatWouldPassThem) {
  struct Case {
    Vector3 p, step;
    bool bOut;
    float fContactX;
  };
  const Case cases[] = {
      {{0, 0, 0}, {10, 10, 0}, false, 0},
      // The edge (p + step + r along the step) passes the right wall at 500.
      {{440, 0, 0}, {30, 40, 0}, false, 0},
      {{460, 0, 0}, {30, 40, 0}, true, 500 - 40 * 0.6f},
      {{-460, 0, 0}, {-30, 40, 0}, true, -500 + 40 * 0.6f},
      // Past a wall but moving away from it: no bounce.
      {{480, 0, 0}, {-30, 40, 0}, false, 0},
      {{0, 0, 0}, {0, 50, 0}, false, 0},
  };
  for (const Case& k : cases) {
    Vector3 step = k.step, contact;
    EXPECT_EQ(SA_Snowball::IsPointOutGameArea(k.p, 40, step, contact), k.bOut) << k.p.x;
    if (!k.bOut) {
      EXPECT_EQ(step, k.step);
      continue;
    }
    EXPECT_FLOAT_EQ(step.x, -k.step.x);
    EXPECT_FLOAT_EQ(step.y, k.step.y);
    // On the ball's line, r back from the wall along the step, at depth 0.
    EXPECT_NEAR(contact.x, k.fContactX, 1e-3);
    EXPECT_NEAR((contact.y - k.p.y) / (contact.x - k.p.x), k.step.y / k.step.x, 1e-4);
    EXPECT_EQ(contact.z, 0);
  }
}

TEST_F(SA_SnowballTest, AThrowFliesAtTheFixedSpeedWhateverTheFlingAndVanishesPastTheTop) {
  SA_Snowball& ball = Ball();
  // A slow fling of five samples; the direction is the newest minus the oldest kept one.
  Drag(ball, {{0, -760}, {0, -755}, {1, -750}, {2, -745}, {3, -740}, {4, -735}, {4, -720}});
  ASSERT_EQ(ball.ballState(), State::thrown);
  EXPECT_EQ(m_nLaunches, 1);
  EXPECT_EQ(ball.vPosArray().size(), SA_Snowball::MAX_SAMPLES);
  const Vector3 expected = (Vector3{4, -720, -25} - Vector3{1, -750, -25}).Normalized();
  EXPECT_FLOAT_EQ(ball.vDir().x, expected.x);
  EXPECT_FLOAT_EQ(ball.vDir().y, expected.y);
  EXPECT_FLOAT_EQ(ball.fSpeed(), 1400);
  EXPECT_FLOAT_EQ(ball.m_collider->radius(), ball.colliderDefaultSize());
  const Vector3 p0 = ball.transform().position();
  Step();
  const Vector3 p1 = ball.transform().position();
  EXPECT_NEAR(Length(p1.x - p0.x, p1.y - p0.y), 1400 * kDt, 1e-2);
  EXPECT_EQ(ball.ballState(), State::thrown);
  ASSERT_TRUE(sim().RunUntil([&] { return ball.ballState() != State::thrown; }, 100));
  EXPECT_EQ(ball.ballState(), State::disappear);
  EXPECT_GT(ball.transform().position().y, 780);
  EXPECT_TRUE(Played(ball, "SetTrigger Touch"));
  ASSERT_TRUE(sim().RunUntil([&] { return m_nDeleted == 1; }, 100)) << "back to the pool after its animation";
}

// Less than about 14.5 degrees above the horizontal, or downwards: gone in the first frame.
TEST_F(SA_SnowballTest, AFlatThrowVanishesInItsFirstFrame) {
  struct Case {
    float fDegrees;
    bool bFlies;
  };
  for (const Case& k : {Case{10, false}, Case{14, false}, Case{15, true}, Case{90, true}, Case{-60, false}}) {
    const float a = k.fDegrees * 3.14159265f / 180;
    SA_Snowball& ball = Flying({0, -300, 0}, {100 * std::cos(a), 100 * std::sin(a), 0});
    Step();
    EXPECT_EQ(ball.ballState(), k.bFlies ? State::thrown : State::disappear) << k.fDegrees;
    scene().DestroyImmediate(ball.gameObject());
  }
}

TEST_F(SA_SnowballTest, ABallBouncesOffASideWallAndKeepsItsSpeed) {
  SA_Snowball& ball = Flying({450, 0, 0}, {60, 80, 0});
  Step();
  const Vector3 p = ball.transform().position();
  // Along the way out, the contact point r = 45 back from the wall, then back in.
  const float fToWall = (500 - 45 * 0.6f - 450) / 0.6f;
  const float fLeft = 1400 * kDt - fToWall;
  EXPECT_NEAR(p.x, 500 - 45 * 0.6f - 0.6f * fLeft, 1e-2);
  EXPECT_NEAR(p.y, 0.8f * fToWall + 0.8f * fLeft, 1e-2);
  // The direction is the bounce's remaining displacement: x turned back, the frame's whole length.
  EXPECT_NEAR(ball.vDir().x, -0.6f * 1400 * kDt, 1e-3);
  EXPECT_NEAR(ball.vDir().y, 0.8f * 1400 * kDt, 1e-3);
  EXPECT_EQ(ball.ballState(), State::thrown);
  const Vector3 before = ball.transform().position();
  Step();
  const Vector3 after = ball.transform().position();
  EXPECT_NEAR(Length(after.x - before.x, after.y - before.y), 1400 * kDt, 1e-2);
  EXPECT_LT(after.x, before.x);
}

// The flatness test after a bounce reads the bounce's displacement, not a unit direction: a
// slow steep ball that bounces vanishes, and a fast flat one that bounces flies on.
TEST_F(SA_SnowballTest, AfterABounceTheFlatnessTestReadsTheRemainingDisplacement) {
  SA_SnowArenaTypes::CurrentAreas().s_snowBallMinSpeed = 6;
  SA_Snowball& steep = Flying({472.95f, 0, 0}, {60, 80, 0});
  SA_Snowball& unbounced = Flying({0, 0, 0}, {60, 80, 0});
  Step();
  ASSERT_LT(steep.vDir().x, 0) << "it bounced";
  EXPECT_NEAR(steep.vDir().y, 0.8f * 6 * kDt, 1e-5);
  EXPECT_EQ(steep.ballState(), State::disappear);
  EXPECT_EQ(unbounced.ballState(), State::thrown);

  SA_SnowArenaTypes::CurrentAreas().s_snowBallMinSpeed = 1400;
  // 14.5 degrees: the flat limit; just under it the ball would vanish without a wall.
  const float a = 14.3f * 3.14159265f / 180;
  SA_Snowball& flat = Ball({0, 0, 0});
  Drag(flat, {{0, 0}, {100 * std::cos(a), 100 * std::sin(a)}});
  flat.transform().SetPosition({430, 0, 0});
  Step();
  ASSERT_LT(flat.vDir().x, 0) << "it bounced";
  EXPECT_EQ(flat.ballState(), State::thrown);
}

TEST_F(SA_SnowballTest, ATapWithoutADragLeavesTheBallWaitingAndItsNextDragThrows) {
  SA_Snowball& ball = Ball();
  EXPECT_FLOAT_EQ(ball.m_collider->radius(), 3 * ball.colliderDefaultSize()) << "easier to grab while waiting";
  Drag(ball, {{0, -760}});
  EXPECT_EQ(ball.ballState(), State::idle);
  EXPECT_EQ(ball.transform().position(), (Vector3{0, -760, 0}));
  EXPECT_EQ(m_nLaunches, 0);
  EXPECT_EQ(LastAnim(ball), "SetBool Holding false");
  // The next drag starts afresh from the tap's sample and throws.
  Drag(ball, {{0, -760}, {0, -700}});
  EXPECT_EQ(ball.ballState(), State::thrown);
  EXPECT_EQ(m_nLaunches, 1);
}

TEST_F(SA_SnowballTest, LeavingTheLaunchAreaThrowsTheBallAtOnce) {
  SA_Snowball& ball = Ball();
  Drag(ball, {{0, -760}, {0, -700}, {5, -600}}, false);
  EXPECT_EQ(ball.ballState(), State::thrown);
  EXPECT_EQ(m_nLaunches, 1);
  EXPECT_FALSE(SA_Snowball::CurrentDragState().sDraggedElt);
  // Its release later changes nothing.
  engine::ui::PointerEventData e;
  ball.OnEndDrag(e);
  EXPECT_EQ(m_nLaunches, 1);
}

TEST_F(SA_SnowballTest, OneBallIsDraggedAtATimeAndOnlyWhilePlaying) {
  SA_Snowball& first = Ball();
  SA_Snowball& second = Ball({100, -760, 0});
  Drag(first, {{0, -760}, {0, -750}}, false);
  EXPECT_EQ(first.ballState(), State::hold);
  Drag(second, {{100, -760}, {100, -750}});
  EXPECT_EQ(second.ballState(), State::idle);
  EXPECT_EQ(SA_Snowball::CurrentDragState().sDraggedElt.Get(), &first);
  engine::ui::PointerEventData e;
  e.position = {0, -700};
  first.OnEndDrag(e);
  EXPECT_EQ(first.ballState(), State::thrown);

  m_bCanMove = false;
  Drag(second, {{100, -760}, {100, -700}});
  EXPECT_EQ(second.ballState(), State::idle);
  EXPECT_EQ(m_nLaunches, 1);
}

TEST_F(SA_SnowballTest, AnObstacleStopsOnlyAFlyingBall) {
  SA_Snowball& waiting = Ball();
  waiting.Hit();
  EXPECT_EQ(waiting.ballState(), State::idle);
  SA_Snowball& ball = Flying({0, 0, 0}, {0, 1, 0});
  ball.Hit();
  EXPECT_EQ(ball.ballState(), State::hit);
  EXPECT_EQ(LastAnim(ball), "SetTrigger TouchWrong");
  const Vector3 p = ball.transform().position();
  Step();
  EXPECT_EQ(ball.transform().position(), p) << "a stopped ball stays";
  ASSERT_TRUE(sim().RunUntil([&] { return m_nDeleted == 1; }, 100));
}

}  // namespace
