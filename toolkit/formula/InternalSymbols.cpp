/*
 * Holds the tables behind the built-in symbols and answers lookups in them. The parser reads the
 * name lists and argument limits, while TryGetVariable and TryMethodEvaluation supply the values.
 * The tables are function-local statics that are not changed afterwards, so references and record
 * pointers handed out stay valid. A built-in function has an entry in two tables, methods() for
 * its signature and BuiltIns() for its computation, joined by the name alone, so both have to be
 * edited together.
 */
#include "toolkit/formula/InternalSymbols.h"

#include <functional>
#include <stdexcept>

#include "toolkit/formula/qvMath.h"

namespace FormulaParser {

namespace {

std::vector<std::string> NamesOf(const std::vector<SymbolHandler::Method>& methods) {
  std::vector<std::string> names;
  for (const auto& method : methods) names.push_back(method.name);
  return names;
}

// The match is exact, so "min" does not find MIN. The pointer refers into the vector passed in,
// which therefore has to outlive it.
const SymbolHandler::Method* FindIn(const std::vector<SymbolHandler::Method>& methods, std::string_view name) {
  for (const auto& method : methods)
    if (method.name == name) return &method;
  return nullptr;
}

// readArguments is how many values compute needs at least, not the minimum of the signature: MIN
// has 1 here but 2 in methods(), so a list of one value given to TryMethodEvaluation still reaches
// compute.
struct BuiltIn {
  std::string_view name;
  std::size_t readArguments;
  std::function<double(const std::vector<double>&)> compute;
};

const std::vector<BuiltIn>& BuiltIns() {
  static const std::vector<BuiltIn> table = {
      {"MIN", 1, [](const auto& a) { return qvMath::Min(a); }},
      {"MAX", 1, [](const auto& a) { return qvMath::Max(a); }},
      {"ABS", 1, [](const auto& a) { return qvMath::Abs(a[0]); }},
      {"COS", 1, [](const auto& a) { return qvMath::Cos(a[0]); }},
      {"SIN", 1, [](const auto& a) { return qvMath::Sin(a[0]); }},
      {"TAN", 1, [](const auto& a) { return qvMath::Tan(a[0]); }},
      {"POW", 2, [](const auto& a) { return qvMath::Pow(a[0], a[1]); }},
      {"SQRT", 1, [](const auto& a) { return qvMath::Sqrt(a[0]); }},
      {"INTDIV", 2, [](const auto& a) { return qvMath::IntegerDivision(a[0], a[1]); }},
      {"FLOOR", 1, [](const auto& a) { return qvMath::Floor(a[0]); }},
      {"CEIL", 1, [](const auto& a) { return qvMath::Ceil(a[0]); }},
  };
  return table;
}

}  // namespace

const std::vector<std::pair<std::string, double>>& InternalSymbols::variables() {
  // PI is the single-precision value of pi, widened, as the design tables were tuned with it.
  static const std::vector<std::pair<std::string, double>> table = {{"PI", 3.1415927410125732},
                                                                    {"PHI", 1.618033988749895}};
  return table;
}

const std::vector<SymbolHandler::Method>& InternalSymbols::metaFunctions() {
  // The record is written out in full because Method::Parse sets the meta argument count to 0, and
  // SUM needs 1 for its loop variable.
  static const std::vector<SymbolHandler::Method> table = {{"SUM", 3, 4, "SUM(3-4)", 1}};
  return table;
}

const std::vector<std::string>& InternalSymbols::metaFunctionVariableNames() {
  static const std::vector<std::string> table = {"i", "j", "k", "a", "b", "c", "d", "e", "f", "g", "h", "l", "m",
                                                 "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
  return table;
}

const std::vector<SymbolHandler::Method>& InternalSymbols::methods() {
  static const std::vector<SymbolHandler::Method> table = [] {
    std::vector<SymbolHandler::Method> parsed;
    // "MIN(2-INF)" becomes a minimum of 2 with INT_MAX as maximum, and "POW(2)" becomes 2 for
    // both.
    for (const char* signature : {"MIN(2-INF)", "MAX(2-INF)", "ABS(1)", "COS(1)", "SIN(1)", "TAN(1)", "POW(2)",
                                  "SQRT(1)", "INTDIV(2)", "FLOOR(1)", "CEIL(1)"})
      parsed.push_back(SymbolHandler::Method::Parse(signature));
    return parsed;
  }();
  return table;
}

const std::vector<std::string>& InternalSymbols::variableNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, value] : variables()) out.push_back(name);
    return out;
  }();
  return names;
}

const std::vector<std::string>& InternalSymbols::metaFunctionNames() {
  static const std::vector<std::string> names = NamesOf(metaFunctions());
  return names;
}

const std::vector<std::string>& InternalSymbols::methodNames() {
  static const std::vector<std::string> names = NamesOf(methods());
  return names;
}

const SymbolHandler::Method* InternalSymbols::GetMetaFunction(std::string_view name) {
  return FindIn(metaFunctions(), name);
}

const SymbolHandler::Method* InternalSymbols::GetMethod(std::string_view name) { return FindIn(methods(), name); }

bool InternalSymbols::TryGetVariable(std::string_view name, double& value) {
  for (const auto& [known, constant] : variables()) {
    if (known != name) continue;
    value = constant;
    return true;
  }
  // An unknown name also clears value, so nothing the caller had stored there is left.
  value = 0;
  return false;
}

bool InternalSymbols::TryMethodEvaluation(std::string_view a_methodName, const std::vector<double>& a_arguments,
                                          double& a_result) {
  a_result = 0;
  for (const BuiltIn& builtIn : BuiltIns()) {
    if (builtIn.name != a_methodName) continue;
    // The lambdas index a[0] and a[1] without a bounds check, so this test has to come before
    // compute. Surplus values pass: POW given three uses the first two.
    if (a_arguments.size() < builtIn.readArguments)
      throw std::invalid_argument("Invalid formula : " + std::string(a_methodName) + " needs " +
                                  std::to_string(builtIn.readArguments) + " argument(s) but got " +
                                  std::to_string(a_arguments.size()) + ".");
    a_result = builtIn.compute(a_arguments);
    return true;
  }
  return false;
}

}  // namespace FormulaParser
