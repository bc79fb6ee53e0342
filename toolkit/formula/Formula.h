#pragma once

#include <string>

// A formula text, as design data holds one.
class Formula {
 public:
  Formula() = default;
  explicit Formula(std::string formulaString) : m_formulaString(std::move(formulaString)) {}

  const std::string& stringValue() const { return m_formulaString; }

 private:
  std::string m_formulaString;
};
