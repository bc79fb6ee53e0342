#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class qvStringReader;

// Evaluates an arithmetic expression text (numbers, + - * / ^ with the usual precedence, every
// binary operator grouping from the left, unary minus and plus, brackets, named symbols and
// functions) to a double. The text becomes a postfix token list, symbols and functions being
// evaluated on the way, then the list is computed on a stack. Every failure raises
// qvMathEval::EvalException.
class qvMathEval {
 public:
  static constexpr std::string_view ERROR_INVALID_OPERAND = "Invalid operand";
  static constexpr std::string_view ERROR_OPERAND_EXPECTED = "Operand expected";
  static constexpr std::string_view ERROR_OPERATOR_EXPECTED = "Operator expected";
  static constexpr std::string_view ERROR_UNMATCHED_CLOSING_PAR =
      "Closing parenthesis without matching open parenthesis";
  static constexpr std::string_view ERROR_MULTIPLE_DECIMAL_POINTS = "Operand contains multiple decimal points";
  static constexpr std::string_view ERROR_UNEXPECTED_CHARACTER = "Unexpected character encountered \"{0}\"";
  static constexpr std::string_view ERROR_UNDEFINED_SYMBOL = "Undefined symbol \"{0}\"";
  static constexpr std::string_view ERROR_UNDEFINED_FUNCTION = "Undefined function \"{0}\"";
  static constexpr std::string_view ERROR_CLOSING_PAR_EXPECTED = "Closing parenthesis expected";
  static constexpr std::string_view ERROR_WRONG_PARAM_COUNT = "Wrong number of function parameters";
  // A symbol or function value that is not a number, infinite, or beyond the 28-digit decimal range
  // the token list holds.
  static constexpr std::string_view ERROR_VALUE_OUT_OF_RANGE = "Value of \"{0}\" is out of range";
  static constexpr std::string_view ERROR_NESTING_TOO_DEEP = "Function calls nested too deeply";
  // The token of a unary minus: the one character U+0080.
  static constexpr std::string_view UNARY_MINUS = "\xC2\x80";

  // Function arguments may hold calls down to this depth.
  static constexpr int kMaxNesting = 64;

  enum class SymbolStatus { OK = 0, UndefinedSymbol = 1 };
  enum class FunctionStatus { OK = 0, UndefinedFunction = 1, WrongParameterCount = 2 };
  enum class State { None = 0, Operand = 1, Operator = 2, UnaryOperator = 3 };

  struct SymbolEventArgs {
    std::string sName;
    double fResult = 0;
    SymbolStatus eStatus = SymbolStatus::UndefinedSymbol;
  };
  struct FunctionEventArgs {
    std::string sName;
    std::vector<double> fParameters;
    double fResult = 0;
    FunctionStatus eStatus = FunctionStatus::UndefinedFunction;
  };
  using ProcessSymbolHandler = std::function<void(SymbolEventArgs&)>;
  using ProcessFunctionHandler = std::function<void(FunctionEventArgs&)>;
  // Identifies an added handler for its removal.
  using HandlerId = std::uint64_t;

  class EvalException : public std::exception {
   public:
    EvalException(std::string sMessage, int nColumn);
    // 0-based position in the expression, in UTF-16 units.
    int Column() const { return m_nColumn; }
    const std::string& BaseMessage() const { return m_sMessage; }
    // "{message} (column {Column + 1})".
    const char* what() const noexcept override { return m_sWhat.c_str(); }
    void ShiftColumn(int nOffset);

   private:
    std::string m_sMessage;
    int m_nColumn;
    std::string m_sWhat;
  };

  qvMathEval();

  HandlerId AddSymbolHandler(ProcessSymbolHandler handler);
  bool RemoveSymbolHandler(HandlerId id);
  HandlerId AddFunctionHandler(ProcessFunctionHandler handler);
  bool RemoveFunctionHandler(HandlerId id);

  double Execute(std::string_view sExpression);
  std::vector<std::string> TokenizeExpression(std::string_view sExpression);
  double ExecuteTokens(const std::vector<std::string>& sTokens);

  // "pi" (any case) is pi in single precision.
  static void DefaultSymbolHandler(SymbolEventArgs& e);
  // abs round ceil floor sqrt cos sin tan (one parameter), min max pow (two), any case, computed
  // in single precision, angles in radians, round halves to even.
  static void DefaultFunctionHandler(FunctionEventArgs& e);

  static int GetPrecedence(std::string_view sOperator);
  static bool IsOperator(int c);
  static int CountDigits(std::string_view sText);

 private:
  std::vector<std::string> Tokenize(std::string_view sExpression, int nDepth);
  double EvaluateFunction(qvStringReader& reader, const std::string& sName, int nPos, int nDepth);
  double EvaluateSymbol(const std::string& sName, int nPos);
  std::vector<double> ParseParameters(qvStringReader& reader, int nDepth);
  double EvaluateParameter(std::string_view sPiece, int nParamStart, int nDepth);

  template <class Handler>
  using Chain = std::vector<std::pair<HandlerId, Handler>>;
  Chain<ProcessSymbolHandler> m_processSymbol;
  Chain<ProcessFunctionHandler> m_processFunction;
  HandlerId m_nNextHandlerId = 1;
};
