#pragma once

#include <string>

#include "toolkit/formula/FormulaElement.h"

namespace formula_test {

// The tree as text: Add(2,Multiply(3,4)), constants and names as written, "_" for an empty slot,
// calls as NAME[meta](args), bracketed blocks as {...}.
inline std::string Show(const FormulaParser::FormulaElement* element, bool top = true) {
  using namespace FormulaParser;
  if (element == nullptr) return "_";
  if (const auto* block = dynamic_cast<const FormulaBlock*>(element))
    return top ? Show(block->child(), false) : "{" + Show(block->child(), false) + "}";
  if (const auto* variable = dynamic_cast<const FormulaVariable*>(element)) return variable->variable();
  if (const auto* op = dynamic_cast<const FormulaOperator*>(element)) {
    static const char* kNames[] = {"Add", "Substract", "Modulo", "Multiply", "Divide"};
    std::string text = std::string(kNames[static_cast<int>(op->op())]) + "(";
    for (int i = 0; i < op->childCount(); ++i) text += (i ? "," : "") + Show((*op)[i], false);
    return text + ")";
  }
  if (const auto* method = dynamic_cast<const FormulaMethod*>(element)) {
    std::string text = method->methodName;
    if (method->metaArgumentCount > 0) text += "[" + std::to_string(method->metaArgumentCount) + "]";
    text += "(";
    for (int i = 0; i < method->argumentCount(); ++i) {
      const FormulaBlock* argument = (*method)[i];
      text += (i ? "," : "") + (argument != nullptr ? Show(argument->child(), false) : std::string("_"));
    }
    return text + ")";
  }
  return "?";
}

}  // namespace formula_test
