/*
 * Checks the spinning ring of mini-game cards, from its geometry to the end of a launch. An angle
 * gives each card its place on an ellipse and its drawing order, and a rotation curve over time
 * drives the angle. The selection is set in BattleContext before a launch or relaunch, the last
 * card ends up showing it, and a callback reports the end. The tests step the simulation and
 * sample the cards on the way. Levels are stored from 0 and shown from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "flow/round/MiniGameCard.h"
#include "flow/round/MiniGameRoulette.h"
#include "tests/flow/round/RoundTestSupport.h"

namespace {

using round_test::RoundTest;
// Converts the degrees of the tables to the radians that CardPosition and CardOrder take.
constexpr float kDeg = std::numbers::pi_v<float> / 180;

// Searches the recorded history and not the current state, so a state that was entered and already
// left still counts.
bool Entered(const MiniGameCard& card, const std::string& sState) {
  const auto& history = card.animator()->history();
  return std::find(history.begin(), history.end(), "Enter " + sState) != history.end();
}

// The level words of a player: mini-game m in bits 8 x (m mod 4) of word m / 4.
std::vector<int> Levels(MiniGames miniGame, int nLevel) {
  const int m = static_cast<int>(miniGame);
  // Two words have room for mini-games 0 to 7, and those not named stay at level 0. Mini-game 5 at
  // level 2, for example, puts 2 << 8 = 512 in the second word.
  std::vector<int> words(2, 0);
  words[static_cast<std::size_t>(m / 4)] = nLevel << (8 * (m % 4));
  return words;
}

struct GeometryCase {
  float fDegrees;
  float fX, fY;
  int nOrder;
};

class RouletteGeometryTest : public RoundTest {};

TEST_F(RouletteGeometryTest, CardsStandOnTheEllipseAndDrawFrontOverBack) {
  RoundHud& round = ShowRound();
  const MiniGameRoulette& roulette = *round.miniGameRoulette();
  // The positions are x = -450 sin(a) and y = -50 cos(a), so 0 degrees is the front. The orders
  // follow 1 + |180 - a|, with a brought back into one turn and the fraction dropped: 45 gives
  // 136, 359.5 gives 180.5 and so 180, and 450 counts as 90 and gives 91.
  const GeometryCase cases[] = {
      {0, 0, -50, 181},  {45, -318.198f, -35.355f, 136},  {90, -450, 0, 91},  {180, 0, 50, 1},
      {270, 450, 0, 91}, {359.5f, 3.927f, -49.998f, 180}, {450, -450, 0, 91},
  };
  for (const GeometryCase& c : cases) {
    const engine::Vector3 v = roulette.CardPosition(c.fDegrees * kDeg);
    EXPECT_NEAR(v.x, c.fX, 0.01f) << c.fDegrees;
    EXPECT_NEAR(v.y, c.fY, 0.01f) << c.fDegrees;
    EXPECT_EQ(v.z, 0) << c.fDegrees;
    EXPECT_EQ(MiniGameRoulette::CardOrder(c.fDegrees * kDeg), c.nOrder) << c.fDegrees;
  }
}

TEST_F(RouletteGeometryTest, TheTurnCountIsOneLessThanTheCurveHolds) {
  RoundHud& round = ShowRound();
  MiniGameRoulette& roulette = *round.miniGameRoulette();
  // The whole turns in the end angle, less one, and not below zero: 2000 / 360 is 5.6, so 5 whole
  // turns give 4, while 200 holds no whole turn and gives 0 instead of -1.
  const std::pair<float, int> cases[] = {{1800, 4}, {2000, 4}, {720, 1}, {360, 0}, {200, 0}};
  for (const auto& [fEnd, nTurns] : cases) {
    roulette.m_rotationInTime = engine::AnimationCurve::Linear(0, 0, 3, fEnd);
    // Init works out the turn count from the curve, so it has to run again after each change of
    // the curve.
    roulette.Init();
    EXPECT_EQ(roulette.rouletteTurn(), nTurns) << fEnd;
  }
}

class FourCardRouletteTest : public RoundTest {
 protected:
  // One bit for each mini-game the local player has; four bits give four cards.
  int LocalGames() const override { return 0b1111; }
  void SetUp() override {
    RoundTest::SetUp();
    // The selection is in place before the round is shown and initialised.
    BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::ConveyorBelt);
    m_round = &ShowRound();
    m_round->Init();
  }
  MiniGameRoulette& Roulette() { return *m_round->miniGameRoulette(); }
  MiniGameCard& Card(int n) { return *Roulette().miniGameCards()[static_cast<std::size_t>(n)]; }
  RoundHud* m_round = nullptr;
};

TEST_F(FourCardRouletteTest, CardsEnterOneAfterTheOtherAndParkInOrderTheSelectedLastOnTop) {
  MiniGameRoulette& roulette = Roulette();
  ASSERT_EQ(roulette.miniGameCards().size(), 4u);
  EXPECT_EQ(roulette.rouletteTurn(), 4);
  const engine::Vector3 vFront = roulette.CardPosition(0);
  int nEnd = 0;
  const double fStart = Now();
  roulette.LaunchRouletteAnimation([&] { ++nEnd; });
  EXPECT_TRUE(Card(0).gameObject().activeSelf());
  for (int n = 1; n < 4; ++n) EXPECT_FALSE(Card(n).gameObject().activeSelf());

  // The rotation at which card 3 is first seen off the front point, and the last one sampled
  // before that. Together they enclose the true moment, which falls between two steps.
  float fThirdEntersAt = -1, fBefore = 0;
  bool bOrdersFollowPositions = true;
  ASSERT_TRUE(Until([&] {
    const float fRotation = roulette.m_rotationInTime.Evaluate(static_cast<float>(Now() - fStart));
    const engine::Vector3 v = Card(3).transform().localPosition();
    // Being active is not enough: the card must also have left the front point, since it may stand
    // there before it moves.
    if (fThirdEntersAt < 0 && Card(3).gameObject().activeSelf() && (v.x != vFront.x || v.y != vFront.y))
      fThirdEntersAt = fRotation;
    if (fThirdEntersAt < 0) fBefore = fRotation;
    for (int n = 0; n < 4; ++n) {
      const engine::Vector3 p = Card(n).transform().localPosition();
      // A parked card stands exactly on the front point but has order 91 + n instead of the 181
      // its angle would give, so it is left out of the comparison below.
      const bool bParked = Card(n).orderInLayer() >= MiniGameRoulette::kParkedOrder &&
                           Card(n).orderInLayer() == MiniGameRoulette::kParkedOrder + n && p.x == vFront.x &&
                           p.y == vFront.y;
      if (bParked || !Card(n).gameObject().activeSelf()) continue;
      // Angle back from the position: x = -sin(a) x 450, y = -cos(a) x 50.
      const float fAngle = std::atan2(-p.x / roulette.m_varianceX, -p.y / roulette.m_varianceY);
      // atan2 gives angles from -180 to 180 degrees, so a negative one gets a full turn added. A
      // card at (450, 0) comes out as -90, becomes 270 and is expected at order 91.
      const int nExpected = MiniGameRoulette::CardOrder(fAngle < 0 ? fAngle + 2 * std::numbers::pi_v<float> : fAngle);
      // One step of difference is allowed, because the angle recovered from float positions can
      // land on the other side of a whole degree.
      if (std::abs(nExpected - Card(n).orderInLayer()) > 1) bOrdersFollowPositions = false;
    }
    return nEnd > 0;
  }));
  EXPECT_EQ(nEnd, 1);
  EXPECT_TRUE(bOrdersFollowPositions);
  // Card 3 lags 270 degrees behind card 0.
  EXPECT_GT(fThirdEntersAt, 270);
  EXPECT_LE(fBefore, 270);
  for (int n = 0; n < 4; ++n) {
    // Parked orders run from 91 to 94, which puts card 3, the selected one, on top of the pile.
    EXPECT_EQ(Card(n).orderInLayer(), 91 + n);
    EXPECT_EQ(Card(n).transform().localPosition().y, vFront.y);
  }
  EXPECT_EQ(Card(3).miniGameName()->text(), "Conveyor Belt");
  EXPECT_TRUE(Entered(Card(3), "Levels_show"));
  EXPECT_FALSE(Entered(Card(0), "Levels_show"));
  // The other cards show the other three mini-games, once each.
  std::vector<std::string> titles;
  for (int n = 0; n < 3; ++n) titles.push_back(Card(n).miniGameName()->text());
  // Sorted because the test leaves open which of the first three cards shows which mini-game.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Balloon Drill", "Draw Shape", "Great Climbing"}));
}

TEST_F(FourCardRouletteTest, ARelaunchHidesTheLevelsAndSpinsToTheNewSelection) {
  int nEnd = 0;
  Roulette().LaunchRouletteAnimation([&] { ++nEnd; });
  ASSERT_TRUE(Until([&] { return nEnd == 1; }));
  // The selection changes between the two spins, so the same card 3 has to take a new title.
  BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::DrawShape);
  Roulette().ReLaunchRouletteAnimation([&] { ++nEnd; });
  Step(2);
  // Read shortly after the relaunch, while the levels of the first spin are still being hidden.
  EXPECT_EQ(Card(3).animator()->currentStateName(), "Levels_hide");
  ASSERT_TRUE(Until([&] { return nEnd == 2; }));
  EXPECT_EQ(Card(3).miniGameName()->text(), "Draw Shape");
  EXPECT_EQ(Card(3).animator()->currentStateName(), "Levels_on");
  for (int n = 0; n < 4; ++n) EXPECT_EQ(Card(n).orderInLayer(), 91 + n);
}

TEST_F(FourCardRouletteTest, TheEqualiserShowsTheHigherLevelToBoth) {
  // The two players get levels 2 and 5 for the selected mini-game, which the card shows as "3" and
  // "6", the local player first.
  Player(0)->CallCmdInitPlayer("Me", "", "", true, 0b1111, 1, Levels(MiniGames::ConveyorBelt, 2));
  Player(1)->CallCmdInitPlayer("Bot", "", "", true, 0b1111, 1, Levels(MiniGames::ConveyorBelt, 5));
  Step(3);  // the levels come back to every device as a remote call
  int nEnd = 0;
  Roulette().LaunchRouletteAnimation([&] { ++nEnd; });
  ASSERT_TRUE(Until([&] { return nEnd == 1; }));
  EXPECT_EQ(Card(3).miniGameLevelText(0)->text(), "3");
  EXPECT_EQ(Card(3).miniGameLevelText(1)->text(), "6");
  // Takes the level as stored, from 0, so 5 makes both texts "6".
  Roulette().EqualizeLevels(5);
  // Only once its animation has played.
  Step(1);
  EXPECT_EQ(Card(3).miniGameLevelText(0)->text(), "3");
  ASSERT_TRUE(Until([&] { return Card(3).miniGameLevelText(0)->text() == "6"; }, 100));
  EXPECT_EQ(Card(3).miniGameLevelText(1)->text(), "6");
}

class OneCardRouletteTest : public RoundTest {
 protected:
  int LocalGames() const override { return 0b0001; }
};

TEST_F(OneCardRouletteTest, OneCardSelectsWithoutSpinOrLevelsAndARelaunchShowsTheLevels) {
  BattleContext::instance()->SetSelectedMiniGame(true, MiniGames::BalloonDrill);
  RoundHud& round = ShowRound();
  round.Init();
  MiniGameRoulette& roulette = *round.miniGameRoulette();
  ASSERT_EQ(roulette.miniGameCards().size(), 1u);
  MiniGameCard& card = *roulette.miniGameCards()[0];
  int nEnd = 0;
  double fSelected = -1, fEnd = -1;
  roulette.LaunchRouletteAnimation([&] { ++nEnd; });
  ASSERT_TRUE(Until([&] {
    // Levels_off alone does not prove that the selection has played, so Select must also be in the
    // history. The first step where both hold is taken as the end of the selection.
    if (fSelected < 0 && card.animator()->currentStateName() == "Levels_off" && Entered(card, "Select"))
      fSelected = Now();
    if (nEnd > 0 && fEnd < 0) fEnd = Now();
    return nEnd > 0;
  }));
  // Both times are read once per step, so the wait between them is compared with a margin.
  EXPECT_NEAR(fEnd - fSelected, MiniGameRoulette::kEndWait, 0.07);
  // Must come before the relaunch, which does enter Levels_show and leaves it in the history.
  EXPECT_FALSE(Entered(card, "Levels_show"));
  roulette.ReLaunchRouletteAnimation([&] { ++nEnd; });
  ASSERT_TRUE(Until([&] { return nEnd == 2; }));
  EXPECT_TRUE(Entered(card, "Levels_show"));
}

class MiniGameCardTest : public RoundTest {};

TEST_F(MiniGameCardTest, AnIdPastTheLastMiniGameIsTheNextToComeAndLevelsShowFromOne) {
  engine::GameObject* object = device().scene().Instantiate(MiniGameCard::kTemplate, nullptr, true);
  ASSERT_NE(object, nullptr);
  MiniGameCard& card = *object->GetComponent<MiniGameCard>();
  card.Init(static_cast<int>(MiniGames::Picking));
  EXPECT_EQ(card.miniGameLevel()->text(), "1");  // own level 0
  card.SetLevel(4);
  EXPECT_EQ(card.miniGameLevel()->text(), "5");
  // The count is one past the last valid id, so this is the first id without a mini-game behind
  // it. The card takes it, but shows no level.
  card.Init(MiniGameCatalogue::miniGameCount);
  EXPECT_EQ(card.miniGameName()->text(), "Coming soon");
  EXPECT_EQ(card.miniGameLevel()->text(), "");
  EXPECT_TRUE(card.animator()->controller()->Validate().empty());
  EXPECT_TRUE(card.animator()->MissingEventHandlers().empty());
}

}  // namespace
