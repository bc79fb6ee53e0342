#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/formula/SymbolHandler.h"

namespace FormulaParser {

// The symbols every formula may use: the constants PI and PHI, the summation meta-function SUM
// with its loop letters, and the built-in functions. Immutable tables, built on first use.
class InternalSymbols {
 public:
  InternalSymbols() = delete;

  static const std::vector<std::pair<std::string, double>>& variables();
  static const std::vector<SymbolHandler::Method>& metaFunctions();
  // i, j, k, then a to z without them: the loop variable of the outermost running SUM is "i".
  static const std::vector<std::string>& metaFunctionVariableNames();
  static const std::vector<SymbolHandler::Method>& methods();

  static const std::vector<std::string>& variableNames();
  static const std::vector<std::string>& metaFunctionNames();
  static const std::vector<std::string>& methodNames();
  // Null for a name that is not listed.
  static const SymbolHandler::Method* GetMetaFunction(std::string_view name);
  static const SymbolHandler::Method* GetMethod(std::string_view name);

  static bool TryGetVariable(std::string_view name, double& value);
  // The built-in functions by name; false with 0 for any other name. A call with fewer arguments
  // than the function reads, or a result outside what it can compute, raises std::invalid_argument.
  static bool TryMethodEvaluation(std::string_view a_methodName, const std::vector<double>& a_arguments,
                                  double& a_result);
};

}  // namespace FormulaParser
