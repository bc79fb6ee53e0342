/*
 * Checks the plain calculations behind the special event screen: rank ranges and podiums, the
 * steps to show or highlight, and the height of the leaderboard grid. Each test passes values
 * straight to functions of special_event and compares what they return, so no screen or fixture is
 * set up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "screens/special_event/SpecialEventTypes.h"

namespace {

using Highlight = SpecialEventInfoHighlight;

// Only the end rank is set, since a range's first rank comes from the end before it: after 3 the
// next range starts at 4, and after 10 at 11.
PartyData::RewardList Ranks(const std::vector<int>& endRanks) {
  PartyData::RewardList rewards;
  for (int nEnd : endRanks) {
    PartyData::LeaderboardRewardModel reward;
    reward.m_nEndRank = nEnd;
    rewards.push_back(reward);
  }
  return rewards;
}

TEST(SpecialEventRulesTest, RankRangesFollowTheEndRanksAndOnlySinglePlacesOfTheTopThreeArePodiums) {
  const PartyData::RewardList rewards = Ranks({1, 2, 3, 10, 50});
  EXPECT_EQ(special_event::RangeFirstRanks(rewards), (std::vector<int>{1, 2, 3, 4, 11}));
  EXPECT_EQ(special_event::RangeFirstRanks({}), std::vector<int>{});
  EXPECT_TRUE(special_event::IsPodium(1, 1));
  EXPECT_TRUE(special_event::IsPodium(3, 3));
  EXPECT_FALSE(special_event::IsPodium(4, 4)) << "a single place below the podium";
  EXPECT_FALSE(special_event::IsPodium(4, 10));
  EXPECT_FALSE(special_event::IsPodium(1, 3));
}

TEST(SpecialEventRulesTest, ARankIsInARangeByItsPlaceOnePlaceAfterItsIndex) {
  struct Case {
    // nRank counts from 0 while nFirst and nEnd count from 1, both included: 9 is place 10 and
    // still in 4-10, 10 is place 11 and out.
    int nRank, nFirst, nEnd;
    bool bIn;
  } cases[] = {
      {-1, 1, 1, false},  // not ranked: in no range
      {0, 1, 1, true},   {0, 2, 2, false},   {4, 4, 10, true},  {3, 4, 10, true},
      {9, 4, 10, true},  {10, 4, 10, false}, {2, 4, 10, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(special_event::IsRankInRange(c.nRank, c.nFirst, c.nEnd), c.bIn)
        << c.nRank << " in " << c.nFirst << "-" << c.nEnd;
}

TEST(SpecialEventRulesTest, TheBestAndNextStepsOfTheInfosTabAndOfTheStepsPanel) {
  struct Case {
    int s, p;
    int nLast, nNext;                   // the infos tab's two cells
    // Must hold one entry for each index below s, because the loop in the test builds its list
    // that way.
    std::vector<Highlight> highlights;  // the panel's, by step index
  } cases[] = {
      {4, 1, 3, 1, {Highlight::none, Highlight::next, Highlight::none, Highlight::best}},
      {4, 3, 3, 2, {Highlight::none, Highlight::none, Highlight::none, Highlight::best}},
      {4, 4, 3, 2, {Highlight::none, Highlight::none, Highlight::none, Highlight::none}},
      {5, 2, 4, 2, {Highlight::none, Highlight::none, Highlight::next, Highlight::none, Highlight::best}},
      {5, 5, 4, 3, {Highlight::none, Highlight::none, Highlight::none, Highlight::none, Highlight::none}},
      {1, 0, 0, -1, {Highlight::best}},  // a single step: one cell only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("s=" + std::to_string(c.s) + " p=" + std::to_string(c.p));
    const special_event::InfoTabSteps steps = special_event::InfoTabStepIndices(c.s, c.p);
    EXPECT_EQ(steps.nLast, c.nLast);
    EXPECT_EQ(steps.nNext, c.nNext);
    std::vector<Highlight> highlights;
    for (int n = 0; n < c.s; ++n) highlights.push_back(special_event::StepListHighlight(n, c.s, c.p));
    EXPECT_EQ(highlights, c.highlights);
  }
  EXPECT_EQ(special_event::InfoTabStepIndices(0, 0).nLast, -1) << "no steps, no cell";
}

TEST(SpecialEventRulesTest, TheGridMovesByWholeRowsToThePlayersPosition) {
  // 25 times (120 + 10) is 3250, so the spacing is counted after the last row too.
  EXPECT_FLOAT_EQ(special_event::LeaderboardGridHeight(120, 10, 25), 3250);
  EXPECT_FLOAT_EQ(special_event::LeaderboardGridHeight(120, 10, 0), 0);
}

}  // namespace
