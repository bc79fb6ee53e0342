#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigames/snowarena/SA_SnowArenaTypes.h"

// Records of the snow arena written out in the tests, cell by cell.
namespace snow_arena_levels {

using Data = SA_SnowArenaTypes::SnowArenaData;
using Sequence = SA_SnowArenaTypes::SnowArenaDataSequence;

inline SA_Grid Grid(std::vector<std::vector<int>> rows) {
  SA_Grid grid;
  grid.nRows = static_cast<int>(rows.size());
  grid.nCols = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  grid.rows.clear();
  for (auto& row : rows) grid.rows.push_back({std::move(row)});
  return grid;
}

inline Data Record(SA_Grid grid, engine::Vector2 fixed = {0, 0}, engine::Vector2 snowmen = {0, 0},
                   std::vector<Sequence> sequences = {{0, 1, 0.5f}}, int nGameTime = 30) {
  Data data;
  data.gameTime = nGameTime;
  data.grid = std::move(grid);
  data.nomobileObstacleRange = fixed;
  data.mobileObstacleRange = snowmen;
  data.mobileSpeed = {80, 120};
  data.sequencesArray = std::move(sequences);
  return data;
}

// The arena of the game's scene: 1000 x 1300 with its upper edge at y 780.
inline SA_SnowArenaTypes::Rect Arena() { return {-500, 780, 1000, 1300}; }

// Generator steps from one state to another (the Park-Miller step, counted).
inline int StepsBetween(std::uint32_t nFrom, std::uint32_t nTo) {
  std::uint64_t n = nFrom;
  for (int nSteps = 0; nSteps < 100000; ++nSteps) {
    if (n == nTo) return nSteps;
    n = n * 16807 % 2147483647;
  }
  return -1;
}

}  // namespace snow_arena_levels
