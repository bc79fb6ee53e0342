/*
 * Turns formula text into a tree in two stages. TryParseFormula tries its token readers at the
 * current index until the text is used up, which gives a flat list of operands and childless
 * operators; the two conversion steps then hang operands under their operators, signs before
 * binary ones. Brackets and call arguments are cut out as views and go through TryParseFormula
 * again, one nesting level deeper, so their elements are finished before they enter the outer
 * list.
 */
#include "toolkit/formula/Methods.h"

#include <algorithm>
#include <stdexcept>

#include "toolkit/formula/InternalSymbols.h"

namespace FormulaParser {

namespace {

// Tree depth allowed for the result: a few levels per bracket, plus operator chains.
constexpr int kMaxTreeDepth = 1000;
const std::string kPrefix = "Invalid formula string : ";

[[noreturn]] void Fail(const std::string& message) { throw std::invalid_argument(kPrefix + message); }

// The ranges cover ASCII letters whatever the locale, so an accented letter cannot be part of a
// symbol.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char OperatorChar(Operator op) {
  // The characters are indexed by the enumerator's value, so their order has to match the
  // declaration of Operator.
  static constexpr char kChars[] = {'+', '-', '%', '*', '/'};
  return kChars[static_cast<int>(op)];
}

// An operator without children has not taken its operands yet; one that has them counts as a
// finished operand. An empty slot, left by "()", casts to null and so is not reported as an
// operator.
const FormulaOperator* AsBareOperator(const FormulaElement* element) {
  const auto* op = dynamic_cast<const FormulaOperator*>(element);
  return op != nullptr && op->childCount() == 0 ? op : nullptr;
}

void RejectBareOperator(const FormulaElement* element) {
  if (const FormulaOperator* op = AsBareOperator(element))
    Fail(std::string("an operator '") + OperatorChar(op->op()) + "' has no operand.");
}

void CheckDepth(const FormulaElement& element) {
  if (element.depth() > kMaxTreeDepth)
    Fail("the formula is nested deeper than " + std::to_string(kMaxTreeDepth) + " levels.");
}

// Index of the bracket closing the one at `open`, or npos.
std::size_t FindClosing(std::string_view text, std::size_t open) {
  // The bracket at open itself raises the depth to 1, so the first return to 0 is its partner: for
  // "(1+(2))" and open 0 the result is 6.
  int depth = 0;
  for (std::size_t j = open; j < text.size(); ++j) {
    if (text[j] == '(') ++depth;
    if (text[j] == ')' && --depth == 0) return j;
  }
  return std::string_view::npos;
}

[[noreturn]] void FailUnclosed(int open) {
  Fail("the opening bracket at index " + std::to_string(open) + " has no closing bracket related.");
}

// The argument texts of the call whose "(" is at `open`; `close` receives the closing bracket.
std::vector<std::string_view> SplitArguments(std::string_view text, int open, int& close) {
  std::vector<std::string_view> arguments;
  // The scan begins behind the opening bracket, hence depth 1. Commas split at that depth alone,
  // so "POW(2,ABS(3))" gives "2" and "ABS(3)" with close at 12.
  int depth = 1;
  std::size_t start = static_cast<std::size_t>(open) + 1;
  for (std::size_t j = start; j < text.size(); ++j) {
    const char c = text[j];
    if (c == '(') ++depth;
    if (c == ',' && depth == 1) {
      arguments.push_back(text.substr(start, j - start));
      start = j + 1;
    }
    if (c == ')' && --depth == 0) {
      // An empty text before the closing bracket is dropped, one before a comma is kept: "F()" has
      // no arguments, "F(1,)" has one and "F(,1)" has two, the first of them empty.
      if (j > start) arguments.push_back(text.substr(start, j - start));
      close = static_cast<int>(j);
      return arguments;
    }
  }
  FailUnclosed(open);
}

// Level 0 selects % * / and the other level + and -, the order in which the binary conversion runs
// them.
bool InLevel(Operator op, int level) {
  const bool tight = op == Operator::Modulo || op == Operator::Multiply || op == Operator::Divide;
  return level == 0 ? tight : !tight;
}

}  // namespace

