/*
 * Holds the settings of a grid whose children all get the same cell size. Each setter marks the
 * layout dirty, even when the value is unchanged. The two layout overrides work on one axis at a
 * time and share the private const helpers.
 */
#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Children in cells of one size, row after row (or column after column) from a start corner.
class GridLayoutGroup : public LayoutGroup {
 public:
  // Each axis reads its own half of the corner: LowerRight mirrors both columns and rows.
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  // Horizontal fills a row before starting the next; Vertical fills a column first.
  enum class StartAxis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 cellSize() const { return m_cellSize; }
  void SetCellSize(Vector2 size) {
    m_cellSize = size;
    MarkLayoutDirty();
  }
  Vector2 spacing() const { return m_spacing; }
  void SetSpacing(Vector2 spacing) {
    m_spacing = spacing;
    MarkLayoutDirty();
  }
  Corner startCorner() const { return m_eStartCorner; }
  void SetStartCorner(Corner corner) {
    m_eStartCorner = corner;
    MarkLayoutDirty();
  }
  StartAxis startAxis() const { return m_eStartAxis; }
  void SetStartAxis(StartAxis axis) {
    m_eStartAxis = axis;
    MarkLayoutDirty();
  }
  Constraint constraint() const { return m_eConstraint; }
  // A count below 1 becomes 1, so it can serve as a divisor. Flexible stores the count without
  // using it.
  void SetConstraint(Constraint constraint, int count = 1) {
    m_eConstraint = constraint;
    m_nConstraintCount = count < 1 ? 1 : count;
    MarkLayoutDirty();
  }
  int constraintCount() const { return m_nConstraintCount; }

  void CalculateLayout(Axis axis) override;
  void SetLayout(Axis axis) override;

 private:
  // Columns and rows for n children at the group's current width.
  std::pair<int, int> Grid(int count) const;
  float Extent(Axis axis, int cells) const;

  Vector2 m_cellSize{100, 100};
  Vector2 m_spacing{0, 0};
  Corner m_eStartCorner = Corner::UpperLeft;
  StartAxis m_eStartAxis = StartAxis::Horizontal;
  Constraint m_eConstraint = Constraint::Flexible;
  // Applies until SetConstraint is called, whose own default is 1.
  int m_nConstraintCount = 2;
};

}  // namespace engine::ui
