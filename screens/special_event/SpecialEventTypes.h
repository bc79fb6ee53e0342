#pragma once

#include <vector>

#include "account/party/PartyData.h"
#include "toolkit/qvEnumTraits.h"

// The castle popup's enums (named in SpecialEventPopup) and the rules its cells are drawn by,
// declared first so that the cells and the popup share them.
enum class SpecialEventBkgState : int { normal = 0, own = 1 };
enum class SpecialEventTabs : int { infos = 0, ranking = 1, rewards = 2 };
// Also the backend's "rankingMode".
enum class SpecialEventRankingTabs : int { top10 = 0, world = 1, friends = 2 };
// How a step cell stands out: the party's last step, or the next step to reach.
enum class SpecialEventInfoHighlight : int { none = 0, best = 1, next = 2 };

QV_ENUM_TRAITS(SpecialEventBkgState, QV_ENUM_ENTRY(SpecialEventBkgState, normal),
               QV_ENUM_ENTRY(SpecialEventBkgState, own));
QV_ENUM_TRAITS(SpecialEventTabs, QV_ENUM_ENTRY(SpecialEventTabs, infos), QV_ENUM_ENTRY(SpecialEventTabs, ranking),
               QV_ENUM_ENTRY(SpecialEventTabs, rewards));
QV_ENUM_TRAITS(SpecialEventRankingTabs, QV_ENUM_ENTRY(SpecialEventRankingTabs, top10),
               QV_ENUM_ENTRY(SpecialEventRankingTabs, world), QV_ENUM_ENTRY(SpecialEventRankingTabs, friends));
QV_ENUM_TRAITS(SpecialEventInfoHighlight, QV_ENUM_ENTRY(SpecialEventInfoHighlight, none),
               QV_ENUM_ENTRY(SpecialEventInfoHighlight, best), QV_ENUM_ENTRY(SpecialEventInfoHighlight, next));

namespace special_event {

// The first rank (1-based) of each rank reward's range: 1, then each previous end rank + 1.
std::vector<int> RangeFirstRanks(const PartyData::RewardList& rewards);
// Whether the player's 0-based rank (-1: not ranked) lies in [nFirstRank, nEndRank].
bool IsRankInRange(int nRank, int nFirstRank, int nEndRank);
// A range of one place among the first three.
bool IsPodium(int nFirstRank, int nEndRank);

// The two step cells of the infos tab, for s steps and the player's step count p: the last step
// first, then the step to reach next (the one before last once the last is the next to reach).
// The second is absent for a party of fewer than two steps.
struct InfoTabSteps {
  int nLast = -1;
  int nNext = -1;
};
InfoTabSteps InfoTabStepIndices(int nSteps, int nPlayerStep);
// The highlight of step nIndex in the steps panel.
SpecialEventInfoHighlight StepListHighlight(int nIndex, int nSteps, int nPlayerStep);

// The leaderboard grid's height that puts row nTargetPlayer at the top.
float LeaderboardGridHeight(float fCellHeight, float fSpacing, int nTargetPlayer);

}  // namespace special_event