std::unique_ptr<FormulaBlock> Methods::ParseFormula(std::string_view text, const SymbolHandler* handler) {
  return TryParseFormula(text, handler, 0);
}

std::unique_ptr<FormulaBlock> Methods::TryParseFormula(std::string_view text, const SymbolHandler* handler,
                                                       int metaArgumentCount, int nDepth) {
  if (nDepth > kMaxNesting)
    Fail("brackets and calls are nested deeper than " + std::to_string(kMaxNesting) + " levels.");
  if (text.empty()) return nullptr;
  ElementList elements;
  int index = 0;
  while (index < static_cast<int>(text.size())) {
    // A reader that returns false has changed neither index nor elements, so the next one starts
    // from the same place. Text that is malformed beyond doubt, such as an unclosed bracket,
    // throws inside the reader instead.
    if (TryParseConstant(text, index, elements) || TryParseOperator(text, index, elements) ||
        TryParseBlock(text, index, handler, metaArgumentCount, elements, nDepth) ||
        TryParseVariable(text, index, handler, elements) ||
        TryParseMethod(text, index, handler, metaArgumentCount, elements, nDepth))
      continue;
    int probe = index;
    // A call whose argument count no record accepts also arrives here, so with a handler it is
    // reported by its name. The copy in probe keeps index at the failing place.
    if (handler != nullptr)
      if (auto symbol = TryParseSymbol(text, probe, nullptr))
        Fail("unknown symbol '" + *symbol + "' while parsing '" + std::string(text) + "'.");
    Fail("parsing failed for '" + std::string(text) + "' at index " + std::to_string(index) + ".");
  }
  // Signs must be bound first: in "2*-3" the minus takes the 3, and the multiplication then finds
  // a complete right operand instead of a bare operator.
  ConvertToSubTree_UnaryOperators(elements);
  ConvertToSubTree_BinaryOperators(elements);
  // An operator at either end of the text, as in "1+" or "*2", lacks a neighbour, passes through
  // the conversion untouched and is refused here.
  for (const auto& element : elements) RejectBareOperator(element.get());
  // Operands left side by side after the first are dropped.
  auto block = std::make_unique<FormulaBlock>(std::move(elements.front()));
  CheckDepth(*block);
  return block;
}

bool Methods::IsValidCharacterForSymbol(char c) { return c == '_' || IsLetter(c) || IsDigit(c); }

bool Methods::IsValidSymbolName(std::string_view name) {
  return !name.empty() && IsLetter(name.front()) && std::all_of(name.begin(), name.end(), IsValidCharacterForSymbol);
}

// A comma counts as a decimal separator like the point. Inside a call, SplitArguments has already
// cut at the commas of the call's own level, so POW(1,5) has two arguments, while the first
// argument of POW((1,5),2) is the number 1,5.
bool Methods::TryParseConstant(std::string_view text, int& index, ElementList& elements) {
  int i = index;
  bool digit = false, separator = false;
  for (; i < static_cast<int>(text.size()); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      digit = true;
    } else if (c == '.' || c == ',') {
      const std::string at = std::string("character '") + c + "' at index " + std::to_string(i);
      // A digit must come before the separator but need not follow it: ".5" throws, while "5." is
      // accepted as a ConstantDouble. The text is stored as written, not converted.
      if (!digit) Fail(at + " is not related to any variable.");
      if (separator) Fail(at + " is related to a float variable that has a decimal separator already set.");
      separator = true;
    } else {
      break;
    }
  }
  if (!digit) return false;
  const auto type = separator ? FormulaVariable::Type::ConstantDouble : FormulaVariable::Type::ConstantInteger;
  elements.push_back(std::make_unique<FormulaVariable>(type, std::string(text.substr(index, i - index))));
  index = i;
  return true;
}

