#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/formula/SymbolHandler.h"

// Declares formula symbols for a caller: variable names, or function signatures ("POW(2)").
class FormulaSymbolAttribute {
 public:
  enum class Type { Variable = 0, Method = 1 };

  // Signatures are parsed at once (std::invalid_argument for a count that is not a number); a
  // type outside the enum leaves both lists unset.
  FormulaSymbolAttribute(Type symbolType, const std::vector<std::string>& names);

  const std::optional<std::vector<std::string>>& variableNames() const { return m_variableNames; }
  const std::optional<std::vector<FormulaParser::SymbolHandler::Method>>& methodSignatures() const {
    return m_methodSignatures;
  }

 private:
  std::optional<std::vector<std::string>> m_variableNames;
  std::optional<std::vector<FormulaParser::SymbolHandler::Method>> m_methodSignatures;
};
