#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "minigames/trickortreat/TT_TrickOrTreat.h"
#include "tests/testing/Testing.h"

// The moving pieces of trick or treat on their own: the edge test, the pumpkin's bounces, the
// ghost's crossing, the chaser's facing, and the candies' timers and contacts.
namespace {

using Types = TT_TrickOrTreatTypes;
using GhostState = TT_EnemyGhost::ghostState;
const TT_GameArea kArea{0, 0, 100, 100};

int Count(const engine::Animator* animator, const std::string& sEntry) {
  if (animator == nullptr) return 0;
  return static_cast<int>(std::count(animator->history().begin(), animator->history().end(), sEntry));
}

class TT_PiecesTest : public testing_support::DeviceTest {
 protected:
  TT_PiecesTest() { RegisterTrickOrTreatContent(device().catalogue()); }

  template <class T>
  T& Make(const std::string& sTemplate, engine::Vector3 vPos) {
    engine::GameObject* object = scene().Instantiate(sTemplate);
    EXPECT_NE(object, nullptr);
    object->transform().SetPosition(vPos);
    T* component = object->GetComponent<T>();
    EXPECT_NE(component, nullptr);
    return *component;
  }
  // A pumpkin that moves fDistance in each frame.
  TT_EnemyPumpky& Pumpky(engine::Vector3 vPos, engine::Vector3 vDir, float fDistance) {
    auto& pumpky = Make<TT_EnemyPumpky>("TT_EnemyPumpky", vPos);
    pumpky.gameArea(kArea);
    pumpky.Setup(
        TT_EnemyType::pumpky, vDir, [] { return true; }, nullptr, nullptr, fDistance / Dt());
    return pumpky;
  }
  static float Dt() { return static_cast<float>(engine::Simulation::kDefaultStep); }
};

TEST(TT_EdgeTest, TheFirstEdgeCrossedReflectsOneComponent) {
  struct Case {
    engine::Vector3 vPoint, vDir;
    bool bOut;
    engine::Vector3 vHit, vReflected;
  };
  const Case cases[] = {
      {{3, 50, 0}, {-6, 2, 0}, true, {0, 51, 0}, {6, 2, 0}},       // left: x only
      {{97, 50, 0}, {6, -2, 0}, true, {100, 49, 0}, {-6, -2, 0}},  // right
      {{50, 97, 0}, {2, 6, 0}, true, {51, 100, 0}, {2, -6, 0}},    // top: y only
      {{50, 3, 0}, {-2, -6, 0}, true, {49, 0, 0}, {-2, 6, 0}},     // bottom
      {{50, 50, 0}, {10, 10, 0}, false, {}, {10, 10, 0}},          // inside
      {{0, 50, 0}, {5, 0, 0}, false, {}, {5, 0, 0}},               // leaving an edge is no crossing
  };
  for (const Case& k : cases) {
    engine::Vector3 vDir = k.vDir, vHit;
    EXPECT_EQ(Types::IsPointOutGameArea(kArea, k.vPoint, vDir, vHit), k.bOut);
    EXPECT_EQ(vDir, k.vReflected);
    if (k.bOut) {
      EXPECT_NEAR(vHit.x, k.vHit.x, 1e-4f);
      EXPECT_NEAR(vHit.y, k.vHit.y, 1e-4f);
    }
  }
}

// Near a corner one frame's move meets the right edge, then the top edge.
TEST_F(TT_PiecesTest, APumpkinReachingACornerBouncesOffBothEdgesInOneFrame) {
  auto& pumpky = Pumpky({96, 94, 0}, {1, 1, 0}, 10);
  Step();
  const engine::Vector3 v = pumpky.transform().position();
  EXPECT_LT(pumpky.vDirection().x, 0);
  EXPECT_LT(pumpky.vDirection().y, 0);
  EXPECT_NEAR(v.x, 96, 1e-3f);
  EXPECT_NEAR(v.y, 98, 1e-3f);
  EXPECT_EQ(Count(pumpky.m_animator.Get(), "SetTrigger bouncing"), 1);
}

TEST_F(TT_PiecesTest, AtAnEdgeOnlyOneComponentOfThePumpkinsDirectionTurns) {
  auto& left = Pumpky({3, 50, 0}, {-1, 0.5f, 0}, 5);
  auto& bottom = Pumpky({50, 2, 0}, {0.4f, -1, 0}, 5);
  auto& free = Pumpky({50, 50, 0}, {1, 1, 0}, 5);
  Step();
  EXPECT_GT(left.vDirection().x, 0);
  EXPECT_GT(left.vDirection().y, 0);
  EXPECT_GT(bottom.vDirection().x, 0);
  EXPECT_GT(bottom.vDirection().y, 0);
  EXPECT_EQ(free.vDirection(), engine::Vector3(1, 1, 0));
  EXPECT_EQ(Count(free.m_animator.Get(), "SetTrigger bouncing"), 0);
}

// Moves of every heading, short and long against the area, started near each corner and edge:
// the pumpkin stays in the area frame after frame (a bounce tested from its start point instead
// of the crossing point could let it slip past the second edge of a corner and never return).
TEST_F(TT_PiecesTest, APumpkinNeverLeavesTheArea) {
  const engine::Vector3 starts[] = {{1, 1, 0}, {99, 1, 0}, {1, 99, 0}, {99, 99, 0}, {50, 0.5f, 0}, {0.5f, 50, 0}};
  for (const engine::Vector3& vStart : starts)
    for (int nAngle = 0; nAngle < 360; nAngle += 7)
      for (float fDistance : {3.0f, 17.0f, 60.0f}) {
        const auto a = static_cast<float>(nAngle) * 3.14159265f / 180;
        auto& pumpky = Pumpky(vStart, {std::cos(a), std::sin(a), 0}, fDistance);
        for (int i = 0; i < 12; ++i) {
          Step();
          ASSERT_TRUE(kArea.Contains(pumpky.transform().position()))
              << "from " << vStart.x << "," << vStart.y << " at " << nAngle << " deg, " << fDistance << " a frame";
        }
        scene().DestroyImmediate(pumpky.gameObject());
      }
}

// The float draw can in principle give a zero direction: such a pumpkin stands still.
TEST_F(TT_PiecesTest, APumpkinWithoutDirectionStaysWhereItIs) {
  auto& pumpky = Pumpky({40, 60, 0}, {0, 0, 0}, 10);
  Step(5);
  EXPECT_EQ(pumpky.transform().position(), engine::Vector3(40, 60, 0));
  EXPECT_EQ(Count(pumpky.m_animator.Get(), "SetTrigger bouncing"), 0);
}

TEST_F(TT_PiecesTest, AChaserFacesItsWayAndRightOnTheTargetsX) {
  auto& toasty = Make<TT_Toasty>(TT_Toasty::TEMPLATE, {50, 90, Types::TOASTY_Z});
  auto& reaper = Make<TT_EnemyReaper>("TT_EnemyReaper", {50, 10, 0});
  reaper.transform().SetLocalScale({-2, 2, 2});
  reaper.gameArea(kArea);
  reaper.Setup(
      TT_EnemyType::frankensty, toasty, [] { return true; }, nullptr, nullptr, 3 / Dt());
  Step();
  EXPECT_FLOAT_EQ(reaper.transform().localScale().x, 2) << "sign(0) is +1";
  EXPECT_NEAR(reaper.transform().position().y, 13, 1e-3f);
  EXPECT_EQ(reaper.vDirection(), engine::Vector3());
  toasty.transform().SetPosition({-500, 13, Types::TOASTY_Z});
  Step();
  EXPECT_FLOAT_EQ(reaper.transform().localScale().x, -2);
  EXPECT_LT(reaper.transform().position().x, 50);
}

TEST_F(TT_PiecesTest, AGhostLeavesOnlyBeyondTheFarEdgeByHalfItsScaledWidth) {
  for (float fScaleX : {1.0f, -2.0f}) {
    const bool bReverse = fScaleX < 0;
    auto& ghost = Make<TT_EnemyGhost>("TT_EnemyGhost", {bReverse ? 100.0f : 0.0f, 50, 0});
    ghost.transform().SetLocalScale({fScaleX, 2, 2});
    ghost.gameArea(kArea);
    int nEnds = 0;
    ghost.Setup(
        TT_EnemyType::ghosty, {bReverse ? -1.0f : 1.0f, 0, 0}, [] { return true; }, [&](TT_Enemy&) { ++nEnds; },
        nullptr, 4 / Dt());
    const float fGap = ghost.m_boxCollider->width() * 0.5f * std::fabs(fScaleX);
    EXPECT_FLOAT_EQ(ghost.xGap(), fGap);
    // It starts just outside its entry edge, harmless and still until its entry has played.
    EXPECT_FLOAT_EQ(ghost.transform().position().x, bReverse ? 100 + fGap : -fGap);
    EXPECT_FALSE(ghost.m_boxCollider->enabled());
    Step();
    EXPECT_EQ(ghost.state(), GhostState::appearing);
    ghost.OnInAnimEnd();
    EXPECT_TRUE(ghost.m_boxCollider->enabled());
    // Just inside the far gap, then past it.
    const float fFar = bReverse ? -fGap : 100 + fGap;
    ghost.transform().SetPosition({fFar + (bReverse ? 4.5f : -4.5f), 50, 0});
    Step();
    EXPECT_EQ(ghost.state(), GhostState::moving) << fScaleX;
    Step();
    EXPECT_EQ(ghost.state(), GhostState::leaving) << fScaleX;
    EXPECT_FLOAT_EQ(ghost.transform().position().x, fFar + (bReverse ? 0.5f : -0.5f)) << "it keeps its place";
    EXPECT_FALSE(ghost.m_boxCollider->enabled());
    EXPECT_EQ(Count(ghost.m_animator.Get(), "SetTrigger out"), 1);
    // The end of the leaving animation runs the end callback once.
    Step(30);
    EXPECT_EQ(nEnds, 1) << fScaleX;
  }
}

TEST_F(TT_PiecesTest, AKilledGhostLeavesOnceAndALeavingOneIgnoresKill) {
  auto& ghost = Make<TT_EnemyGhost>("TT_EnemyGhost", {0, 50, 0});
  ghost.gameArea(kArea);
  ghost.Setup(
      TT_EnemyType::ghosty, {1, 0, 0}, [] { return true; }, nullptr, nullptr, 100);
  ghost.Kill();
  EXPECT_EQ(ghost.state(), GhostState::leaving);
  // The entry's end no longer brings it in.
  ghost.OnInAnimEnd();
  EXPECT_EQ(ghost.state(), GhostState::leaving);
  EXPECT_FALSE(ghost.m_boxCollider->enabled());
  ghost.Kill();
  EXPECT_EQ(Count(ghost.m_animator.Get(), "SetTrigger outCandy"), 1);
}

TEST_F(TT_PiecesTest, ACandyBlinksInItsLastSecondAndTimesOut) {
  auto& candy = Make<TT_Candy>(TrickOrTreatCandyTemplate(TT_CandyType::gold), {50, 50, 0});
  int nEnd = 0;
  candy.Setup(
      TT_CandyType::gold, 2, [&](TT_Candy& c) { ++nEnd, c.SetOut(); }, nullptr, nullptr);
  Step(static_cast<int>(0.9 / Dt()));
  EXPECT_EQ(candy.state(), TT_Candy::CandyState::idle);
  Step(static_cast<int>(0.3 / Dt()));
  EXPECT_EQ(candy.state(), TT_Candy::CandyState::blink);
  EXPECT_EQ(Count(candy.m_animator.Get(), "SetTrigger blink"), 1);
  Step(static_cast<int>(1.0 / Dt()));
  EXPECT_EQ(nEnd, 1);
  EXPECT_EQ(candy.state(), TT_Candy::CandyState::getout);
}

TEST_F(TT_PiecesTest, ACandyThatStaysNeverBlinksAndOneWithoutCallbacksRemovesItself) {
  // Far enough apart that the two candies' triggers never meet (the game keeps candies on one
  // layer that does not collide with itself; this scene has no layer matrix).
  auto& stays = Make<TT_Candy>(TrickOrTreatCandyTemplate(TT_CandyType::normal), {20, 50, 0});
  stays.Setup(TT_CandyType::normal, -1, nullptr, nullptr, nullptr);
  auto& alone = Make<TT_Candy>(TrickOrTreatCandyTemplate(TT_CandyType::normal), {320, 50, 0});
  alone.Setup(TT_CandyType::normal, 1, nullptr, nullptr, nullptr);
  engine::Ref<TT_Candy> aloneRef(&alone);
  engine::Ref<TT_Candy> staysRef(&stays);
  Step(static_cast<int>(20 / Dt()));
  ASSERT_TRUE(staysRef) << "a candy shown for ever stays";
  EXPECT_EQ(stays.state(), TT_Candy::CandyState::idle);
  EXPECT_EQ(Count(stays.m_animator.Get(), "SetTrigger blink"), 0);
  EXPECT_FALSE(aloneRef) << "timed out without an end callback";
}

// Kept as the game has it: a candy on its way out that nobody touched still reacts to its first
// contact (and the controller scores it); later contacts do nothing.
TEST_F(TT_PiecesTest, ALeavingUntouchedCandyStillTakesItsFirstContact) {
  auto& toasty = Make<TT_Toasty>(TT_Toasty::TEMPLATE, {500, 500, Types::TOASTY_Z});
  auto& candy = Make<TT_Candy>(TrickOrTreatCandyTemplate(TT_CandyType::normal), {50, 50, 0});
  int nPicks = 0, nDeletes = 0;
  candy.Setup(
      TT_CandyType::normal, -1, nullptr, [&](TT_Candy&) { ++nPicks; }, [&](TT_Candy&) { ++nDeletes; });
  candy.SetOut();
  EXPECT_EQ(candy.state(), TT_Candy::CandyState::getout);
  toasty.transform().SetPosition({50, 50, Types::TOASTY_Z});
  Step();
  EXPECT_EQ(nPicks, 1);
  EXPECT_TRUE(candy.bAlreadyTake());
  toasty.transform().SetPosition({500, 500, Types::TOASTY_Z});
  Step();
  toasty.transform().SetPosition({50, 50, Types::TOASTY_Z});
  Step();
  EXPECT_EQ(nPicks, 1) << "only the first contact after the set-up counts";
  Step(30);
  EXPECT_EQ(nDeletes, 1) << "the end of the leaving animation";
}

}  // namespace
