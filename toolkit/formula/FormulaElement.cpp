/*
 * Attaches finished subtrees to their parents, recording the parent link and depth before
 * ownership moves and the caller's pointer becomes null.
 */
#include "toolkit/formula/FormulaElement.h"

#include <algorithm>

namespace FormulaParser {

void FormulaElement::Adopt(FormulaElement* child) {
  if (child == nullptr) return;
  child->m_parent = this;
  // Depth is not passed further up, so trees are built from the leaves: leaf 1, operator 2, block
  // 3.
  m_nDepth = std::max(m_nDepth, child->m_nDepth + 1);
}

void FormulaBlock::SetChild(std::unique_ptr<FormulaElement> child) {
  Adopt(child.get());
  m_child = std::move(child);
}

void FormulaOperator::AddChild(std::unique_ptr<FormulaElement> element) {
  Adopt(element.get());
  m_children.push_back(std::move(element));
}

void FormulaMethod::AddArgument(std::unique_ptr<FormulaBlock> block) {
  Adopt(block.get());
  m_arguments.push_back(std::move(block));
}

}  // namespace FormulaParser
