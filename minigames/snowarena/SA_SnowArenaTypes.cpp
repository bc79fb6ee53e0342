/*
 * Answers the layout questions of the arena: what a cell holds, which sequence applies at a time,
 * where a cell's centre lies and how deep an object is drawn.
 */
#include "minigames/snowarena/SA_SnowArenaTypes.h"

#include "engine/Context.h"

int SA_Grid::Value(int nCell) const {
  if (nCell < 0 || nCell >= CellCount()) return kEmpty;
  const auto nRow = static_cast<std::size_t>(nCell / nCols);
  const auto nCol = static_cast<std::size_t>(nCell % nCols);
  // Rows can be shorter than nCols, so the real vectors are checked before the read.
  if (nRow >= rows.size() || nCol >= rows[nRow].row.size()) return kEmpty;
  return rows[nRow].row[nCol];
}

const SA_SnowArenaTypes::SnowArenaDataSequence& SA_SnowArenaTypes::SnowArenaData::GetSequence(float fTime) const {
  static const SnowArenaDataSequence kNone;
  if (sequencesArray.empty()) return kNone;
  const SnowArenaDataSequence* found = &sequencesArray.front();
  // The last match wins, which relies on increasing start times: with starts 0, 10 and 20, a time
  // of 12 gives the second.
  for (const SnowArenaDataSequence& s : sequencesArray)
    if (s.startTime <= fTime) found = &s;
  return *found;
}

SA_SnowArenaTypes::Areas& SA_SnowArenaTypes::CurrentAreas() {
  return engine::Context::Require().registry().Get<Areas>();
}

engine::Vector2 SA_SnowArenaTypes::CellCenter(const SA_Grid& grid, const Rect& gameArea, int nCell) {
  if (grid.nCols <= 0 || grid.nRows <= 0) return {gameArea.x, gameArea.y};
  const int nCol = nCell % grid.nCols;
  const int nRow = nCell / grid.nCols;
  // With 4 columns over a width of 400 from x = 0, cell 5 is column 1, centred at x = 150.
  return {gameArea.x + gameArea.width / static_cast<float>(grid.nCols) * (static_cast<float>(nCol) + 0.5f),
          gameArea.y - gameArea.height / static_cast<float>(grid.nRows) * (static_cast<float>(nRow) + 0.5f)};
}

float SA_SnowArenaTypes::Depth(const Rect& gameArea, float y) {
  if (gameArea.height == 0) return 0;
  return (gameArea.y - y) * -10 / gameArea.height;
}
