/*
 * Works out which ranks and steps the event's cells stand for and how they are highlighted, in
 * plain functions that keep no state. Player ranks come in 0-based and are compared with 1-based
 * reward ranges.
 */
#include "screens/special_event/SpecialEventTypes.h"

#include <algorithm>

namespace special_event {

std::vector<int> RangeFirstRanks(const PartyData::RewardList& rewards) {
  std::vector<int> firsts;
  int nFirst = 1;
  for (const PartyData::LeaderboardRewardModel& reward : rewards) {
    firsts.push_back(nFirst);
    nFirst = reward.m_nEndRank + 1;
  }
  return firsts;
}

bool IsRankInRange(int nRank, int nFirstRank, int nEndRank) {
  const int nPlayerRank = nRank + 1;
  return nFirstRank <= nPlayerRank && nPlayerRank <= nEndRank;
}

bool IsPodium(int nFirstRank, int nEndRank) { return nFirstRank == nEndRank && nFirstRank < 4; }

InfoTabSteps InfoTabStepIndices(int nSteps, int nPlayerStep) {
  InfoTabSteps steps;
  if (nSteps <= 0) return steps;
  steps.nLast = nSteps - 1;
  // With 5 steps, a player step of 1 gives 1, while 4 and 5 both give 3, so the two cells never
  // show the same step.
  if (nSteps >= 2) steps.nNext = std::min(nPlayerStep, nSteps - 2);
  return steps;
}

SpecialEventInfoHighlight StepListHighlight(int nIndex, int nSteps, int nPlayerStep) {
  // -1 matches no step. With 5 steps, a player step of 1 marks 4 as best and 1 as next, 4 marks
  // only the best, and 5 marks nothing.
  const int nBest = nPlayerStep <= nSteps - 1 ? nSteps - 1 : -1;
  const int nNext = nPlayerStep <= nSteps - 2 ? nPlayerStep : -1;
  if (nIndex == nBest) return SpecialEventInfoHighlight::best;
  if (nIndex == nNext) return SpecialEventInfoHighlight::next;
  return SpecialEventInfoHighlight::none;
}

float LeaderboardGridHeight(float fCellHeight, float fSpacing, int nTargetPlayer) {
  return (fCellHeight + fSpacing) * static_cast<float>(nTargetPlayer);
}

}  // namespace special_event
