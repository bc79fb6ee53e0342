/*
 * Turns an expression text into postfix tokens with a shunting-yard pass, then computes them on a
 * stack of doubles. A name met while tokenizing is resolved at once through the chain of handlers,
 * and its value enters the token list as plain decimal text. Function arguments are cut out of the
 * text and sent through the same two stages recursively, one nesting level deeper. Errors carry a
 * column relative to the piece being read, and each enclosing call shifts it on the way out. The
 * handler chains are the only state kept between evaluations.
 */
#include "toolkit/formula/qvMathEval.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "toolkit/xml/qvStringReader.h"

namespace {

using EvalException = qvMathEval::EvalException;

// The largest value of a 28-digit decimal, the type the token list was designed around.
constexpr double kDecimalMax = 7.9228162514264337593543950335e28;
// The number of decimals DecimalText keeps.
constexpr int kDecimalScale = 28;

bool IsWhiteSpace(int c) {
  return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSymbolCharacter(int c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

std::string Fill(std::string_view format, std::string_view argument) {
  std::string text(format);
  const std::size_t at = text.find("{0}");
  if (at != std::string::npos) text.replace(at, 3, argument);
  return text;
}

// Being noreturn lets a function with a result, such as ParseParameters, end in a call to it.
[[noreturn]] void Raise(std::string_view message, int column) { throw EvalException(std::string(message), column); }

void SkipWhiteSpaces(qvStringReader& reader) {
  while (IsWhiteSpace(reader.Peek())) reader.Read();
}

// Folds ASCII letters only, independent of the locale.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Rounds a string of decimal digits to `keep` digits, half up. Only fractions of values below
// 1e-13 are ever cut, so the leading zeros absorb any carry.
void RoundDigits(std::string& digits, std::size_t keep) {
  if (digits.size() <= keep) return;
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  // Carries leftwards through nines: "0199" cut to 3 digits becomes "019", then "020".
  for (std::size_t i = keep; up && i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
}

// A value as the token list holds it: at most 15 significant digits, fixed notation, at most 28
// decimals, no exponent. The value is finite, not negative and below kDecimalMax.
std::string DecimalText(double value) {
  if (value == 0) return "0";
  char scientific[32];
  // Fourteen decimals plus the leading digit make the 15 significant ones. The exponent is read
  // back from this text because rounding can raise it: 9.999999999999999 prints as
  // 1.00000000000000e+01.
  std::snprintf(scientific, sizeof scientific, "%.14e", value);
  std::string digits;
  const char* p = scientific;
  for (; *p != 'e'; ++p)
    if (IsDigit(*p)) digits += *p;
  const int exponent = std::atoi(p + 1);
  // digits is d1 d2 ... d15 standing for d1.d2...d15 x 10^exponent.
  std::string integral, fraction;
  if (exponent >= 0) {
    // 1234.5 has exponent 3, so four digits are whole: "1234", with "5" left as the fraction once
    // the zeros are trimmed.
    const std::size_t wholeDigits = static_cast<std::size_t>(exponent) + 1;
    integral = digits.substr(0, std::min(wholeDigits, digits.size()));
    // Pads values with more than 15 whole digits: 1e20 needs 21, so six zeros follow the 15 known
    // digits.
    integral.resize(wholeDigits, '0');
    if (digits.size() > wholeDigits) fraction = digits.substr(wholeDigits);
  } else {
    integral = "0";
    // 0.05 has exponent -2, so one zero goes before the digits, giving "0.05" after trimming.
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  RoundDigits(fraction, kDecimalScale);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? integral : integral + "." + fraction;
}

// A run of digits and points; an overflowing run is an infinity, an underflowing one 0.
bool ReadDigitsAndPoints(std::string_view token, double& value) {
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  // Catches a second point: parsing "1.2.3" stops after "1.2", short of the end.
  if (end != token.data() + token.size()) return false;
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves value unchanged when out of range and does not tell which way. A nonzero
    // digit before the point means the number is at least 1, so it can only have overflowed.
    const std::string_view whole = token.substr(0, token.find('.'));
    value = whole.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
    return true;
  }
  return error == std::errc{};
}

// A number in the invariant culture's usual style: blanks around, a sign, "," group separators
// in the whole part, a point, an exponent.
bool ReadCultureNumber(std::string_view token, double& value) {
  const auto blank = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
  while (!token.empty() && blank(token.front())) token.remove_prefix(1);
  while (!token.empty() && blank(token.back())) token.remove_suffix(1);
  std::string text(token);
  // from_chars accepts a leading minus but no leading plus.
  if (!text.empty() && text.front() == '+') text.erase(text.begin());
  // Commas are removed only before the first point or exponent: "1,234.5" reads as 1234.5, while
  // "1.2,3" stops at its comma and is refused.
  const std::size_t point = std::min(text.find_first_of(".eE"), text.size());
  text.erase(std::remove(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(point), ','),
             text.begin() + static_cast<std::ptrdiff_t>(point));
  if (text.empty() || text.front() == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

double Pop(std::vector<double>& stack) {
  // Tokens carry no position, so errors found while computing start at column 0.
  if (stack.empty()) Raise(qvMathEval::ERROR_OPERAND_EXPECTED, 0);
  const double value = stack.back();
  stack.pop_back();
  return value;
}

float Single(double value) { return static_cast<float>(value); }

// parameters is the exact count a call must supply; compute always takes two values, and the
// one-parameter entries ignore the second.
struct DefaultFunction {
  std::string_view name;
  std::size_t parameters;
  float (*compute)(float a, float b);
};

// Names must be in lower case, since they are compared with the lowered name from the call.
constexpr std::array<DefaultFunction, 11> kDefaultFunctions = {{
    {"abs", 1, [](float a, float) { return std::fabs(a); }},
    {"round", 1, [](float a, float) { return Single(std::nearbyint(static_cast<double>(a))); }},
    {"ceil", 1, [](float a, float) { return Single(std::ceil(static_cast<double>(a))); }},
    {"floor", 1, [](float a, float) { return Single(std::floor(static_cast<double>(a))); }},
    {"sqrt", 1, [](float a, float) { return Single(std::sqrt(static_cast<double>(a))); }},
    {"cos", 1, [](float a, float) { return Single(std::cos(static_cast<double>(a))); }},
    {"sin", 1, [](float a, float) { return Single(std::sin(static_cast<double>(a))); }},
    {"tan", 1, [](float a, float) { return Single(std::tan(static_cast<double>(a))); }},
    {"min", 2, [](float a, float b) { return a < b ? a : b; }},
    {"max", 2, [](float a, float b) { return a > b ? a : b; }},
    {"pow", 2, [](float a, float b) { return Single(std::pow(static_cast<double>(a), static_cast<double>(b))); }},
}};

// Both operands are narrowed to float before the power and the result after it, so 0.1 ^ 1 gives
// 0.10000000149011612, not 0.1.
float SinglePower(double a, double b) {
  return Single(std::pow(static_cast<double>(Single(a)), static_cast<double>(Single(b))));
}

// The shunting-yard pass over one text: output list, operator stack and the tokenizer's state.
struct Shunting {
  std::vector<std::string> output;
  // Holds operators waiting for their right operand, unary minuses, and each "(" still open.
  std::vector<std::string> operators;
  // Equals the number of "(" entries in operators.
  int openParentheses = 0;
  // The kind of the last token, which decides whether a following + or - is binary or a sign.
  qvMathEval::State state = qvMathEval::State::None;

  void RequireNoOperand(int pos) const {
    if (state == qvMathEval::State::Operand) Raise(qvMathEval::ERROR_OPERATOR_EXPECTED, pos);
  }

  void OpenParenthesis(int pos) {
    RequireNoOperand(pos);
    // Lets a new sign follow the bracket: in "-(-2)" the inner minus would otherwise be refused as
    // a second sign in a row.
    if (state == qvMathEval::State::UnaryOperator) state = qvMathEval::State::Operator;
    operators.emplace_back("(");
    ++openParentheses;
  }

  void CloseParenthesis(int pos) {
    // Also refuses "()" and "(1+)", as neither ends in an operand.
    if (state != qvMathEval::State::Operand) Raise(qvMathEval::ERROR_OPERAND_EXPECTED, pos);
    // Must come before the loop below, which relies on a "(" being on the stack to stop.
    if (openParentheses == 0) Raise(qvMathEval::ERROR_UNMATCHED_CLOSING_PAR, pos);
    while (operators.back() != "(") MoveOperator();
    operators.pop_back();
    --openParentheses;
    state = qvMathEval::State::Operand;
  }

  void Operator(char c, int pos) {
    if (state == qvMathEval::State::Operand) {
      const std::string op(1, c);
      // Popping equal precedences makes operators group from the left: 2^3^2 is (2^3)^2 = 64. A
      // unary minus ranks above them all, so -2^2 is (-2)^2 = 4. "(" has precedence 0 and stops
      // the popping.
      while (!operators.empty() && qvMathEval::GetPrecedence(operators.back()) >= qvMathEval::GetPrecedence(op))
        MoveOperator();
      operators.push_back(op);
      state = qvMathEval::State::Operator;
      return;
    }
    // Without an operand before it, only + or - may stand here, and only one of them: "*2" and
    // "--2" both raise.
    if (state == qvMathEval::State::UnaryOperator || (c != '+' && c != '-'))
      Raise(qvMathEval::ERROR_OPERAND_EXPECTED, pos);
    // A plus sign leaves no token but still sets the state, so an operand must follow.
    if (c == '-') operators.emplace_back(qvMathEval::UNARY_MINUS);
    state = qvMathEval::State::UnaryOperator;
  }

  void MoveOperator() {
    output.push_back(std::move(operators.back()));
    operators.pop_back();
  }

  // Blank text passes with an empty list, which ExecuteTokens computes as 0. The output is moved
  // out, so a Shunting serves one text only.
  std::vector<std::string> Finish(int end) {
    if (state == qvMathEval::State::Operator || state == qvMathEval::State::UnaryOperator)
      Raise(qvMathEval::ERROR_OPERAND_EXPECTED, end);
    if (openParentheses > 0) Raise(qvMathEval::ERROR_CLOSING_PAR_EXPECTED, end);
    while (!operators.empty()) MoveOperator();
    return std::move(output);
  }
};

std::string ParseNumberToken(qvStringReader& reader) {
  const int start = reader.Position();
  bool point = false;
  while (IsDigit(reader.Peek()) || reader.Peek() == '.') {
    if (reader.Peek() == '.') {
      if (point) Raise(qvMathEval::ERROR_MULTIPLE_DECIMAL_POINTS, reader.Position());
      point = true;
    }
    reader.Read();
  }
  std::string token = reader.Extract(start, reader.Position());
  // A digit on either side is enough: "5." and ".5" are accepted, a lone point is not.
  if (token == ".") Raise(qvMathEval::ERROR_INVALID_OPERAND, start);
  return token;
}

std::string ParseSymbolToken(qvStringReader& reader) {
  const int start = reader.Position();
  while (IsSymbolCharacter(reader.Peek())) reader.Read();
  return reader.Extract(start, reader.Position());
}

// The character being handled, for a message: a surrogate pair stays one character.
std::string CharacterAt(const qvStringReader& reader, int pos) {
  const int c = reader.PeekAt(pos), next = reader.PeekAt(pos + 1);
  const bool pair = c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF;
  return reader.Extract(pos, pos + (pair ? 2 : 1));
}

}  // namespace

// --- EvalException --------------------------------------------------------------------------------

qvMathEval::EvalException::EvalException(std::string sMessage, int nColumn)
    : m_sMessage(std::move(sMessage)), m_nColumn(nColumn) {
  // Builds the what() text for the initial column.
  ShiftColumn(0);
}

// The text must be rebuilt with the column, since what() only returns the stored string.
void qvMathEval::EvalException::ShiftColumn(int nOffset) {
  m_nColumn += nOffset;
  m_sWhat = m_sMessage + " (column " + std::to_string(m_nColumn + 1) + ")";
}

// --- Handlers -----------------------------------------------------------------------------------

qvMathEval::qvMathEval() {
  // The defaults are first in their chains, so a handler added later sees their result in the
  // arguments and can replace it.
  AddSymbolHandler(&qvMathEval::DefaultSymbolHandler);
  AddFunctionHandler(&qvMathEval::DefaultFunctionHandler);
}

qvMathEval::HandlerId qvMathEval::AddSymbolHandler(ProcessSymbolHandler handler) {
  m_processSymbol.emplace_back(m_nNextHandlerId, std::move(handler));
  // Both chains draw on one counter, so an id is never shared between a symbol and a function
  // handler.
  return m_nNextHandlerId++;
}

qvMathEval::HandlerId qvMathEval::AddFunctionHandler(ProcessFunctionHandler handler) {
  m_processFunction.emplace_back(m_nNextHandlerId, std::move(handler));
  return m_nNextHandlerId++;
}

bool qvMathEval::RemoveSymbolHandler(HandlerId id) {
  return std::erase_if(m_processSymbol, [id](const auto& entry) { return entry.first == id; }) > 0;
}

bool qvMathEval::RemoveFunctionHandler(HandlerId id) {
  return std::erase_if(m_processFunction, [id](const auto& entry) { return entry.first == id; }) > 0;
}

void qvMathEval::DefaultSymbolHandler(SymbolEventArgs& e) {
  // Leaving the arguments untouched for an unknown name preserves what other handlers have set.
  if (Lower(e.sName) != "pi") return;
  e.fResult = 3.1415927410125732;
  e.eStatus = SymbolStatus::OK;
}

void qvMathEval::DefaultFunctionHandler(FunctionEventArgs& e) {
  const std::string name = Lower(e.sName);
  for (const DefaultFunction& function : kDefaultFunctions) {
    if (function.name != name) continue;
    if (e.fParameters.size() != function.parameters) {
      // Not final: a later handler may still compute the call and set OK.
      e.eStatus = FunctionStatus::WrongParameterCount;
      return;
    }
    const float a = Single(e.fParameters[0]);
    const float b = function.parameters > 1 ? Single(e.fParameters[1]) : 0.0f;
    e.fResult = function.compute(a, b);
    e.eStatus = FunctionStatus::OK;
    return;
  }
}

// --- Tokens -------------------------------------------------------------------------------------

int qvMathEval::GetPrecedence(std::string_view sOperator) {
  // Only the order of these numbers matters, together with 0 for anything else, which keeps "(" on
  // the stack until its closing bracket.
  if (sOperator == "+" || sOperator == "-") return 1;
  if (sOperator == "*" || sOperator == "/") return 2;
  if (sOperator == "^") return 3;
  if (sOperator == UNARY_MINUS) return 10;
  return 0;
}

bool qvMathEval::IsOperator(int c) { return c == '*' || c == '+' || c == '-' || c == '/' || c == '^'; }

int qvMathEval::CountDigits(std::string_view sText) {
  // Points count too, so a token whose count equals its length is a plain number to ExecuteTokens.
  return static_cast<int>(std::count_if(sText.begin(), sText.end(), [](char c) { return IsDigit(c) || c == '.'; }));
}

double qvMathEval::Execute(std::string_view sExpression) { return ExecuteTokens(TokenizeExpression(sExpression)); }

std::vector<std::string> qvMathEval::TokenizeExpression(std::string_view sExpression) {
  return Tokenize(sExpression, 0);
}

std::vector<std::string> qvMathEval::Tokenize(std::string_view sExpression, int nDepth) {
  // nDepth counts enclosing function calls, not plain brackets, and this bounds the recursion:
  // depth 64 is still read, 65 raises.
  if (nDepth > kMaxNesting) Raise(ERROR_NESTING_TOO_DEEP, 0);
  qvStringReader reader(sExpression);
  Shunting shunting;
  while (!reader.IsEOF()) {
    const int pos = reader.Position();
    const int c = reader.Peek();
    if (IsWhiteSpace(c)) {
      reader.Read();
    } else if (c == '(' || c == ')' || IsOperator(c)) {
      if (c == '(')
        shunting.OpenParenthesis(pos);
      else if (c == ')')
        shunting.CloseParenthesis(pos);
      else
        shunting.Operator(static_cast<char>(c), pos);
      reader.Read();
    } else if (IsDigit(c) || c == '.') {
      shunting.RequireNoOperand(pos);
      // Literals keep their text as written, whereas symbol and function values are rounded to 15
      // digits by DecimalText.
      shunting.output.push_back(ParseNumberToken(reader));
      shunting.state = State::Operand;
    } else if (IsLetter(c) || c == '_') {
      shunting.RequireNoOperand(pos);
      const std::string name = ParseSymbolToken(reader);
      // Allows blanks between a function name and its bracket, as in "max (1,2)".
      SkipWhiteSpaces(reader);
      double value = reader.Peek() == '(' ? EvaluateFunction(reader, name, pos, nDepth) : EvaluateSymbol(name, pos);
      // Establishes what DecimalText requires; sqrt(-1), a NaN, is stopped here.
      if (!std::isfinite(value) || std::fabs(value) >= kDecimalMax) Raise(Fill(ERROR_VALUE_OUT_OF_RANGE, name), pos);
      if (value < 0) {
        // DecimalText takes no sign, so a negative value becomes a unary minus and its magnitude.
        // That minus binds tightest: with x = -3, x^2 yields the tokens 3, minus, 2, ^ and thus 9.
        shunting.operators.emplace_back(UNARY_MINUS);
        value = -value;
      }
      shunting.output.push_back(DecimalText(value));
      shunting.state = State::Operand;
    } else {
      // After an operand the complaint is the missing operator, not the character itself.
      shunting.RequireNoOperand(pos);
      Raise(Fill(ERROR_UNEXPECTED_CHARACTER, CharacterAt(reader, pos)), pos);
    }
  }
  return shunting.Finish(reader.Position());
}

double qvMathEval::EvaluateFunction(qvStringReader& reader, const std::string& sName, int nPos, int nDepth) {
  // Arguments are evaluated before any handler runs, so an error inside them is reported ahead of
  // an undefined function.
  FunctionEventArgs args{sName, ParseParameters(reader, nDepth), 0, FunctionStatus::UndefinedFunction};
  // Iterating over a copy lets a handler add or remove handlers while it runs; the change applies
  // from the next lookup.
  const auto handlers = m_processFunction;
  // Every handler runs, in the order added, and the status is judged only after the last one.
  for (const auto& [id, handler] : handlers) handler(args);
  if (args.eStatus == FunctionStatus::WrongParameterCount) Raise(ERROR_WRONG_PARAM_COUNT, nPos);
  if (args.eStatus == FunctionStatus::UndefinedFunction) Raise(Fill(ERROR_UNDEFINED_FUNCTION, sName), nPos);
  return args.fResult;
}

double qvMathEval::EvaluateSymbol(const std::string& sName, int nPos) {
  SymbolEventArgs args{sName, 0, SymbolStatus::UndefinedSymbol};
  const auto handlers = m_processSymbol;
  // As for functions, the last handler to write the result decides it.
  for (const auto& [id, handler] : handlers) handler(args);
  if (args.eStatus == SymbolStatus::UndefinedSymbol) Raise(Fill(ERROR_UNDEFINED_SYMBOL, sName), nPos);
  return args.fResult;
}

// The reader must stand on the opening bracket; on return it is just past the matching closing
// one.
std::vector<double> qvMathEval::ParseParameters(qvStringReader& reader, int nDepth) {
  std::vector<double> parameters;
  reader.Read();  // "("
  SkipWhiteSpaces(reader);
  // Without this case, empty brackets would count as one blank argument of value 0.
  if (reader.Peek() == ')') {
    reader.Read();
    return parameters;
  }
  int depth = 1;
  int start = reader.Position();
  while (!reader.IsEOF()) {
    const int pos = reader.Position();
    const int c = reader.Read();
    if (c == '(') ++depth;
    const bool closes = c == ')' && --depth == 0;
    // Only commas at the outer level separate arguments: "max(1,min(2,3))" splits into "1" and
    // "min(2,3)", the inner comma being at depth 2.
    if (closes || (c == ',' && depth == 1)) {
      parameters.push_back(EvaluateParameter(reader.Extract(start, pos), start, nDepth + 1));
      start = pos + 1;
    }
    if (closes) return parameters;
  }
  Raise(ERROR_CLOSING_PAR_EXPECTED, reader.Position());
}

double qvMathEval::EvaluateParameter(std::string_view sPiece, int nParamStart, int nDepth) {
  try {
    return ExecuteTokens(Tokenize(sPiece, nDepth));
  } catch (EvalException& e) {
    // Makes the column relative to the enclosing text. In "1+max(2,$)" the piece "$" fails at
    // column 0 and starts at 8, so 8 is reported. Nested calls add their own offsets in turn.
    e.ShiftColumn(nParamStart);
    throw;
  }
}

double qvMathEval::ExecuteTokens(const std::vector<std::string>& sTokens) {
  std::vector<double> stack;
  for (const std::string& token : sTokens) {
    if (!token.empty() && CountDigits(token) == static_cast<int>(token.size())) {
      double value = 0;
      if (!ReadDigitsAndPoints(token, value)) Raise(ERROR_INVALID_OPERAND, 0);
      stack.push_back(value);
    } else if (token.size() == 1 && IsOperator(token[0])) {
      // The right operand was pushed last and so comes off first: 7 2 - gives a = 7, b = 2 and 5.
      const double b = Pop(stack), a = Pop(stack);
      switch (token[0]) {
        case '+':
          stack.push_back(a + b);
          break;
        case '-':
          stack.push_back(a - b);
          break;
        case '*':
          stack.push_back(a * b);
          break;
        case '/':
          // Division by zero does not raise; it gives an infinity or a NaN.
          stack.push_back(a / b);
          break;
        // Only ^ is left of the characters IsOperator accepts.
        default:
          stack.push_back(SinglePower(a, b));
          break;
      }
    } else if (token == UNARY_MINUS) {
      stack.push_back(-Pop(stack));
    } else if (double value = 0; ReadCultureNumber(token, value)) {
      // A symbol value written with a culture's own separators.
      stack.push_back(value);
    }
  }
  return stack.empty() ? 0 : stack.back();
}
