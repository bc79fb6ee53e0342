#pragma once

#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "minigames/framework/MiniGameData.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvEnumTraits.h"

// The kinds of falling item, by position. Every kind but bad is good to catch; the other half of
// a double-touch item is the second item it becomes once caught.
enum class PK_ItemType : int { basic = 0, fast = 1, doubleTouch = 2, bad = 3, doubleTouchOther = 4 };

QV_ENUM_TRAITS(PK_ItemType, QV_ENUM_ENTRY(PK_ItemType, basic), QV_ENUM_ENTRY(PK_ItemType, fast),
               QV_ENUM_ENTRY(PK_ItemType, doubleTouch), QV_ENUM_ENTRY(PK_ItemType, bad),
               QV_ENUM_ENTRY(PK_ItemType, doubleTouchOther));

// The picking game's geometry and plain records, shared by its controller, items and network
// configuration. The controller derives from this, so the records read as PK_Picking::PickingData.
struct PK_PickingTypes {
  using itemType = PK_ItemType;
  class itemTypeFloat : public qvEnumArray<itemType, float> {};
  class itemTypeString : public qvEnumArray<itemType, std::string> {};

  // World units: x across the lanes, y upwards.
  static constexpr float fITEM_START_Y = 2000;
  static constexpr float fITEM_END_Y = 150;
  static constexpr float fITEM_SIZE_X = 130;
  static constexpr float fITEM_LAUNCH_WIDTH = 1040;
  static constexpr float fPICKZONEY = 360;
  static constexpr float fSECONDTOUCH_JUMP = 560;

  static constexpr bool IsGood(itemType type) { return type != itemType::bad; }

  // x of lane i among nTotalLane lanes spread over the launch width, centred on 0.
  static float ComputeItemXFromLaneId(int nLaneId, int nTotalLane) {
    if (nTotalLane <= 0) return 0;
    return (static_cast<float>(nLaneId) + 0.5f) * fITEM_LAUNCH_WIDTH / static_cast<float>(nTotalLane) -
           fITEM_LAUNCH_WIDTH / 2;
  }

  struct PickingDataDataSequence {
    float startTime = 0;  // seconds since the start of the warm-up
    int nLanes = 0;       // lanes 0 .. nLanes - 1 are used while the sequence runs
    float itemsBySecond = 1;
    itemTypeFloat itemsWeight;  // relative weight of each kind
  };

  struct PickingData : MiniGameBalancingData {
    float fTolerance = 100;        // half-height of the pick window around the pick line
    float fPerfectTolerance = 50;  // half-height of the perfect window
    float referenceSpeed = 100;    // fall speed of a kind whose speed ratio is 1, units per second
    // In increasing order of start time.
    std::vector<PickingDataDataSequence> sequencesArray;
  };

  // The curves take the play time normalised to the record's gameTime (0 to 1).
  struct PickingBootData : MiniGameBootData {
    engine::AnimationCurve clickBySecond;     // the simple bot's presses per second, above 0
    engine::AnimationCurve goodClickPercent;  // the simple bot's share of good presses, 0 to 1
    // Plays a plan drawn from the fall schedule instead of the simple presses.
    bool bUseNewBehavior = false;
    engine::AnimationCurve goodItemChance;  // chance to catch a good item, 0 to 1
    engine::AnimationCurve badItemChance;   // chance to be caught by a bad item at the end line, 0 to 1
    engine::AnimationCurve perfectChance;   // chance that a catch is perfect, 0 to 1
  };
};
