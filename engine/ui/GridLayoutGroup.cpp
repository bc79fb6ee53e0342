/*
 * Measures and places children in a grid of equal cells, one axis per call. CalculateLayout
 * reports the totals and SetLayout positions the children, both measuring through Extent. Grid
 * turns a child count into columns and rows; a flexible grid reads the current inner width there,
 * so the width must be settled before the vertical totals are computed.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
// Rounds up: 7 children in threes give (7 + 2) / 3 = 3.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }
}  // namespace

// Gaps lie only between cells: 3 cells of 100 with spacing 10 take 320 plus padding. The early
// return keeps zero cells from adding a negative gap.
float GridLayoutGroup::Extent(Axis axis, int cells) const {
  if (cells <= 0) return PaddingTotal(axis);
  return PaddingTotal(axis) + cells * Along(m_cellSize, axis) + (cells - 1) * Along(m_spacing, axis);
}

std::pair<int, int> GridLayoutGroup::Grid(int count) const {
  if (count <= 0) return {0, 0};
  int columns = 1;
  switch (m_eConstraint) {
    case Constraint::FixedColumnCount:
      columns = m_nConstraintCount;
      break;
    case Constraint::FixedRowCount:
      columns = CeilDiv(count, m_nConstraintCount);
      break;
    case Constraint::Flexible: {
      const float step = m_cellSize.x + m_spacing.x;
      // The last column needs no gap, so one spacing is added to the room: a width of 320 gives
      // 330 / 110 = 3 columns. The 0.001 keeps rounding from losing a column that just fits.
      const float room = InnerSize(Axis::Horizontal) + m_spacing.x + 0.001f;
      columns = step > 0 ? std::max(1, static_cast<int>(std::floor(room / step))) : count;
      break;
    }
  }
  // At least one column, so the division below is valid, and no more columns than children.
  columns = std::clamp(columns, 1, count);
  return {columns, CeilDiv(count, columns)};
}

void GridLayoutGroup::CalculateLayout(Axis axis) {
  const int count = static_cast<int>(LayoutChildren().size());
  if (axis == Axis::Horizontal) {
    // A flexible grid would rather be square; fixed ones know their column count.
    int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    if (m_eConstraint == Constraint::FixedColumnCount) columns = m_nConstraintCount;
    if (m_eConstraint == Constraint::FixedRowCount) columns = CeilDiv(count, m_nConstraintCount);
    // A flexible grid can wrap down to one column: 7 children want 3 columns but need only 1.
    const int minColumns = m_eConstraint == Constraint::Flexible ? std::min(count, 1) : columns;
    SetTotals(axis, Extent(axis, minColumns), Extent(axis, columns));
    return;
  }
  const int rows = m_eConstraint == Constraint::FixedRowCount ? m_nConstraintCount : Grid(count).second;
  SetTotals(axis, Extent(axis, rows), Extent(axis, rows));
}

void GridLayoutGroup::SetLayout(Axis axis) {
  const std::vector<RectTransform*> children = LayoutChildren();
  const auto [columns, rows] = Grid(static_cast<int>(children.size()));
  const bool horizontal = axis == Axis::Horizontal;
  const int cells = horizontal ? columns : rows;
  const float required = Extent(axis, cells) - PaddingTotal(axis);
  // The leftover turns negative when the cells need more than the inner size.
  const float start = PaddingStart(axis) + (InnerSize(axis) - required) * AlignmentFactor(axis);
  const bool fromEnd = horizontal ? (m_eStartCorner == Corner::UpperRight || m_eStartCorner == Corner::LowerRight)
                                  : (m_eStartCorner == Corner::LowerLeft || m_eStartCorner == Corner::LowerRight);
  for (std::size_t i = 0; i < children.size(); ++i) {
    const int n = static_cast<int>(i);
    const bool byRow = m_eStartAxis == StartAxis::Horizontal;
    // With 3 columns filled by row, child 4 lands in column 1, row 1. No children means no pass
    // through the loop, so the zero counts never divide.
    const int column = byRow ? n % columns : n / rows;
    const int row = byRow ? n / columns : n % rows;
    int cell = horizontal ? column : row;
    // Mirrors the index: of 3 cells, cell 0 becomes cell 2.
    if (fromEnd) cell = cells - 1 - cell;
    SetChildAlongAxis(*children[i], axis, start + cell * (Along(m_cellSize, axis) + Along(m_spacing, axis)),
                      Along(m_cellSize, axis), true);
  }
}

}  // namespace engine::ui
