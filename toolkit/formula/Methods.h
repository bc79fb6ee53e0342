#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/formula/FormulaElement.h"
#include "toolkit/formula/SymbolHandler.h"

namespace FormulaParser {

// The formula parser. A formula is a sequence, without blanks, of operands (numbers, variables,
// calls name(arguments), bracketed formulas) and the operators + - % * / ("-" also as a sign before
// a number or a variable); % * / bind tighter than + -, each level from left to right. Every
// failure raises std::invalid_argument with a message beginning "Invalid formula string : ".
class Methods {
 public:
  Methods() = delete;

  using ElementList = std::vector<std::unique_ptr<FormulaElement>>;
  // Looks a name's record up; null when the name has none.
  using MethodGetter = std::function<const SymbolHandler::Method*(const std::string&)>;

  // Deeper bracket, call or operator nesting than this is refused before it can exhaust the stack.
  static constexpr int kMaxNesting = 200;

  static std::unique_ptr<FormulaBlock> ParseFormula(std::string_view text, const SymbolHandler* handler);
  // Null for an empty text. nDepth is the nesting level of the text inside the whole formula.
  static std::unique_ptr<FormulaBlock> TryParseFormula(std::string_view text, const SymbolHandler* handler,
                                                       int metaArgumentCount, int nDepth = 0);

  static bool IsValidSymbolName(std::string_view name);
  static bool IsValidCharacterForSymbol(char c);

  // Token readers: on success they append the token's element and move index past it. A bracket
  // holding nothing appends an empty slot.
  static bool TryParseConstant(std::string_view text, int& index, ElementList& elements);
  static bool TryParseOperator(std::string_view text, int& index, ElementList& elements);
  static bool TryParseBlock(std::string_view text, int& index, const SymbolHandler* handler, int metaArgumentCount,
                            ElementList& elements, int nDepth = 0);
  static bool TryParseVariable(std::string_view text, int& index, const SymbolHandler* handler, ElementList& elements);
  static bool TryParseMethod(std::string_view text, int& index, const SymbolHandler* handler, int metaArgumentCount,
                             ElementList& elements, int nDepth = 0);
  // One attempt: names null means any symbol, with no record.
  static bool TryParseMethod(std::string_view text, int& index, const std::vector<std::string>* names,
                             const MethodGetter& getter, const SymbolHandler* handler, int metaArgumentCount,
                             ElementList& elements, int nDepth = 0);
  // The symbol starting at index (a letter, then letters, digits, "_"); with a name list only when
  // it is exactly one of the names. Index moves past it on success.
  static std::optional<std::string> TryParseSymbol(std::string_view text, int& index,
                                                   const std::vector<std::string>* names);

  static void ConvertToSubTree_UnaryOperators(ElementList& elements);
  static void ConvertToSubTree_BinaryOperators(ElementList& elements);
};

}  // namespace FormulaParser