bool Methods::TryParseOperator(std::string_view text, int& index, ElementList& elements) {
  static constexpr std::pair<char, Operator> kOperators[] = {{'+', Operator::Add},
                                                             {'-', Operator::Substract},
                                                             {'%', Operator::Modulo},
                                                             {'*', Operator::Multiply},
                                                             {'/', Operator::Divide}};
  for (const auto& [c, op] : kOperators) {
    if (text[index] != c) continue;
    elements.push_back(std::make_unique<FormulaOperator>(op));
    ++index;
    return true;
  }
  return false;
}

bool Methods::TryParseBlock(std::string_view text, int& index, const SymbolHandler* handler, int metaArgumentCount,
                            ElementList& elements, int nDepth) {
  if (text[index] != '(') return false;
  const std::size_t close = FindClosing(text, static_cast<std::size_t>(index));
  if (close == std::string_view::npos) FailUnclosed(index);
  // The view leaves out both brackets: for "(1+2)" with index 0 and close 4 it takes the three
  // characters from position 1.
  const std::string_view inner = text.substr(static_cast<std::size_t>(index) + 1, close - index - 1);
  elements.push_back(TryParseFormula(inner, handler, metaArgumentCount, nDepth + 1));
  index = static_cast<int>(close) + 1;
  return true;
}

std::optional<std::string> Methods::TryParseSymbol(std::string_view text, int& index,
                                                   const std::vector<std::string>* names) {
  if (index >= static_cast<int>(text.size()) || !IsLetter(text[index])) return std::nullopt;
  int end = index + 1;
  while (end < static_cast<int>(text.size()) && IsValidCharacterForSymbol(text[end])) ++end;
  // With a list, the whole run must be one of the names: "index" is not "i" followed by "ndex".
  std::string symbol(text.substr(index, end - index));
  if (names != nullptr && std::find(names->begin(), names->end(), symbol) == names->end()) return std::nullopt;
  // Index moves after the name check, so a failed match against one list can be retried against
  // another.
  index = end;
  return symbol;
}

bool Methods::TryParseVariable(std::string_view text, int& index, const SymbolHandler* handler, ElementList& elements) {
  const std::vector<std::string>* lists[] = {&InternalSymbols::metaFunctionVariableNames(),
                                             handler != nullptr ? &handler->variableNames() : nullptr,
                                             &InternalSymbols::variableNames()};
  for (const auto* names : lists) {
    if (names == nullptr) continue;
    int probe = index;
    auto symbol = TryParseSymbol(text, probe, names);
    if (!symbol) continue;
    // A name followed by a bracket is a call. The same run of characters would match in any
    // further list, so the search ends and the name is left to TryParseMethod.
    if (probe < static_cast<int>(text.size()) && text[probe] == '(') return false;
    elements.push_back(std::make_unique<FormulaVariable>(FormulaVariable::Type::Variable, std::move(*symbol)));
    index = probe;
    return true;
  }
  return false;
}

bool Methods::TryParseMethod(std::string_view text, int& index, const SymbolHandler* handler, int metaArgumentCount,
                             ElementList& elements, int nDepth) {
  const MethodGetter meta = [](const std::string& name) { return InternalSymbols::GetMetaFunction(name); };
  const MethodGetter builtIn = [](const std::string& name) { return InternalSymbols::GetMethod(name); };
  // Declared methods are tried before the built-in ones and so take precedence over the same name.
  // If the count does not fit the declared record, the built-in one still gets its turn: with
  // "POW(3)" declared, POW(2,3) is read as the built-in.
  const MethodGetter declared = [handler](const std::string& name) {
    return handler != nullptr ? handler->FindMethod(name) : nullptr;
  };
  // Without a handler the second attempt gets a null list and takes any name with any number of
  // arguments, so the built-in limits are not reached: MIN(1) parses then, but fails under a
  // handler that does not declare MIN.
  const std::vector<std::string> handlerNames =
      handler != nullptr ? handler->methodNames() : std::vector<std::string>{};
  return TryParseMethod(text, index, &InternalSymbols::metaFunctionNames(), meta, handler, metaArgumentCount, elements,
                        nDepth) ||
         TryParseMethod(text, index, handler != nullptr ? &handlerNames : nullptr, declared, handler, metaArgumentCount,
                        elements, nDepth) ||
         TryParseMethod(text, index, &InternalSymbols::methodNames(), builtIn, handler, metaArgumentCount, elements,
                        nDepth);
}

