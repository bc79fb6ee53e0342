/*
 * Pins the exact output of the random generator, whose state must evolve identically on every
 * device. Tests seed it, draw, and compare states and results with fixed values; others cover
 * seeds that get stuck at zero, seeding from the host's random source, and separate state per
 * device. The generator belongs to the current device, so a draw outside the intended context
 * moves another device's sequence.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "engine/Simulation.h"
#include "tests/testing/Testing.h"
#include "toolkit/TwRndHandler.h"

namespace {

// Golden values, computed once outside this code and pinned: any change breaks cross-device play.
using TwRndHandlerTest = testing_support::DeviceTest;

TEST_F(TwRndHandlerTest, StatesAndResultsFromSeedOne) {
  TwRndHandler::RndSeed(1);
  const std::vector<double> results = {7.826602259425612e-06, 0.13153778837616625, 0.7556053224280331};
  // Each state is the previous one times 16807, modulo 2147483647: 1 gives 16807, then 16807 *
  // 16807 = 282475249. A result is about state / 2147483647 plus a small offset of 2.33e-10.
  const std::vector<std::uint32_t> states = {16807, 282475249, 1622650073, 984943658, 1144108930};
  for (std::size_t i = 0; i < states.size(); ++i) {
    const double r = TwRndHandler::Rnd();
    EXPECT_EQ(TwRndHandler::GetSeed(), states[i]) << "step " << i;
    if (i < results.size()) {
      // Compares the bits, as even a last-digit difference counts as a change.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(r), std::bit_cast<std::uint64_t>(results[i]));
    }
  }
}

TEST_F(TwRndHandlerTest, RangesFromPinnedSeeds) {
  struct Case {
    const char* what;
    std::uint32_t seed;
    std::function<double()> draw;
    std::vector<double> expected;
  };
  // Doubles hold every 32-bit integer exactly, so one table serves all overloads. Signed 0..10
  // from seed 1: 0.1315 * 10 = 1.3 gives 1. In the wrapping case the span 4000000000 becomes
  // -294967296, and 0.0000078266 times that is about -2308, giving -2000002308.
  const std::vector<Case> cases = {
      {"signed 0..10", 1, [] { return TwRndHandler::RndRange(0, 10); }, {0, 1, 7}},
      {"unsigned 3..9", 7, [] { return TwRndHandler::RndRange(3u, 9u); }, {3, 8, 4, 4, 7, 6, 4, 7}},
      {"unsigned beyond 2^31",
       1,
       [] { return TwRndHandler::RndRange(0u, 4000000000u); },
       {31306, 526151153, 3022421289.0, 1834600528, 2131068950, 875836746}},
      {"signed span beyond 32 bits wraps, defined",
       1,
       [] { return TwRndHandler::RndRange(-2000000000, 2000000000); },
       {-2000002308, -2038799345, 2072088438, -2135286789, 2137818385, -2064585799}},
      {"float -2.5..7.25",
       1,
       [] { return TwRndHandler::RndRange(-2.5f, 7.25f); },
       {-2.4999237060546875, -1.2175065279006958, 4.867151737213135}},
      {"float can return its maximum", 739806647, [] { return TwRndHandler::RndRange(0.0f, 1.0f); }, {1.0}},
      {"equal bounds give nMin", 1, [] { return TwRndHandler::RndRange(4, 4); }, {4, 4}},
  };
  for (const Case& c : cases) {
    // Reseeding makes each case independent of the table's order.
    TwRndHandler::RndSeed(c.seed);
    std::vector<double> got;
    for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(c.draw());
    EXPECT_EQ(got, c.expected) << c.what;
  }
  TwRndHandler::RndSeed(1);
  TwRndHandler::RndRange(4, 4);
  EXPECT_EQ(TwRndHandler::GetSeed(), 16807u) << "equal bounds still advance";
}

TEST_F(TwRndHandlerTest, SeedsThatDieAndSeedsThatWrap) {
  const double offset = 2.33e-10;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(offset), 0x3DF002FAB692CA0Aull);
  // These are 0, 1 and 2 times the modulus 2147483647, so the next state is 0 and stays 0. Every
  // draw is then just the offset, and a range gives its minimum.
  for (std::uint32_t dead : {0u, 2147483647u, 4294967294u}) {
    TwRndHandler::RndSeed(dead);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TwRndHandler::Rnd(), offset) << dead;
    EXPECT_EQ(TwRndHandler::GetSeed(), 0u);
    EXPECT_EQ(TwRndHandler::RndRange(3, 9), 3);
  }
  // This is twice the modulus plus 1, so it behaves like seed 1.
  TwRndHandler::RndSeed(4294967295u);
  TwRndHandler::Rnd();
  EXPECT_EQ(TwRndHandler::GetSeed(), 16807u);
}

TEST_F(TwRndHandlerTest, SignedRangeTruncatesTowardZero) {
  TwRndHandler::RndSeed(12345);
  std::set<int> seen;
  int zeros = 0;
  const int draws = 9000;
  for (int i = 0; i < draws; ++i) {
    const int v = TwRndHandler::RndRange(-5, 5);
    seen.insert(v);
    zeros += v == 0;
  }
  // The sum -5 + r * 10 is truncated, not the offset alone: -4.3 becomes -4, and everything
  // between -1 and 1 becomes 0. So -5 does not turn up, and 0 gets about 1800 of the 9000 draws
  // against 900 for the others.
  EXPECT_EQ(seen, (std::set<int>{-4, -3, -2, -1, 0, 1, 2, 3, 4}));
  EXPECT_NEAR(zeros, draws / 5, draws / 50) << "0 is twice as likely as any other value";
}

TEST_F(TwRndHandlerTest, InitNeverSeedsADeadState) {
  struct Case {
    double u;
    std::uint32_t seed;
  };
  const Case cases[] = {
      {0.0, 1},                    // would be 0, which stays 0 forever
      {1.0, 1},                    // would be limited to 2147483647, which dies at once
      {1.0 - 1.0 / (1 << 26), 1},  // rounds to 1 in single precision
      {0.5, 1073741824},
      {1.0 - 1.0 / (1 << 24), 2147483520},  // the largest single below 1
  };
  for (const Case& c : cases) {
    // Scripts the host's next random value, which Init scales in single precision: 0.5 gives
    // 1073741824. Values that would land on a dead state give 1 instead.
    device().random().Script({c.u});
    TwRndHandler::Init();
    EXPECT_EQ(TwRndHandler::GetSeed(), c.seed) << c.u;
  }
}

TEST_F(TwRndHandlerTest, HostSeedsStayInsideTheLiveRange) {
  device().random().Script({0.0, 1.0});
  // The extremes map to both ends of the live range, 1 and 2147483646. Unlike Init, a draw of 1.0
  // does not fall back to 1.
  EXPECT_EQ(TwRndHandler::DrawSeed(), 1u);
  EXPECT_EQ(TwRndHandler::DrawSeed(), 2147483646u);
}

TEST(TwRndHandlerDevicesTest, EachDeviceHasItsOwnState) {
  engine::Simulation sim(2);
  std::vector<int> draws[2];
  for (int round = 0; round < 3; ++round)
    for (int d = 0; d < 2; ++d) {
      // The scope selects whose state is seeded and drawn. Both devices start from seed 1 and
      // alternate, so shared state would break the 0, 1, 7 sequence.
      engine::ContextScope scope(sim.device(d));
      if (round == 0) TwRndHandler::RndSeed(1);
      draws[d].push_back(TwRndHandler::RndRange(0, 10));
    }
  EXPECT_EQ(draws[0], (std::vector<int>{0, 1, 7}));
  EXPECT_EQ(draws[1], draws[0]) << "interleaved draws on two devices do not disturb each other";
}

}  // namespace
