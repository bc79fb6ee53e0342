/*
 * Checks the trees and error messages that the formula parser produces, and the symbol tables it
 * consults. Most tests parse a text and compare the tree, printed by Show, or the exact message
 * with an expected string. The handler passed along decides which names are known: a null one
 * accepts any call, while a given one limits names to its own and the built-in symbols. The last
 * tests cover signatures, handlers and the built-in tables on their own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "tests/toolkit/formula/FormulaTestSupport.h"
#include "toolkit/formula/FormulaSymbolAttribute.h"
#include "toolkit/formula/InternalSymbols.h"
#include "toolkit/formula/Methods.h"
#include "toolkit/formula/SymbolHandler.h"

namespace {

using formula_test::Show;
using FormulaParser::Methods;
using FormulaParser::SymbolHandler;

// Parses and returns the tree as text, or "error: " + the message.
std::string Parse(const std::string& text, const SymbolHandler* handler) {
  try {
    auto block = Methods::ParseFormula(text, handler);
    return block ? Show(block.get()) : "null";
  } catch (const std::invalid_argument& e) {
    return std::string("error: ") + e.what();
  }
}

struct Case {
  std::string text;
  // In this notation a Substract with one operand is a minus sign, braces are brackets kept from
  // the text, "_" is an empty block, and "[1]" marks a call that owns one loop variable.
  std::string expected;
};

class FormulaParserTest : public ::testing::Test {
 protected:
  FormulaParserTest() {
    withVariables.AddVariables({"index", "speed"});
    // This MIN takes one argument, a count the built-in MIN does not accept, so the two can be
    // told apart.
    withMethods.AddMethods({SymbolHandler::Method::Parse("LERP(3)"), SymbolHandler::Method::Parse("MIN(1)")});
  }
  void Check(const std::vector<Case>& cases, const SymbolHandler* handler) {
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text, handler), c.expected) << "formula " << c.text;
  }
  // Not the same as passing null: with an empty handler, undeclared names are refused.
  SymbolHandler empty;
  SymbolHandler withVariables;
  SymbolHandler withMethods;
};

// Operators of equal rank group from the left, and % ranks with * and /. The sign binds to its
// number first, so "-3-4" is (-3) - 4. Constants keep their spelling, including the separator
// used.
TEST_F(FormulaParserTest, PrecedenceSignsAndConstants) {
  Check({{"2+3*4", "Add(2,Multiply(3,4))"},
         {"10-4-3", "Substract(Substract(10,4),3)"},
         {"8%3*2", "Multiply(Modulo(8,3),2)"},
         {"1/2/4", "Divide(Divide(1,2),4)"},
         {"-3-4", "Substract(Substract(3),4)"},
         {"2*-3", "Multiply(2,Substract(3))"},
         {"1.5", "1.5"},
         {"1,5", "1,5"},
         {"12", "12"},
         {"1.", "1."},
         {"(1+2)*3", "Multiply({Add(1,2)},3)"},
         {"()", "_"},
         {"2*()", "Multiply(2,_)"},
         {"2x", "2"},
         {"PI*2", "Multiply(PI,2)"},
         {"i+k", "Add(i,k)"},
         {"", "null"}},
        nullptr);
}

// Blanks are not skipped, so "2 + 3" fails at the first one. Dot and comma both act as decimal
// separators, and a second one in the same number is refused whichever comes first. Inside
// brackets the index counts from the start of the inner text, so "2*(1 )" reports index 1 of "1 ".
// In "MAX(1,(2)" the closing bracket pairs with the inner opening one, which leaves the call's own
// at index 3 open.
TEST_F(FormulaParserTest, MalformedTextsRaiseTheirMessages) {
  const std::string p = "error: Invalid formula string : ";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--3", p + "an unary operator '-' has an invalid element following it."},
      {"-(1)", p + "an unary operator '-' has an invalid element following it."},
      {"2*-", p + "an unary operator '-' has an invalid element following it."},
      {"1.2.3",
       p + "character '.' at index 3 is related to a float variable that has a decimal separator already set."},
      {"1,2.3",
       p + "character '.' at index 3 is related to a float variable that has a decimal separator already set."},
      {".5", p + "character '.' at index 0 is not related to any variable."},
      {"2+,5", p + "character ',' at index 2 is not related to any variable."},
      {"2 + 3", p + "parsing failed for '2 + 3' at index 1."},
      {"(1+2", p + "the opening bracket at index 0 has no closing bracket related."},
      {"MAX(1,(2)", p + "the opening bracket at index 3 has no closing bracket related."},
      {"2*(1 )", p + "parsing failed for '1 ' at index 1."},
      {"#", p + "parsing failed for '#' at index 0."},
      // Operators left without an operand are refused rather than kept in the tree.
      {"2+", p + "an operator '+' has no operand."},
      {"+2", p + "an operator '+' has no operand."},
      {"2++3", p + "an operator '+' has no operand."},
      {"2*/3", p + "an operator '/' has no operand."},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(Parse(text, nullptr), message) << "formula " << text;
}