bool Methods::TryParseMethod(std::string_view text, int& index, const std::vector<std::string>* names,
                             const MethodGetter& getter, const SymbolHandler* handler, int metaArgumentCount,
                             ElementList& elements, int nDepth) {
  int open = index;
  auto symbol = TryParseSymbol(text, open, names);
  if (!symbol || open >= static_cast<int>(text.size()) || text[open] != '(') return false;
  int close = open;
  const auto arguments = SplitArguments(text, open, close);
  // The lookup has to precede the creation of the element below, which moves the name out of
  // symbol.
  const SymbolHandler::Method* record = getter(*symbol);
  const int count = static_cast<int>(arguments.size());
  // The count is tested before any argument is parsed, so the next attempt finds index and
  // elements unchanged.
  if (record != nullptr && (count < record->minArgumentCount || count > record->maxArgumentCount)) return false;

  const int ownMeta = record != nullptr ? record->metaArgumentCount : 0;
  auto method = std::make_unique<FormulaMethod>(std::move(*symbol), ownMeta);
  // Only the last argument sees the call's own loop variable.
  for (int k = 0; k < count; ++k) {
    // In SUM(1,3,i) at the outermost level the first two arguments get 0 and the last gets 1; a
    // SUM inside that last argument passes 2 to its own last one.
    const int meta = k == count - 1 ? metaArgumentCount + ownMeta : metaArgumentCount;
    method->AddArgument(TryParseFormula(arguments[k], handler, meta, nDepth + 1));
  }
  CheckDepth(*method);
  elements.push_back(std::move(method));
  index = close + 1;
  return true;
}

void Methods::ConvertToSubTree_UnaryOperators(ElementList& elements) {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    auto* sign = dynamic_cast<FormulaOperator*>(elements[i].get());
    if (sign == nullptr || sign->op() != Operator::Substract || sign->childCount() != 0) continue;
    // A minus is a sign at the start or after a bare operator. In "-2-3" the first minus already
    // owns the 2 when the second is examined, so the second stays binary; in "2--3" the second is
    // the sign.
    if (i > 0 && AsBareOperator(elements[i - 1].get()) == nullptr) continue;
    // The operand must be a single constant or variable, so "--3" throws.
    if (i + 1 >= elements.size() || dynamic_cast<FormulaVariable*>(elements[i + 1].get()) == nullptr)
      Fail("an unary operator '-' has an invalid element following it.");
    sign->AddChild(std::move(elements[i + 1]));
    elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

void Methods::ConvertToSubTree_BinaryOperators(ElementList& elements) {
  // One pass per precedence level; an operator takes what stands before it, which may be the
  // operator just built, so each level groups from the left.
  for (int level = 0; level < 2; ++level) {
    ElementList out;
    out.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
      auto* op = dynamic_cast<FormulaOperator*>(elements[i].get());
      const bool takes =
          i > 0 && i + 1 < elements.size() && op != nullptr && op->childCount() == 0 && InLevel(op->op(), level);
      if (!takes) {
        out.push_back(std::move(elements[i]));
        continue;
      }
      RejectBareOperator(out.back().get());
      RejectBareOperator(elements[i + 1].get());
      // The left operand comes from out, since the slot before i in elements may have been moved
      // away. For "8-3-2" the second minus finds 8-3 there, giving (8-3)-2.
      op->AddChild(std::move(out.back()));
      op->AddChild(std::move(elements[i + 1]));
      // Each operator of a chain such as 1+1+1 goes above the one before it, so a long chain
      // deepens the tree even without brackets.
      CheckDepth(*op);
      out.back() = std::move(elements[i]);
      // The right operand has been consumed, so the loop steps over its emptied slot.
      ++i;
    }
    elements = std::move(out);
  }
}

}  // namespace FormulaParser
