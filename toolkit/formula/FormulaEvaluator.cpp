/*
 * Computes a double from a parsed formula tree by walking it recursively. EvaluateAbstract picks
 * the overload for an element's concrete type, and blocks, operators and methods send their
 * children back through it. Names and ordinary function calls go to two resolver queues, where the
 * first resolver that returns true supplies the value. SUM instead uses a stack of meta-functions
 * whose loop variables share one flat array of slots, so it is pushed before its arguments are
 * evaluated and popped in reverse order.
 */
#include "toolkit/formula/FormulaEvaluator.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "toolkit/formula/InternalSymbols.h"

using FormulaParser::FormulaBlock;
using FormulaParser::FormulaElement;
using FormulaParser::FormulaMethod;
using FormulaParser::FormulaOperator;
using FormulaParser::FormulaVariable;
using FormulaParser::Operator;

namespace {

[[noreturn]] void Fail(const std::string& message) { throw std::invalid_argument("Invalid formula : " + message); }

// A constant's characters; "," is a decimal point as well as "." whatever the device's format.
double ReadDouble(const std::string& text) {
  // from_chars ignores the locale and knows only the point, so commas are replaced in a copy and
  // the error can still quote the text as written.
  std::string digits = text;
  std::replace(digits.begin(), digits.end(), ',', '.');
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be used up: "1,5" gives 1.5, but "1.2.3" stops at the second point and
  // fails. The finite test turns away "inf" and "nan", which from_chars accepts.
  if (error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value))
    Fail("the constant '" + text + "' cannot be read as a number.");
  return value;
}

double ReadInteger(const std::string& text) {
  int value = 0;
  // 2147483647 is accepted and 2147483648 fails. The value is returned as a double, so integer
  // constants do not divide as integers: 7 / 2 gives 3.5.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size())
    Fail("the integer constant '" + text + "' is outside the 32-bit integer range.");
  return value;
}

// Pops the meta-function however its evaluation ends, so the slots are empty between evaluations.
class MetaScope {
 public:
  MetaScope(FormulaEvaluator& evaluator, const FormulaMethod& method) : m_evaluator(evaluator), m_method(method) {
    m_evaluator.PushMetaFunction(m_method);
  }
  ~MetaScope() { m_evaluator.PopMetaFunction(m_method); }
  // A copy would pop the same entry a second time when destroyed.
  MetaScope(const MetaScope&) = delete;
  MetaScope& operator=(const MetaScope&) = delete;

 private:
  FormulaEvaluator& m_evaluator;
  const FormulaMethod& m_method;
};

}  // namespace

// The built-in resolvers take the two extreme priorities, which leaves the values between them for
// others. The first lambda holds this, so it reads the live slots of the evaluator that created it
// and must not outlive it.
FormulaEvaluator::FormulaEvaluator() {
  AddResolverDelegate(INT_MIN, VariableResolverDelegate([this](const std::string& name, double& value) {
                        return TryGetMetaArgumentValue(name, value);
                      }));
  AddResolverDelegate(INT_MAX, VariableResolverDelegate([](const std::string& name, double& value) {
                        return FormulaParser::InternalSymbols::TryGetVariable(name, value);
                      }));
  AddResolverDelegate(
      INT_MAX, MethodResolverDelegate([](const std::string& name, const std::vector<double>& arguments, double& value) {
        return FormulaParser::InternalSymbols::TryMethodEvaluation(name, arguments, value);
      }));
}

void FormulaEvaluator::AddResolverDelegate(int a_priority, VariableResolverDelegate resolver) {
  m_variableResolverQueue.Add(a_priority, std::move(resolver));
}

void FormulaEvaluator::AddResolverDelegate(int a_priority, MethodResolverDelegate resolver) {
  m_methodResolverQueue.Add(a_priority, std::move(resolver));
}

double FormulaEvaluator::Evaluate(const FormulaBlock& block) {
  // The budgets are per whole evaluation, however many SUM calls it holds.
  if (m_nBlockDepth == 0) StartBudget();
  ++m_nBlockDepth;
  // The destructor lowers the depth on a throw too; otherwise one failed formula would leave it
  // above 0, and the next evaluation would go on with the old counters.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{m_nBlockDepth};
  return EvaluateAbstract(block.child());
}

