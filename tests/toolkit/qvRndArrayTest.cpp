/*
 * Checks a bag that draws the numbers 0 to N-1 in random order, each once per cycle, and refills
 * itself on the first draw after it runs empty. A draw takes a flag: with true it uses the seeded
 * TwRndHandler generator, whose state is shared, so tests that pin a sequence seed it first. Other
 * tests check properties that hold for both settings of the flag. An optional no-repeat mode keeps
 * a new cycle from opening with the value that closed the previous one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

#include "tests/testing/Testing.h"
#include "toolkit/TwRndHandler.h"
#include "toolkit/qvRndArray.h"

namespace {

class qvRndArrayTest : public testing_support::DeviceTest {
 protected:
  // The draw order is kept, and a count beyond the values left runs on into the next cycle.
  static std::vector<std::uint32_t> Draw(qvRndArray& bag, int n, bool bUseSeed = true) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(bag.ChooseValue(bUseSeed));
    return out;
  }
};

// Golden sequences, computed once by a plain "n-th free value" model outside this code.
TEST_F(qvRndArrayTest, SeededDrawsArePinned) {
  TwRndHandler::RndSeed(1);
  qvRndArray five(5);
  EXPECT_EQ(Draw(five, 5), (std::vector<std::uint32_t>{0, 1, 4, 2, 3}));
  EXPECT_EQ(TwRndHandler::GetSeed(), 984943658u) << "four steps: none for the last value";
  // There is no reseeding in between: the second cycle goes on from the generator state the first
  // one left, hence the different order.
  EXPECT_EQ(Draw(five, 5), (std::vector<std::uint32_t>{2, 0, 1, 4, 3}));

  TwRndHandler::RndSeed(12345);
  qvRndArray twenty(20);
  // Forty draws from twenty values are two full cycles; each half of the list holds 0 to 19 once.
  EXPECT_EQ(Draw(twenty, 40),
            (std::vector<std::uint32_t>{1, 16, 19, 0,  2, 3,  14, 11, 17, 13, 7, 5,  8, 15, 18, 4,  9, 6,  10, 12,
                                        3, 17, 4,  18, 5, 16, 19, 6,  11, 9,  1, 15, 7, 14, 13, 12, 0, 10, 8,  2}));
}

TEST_F(qvRndArrayTest, MarkedValuesAndWholeBytesAreSkipped) {
  TwRndHandler::RndSeed(99);
  qvRndArray bag(100);
  // Marks 0 to 12, which fills one byte's worth of values and part of the next; 40 to 47 below
  // fill another whole byte. That leaves 100 - 13 - 8 = 79.
  for (std::uint32_t v = 0; v < 13; ++v) EXPECT_TRUE(bag.SetValueAsChoosen(v));
  for (std::uint32_t v = 40; v < 48; ++v) EXPECT_TRUE(bag.SetValueAsChoosen(v));
  EXPECT_FALSE(bag.SetValueAsChoosen(40)) << "already drawn: nothing changes";
  EXPECT_EQ(bag.GetNbrLeft(), 79u);
  const std::vector<std::uint32_t> rest = {
      13, 15, 84, 53, 79, 74, 71, 29, 33, 63, 97, 54, 34, 55, 37, 58, 57, 83, 96, 70, 38, 99, 35, 21, 82, 24, 20,
      80, 27, 56, 22, 61, 98, 77, 90, 62, 72, 91, 19, 26, 59, 36, 67, 68, 64, 28, 66, 73, 95, 30, 89, 39, 65, 25,
      75, 52, 18, 92, 14, 94, 69, 93, 17, 76, 81, 87, 48, 88, 85, 32, 51, 16, 50, 49, 60, 86, 23, 78, 31};
  EXPECT_EQ(Draw(bag, 79), rest);
  // The refill clears marks set by hand as well: 41 was marked above and comes up as the fourth
  // value here.
  EXPECT_EQ(Draw(bag, 10), (std::vector<std::uint32_t>{38, 24, 95, 41, 57, 14, 94, 32, 87, 80})) << "a new cycle";
}

TEST_F(qvRndArrayTest, EveryValueOncePerCycle) {
  // The sizes 7, 8 and 9 sit around a byte boundary, 17 needs a third byte and 64 fills its bytes
  // exactly.
  for (std::uint32_t n : {1u, 2u, 7u, 8u, 9u, 17u, 64u}) {
    for (bool bUseSeed : {true, false}) {
      TwRndHandler::RndSeed(n);
      qvRndArray bag(n);
      for (int cycle = 0; cycle < 2; ++cycle) {
        const auto drawn = Draw(bag, static_cast<int>(n), bUseSeed);
        // n draws with n distinct values, all below n, can only be a permutation of 0 to n-1.
        EXPECT_EQ(std::set<std::uint32_t>(drawn.begin(), drawn.end()).size(), n) << n;
        EXPECT_LT(*std::max_element(drawn.begin(), drawn.end()), n);
        EXPECT_EQ(bag.GetNbrLeft(), 0u);
      }
    }
  }
}

TEST_F(qvRndArrayTest, BagOfOneNeverAdvancesTheGenerator) {
  TwRndHandler::RndSeed(1);
  qvRndArray one(1);
  EXPECT_EQ(Draw(one, 3), (std::vector<std::uint32_t>{0, 0, 0}));
  // With one value left there is nothing to choose, so three cycles leave the seed at 1.
  EXPECT_EQ(TwRndHandler::GetSeed(), 1u);
}

TEST_F(qvRndArrayTest, MarkingAllStartsANewCycleAndFreeingMakesAValueDrawableAgain) {
  TwRndHandler::RndSeed(3);
  qvRndArray bag(10);
  for (std::uint32_t v = 0; v < 10; ++v) bag.SetValueAsChoosen(v);
  // Marking the last value empties the bag but does not refill it; only the next draw does,
  // leaving 10 - 1 = 9.
  EXPECT_EQ(bag.GetNbrLeft(), 0u);
  bag.ChooseValue(true);
  EXPECT_EQ(bag.GetNbrLeft(), 9u) << "the draw began a new cycle";

  qvRndArray other(10);
  // Leaves 6 as the single free value, so releasing 2 makes two, and the two draws below must give
  // exactly 2 and 6.
  for (std::uint32_t v = 0; v < 10; ++v)
    if (v != 6) other.SetValueAsChoosen(v);
  EXPECT_FALSE(other.SetValueAsAvailable(6)) << "not drawn: nothing changes";
  EXPECT_TRUE(other.SetValueAsAvailable(2));
  EXPECT_EQ(other.GetNbrLeft(), 2u);
  EXPECT_FALSE(other.HasValueBeenChoosen(2));
  const auto drawn = Draw(other, 2);
  EXPECT_EQ(std::set<std::uint32_t>(drawn.begin(), drawn.end()), (std::set<std::uint32_t>{2, 6}));
}

// Opens `cycles` cycles of a no-repeat bag of n and counts, for each value drawn last, which
// value opened the next cycle: counts[last][first].
std::vector<std::vector<int>> CycleOpenings(std::uint32_t n, bool bUseSeed, int cycles) {
  TwRndHandler::RndSeed(777);
  qvRndArray bag(n, true);
  std::vector<std::vector<int>> counts(n, std::vector<int>(n, 0));
  std::uint32_t last = 0;
  // Plays the first cycle to its end without counting, because its opening had no previous value
  // to avoid.
  for (std::uint32_t i = 0; i < n; ++i) last = bag.ChooseValue(bUseSeed);
  for (int cycle = 0; cycle < cycles; ++cycle) {
    const std::uint32_t first = bag.ChooseValue(bUseSeed);
    ++counts[last][first];
    last = first;
    // Starts at 1 because the opening draw already took one value; the loop ends with the closing
    // value of this cycle.
    for (std::uint32_t i = 1; i < n; ++i) last = bag.ChooseValue(bUseSeed);
  }
  return counts;
}

TEST_F(qvRndArrayTest, NoRepeatNeverOpensACycleWithTheLastValue) {
  for (std::uint32_t n : {2u, 3u, 5u}) {
    for (bool bUseSeed : {true, false}) {
      const auto counts = CycleOpenings(n, bUseSeed, 300);  // n = 2 used to loop here for good
      // The diagonal counts cycles that opened with the value just drawn, which no-repeat forbids.
      for (std::uint32_t v = 0; v < n; ++v) EXPECT_EQ(counts[v][v], 0) << "n=" << n << " value " << v;
    }
  }
}

TEST_F(qvRndArrayTest, NoRepeatChoosesEvenlyAmongTheOtherValues) {
  for (bool bUseSeed : {true, false}) {
    const auto counts = CycleOpenings(3, bUseSeed, 6000);
    for (std::uint32_t last = 0; last < 3; ++last) {
      // The modulo picks the two other values: after 2 they are 0 and 1.
      const int a = counts[last][(last + 1) % 3];
      const int b = counts[last][(last + 2) % 3];
      // 6000 cycles give roughly 2000 openings per closing value. The share of a fair choice then
      // strays by about 0.5 / sqrt(2000) = 0.011, so 0.06 leaves room for chance but catches a
      // lasting bias.
      EXPECT_NEAR(static_cast<double>(a) / (a + b), 0.5, 0.06) << "after " << last;
    }
  }
}

TEST_F(qvRndArrayTest, LastValueSurvivesResetAndReinit) {
  qvRndArray bag(4);
  // -1 stands for "nothing drawn yet" and cannot clash with a value, as those start at 0.
  EXPECT_EQ(bag.GetLastValue(), -1);
  const int drawn = static_cast<int>(bag.ChooseValue(false));
  bag.Reset();
  EXPECT_EQ(bag.GetLastValue(), drawn);
  bag.InitRndArray(6, true);
  // The last value outlives a change of size and mode, so it may be N or larger after a switch to
  // a smaller bag.
  EXPECT_EQ(bag.GetLastValue(), drawn);
  EXPECT_EQ(bag.GetNbrValues(), 6u);
  EXPECT_EQ(bag.GetNbrLeft(), 6u);
}

TEST_F(qvRndArrayTest, MisuseRaisesInsteadOfTouchingMemoryOutsideTheBag) {
  qvRndArray empty(0);
  EXPECT_THROW(empty.ChooseValue(true), std::logic_error);
  EXPECT_THROW(empty.SetValueAsChoosen(0), std::out_of_range);

  qvRndArray bag(10);
  // Ten values need two bytes, so bit 10 exists in memory; the check has to compare with N, not
  // with the storage size.
  EXPECT_THROW(bag.SetValueAsChoosen(10), std::out_of_range) << "a value of the last byte past N";
  EXPECT_THROW(bag.HasValueBeenChoosen(100), std::out_of_range);
  bag.Destroy();
  // A destroyed bag refuses draws with the same error type as an empty one, until Init gives it a
  // size again.
  EXPECT_THROW(bag.ChooseValue(false), std::logic_error);
  bag.Init(3);
  EXPECT_EQ(Draw(bag, 3).size(), 3u) << "usable again after Init";
}

}  // namespace
