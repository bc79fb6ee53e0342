/*
 * Keeps the variable names and function records declared for a parser, and turns signature text
 * into such records. Method::Parse splits a signature at its first bracket and reads the range of
 * argument counts inside through ParseCount. A SymbolHandler collects names and records in the
 * order added, and lookups go through them one by one by exact name.
 */
#include "toolkit/formula/SymbolHandler.h"

#include <cctype>
#include <climits>
#include <stdexcept>

namespace FormulaParser {

namespace {

// A whole decimal integer with optional blanks and sign around it, as the platform reads counts.
int ParseCount(std::string_view text) {
  std::size_t i = 0, end = text.size();
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Reached for empty or blank text and for a sign with nothing behind it.
  if (i == end) throw std::invalid_argument("Input string was not in a correct format: '" + std::string(text) + "'");
  long long value = 0;
  for (; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i])))
      throw std::invalid_argument("Input string was not in a correct format: '" + std::string(text) + "'");
    value = value * 10 + (text[i] - '0');
    // The limit is one above INT_MAX so that -2147483648 can still be read; the test after the
    // sign is applied refuses the positive 2147483648. Testing at each digit also keeps value from
    // overflowing on long input.
    if (value > static_cast<long long>(INT_MAX) + 1)
      throw std::invalid_argument("Value was either too large or too small for an Int32: '" + std::string(text) + "'");
  }
  value = negative ? -value : value;
  if (value > INT_MAX)
    throw std::invalid_argument("Value was either too large or too small for an Int32: '" + std::string(text) + "'");
  return static_cast<int>(value);
}

int ParseMaximum(std::string_view text) { return text == "INF" ? INT_MAX : ParseCount(text); }

}  // namespace

SymbolHandler::Method::Method(std::string name_, int minArgumentCount_, int maxArgumentCount_,
                              std::string sourceString_, int metaArgumentCount_)
    : name(std::move(name_)),
      minArgumentCount(minArgumentCount_),
      maxArgumentCount(maxArgumentCount_),
      sourceString(std::move(sourceString_)),
      metaArgumentCount(metaArgumentCount_) {}

SymbolHandler::Method SymbolHandler::Method::Parse(std::string_view source) {
  const std::size_t open = source.find('(');
  const std::string_view name = source.substr(0, open);
  int minimum = 0, maximum = 0;
  // The last character is taken to be the closing bracket.
  if (open != std::string_view::npos && source.size() - open - 1 >= 2) {
    const std::string_view counts = source.substr(open + 1, source.size() - open - 2);
    // The first dash separates the two counts, so "F(-1)" has an empty minimum, which ParseCount
    // refuses.
    const std::size_t dash = counts.find('-');
    if (dash == std::string_view::npos) {
      // INF alone means any number of arguments, from 0 to INT_MAX; a plain number serves as both
      // limits.
      minimum = counts == "INF" ? 0 : ParseCount(counts);
      maximum = ParseMaximum(counts);
    } else {
      const std::string_view second = counts.substr(dash + 1);
      if (second.find('-') != std::string_view::npos)
        throw std::invalid_argument("Input string was not in a correct format: '" + std::string(source) + "'");
      minimum = ParseCount(counts.substr(0, dash));
      maximum = ParseMaximum(second);
    }
  }
  return Method(std::string(name), minimum, maximum, std::string(source), 0);
}

std::vector<std::string> SymbolHandler::methodNames() const {
  std::vector<std::string> names;
  names.reserve(m_methods.size());
  for (const Method& method : m_methods) names.push_back(method.name);
  return names;
}

void SymbolHandler::AddVariables(const std::vector<std::string>& names) {
  m_variableNames.insert(m_variableNames.end(), names.begin(), names.end());
}

void SymbolHandler::AddMethods(const std::vector<Method>& methods) {
  for (const Method& method : methods) {
    // Records are added one at a time, so a name repeated within the list is caught too. Those
    // added before the exception stay.
    if (FindMethod(method.name) != nullptr)
      throw std::invalid_argument("An item with the same key has already been added. Key: " + method.name);
    m_methods.push_back(method);
  }
}

// The pointer refers into m_methods, and a later AddMethods may move the records and leave it
// dangling.
const SymbolHandler::Method* SymbolHandler::FindMethod(std::string_view name) const {
  for (const Method& method : m_methods)
    if (method.name == name) return &method;
  return nullptr;
}

const SymbolHandler::Method& SymbolHandler::GetMethod(std::string_view name) const {
  if (const Method* method = FindMethod(name)) return *method;
  throw std::out_of_range("The given key '" + std::string(name) + "' was not present in the dictionary.");
}

}  // namespace FormulaParser
