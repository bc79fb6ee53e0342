/*
 * Fills one of two optional lists from the given strings: variable names as they stand, or
 * signatures parsed into records; the other list is set but empty.
 */
#include "toolkit/formula/FormulaSymbolAttribute.h"

FormulaSymbolAttribute::FormulaSymbolAttribute(Type symbolType, const std::vector<std::string>& names) {
  using Method = FormulaParser::SymbolHandler::Method;
  switch (symbolType) {
    case Type::Variable:
      m_variableNames = names;
      m_methodSignatures.emplace();
      break;
    case Type::Method:
      m_variableNames.emplace();
      m_methodSignatures.emplace();
      for (const std::string& signature : names) m_methodSignatures->push_back(Method::Parse(signature));
      break;
  }
}