void FormulaEvaluator::StartBudget() {
  m_nSumPasses = 0;
  m_nSteps = 0;
}

double FormulaEvaluator::EvaluateAbstract(const FormulaElement* element) {
  if (++m_nSteps > kMaxSteps) Fail("the formula takes more than " + std::to_string(kMaxSteps) + " steps.");
  // A null element fails all four casts and gives 0, though it has already counted as a step.
  if (const auto* block = dynamic_cast<const FormulaBlock*>(element)) return Evaluate(*block);
  if (const auto* variable = dynamic_cast<const FormulaVariable*>(element)) return Evaluate(*variable);
  if (const auto* op = dynamic_cast<const FormulaOperator*>(element)) return Evaluate(*op);
  if (const auto* method = dynamic_cast<const FormulaMethod*>(element)) return Evaluate(*method);
  return 0;
}

double FormulaEvaluator::Evaluate(const FormulaVariable& variable) {
  switch (variable.type()) {
    case FormulaVariable::Type::ConstantDouble:
      return ReadDouble(variable.variable());
    case FormulaVariable::Type::ConstantInteger:
      return ReadInteger(variable.variable());
    case FormulaVariable::Type::Variable: {
      auto resolvers = m_variableResolverQueue.GetEnumerator();
      double value = 0;
      // A name that no resolver knows gives 0, not an error.
      while (resolvers.MoveNext())
        if (resolvers.Current()(variable.variable(), value)) return value;
      return 0;
    }
    case FormulaVariable::Type::None:
      break;
  }
  return 0;
}

double FormulaEvaluator::Evaluate(const FormulaOperator& op) {
  std::vector<double> operands;
  for (int i = 0; i < op.childCount(); ++i) operands.push_back(EvaluateAbstract(op[i]));
  // A single operand is valid only for Substract, as the sign. After the next check both
  // operands[0] and operands[1] exist for the switch.
  const bool sign = op.op() == Operator::Substract && operands.size() == 1;
  if (!sign && operands.size() != 2) Fail("an operator has " + std::to_string(operands.size()) + " operand(s).");
  if (sign) return -operands[0];
  const double a = operands[0], b = operands[1];
  switch (op.op()) {
    case Operator::Add:
      return a + b;
    case Operator::Substract:
      return a - b;
    case Operator::Modulo:
      // -7 and 3 give -1, while 7 and -3 give 1.
      return std::fmod(a, b);  // sign of the first operand
    case Operator::Multiply:
      return a * b;
    case Operator::Divide:
      return a / b;
  }
  return 0;
}

double FormulaEvaluator::Evaluate(const FormulaMethod& method) {
  if (method.metaArgumentCount > 0) {
    // The arguments are not evaluated up front as they are for ordinary methods, because SUM needs
    // its last one evaluated anew on each pass. Another name or argument count gives 0.
    MetaScope scope(*this, method);
    const int count = method.argumentCount();
    return method.methodName == "SUM" && (count == 3 || count == 4) ? EvaluateSum(method) : 0;
  }
  std::vector<double> arguments;
  for (int i = 0; i < method.argumentCount(); ++i) arguments.push_back(EvaluateAbstract(method[i]));
  auto resolvers = m_methodResolverQueue.GetEnumerator();
  double value = 0;
  while (resolvers.MoveNext())
    if (resolvers.Current()(method.methodName, arguments, value)) return value;
  return 0;
}

