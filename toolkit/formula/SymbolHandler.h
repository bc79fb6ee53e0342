#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace FormulaParser {

// The variables and functions a caller lets its formulas use.
class SymbolHandler {
 public:
  class Method {
   public:
    Method(std::string name, int minArgumentCount, int maxArgumentCount, std::string sourceString,
           int metaArgumentCount);

    // From a signature such as "MIN(2-INF)", "POW(2)" or "ABS(1)"; a count that is not a number
    // raises std::invalid_argument.
    static Method Parse(std::string_view source);

    std::string name;
    int minArgumentCount;
    int maxArgumentCount;
    std::string sourceString;
    int metaArgumentCount;
  };

  int symbolCount() const { return static_cast<int>(m_variableNames.size() + m_methods.size()); }
  const std::vector<std::string>& variableNames() const { return m_variableNames; }
  std::vector<std::string> methodNames() const;

  // Duplicates are kept.
  void AddVariables(const std::vector<std::string>& names);
  // A name already declared raises std::invalid_argument; the methods before it stay added.
  void AddMethods(const std::vector<Method>& methods);
  // The name must be declared (std::out_of_range otherwise).
  const Method& GetMethod(std::string_view name) const;
  const Method* FindMethod(std::string_view name) const;

 private:
  std::vector<std::string> m_variableNames;
  // In declaration order; names are unique.
  std::vector<Method> m_methods;
};

}  // namespace FormulaParser
