#pragma once

#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "minigames/framework/MiniGameData.h"

// The conveyor belt's plain records, shared by its controller and its network configuration. The
// controller derives from this, so the records read as CB_ConveyorBelt::ConveyorBeltData.
struct CB_ConveyorBeltTypes {
  // The dish pictures a meal or an order can show; element ids never go beyond them.
  static constexpr int DISH_COUNT = 6;
  // The colour markers and plates drawn; colour ids never go beyond them.
  static constexpr int COLOR_COUNT_MAX = 6;

  // One phase of the round, from its start time on.
  struct ConveyorBeltDataSequence {
    float startTime = 0;      // seconds since the warm-up began; the first phase's is never read
    float conveyorSpeed = 0;  // world units per second
    float mealBySecond = 0;   // above 0
    int goodMealPercent = 0;
    int maxBadMealInRow = 0;  // the meal after that many bad ones is good
    int orderShown = 0;       // most orders waiting at once
    int isNotEltPercent = 100;
    int anyColorPercent = 100;
  };

  struct ConveyorBeltData : MiniGameBalancingData {
    int nElementsCount = 4;  // 1 to DISH_COUNT
    int nColorsCount = 4;    // 1 to COLOR_COUNT_MAX
    // In ascending order of start time.
    std::vector<ConveyorBeltDataSequence> sequencesArray;
  };

  // Both curves take the play time normalised to the record's gameTime (0 to 1).
  struct ConveyorBeltBootData : MiniGameBootData {
    engine::AnimationCurve clickBySecond;     // actions per second, above 0
    engine::AnimationCurve goodClickPercent;  // share of good actions, 0 to 1
  };

  // What a plate asks for: this element (or, when bIsElement is false, any element but this
  // one) in this colour, or in any colour for -1.
  struct OrderSpawn {
    int nItemId = 0;
    int nColorId = -1;
    bool bIsElement = true;

    bool IsMealValid(int nMealItemId, int nMealColorId) const {
      const bool bElement = bIsElement ? nMealItemId == nItemId : nMealItemId != nItemId;
      return bElement && (nColorId == -1 || nColorId == nMealColorId);
    }
    friend bool operator==(const OrderSpawn&, const OrderSpawn&) = default;
  };

  // A meal to put on the belt now.
  struct ConveyorBeltSpawn {
    float fSpawnerRatioPos = 0;  // across the belt, 0 to 1
    float fSpawnTime = 0;
    int nItemId = 0;
    int nColorId = 0;
  };
};
