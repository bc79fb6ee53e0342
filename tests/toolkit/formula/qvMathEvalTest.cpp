#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "toolkit/formula/qvMathEval.h"

namespace {

using EvalException = qvMathEval::EvalException;

struct Outcome {
  double value = 0;
  std::string error;  // the full message, "" when it evaluates
  int column = -1;
};

Outcome Evaluate(qvMathEval& eval, const std::string& expression) {
  try {
    return {eval.Execute(expression), "", -1};
  } catch (const EvalException& e) {
    return {0, e.what(), e.Column()};
  }
}

TEST(qvMathEvalTest, ValuesOfExpressions) {
  struct Case {
    const char* expression;
    double value;
  } cases[] = {
      {"2+3*4", 14},
      {"(2+3)*4", 20},
      {"2^3^2", 64},
      {"-2^2", 4},
      {"8/2/2", 2},
      {"10-4-3", 3},
      {"", 0},
      {"   ", 0},
      {"-(2+3)", -5},
      {"+5", 5},
      {"2*-3", -6},
      {"2*(-3)", -6},
      {"-(-(1))", 1},
      {"1.5+.5", 2},
      {"1.", 1},
      {"max(1, min(4,2))", 2},
      {"abs(-3)", 3},
      {"round(2.5)", 2},
      {"round(3.5)", 4},
      {"round(-2.5)", -2},
      {"max(1,)", 1},
      {"MAX(1 , 2 )", 2},
      {"ceil(1.2)", 2},
      {"floor(-1.2)", -2},
      {"sqrt(16)", 4},
      {"2 ^ 0.5", static_cast<float>(1.41421356237)},
      // Symbol values travel as text of 15 significant digits.
      {"PI*2", 3.14159274101257 * 2},
      {"pi", 3.14159274101257},
      {"cos(0)+sin(0)", 1},
      {"\t1\n+\r2", 3},
      {"((((((1))))))", 1},
      {"2-abs(-5)", -3},
      {"min(-2,-3)*2", -6},
      {"-min(2,3)", -2},
      {"2^-min(1,2)", 0.5},
  };
  qvMathEval eval;
  for (const Case& c : cases) {
    const Outcome outcome = Evaluate(eval, c.expression);
    EXPECT_EQ(outcome.error, "") << c.expression;
    EXPECT_DOUBLE_EQ(outcome.value, c.value) << c.expression;
  }
  EXPECT_EQ(Evaluate(eval, "1/0").value, std::numeric_limits<double>::infinity());
  EXPECT_NEAR(Evaluate(eval, "1/3").value, 1.0 / 3, 1e-15) << "+ - * / stay in double precision";
  EXPECT_EQ(Evaluate(eval, "sqrt(2)").value, 1.41421353816986) << "single precision, written with 15 digits";
}

TEST(qvMathEvalTest, ErrorsCarryTheirMessageAndColumn) {
  struct Case {
    const char* expression;
    const char* error;
    int column;
  } cases[] = {
      {"2 3", "Operator expected", 2},
      {"2+", "Operand expected", 2},
      {"(1", "Closing parenthesis expected", 2},
      {"1)", "Closing parenthesis without matching open parenthesis", 1},
      {"1.2.3", "Operand contains multiple decimal points", 3},
      {".", "Invalid operand", 0},
      {"2#", "Operator expected", 1},
      {"#2", "Unexpected character encountered \"#\"", 0},
      {"2€", "Operator expected", 1},
      {"€", "Unexpected character encountered \"€\"", 0},
      {"foo", "Undefined symbol \"foo\"", 0},
      {"1+foo(2)", "Undefined function \"foo\"", 2},
      {"max(1)", "Wrong number of function parameters", 0},
      {"max()", "Wrong number of function parameters", 0},
      {"abs(1,2)", "Wrong number of function parameters", 0},
      {"2(1)", "Operator expected", 1},
      {"()", "Operand expected", 1},
      {"--1", "Operand expected", 1},
      {"*2", "Operand expected", 0},
      {"2*^3", "Operand expected", 2},
      {"pi pi", "Operator expected", 3},
      {"abs(1", "Closing parenthesis expected", 5},
      {"1 + max(1, 2 +)", "Operand expected", 14},
      {"max(1, abs(2 3))", "Operator expected", 13},
      {"sqrt(-1)", "Value of \"sqrt\" is out of range", 0},
      {"2*pow(10, 30)", "Value of \"pow\" is out of range", 2},
  };
  qvMathEval eval;
  for (const Case& c : cases) {
    const Outcome outcome = Evaluate(eval, c.expression);
    EXPECT_EQ(outcome.error, std::string(c.error) + " (column " + std::to_string(c.column + 1) + ")") << c.expression;
    EXPECT_EQ(outcome.column, c.column) << c.expression;
  }
}

TEST(qvMathEvalTest, HandlersAnswerInOrderAndCanBeRemoved) {
  qvMathEval eval;
  const auto speed = eval.AddSymbolHandler([](qvMathEval::SymbolEventArgs& e) {
    if (e.sName != "speed") return;
    e.fResult = 1.0 / 3;
    e.eStatus = qvMathEval::SymbolStatus::OK;
  });
  eval.AddSymbolHandler([](qvMathEval::SymbolEventArgs& e) {
    if (e.sName == "PI") e.fResult = 3;  // a later handler sees, and may change, the same record
  });
  eval.AddFunctionHandler([](qvMathEval::FunctionEventArgs& e) {
    if (e.sName != "neg") return;
    e.fResult = -e.fParameters.at(0);
    e.eStatus = qvMathEval::FunctionStatus::OK;
  });
  EXPECT_EQ(Evaluate(eval, "PI").value, 3);
  // Symbol values go through the token list as text of at most 15 significant digits.
  EXPECT_EQ(eval.TokenizeExpression("speed*3"), (std::vector<std::string>{"0.333333333333333", "3", "*"}));
  EXPECT_EQ(eval.TokenizeExpression("neg(2)"), (std::vector<std::string>{"2", std::string(qvMathEval::UNARY_MINUS)}));
  EXPECT_EQ(Evaluate(eval, "1-neg(2)").value, 3);
  EXPECT_EQ(Evaluate(eval, "neg(2)^2").value, 4) << "the sign binds tighter than the power";
  EXPECT_TRUE(eval.RemoveSymbolHandler(speed));
  EXPECT_FALSE(eval.RemoveSymbolHandler(speed));
  EXPECT_EQ(Evaluate(eval, "speed").error, "Undefined symbol \"speed\" (column 1)");
}

TEST(qvMathEvalTest, ValuesAreWrittenInFixedNotation) {
  qvMathEval eval;
  double value = 0;
  eval.AddSymbolHandler([&](qvMathEval::SymbolEventArgs& e) {
    e.fResult = value;
    e.eStatus = qvMathEval::SymbolStatus::OK;
  });
  struct Case {
    double value;
    const char* token;
  } cases[] = {
      {0, "0"},
      {2.5, "2.5"},
      {100, "100"},
      {1.5e20, "150000000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {1e-5, "0.00001"},
      {1.23456789e-20, "0.0000000000000000000123456789"},
      {5e-30, "0"},
      {7.9e28, "79000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    value = c.value;
    EXPECT_EQ(eval.TokenizeExpression("x"), std::vector<std::string>{c.token}) << c.value;
  }
  for (double bad : {8e28, std::numeric_limits<double>::infinity(), std::nan("")}) {
    value = bad;
    EXPECT_EQ(Evaluate(eval, "1+x").error, "Value of \"x\" is out of range (column 3)") << bad;
  }
}

TEST(qvMathEvalTest, DeepNestingIsBounded) {
  qvMathEval eval;
  std::string calls;
  for (int i = 0; i < 100; ++i) calls += "abs(";
  calls += "1" + std::string(100, ')');
  const Outcome outcome = Evaluate(eval, calls);
  EXPECT_NE(outcome.error.find("Function calls nested too deeply"), std::string::npos) << outcome.error;
  std::string fine;
  for (int i = 0; i < 60; ++i) fine += "abs(";
  fine += "-2" + std::string(60, ')');
  EXPECT_EQ(Evaluate(eval, fine).value, 2);
  const std::string parentheses = std::string(100000, '(') + "7" + std::string(100000, ')');
  EXPECT_EQ(Evaluate(eval, parentheses).value, 7) << "plain brackets do not recurse";
}

TEST(qvMathEvalTest, ExecuteTokensComputesAPostfixList) {
  qvMathEval eval;
  EXPECT_EQ(eval.ExecuteTokens({"2", "3", "^"}), 8);
  EXPECT_EQ(eval.ExecuteTokens({"1,000.5", "1", "+"}), 1001.5) << "other tokens are read as culture numbers";
  EXPECT_EQ(eval.ExecuteTokens({"5", "(", "2", "*"}), 10) << "unreadable tokens are skipped";
  EXPECT_EQ(eval.ExecuteTokens({}), 0);
  EXPECT_THROW(eval.ExecuteTokens({"+"}), EvalException);
  EXPECT_THROW(eval.ExecuteTokens({"1.2.3"}), EvalException);
  EXPECT_EQ(eval.ExecuteTokens({std::string(400, '9')}), std::numeric_limits<double>::infinity());
  EXPECT_EQ(qvMathEval::GetPrecedence("("), 0);
  EXPECT_EQ(qvMathEval::GetPrecedence(qvMathEval::UNARY_MINUS), 10);
  EXPECT_EQ(qvMathEval::CountDigits("1.5a"), 3);
}

}  // namespace
