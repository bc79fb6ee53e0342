#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/anim/AnimationCurve.h"
#include "minigames/framework/MiniGameData.h"

// The great climbing's plain records and the wall's cells, shared by the controller, its network
// configuration and the wall's pieces. The controller derives from this, so the records read as
// GC_GreatClimbing::GreatClimbingData.
struct GC_GreatClimbingTypes {
  // The grip sprites the size ids index, and the pieces an obstacle can show.
  static constexpr int GRIP_SIZE_COUNT = 3;
  static constexpr int OBSTACLE_LIFE_MAX = 3;
  // Percent chance of foliage on a cell.
  static constexpr int m_nFoliageProbability = 30;

  // The growth rules of one altitude band.
  struct GreatClimbingDataSequence {
    float altitudeStart = 0;  // metres
    float distMin = 0;        // a child's distance from its parent, world units
    float distMax = 0;
    float fAngle = 120;  // spread around straight up, degrees; below 0 the curve gives the deviation
    engine::AnimationCurve angleDispersionCurve;
    bool bAllowNeighborgForChildren = false;
    engine::Vector2 nextGripCount{2, 2};  // children: x included, y excluded
    engine::AnimationCurve gripSizeProbability;
    engine::AnimationCurve gripObstacleLifeProbability;
  };

  struct GreatClimbingData : MiniGameBalancingData {
    // In ascending order of altitudeStart.
    std::vector<GreatClimbingDataSequence> sequencesArray;
  };

  struct GreatClimbingBootData : MiniGameBootData {
    // Fraction of the round elapsed (0 to 1) to fraction of the final altitude.
    std::vector<engine::AnimationCurve> altEvolution;
    engine::Vector2 finalAltitude{15, 20};  // metres
  };

  struct GripData {
    int nGripId = 0;       // size id, selects the sprite
    engine::Vector2 vPos;  // in its cell, as fractions
    int nObstacleLife = 0;
    int nBlocX = 0;
    int nBlocY = 0;
    int nHit = 0;
    bool bAlreadyGenerateNext = false;
  };

  struct WallEltData {
    int nX = 0;
    int nY = 0;
    int wallEltId = 0;
    bool bHaveFoliage = false;
    int foliageRotation = 0;
    std::vector<GripData> gripsArray;
  };
  // Cells are shared: the configuration's cache and the elements showing them hold the same
  // data, so the hits a grip takes stay with its cell when it scrolls out and back.
  using WallEltPtr = std::shared_ptr<WallEltData>;

  struct Cell {
    int nX = 0;
    int nY = 0;
    friend bool operator==(Cell, Cell) = default;
  };

  // The cell of a generation position: x = 0 falls in column -1, as the game has always counted.
  static Cell CellOf(float x, float y, float fSize) {
    const int nX = x > 0 ? static_cast<int>(x / fSize) : static_cast<int>(x / fSize - 1);
    return {nX, static_cast<int>(y / fSize)};
  }
  static std::string CellKey(int nX, int nY) { return std::to_string(nX) + "," + std::to_string(nY); }
  static int WallEltIdOf(int nX, int nY) { return (nX + nY) % 3 == 0 ? 1 : 0; }

  // Size id in the high four bits, life in the low four: values above 15 do not survive.
  static std::uint8_t PackGrip(int nGripId, int nObstacleLife) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(nGripId) << 4) | static_cast<unsigned>(nObstacleLife));
  }
  static int UnpackGripId(std::uint8_t nPacked) { return nPacked >> 4; }
  static int UnpackObstacleLife(std::uint8_t nPacked) { return nPacked & 15; }
};
