#pragma once

#include <vector>

#include "engine/Math.h"
#include "engine/anim/AnimationCurve.h"
#include "minigames/framework/MiniGameData.h"
#include "toolkit/qvEnumTraits.h"

// Kinds of obstacle, by position: a fixed obstacle and a snowman that walks a path.
enum class SA_ObstacleType : int { nomobile = 0, mobile = 1 };

QV_ENUM_TRAITS(SA_ObstacleType, QV_ENUM_ENTRY(SA_ObstacleType, nomobile), QV_ENUM_ENTRY(SA_ObstacleType, mobile));

// The arena's layout on a record: row 0 is the top row, column 0 the left one; cell id =
// row x nCols + column. Values: 0 a target cell, 1 a place for a fixed obstacle, k >= 2 a cell of
// snowman group k, anything else empty.
struct SA_Grid {
  struct rowData {
    std::vector<int> row;
    friend bool operator==(const rowData&, const rowData&) = default;
  };
  static constexpr int kTarget = 0;
  static constexpr int kFixedObstacle = 1;
  static constexpr int kFirstGroup = 2;
  // What a cell the rows do not reach holds.
  static constexpr int kEmpty = -1;

  int nRows = 0;
  int nCols = 0;
  std::vector<rowData> rows = std::vector<rowData>(10);

  int CellCount() const { return nRows > 0 && nCols > 0 ? nRows * nCols : 0; }
  // The value of a cell id; kEmpty outside the grid or past the end of its row.
  int Value(int nCell) const;
  friend bool operator==(const SA_Grid&, const SA_Grid&) = default;
};

// The snow arena's records and geometry, shared by its controller, its objects and its network
// configuration. The controller derives from this, so the records read as
// SA_SnowArena::SnowArenaData.
struct SA_SnowArenaTypes {
  using ObstacleType = SA_ObstacleType;

  // x, y, width, height. The launch area's y is its lower edge; the arena's its upper edge.
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
  };

  struct SnowArenaDataSequence {
    float startTime = 0;  // seconds since the start of the warm-up
    float itemsBySecond = 1;
    float goldTargetChance = 0.5f;
  };

  struct SnowArenaData : MiniGameBalancingData {
    SA_Grid grid;
    engine::Vector2 nomobileObstacleRange;  // lowest and highest number of fixed obstacles
    engine::Vector2 mobileObstacleRange;    // lowest and highest number of snowmen
    engine::Vector2 mobileSpeed;            // lowest and highest snowman speed, units per second
    int nTargetMax = 5;                     // most targets up at once
    // In increasing order of start time.
    std::vector<SnowArenaDataSequence> sequencesArray;

    // The last sequence started at fTime; the first when none has.
    const SnowArenaDataSequence& GetSequence(float fTime) const;
  };

  // Curves over the progress of play, 0 to 1.
  struct SnowArenaBotData : MiniGameBootData {
    engine::AnimationCurve targetBySecond;
    engine::AnimationCurve targetBySecondRandomDelta;
    engine::AnimationCurve goldTargetPercent;
  };

  // The device's arena and launch area, and the speed of a thrown ball: set by the controller when
  // it is created, read by the balls and the configuration.
  struct Areas {
    Rect s_LaunchArea;
    Rect s_gameArea;
    float s_snowBallMinSpeed = 200;
  };
  static Areas& CurrentAreas();

  // Centre of a cell of the grid in the arena.
  static engine::Vector2 CellCenter(const SA_Grid& grid, const Rect& gameArea, int nCell);
  // Depth of an object of the arena at height y: 0 at the top edge, -10 at the bottom, so that
  // lower objects are drawn in front.
  static float Depth(const Rect& gameArea, float y);
};