// SUM owns a loop variable when it has three or four arguments; with two it is treated as an
// ordinary call. An empty argument is dropped at the end of a list but kept as an empty block at
// the front. A name followed by a bracket is a call, even PI.
TEST_F(FormulaParserTest, CallsWithoutAHandlerTakeAnyName) {
  Check({{"foo(1,2)", "foo(1,2)"},
         {"MIN(3)", "MIN(3)"},
         {"SUM(1,10,2*i)", "SUM[1](1,10,Multiply(2,i))"},
         {"SUM(1,3,SUM(1,i,j))", "SUM[1](1,3,SUM[1](1,i,j))"},
         {"SUM(1,2)", "SUM(1,2)"},
         {"MAX(1,)", "MAX(1)"},
         {"MAX(,1)", "MAX(_,1)"},
         {"f()", "f()"},
         {"MAX(MIN(1,2),(3))", "MAX(MIN(1,2),{3})"},
         {"-MAX(1,2)", "error: Invalid formula string : an unary operator '-' has an invalid element following it."},
         {"PI(2)", "PI(2)"}},
        nullptr);
}

// Calls are looked up by name and argument count together, so a wrong count is reported as an
// unknown symbol: the built-in MIN needs two arguments and ABS takes one. Names must match in
// full, so "indexes" does not pass as "index", and a variable cannot be called. Single loop
// letters such as i are accepted without being declared.
TEST_F(FormulaParserTest, WithAHandlerOnlyDeclaredAndBuiltInNamesAreKnown) {
  const std::string p = "error: Invalid formula string : ";
  Check({{"MIN(3,1)", "MIN(3,1)"},
         {"MIN(3)", p + "unknown symbol 'MIN' while parsing 'MIN(3)'."},
         {"foo(1)", p + "unknown symbol 'foo' while parsing 'foo(1)'."},
         {"2*speedy", p + "unknown symbol 'speedy' while parsing '2*speedy'."},
         {"index", p + "unknown symbol 'index' while parsing 'index'."},
         {"SUM(1,2,i)", "SUM[1](1,2,i)"},
         {"ABS(1,2)", p + "unknown symbol 'ABS' while parsing 'ABS(1,2)'."}},
        &empty);
  Check({{"index*2", "Multiply(index,2)"},
         {"indexes*2", p + "unknown symbol 'indexes' while parsing 'indexes*2'."},
         {"index(2)", p + "unknown symbol 'index' while parsing 'index(2)'."},
         {"speed-i", "Substract(speed,i)"}},
        &withVariables);
  // The handler's own MIN takes one argument; the built-in one is still there for two.
  Check({{"MIN(4)", "MIN(4)"}, {"MIN(4,5)", "MIN(4,5)"}, {"LERP(0,1,0.5)", "LERP(0,1,0.5)"}}, &withMethods);
}

// The parser must count levels as it goes down and stop early, since recursion this deep could
// exhaust the stack.
TEST_F(FormulaParserTest, DeepNestingIsRefusedNotOverflowed) {
  const std::string nested = std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_EQ(Parse(nested, nullptr),
            "error: Invalid formula string : brackets and calls are nested deeper than 200 levels.");
  std::string calls;
  for (int i = 0; i < 5000; ++i) calls += "ABS(";
  calls += "1" + std::string(5000, ')');
  EXPECT_EQ(Parse(calls, nullptr),
            "error: Invalid formula string : brackets and calls are nested deeper than 200 levels.");
  // No brackets here, but each + takes the whole sum before it as its left operand, so the tree
  // gains a level per term and meets a limit of its own.
  std::string chain = "1";
  for (int i = 0; i < 50000; ++i) chain += "+1";
  EXPECT_EQ(Parse(chain, nullptr), "error: Invalid formula string : the formula is nested deeper than 1000 levels.");
  std::string fine = std::string(150, '(') + "1" + std::string(150, ')');
  EXPECT_EQ(Parse(fine, nullptr), std::string(150, '{') + "1" + std::string(150, '}')) << "150 levels still parse";
}

// Walks from the root down, checking that each node points back to the one holding it. The root
// has no parent, and an index past the last child raises.
TEST_F(FormulaParserTest, ParentsAreSetOnAttachment) {
  auto block = Methods::ParseFormula("MAX(1,2)*3", nullptr);
  const auto* product = dynamic_cast<const FormulaParser::FormulaOperator*>(block->child());
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->parent(), block.get());
  EXPECT_EQ(product->childCount(), 2);
  const auto* call = dynamic_cast<const FormulaParser::FormulaMethod*>((*product)[0]);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->parent(), product);
  EXPECT_EQ((*call)[1]->parent(), call);
  EXPECT_EQ(block->parent(), nullptr);
  EXPECT_THROW((*product)[2], std::out_of_range);
}

