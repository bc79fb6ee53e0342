/*
 * Checks how formulas turn into numbers, together with the math helpers and the priority queue.
 * Text goes through Methods::ParseFormula to a tree, which FormulaEvaluator walks, asking
 * resolvers in priority order for the values of names and calls. SUM keeps its loop variables in
 * slots that must be gone when an evaluation ends, whether it returns or throws. Budgets on passes
 * and steps bound the work of one evaluation. Evaluation failures arrive as std::invalid_argument
 * with a complete message.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "toolkit/formula/FormulaEvaluator.h"
#include "toolkit/formula/Methods.h"
#include "toolkit/formula/qvMath.h"
#include "toolkit/formula/qvPriorityQueue.h"

namespace {

using FormulaParser::Methods;
using FormulaParser::SymbolHandler;

// Without a handler the parser accepts any call name, which is how "foo(1,2)" gets as far as
// evaluation. A null block, the result of an empty text, counts as 0.
double Eval(FormulaEvaluator& evaluator, const std::string& text, const SymbolHandler* handler = nullptr) {
  auto block = Methods::ParseFormula(text, handler);
  return block ? evaluator.Evaluate(*block) : 0;
}

// The message of the evaluation error, or "" when it evaluates.
std::string EvalError(const std::string& text) {
  // A fresh evaluator for each text keeps the cases independent. Parse errors have the same
  // exception type, so their messages would come back from here too.
  FormulaEvaluator evaluator;
  try {
    Eval(evaluator, text);
    return "";
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
}

// SUM takes start, end, an optional step and a term: SUM(1,4,2,i) adds 1 and 3, and a step of 0
// yields 0. The start is computed before the loop variable exists, so in SUM(i,2,i+5) it is 0 and
// the sum is 5 + 6 + 7 = 18. The remainder takes the sign of the left side, while INTDIV rounds
// down, so -7 gives -1 for one and -4 for the other. Unresolved names and empty brackets count as
// 0.
TEST(FormulaEvaluatorTest, ValuesOfFormulas) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    // Compared exactly, which is why PI is written as the single-precision value widened to
    // double.
    double value;
  } cases[] = {
      {"2+3*4", 14},
      {"10-4-3", 3},
      {"7%3", 1},
      {"-7%3", -1},
      {"7.5%2", 1.5},
      {"1/0", inf},
      {"-1/0", -inf},
      {"SUM(1,10,i)", 55},
      {"SUM(10,1,-1,i)", 55},
      {"SUM(1,10,0,i)", 0},
      {"SUM(1,3,SUM(1,i,j))", 10},
      {"SUM(1,4,2,i)", 4},
      {"SUM(i,2,i+5)", 18},
      {"INTDIV(-7,2)", -4},
      {"INTDIV(7,2)", 3},
      {"FLOOR(-2.5)", -3},
      {"FLOOR(2)", 2},
      {"CEIL(2.1)", 3},
      {"CEIL(2)", 2},
      {"CEIL(-2.5)", -2},
      {"ABS(-0.5)", 0.5},
      {"MIN(3,1,2)", 1},
      {"MAX(3,1,2)", 3},
      {"MIN(3)", 3},
      {"POW(2,10)", 1024},
      {"SQRT(16)", 4},
      {"PI", 3.1415927410125732},
      {"PHI", 1.618033988749895},
      {"1,5+1", 2.5},
      {"1.5+1", 2.5},
      {"i", 0},
      {"k*2+1", 1},
      {"foo(1,2)", 0},
      {"()", 0},
      {"2*()+1", 1},
      {"MAX(,4)", 4},
      {"2147483647", 2147483647.0},
      {"-2147483647-1", -2147483648.0},
      {"FLOOR(-2147483648.5)", -2147483649.0},
  };
  // Shared by all cases on purpose: state left over from one formula would show up in the next.
  FormulaEvaluator evaluator;
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(evaluator, c.text), c.value) << c.text;
    EXPECT_EQ(evaluator.metaArgumentSlotCount(), 0u) << "slots are empty between evaluations";
  }
  // Angles are in degrees, and the results are not exact in binary, hence the tolerance.
  EXPECT_NEAR(Eval(evaluator, "COS(60)"), 0.5, 1e-12);
  EXPECT_NEAR(Eval(evaluator, "SIN(30)+TAN(45)"), 1.5, 1e-12);
  // NaN compares unequal even to itself, so these cannot sit in the table above.
  EXPECT_TRUE(std::isnan(Eval(evaluator, "0/0")));
  EXPECT_TRUE(std::isnan(Eval(evaluator, "5%0")));
}

// The 32-bit limit applies to integer constants and to what gets rounded, not to fractional
// constants: 3000000000.5 is read without complaint and refused by FLOOR. INTDIV(1,0) fails the
// same way, because the division first gives infinity. An endless bound such as 1/0 is stopped by
// the pass budget.
TEST(FormulaEvaluatorTest, WhatCannotBeComputedRaisesInsteadOfMisbehaving) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"2147483648", "Invalid formula : the integer constant '2147483648' is outside the 32-bit integer range."},
      {"99999999999999999999",
       "Invalid formula : the integer constant '99999999999999999999' is outside the 32-bit "
       "integer range."},
      {"FLOOR(1/0)", "Invalid formula : FLOOR of Infinity is outside the 32-bit integer range."},
      {"CEIL(0/0)", "Invalid formula : CEIL of NaN is outside the 32-bit integer range."},
      {"FLOOR(3000000000.5)", "Invalid formula : FLOOR of 3000000000.5 is outside the 32-bit integer range."},
      {"INTDIV(1,0)", "Invalid formula : INTDIV of Infinity is outside the 32-bit integer range."},
      {"ABS()", "Invalid formula : ABS needs 1 argument(s) but got 0."},
      {"POW(2)", "Invalid formula : POW needs 2 argument(s) but got 1."},
      {"MAX()", "Invalid formula : MAX needs 1 argument(s) but got 0."},
      {"SUM(1,1/0,i)", "Invalid formula : SUM runs more than 100000 passes."},
      {"SUM(1,1000,SUM(1,1000,SUM(1,1000,i)))", "Invalid formula : SUM runs more than 100000 passes."},
  };
  for (const Case& c : cases) EXPECT_EQ(EvalError(c.text), c.message) << c.text;
  // Nested loops draw on one budget: 100 outer passes plus 100 * 999 inner ones make exactly
  // 100000.
  EXPECT_EQ(EvalError("SUM(1,100,SUM(1,999,1))"), "") << "the whole budget, exactly, is fine";
}

// Passes alone do not bound the work: a short formula whose passes each evaluate a long term
// stops with its own error, and the next evaluation has its whole budget again.
TEST(FormulaEvaluatorTest, TheTotalWorkOfAnEvaluationIsBounded) {
  // Joins 111 copies of the factor with 110 multiplications, so a term of 221 characters costs
  // about as many steps on each pass.
  const auto product = [](const char* sFactor) {
    std::string sTerm = sFactor;
    for (int n = 0; n < 110; ++n) sTerm += std::string("*") + sFactor;
    return sTerm;
  };
  // The passes alone stay within their limit of 100000, so it has to be the step limit that stops
  // this formula.
  const std::string sFormula = "SUM(1,100000," + product("i") + ")";
  ASSERT_LT(sFormula.size(), 240u);
  const char* const sTooLong = "Invalid formula : the formula takes more than 250000 steps.";
  EXPECT_EQ(EvalError(sFormula), sTooLong);
  // The loops make 9 + 81 + 729 + 6561 = 7380 passes, far below the pass limit, but the innermost
  // term is due 6561 times.
  EXPECT_EQ(EvalError("SUM(1,9,SUM(1,9,SUM(1,9,SUM(1,9," + product("1") + "))))"), sTooLong)
      << "nested calls share the budget";
  // One evaluator for both formulas, to show that the steps used up by the failed one are not
  // carried over.
  FormulaEvaluator evaluator;
  EXPECT_THROW(Eval(evaluator, sFormula), std::invalid_argument);
  EXPECT_EQ(evaluator.metaArgumentSlotCount(), 0u);
  // 1000 passes over 221 factors and multiplications come to 221000, just under the limit of
  // 250000.
  EXPECT_EQ(Eval(evaluator, "SUM(1,1000," + product("1") + ")"), 1000) << "a long but bounded sum still runs";
}

TEST(FormulaEvaluatorTest, AFailedEvaluationLeavesNoSlotBehind) {
  FormulaEvaluator evaluator;
  // ABS() raises while two loops are running, so the slots of both must be released as the
  // exception passes through.
  EXPECT_THROW(Eval(evaluator, "SUM(1,3,SUM(1,2,ABS()))"), std::invalid_argument);
  EXPECT_EQ(evaluator.metaArgumentSlotCount(), 0u);
  EXPECT_EQ(Eval(evaluator, "SUM(1,3,i)"), 6);
}

TEST(FormulaEvaluatorTest, ResolversAreAskedByPriority) {
  SymbolHandler names;
  // Declaring a name lets the parser accept it but gives it no value; that is the resolvers' task.
  names.AddVariables({"speed", "unknown"});
  FormulaEvaluator evaluator;
  EXPECT_EQ(Eval(evaluator, "unknown*2+1", &names), 1) << "a name nobody answers is 0";
  int asked = 0;
  // Claims every name it is asked for, so the counter shows whether an earlier resolver has
  // already answered.
  evaluator.AddResolverDelegate(INT_MAX, FormulaEvaluator::VariableResolverDelegate([&](const std::string&, double& v) {
                                  ++asked;
                                  v = 7;
                                  return true;
                                }));
  EXPECT_EQ(Eval(evaluator, "PI"), 3.1415927410125732) << "after the built-in one of the same priority";
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Eval(evaluator, "speed", &names), 7);
  // Lower numbers are asked first, so priority 0 comes ahead of the built-in resolver at INT_MAX.
  evaluator.AddResolverDelegate(0, FormulaEvaluator::VariableResolverDelegate([](const std::string& name, double& v) {
                                  v = 3;
                                  return name == "PI" || name == "i";
                                }));
  EXPECT_EQ(Eval(evaluator, "PI"), 3);
  EXPECT_EQ(Eval(evaluator, "i"), 3) << "no loop running: the loop letter is free";
  // The loop variable gives 1 + 2 = 3; had the resolver answered for i, the sum would be 3 + 3 =
  // 6.
  EXPECT_EQ(Eval(evaluator, "SUM(1,2,i)"), 3) << "but the loop variable comes before everyone";
  evaluator.AddResolverDelegate(5, FormulaEvaluator::MethodResolverDelegate(
                                       [](const std::string& name, const std::vector<double>& args, double& v) {
                                         v = args.empty() ? -1 : args[0] * 100;
                                         return name == "LERP" || name == "ABS";
                                       }));
  EXPECT_EQ(Eval(evaluator, "LERP(2,0,0)"), 200);
  EXPECT_EQ(Eval(evaluator, "ABS(-1)"), -100);
  EXPECT_EQ(Eval(evaluator, "ABS()"), -1) << "answered before the built-in one could raise";
  // The resolver writes 100 here but returns false, so its value is discarded and the built-in MAX
  // answers.
  EXPECT_EQ(Eval(evaluator, "MAX(1,2)"), 2);
}

// Builds nodes directly, because the parser refuses an operator without operands and such trees
// cannot come from text.
TEST(FormulaEvaluatorTest, MalformedHandBuiltTreesRaise) {
  FormulaEvaluator evaluator;
  FormulaParser::FormulaOperator bare(FormulaParser::Operator::Multiply);
  EXPECT_THROW(evaluator.Evaluate(bare), std::invalid_argument);
  FormulaParser::FormulaVariable none(FormulaParser::FormulaVariable::Type::None, "x");
  EXPECT_EQ(evaluator.Evaluate(none), 0);
  EXPECT_EQ(evaluator.EvaluateAbstract(nullptr), 0);
  EXPECT_THROW(evaluator.SetMetaFunctionArgument(0, 1), std::invalid_argument) << "no meta-function running";
  FormulaParser::FormulaMethod other("PROD", 2);
  // Opens two slots, named i and j in that order, so index 1 is j, while k and index 2 lie
  // outside. Each push needs its matching pop.
  evaluator.PushMetaFunction(other);
  evaluator.SetMetaFunctionArgument(1, 4);
  EXPECT_EQ(evaluator.GetMetaFunctionArgument(1), 4);
  double value = 0;
  EXPECT_TRUE(evaluator.TryGetMetaArgumentValue("j", value));
  EXPECT_EQ(value, 4);
  EXPECT_FALSE(evaluator.TryGetMetaArgumentValue("k", value));
  EXPECT_FALSE(evaluator.TryGetMetaArgumentValue("index", value));
  EXPECT_THROW(evaluator.GetMetaFunctionArgument(2), std::invalid_argument);
  evaluator.PopMetaFunction(other);
  EXPECT_EQ(evaluator.metaArgumentSlotCount(), 0u);
  EXPECT_EQ(evaluator.Evaluate(other), 0) << "a meta-function other than SUM";
}

// The range check concerns the whole part of the input, so a result may lie one past the 32-bit
// range: 2147483647.5 rounds up to 2147483648, but -2147483649.0 is refused. Zero is not a power
// of two.
TEST(qvMathTest, IntegerStepsAndPowersOfTwo) {
  EXPECT_EQ(qvMath::IntegerDivision(-7, 2), -4);
  EXPECT_EQ(qvMath::IntegerDivision(6, 3), 2);
  EXPECT_EQ(qvMath::Floor(-0.5), -1);
  EXPECT_EQ(qvMath::Ceil(-0.5), 0);
  EXPECT_EQ(qvMath::Ceil(2147483647.5), 2147483648.0) << "computed past the 32-bit range without wrapping";
  EXPECT_THROW(qvMath::Floor(-2147483649.0), std::invalid_argument);
  EXPECT_EQ(qvMath::Abs(-0.0), 0.0);
  EXPECT_THROW(qvMath::Min({}), std::invalid_argument);
  EXPECT_TRUE(qvMath::IsPowerOfTwo(std::uint16_t{1024}));
  EXPECT_FALSE(qvMath::IsPowerOfTwo(std::uint32_t{0}));
  EXPECT_FALSE(qvMath::IsPowerOfTwo(std::uint32_t{6}));
  EXPECT_TRUE(qvMath::IsPowerOfTwo(std::uint64_t{1} << 63));
}

TEST(qvPriorityQueueTest, PopsByPriorityThenInOrderOfAddition) {
  qvPriorityQueue<std::string> queue;
  queue.Add(5, "first 5");
  queue.Add(1, "the 1");
  queue.Add(5, "second 5");
  queue.Add(3, "the 3");
  queue.Add(INT_MIN, "lowest");
  queue.Add(INT_MAX, "highest");
  EXPECT_EQ(queue.nCount(), 6);
  EXPECT_EQ(queue.PeekPriority(), INT_MIN);
  EXPECT_EQ(queue.ToArray(), (std::vector<std::string>{"lowest", "the 1", "the 3", "first 5", "second 5", "highest"}));
  EXPECT_EQ(queue.Pop(), "lowest");
  EXPECT_EQ(queue.Peek(), "the 1");

  // Five items are left after the Pop, so from offset 1 they fill slots 1 to 5 exactly.
  std::vector<std::string> copy(6);
  queue.CopyTo(copy, 1);
  EXPECT_EQ(copy[1], "the 1");
  EXPECT_EQ(copy[5], "highest");
  std::vector<std::string> part(2);
  // Here the first number is a position in the queue, in order of popping, and the second a count.
  queue.CopyTo(part, 2, 2);
  EXPECT_EQ(part, (std::vector<std::string>{"first 5", "second 5"}));
  EXPECT_THROW(queue.CopyTo(part), std::out_of_range);
  // Position 4 holds the last item, so a count of 2 runs past the end.
  EXPECT_THROW(queue.CopyTo(part, 4, 2), std::out_of_range);

  queue.Clear();
  // The unary plus turns each lambda into a plain function pointer, giving the list a single
  // element type.
  for (auto call :
       {+[](qvPriorityQueue<std::string>& q) { q.Pop(); }, +[](qvPriorityQueue<std::string>& q) { q.Peek(); },
        +[](qvPriorityQueue<std::string>& q) { q.PeekPriority(); }}) {
    try {
      call(queue);
      ADD_FAILURE() << "an empty queue must raise";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Priority queue does not have any element.");
    }
  }
}

// The cursor starts before the first item, so Current raises until MoveNext succeeds. Reaching the
// end is repeatable, and Reset returns to the start.
TEST(qvPriorityQueueTest, TheEnumeratorReadsTheLiveQueue) {
  qvPriorityQueue<int> queue;
  queue.Add(1, 10);
  auto it = queue.GetEnumerator();
  EXPECT_THROW(it.Current(), std::out_of_range);
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.Current(), 10);
  queue.Add(2, 20);
  ASSERT_TRUE(it.MoveNext()) << "an item added behind the cursor is seen";
  EXPECT_EQ(it.Current(), 20);
  EXPECT_FALSE(it.MoveNext());
  EXPECT_FALSE(it.MoveNext());
  it.Reset();
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.Current(), 10);
  it.Dispose();
}

}  // namespace