// Three arguments are from, to and term, with a step of 1; with four, the step comes third and the
// term last. From 1 to 3 with the loop variable as term gives 1 + 2 + 3 = 6, and from 5 to 1 by -2
// gives 5 + 3 + 1 = 9.
double FormulaEvaluator::EvaluateSum(const FormulaMethod& method) {
  // Bounds come after the push: inside them the call's own loop variable reads 0.
  const int count = method.argumentCount();
  const double from = EvaluateAbstract(method[0]);
  const double to = EvaluateAbstract(method[1]);
  const double step = count == 3 ? 1 : EvaluateAbstract(method[2]);
  if (m_nBlockDepth == 0 && m_metaFunctionStack.size() == 1) StartBudget();  // evaluated on its own
  double result = 0;
  SetMetaFunctionArgument(0, from);
  // The sign of the step picks the comparison. A step of 0 matches neither side and a range that
  // runs against its step, such as 5 to 1 by 1, fails at once; both give 0.
  for (double i = from; (step > 0 && to >= i) || (step < 0 && to <= i); i = GetMetaFunctionArgument(0)) {
    if (++m_nSumPasses > kMaxSumPasses) Fail("SUM runs more than " + std::to_string(kMaxSumPasses) + " passes.");
    // The term reads the loop variable from the slot, so the slot moves on only afterwards. A SUM
    // nested in the term has popped its own slots by then, and index 0 means this call's slot
    // again.
    const double term = EvaluateAbstract(method[count - 1]);
    SetMetaFunctionArgument(0, i + step);
    result += term;
  }
  return result;
}

void FormulaEvaluator::PushMetaFunction(const FormulaMethod& method) {
  // New slots go behind those of the enclosing functions: with one slot each, an outer SUM starts
  // at 0 and the one nested in it at 1.
  const std::size_t first = m_metaFunctionStack.empty()
                                ? 0
                                : m_metaFunctionFirstArgumentIndex.back() +
                                      static_cast<std::size_t>(m_metaFunctionStack.back()->metaArgumentCount);
  m_metaFunctionStack.push_back(&method);
  m_metaFunctionFirstArgumentIndex.push_back(first);
  m_metaArgumentValues.resize(
      m_metaArgumentValues.size() + static_cast<std::size_t>(std::max(method.metaArgumentCount, 0)), 0.0);
}

void FormulaEvaluator::PopMetaFunction(const FormulaMethod& method) {
  if (m_metaFunctionStack.empty()) return;
  // The slots are cut from the end of the array, so the method passed must be the one pushed last.
  const std::size_t slots =
      std::min(m_metaArgumentValues.size(), static_cast<std::size_t>(std::max(method.metaArgumentCount, 0)));
  m_metaArgumentValues.resize(m_metaArgumentValues.size() - slots);
  m_metaFunctionStack.pop_back();
  m_metaFunctionFirstArgumentIndex.pop_back();
}

std::size_t FormulaEvaluator::SlotIndex(int index) const {
  if (m_metaFunctionStack.empty() || index < 0) Fail("no meta-function argument " + std::to_string(index) + ".");
  // The index counts from the innermost function's first slot. Its slots are the last in the
  // array, so the size check also catches an index past its own count: first slot 1, one slot,
  // index 1 gives 2 and fails.
  const std::size_t slot = m_metaFunctionFirstArgumentIndex.back() + static_cast<std::size_t>(index);
  if (slot >= m_metaArgumentValues.size()) Fail("no meta-function argument " + std::to_string(index) + ".");
  return slot;
}

void FormulaEvaluator::SetMetaFunctionArgument(int index, double value) {
  m_metaArgumentValues[SlotIndex(index)] = value;
}

double FormulaEvaluator::GetMetaFunctionArgument(int index) const { return m_metaArgumentValues[SlotIndex(index)]; }

bool FormulaEvaluator::TryGetMetaArgumentValue(const std::string& symbol, double& value) const {
  const auto& letters = FormulaParser::InternalSymbols::metaFunctionVariableNames();
  const auto it = std::find(letters.begin(), letters.end(), symbol);
  // Unlike SlotIndex, this position counts from the outermost function, so a nested term can read
  // the enclosing loop variables too. With one slot each, the first name belongs to the outer SUM
  // and the second to the nested one. A name whose slot is not active returns false and is left to
  // the other resolvers.
  const auto position = static_cast<std::size_t>(it - letters.begin());
  value = 0;
  if (it == letters.end() || position >= m_metaArgumentValues.size()) return false;
  value = m_metaArgumentValues[position];
  return true;
}