// A single number sets both the minimum and the maximum, a range sets them separately, and INF
// stands for INT_MAX; INF alone starts from 0. A missing or empty list means no arguments, and
// neither a missing closing bracket nor blanks around the number matter.
TEST(FormulaSymbolsTest, SignaturesParseIntoCounts) {
  struct SignatureCase {
    const char* source;
    const char* name;
    int min, max;
  } cases[] = {
      {"MIN(2-INF)", "MIN", 2, INT_MAX},
      {"POW(2)", "POW", 2, 2},
      {"ABS(1)", "ABS", 1, 1},
      {"ANY(INF)", "ANY", 0, INT_MAX},
      {"R(1-3)", "R", 1, 3},
      {"NOARGS", "NOARGS", 0, 0},
      {"F()", "F", 0, 0},
      {"F(", "F", 0, 0},
      {"F( 2 )", "F", 2, 2},
  };
  for (const auto& c : cases) {
    const auto method = SymbolHandler::Method::Parse(c.source);
    EXPECT_EQ(method.name, c.name) << c.source;
    EXPECT_EQ(method.minArgumentCount, c.min) << c.source;
    EXPECT_EQ(method.maxArgumentCount, c.max) << c.source;
    EXPECT_EQ(method.sourceString, c.source);
    EXPECT_EQ(method.metaArgumentCount, 0);
  }
  // Refused are text that is not a number, a range lacking its lower end, a count too large for
  // int and a range of three parts.
  for (const char* bad : {"F(x)", "F(1-x)", "F(-1)", "F(99999999999)", "F(1-2-3)"})
    EXPECT_THROW(SymbolHandler::Method::Parse(bad), std::invalid_argument) << bad;
}

TEST(FormulaSymbolsTest, HandlerAndAttributeTables) {
  SymbolHandler handler;
  handler.AddVariables({"a", "b", "a"});
  handler.AddMethods({SymbolHandler::Method::Parse("F(1)")});
  // Methods go in one at a time, so G stays when the second F raises. That makes three variables
  // and two methods, and F keeps its first signature.
  EXPECT_THROW(handler.AddMethods({SymbolHandler::Method::Parse("G(1)"), SymbolHandler::Method::Parse("F(2)")}),
               std::invalid_argument);
  EXPECT_EQ(handler.symbolCount(), 5) << "duplicate variables stay, G went in before the refusal";
  EXPECT_EQ(handler.methodNames(), (std::vector<std::string>{"F", "G"}));
  EXPECT_EQ(handler.GetMethod("F").maxArgumentCount, 1);
  EXPECT_THROW(handler.GetMethod("H"), std::out_of_range);

  // The type decides which list the strings fill; the other one is present but empty.
  const FormulaSymbolAttribute variables(FormulaSymbolAttribute::Type::Variable, {"x", "y"});
  EXPECT_EQ(variables.variableNames(), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(variables.methodSignatures()->empty());
  const FormulaSymbolAttribute methods(FormulaSymbolAttribute::Type::Method, {"LERP(3)"});
  EXPECT_EQ(methods.methodSignatures()->at(0).minArgumentCount, 3);
  EXPECT_TRUE(methods.variableNames()->empty());
  // With a type outside the enumeration neither list exists, which is different from an empty one.
  const FormulaSymbolAttribute other(static_cast<FormulaSymbolAttribute::Type>(7), {"x"});
  EXPECT_FALSE(other.variableNames().has_value());
  EXPECT_FALSE(other.methodSignatures().has_value());

  using FormulaParser::InternalSymbols;
  EXPECT_EQ(InternalSymbols::methodNames().size(), 11u);
  EXPECT_EQ(InternalSymbols::GetMethod("MIN")->maxArgumentCount, INT_MAX);
  EXPECT_EQ(InternalSymbols::GetMetaFunction("SUM")->sourceString, "SUM(3-4)");
  // The letters are ordered i, j, k and then the rest of the alphabet, so a has index 3, h has 10
  // and l follows at 11. The position matters, because it ties a letter to its loop slot.
  EXPECT_EQ(InternalSymbols::metaFunctionVariableNames().size(), 26u);
  EXPECT_EQ(InternalSymbols::metaFunctionVariableNames()[3], "a");
  EXPECT_EQ(InternalSymbols::metaFunctionVariableNames()[11], "l");
  EXPECT_EQ(InternalSymbols::variableNames(), (std::vector<std::string>{"PI", "PHI"}));
  // Digits and underscores may follow a letter, but a digit cannot come first.
  EXPECT_TRUE(Methods::IsValidSymbolName("a_1"));
  EXPECT_FALSE(Methods::IsValidSymbolName("1a"));
  EXPECT_FALSE(Methods::IsValidSymbolName(""));
  EXPECT_FALSE(Methods::IsValidSymbolName("a-b"));
}

}  // namespace
