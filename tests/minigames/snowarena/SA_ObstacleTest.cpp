/*
 * Walks single snowmen along hand-made paths and checks the next point they choose, their pace and
 * where they stop. The fixture sets the arena's bounds, places a snowman on its starting point and
 * sets it up with a check that reads the fixture's play flag. The tests then read the chosen point
 * directly, or step the simulation and record each change of current point.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "minigames/snowarena/SA_Obstacle.h"
#include "tests/testing/Testing.h"

// The snowmen's walk along their paths: back and forth along a chain, round a ring.
namespace {

using engine::Vector2;

class SA_ObstacleTest : public testing_support::DeviceTest {
 protected:
  // The bounds must be set before a snowman walks, because its depth follows from them: at y = 0
  // it is (780 - 0) * -10 / 1300 = -6.
  SA_ObstacleTest() { SA_SnowArenaTypes::CurrentAreas().s_gameArea = {-500, 780, 1000, 1300}; }
  SA_MobileObstacle& Snowman(std::vector<Vector2> path, int nStart, bool bReverse, float fSpeed = 0) {
    auto& snowman = scene().CreateObject("Snowman").AddComponent<SA_MobileObstacle>();
    // Copied out before the path is moved into Setup; nStart must be a valid index of the path.
    const Vector2 p = path[static_cast<std::size_t>(nStart)];
    snowman.transform().SetPosition({p.x, p.y, 0});
    // The check captures the fixture, not the flag's value, so a test can halt a snowman after its
    // setup.
    snowman.Setup(
        SA_ObstacleType::mobile, [this] { return m_bPlaying; }, nullptr, std::move(path), nStart, bReverse, fSpeed);
    return snowman;
  }
  bool m_bPlaying = true;
};

const std::vector<Vector2> kChain{{0, 0}, {100, 0}, {200, 0}};
// The last point repeats the first, which is what makes the path a ring. Points 0 and 4 are one
// place, so the next after 4 is 1, and backwards from 0 it is 3.
const std::vector<Vector2> kRing{{0, 0}, {100, 0}, {100, -100}, {0, -100}, {0, 0}};

TEST_F(SA_ObstacleTest, TheNextPointTurnsBackAtTheEndsOfAChainAndGoesRoundARing) {
  struct Case {
    const std::vector<Vector2>* path;
    int nStart;
    bool bReverse;
    int nNext;
    bool bReverseAfter;
  };
  const Case cases[] = {
      {&kChain, 0, false, 1, false},
      {&kChain, 1, false, 2, false},
      // At the last point walking forwards it turns back at once.
      {&kChain, 2, false, 1, true},
      {&kChain, 0, true, 1, false},
      {&kChain, 2, true, 1, true},
      {&kRing, 4, false, 1, false},
      {&kRing, 0, true, 3, true},
      {&kRing, 2, true, 1, true},
  };
  for (const Case& k : cases) {
    SA_MobileObstacle& snowman = Snowman(*k.path, k.nStart, k.bReverse);
    EXPECT_EQ(snowman.bLoop(), k.path == &kRing);
    EXPECT_EQ(snowman.nNextCell(), k.nNext) << k.nStart << " " << k.bReverse;
    EXPECT_EQ(snowman.bReverse(), k.bReverseAfter) << k.nStart << " " << k.bReverse;
    scene().DestroyImmediate(snowman.gameObject());
  }
}

TEST_F(SA_ObstacleTest, ASnowmanWalksBackAndForthAlongAChainAtItsSpeed) {
  // 100 units a second: one point a second.
  SA_MobileObstacle& snowman = Snowman(kChain, 1, false, 100);
  std::vector<int> reached;
  for (int i = 0; i < 6 * 32; ++i) {
    const int nBefore = snowman.nCurrentCell();
    Step();
    if (snowman.nCurrentCell() != nBefore) reached.push_back(snowman.nCurrentCell());
  }
  // From point 1 it reaches the end at 2, turns, passes 1 to 0, turns again and is back at 1 after
  // the sixth leg, hence x = 100 below.
  EXPECT_EQ(reached, (std::vector<int>{2, 1, 0, 1, 2, 1}));
  EXPECT_NEAR(snowman.transform().position().x, 100, 1e-3);
  // Lower in the arena is further in front.
  EXPECT_FLOAT_EQ(snowman.transform().position().z, (780 - 0) * -10.0f / 1300);
}

TEST_F(SA_ObstacleTest, ASnowmanGoesRoundARingAndStandsStillOutsidePlay) {
  SA_MobileObstacle& snowman = Snowman(kRing, 0, false, 100);
  std::vector<int> reached;
  for (int i = 0; i < 6 * 32; ++i) {
    const int nBefore = snowman.nCurrentCell();
    Step();
    if (snowman.nCurrentCell() != nBefore) reached.push_back(snowman.nCurrentCell());
  }
  EXPECT_EQ(reached, (std::vector<int>{1, 2, 3, 4, 1, 2}));
  m_bPlaying = false;
  const engine::Vector3 p = snowman.transform().position();
  Step(10);
  EXPECT_EQ(snowman.transform().position(), p);
}

TEST_F(SA_ObstacleTest, APathOfOnePointLeavesTheSnowmanWhereItIs) {
  SA_MobileObstacle& snowman = Snowman({{50, 50}}, 0, false, 100);
  EXPECT_EQ(snowman.nNextCell(), 0);
  Step(10);
  // The depth is still the 0 it was placed at, so a snowman with nowhere to go is not moved in z
  // either.
  EXPECT_EQ(snowman.transform().position(), (engine::Vector3{50, 50, 0}));
}

}  // namespace
