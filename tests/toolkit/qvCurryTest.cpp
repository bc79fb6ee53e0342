/*
 * Checks that the binders put bound and given arguments back into the target's parameter order,
 * keep copies of what was bound, and call the target only when the bound object is called. A table
 * drives the ordering checks: the targets print their arguments through one joining helper, and
 * the text is compared with an expected list held in a second array. Two further tests use lambdas
 * that record their calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/qvCurry.h"

namespace {

// Targets that report the arguments they were called with, in position order.
std::string Join(std::vector<int> args) {
  // The comma goes in front of a number unless the text is still empty, so {10, 21} gives "10,21"
  // with no trailing comma.
  std::string out;
  for (int a : args) out += (out.empty() ? "" : ",") + std::to_string(a);
  return out;
}
std::string F1(int a) { return Join({a}); }
std::string F2(int a, int b) { return Join({a, b}); }
std::string F3(int a, int b, int c) { return Join({a, b, c}); }
std::string F4(int a, int b, int c, int d) { return Join({a, b, c, d}); }

// Calls run while the table is being built; the loop at the end only compares. With
// BindSecond(&F3, 11)(20, 22) the target gets a=20, b=11, c=22 and reports "20,11,22", so a
// swapped pair would show in the digits.
TEST(qvCurryTest, EveryBinderMergesBoundAndGivenArgumentsBackInOrder) {
  struct Case {
    const char* binder;
    std::string result;
  };
  // Bound values are 1x, given arguments 2x, so the result shows where each one landed.
  const Case cases[] = {
      {"Bind/1", qvCurry::Bind(&F1, 10)()},
      {"Bind/2", qvCurry::Bind(&F2, 10, 11)()},
      {"BindFirst/2", qvCurry::BindFirst(&F2, 10)(21)},
      {"BindLast/2", qvCurry::BindLast(&F2, 11)(20)},
      {"Bind/3", qvCurry::Bind(&F3, 10, 11, 12)()},
      {"BindFirst/3 a0", qvCurry::BindFirst(&F3, 10)(21, 22)},
      {"BindFirst/3 a0 a1", qvCurry::BindFirst(&F3, 10, 11)(22)},
      {"BindSecond/3", qvCurry::BindSecond(&F3, 11)(20, 22)},
      {"BindLast/3 a1 a2", qvCurry::BindLast(&F3, 11, 12)(20)},
      {"BindLast/3 a2", qvCurry::BindLast(&F3, 12)(20, 21)},
      {"Bind/4", qvCurry::Bind(&F4, 10, 11, 12, 13)()},
      {"BindFirst/4 a0", qvCurry::BindFirst(&F4, 10)(21, 22, 23)},
      {"BindFirst/4 a0 a1", qvCurry::BindFirst(&F4, 10, 11)(22, 23)},
      {"BindFirst/4 a0 a1 a2", qvCurry::BindFirst(&F4, 10, 11, 12)(23)},
      {"BindSecond/4", qvCurry::BindSecond(&F4, 11)(20, 22, 23)},
      {"BindThird/4", qvCurry::BindThird(&F4, 12)(20, 21, 23)},
      {"BindLast/4 a3", qvCurry::BindLast(&F4, 13)(20, 21, 22)},
      {"BindLast/4 a2 a3", qvCurry::BindLast(&F4, 12, 13)(20, 21)},
      {"BindLast/4 a1 a2 a3", qvCurry::BindLast(&F4, 11, 12, 13)(20)},
  };
  // Entry i belongs to cases[i], so a new case needs its text at the same index here. The
  // static_assert below catches a differing length but not a differing order.
  const char* expected[] = {"10",          "10,11",       "10,21",       "20,11",       "10,11,12",
                            "10,21,22",    "10,11,22",    "20,11,22",    "20,11,12",    "20,21,12",
                            "10,11,12,13", "10,21,22,23", "10,11,22,23", "10,11,12,23", "20,11,22,23",
                            "20,21,12,23", "20,21,22,13", "20,21,12,13", "20,11,12,13"};
  static_assert(std::size(cases) == std::size(expected));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].result, expected[i]) << cases[i].binder;
}

TEST(qvCurryTest, ProceduresGetTheBoundValuesAsTheyWereWhenBound) {
  std::vector<int> calls;
  std::function<void(int, int, int)> action = [&](int a, int b, int c) { calls.insert(calls.end(), {a, b, c}); };
  int five = 5;
  // The variable is passed as an lvalue and changed on the next line, so a binder that kept a
  // reference would deliver 6 in place of 5.
  auto bound = qvCurry::BindSecond(action, five);
  five = 6;
  EXPECT_TRUE(calls.empty()) << "binding calls nothing";
  bound(1, 9);
  EXPECT_EQ(calls, (std::vector<int>{1, 5, 9}));
}

TEST(qvCurryTest, FunctionsReturnTheTargetsResultOnEveryCall) {
  int calls = 0;
  auto function = [&calls](std::string s, int n) {
    ++calls;
    return s + std::to_string(n);
  };
  // The target takes its string by value. If the first call moved the bound string out, the second
  // could no longer return "x3", so the repeated check shows that the bound values survive a call.
  // The count of 2 rules out a remembered result.
  auto bound = qvCurry::Bind(function, std::string("x"), 3);
  EXPECT_EQ(bound(), "x3");
  EXPECT_EQ(bound(), "x3");
  EXPECT_EQ(calls, 2);
}

}  // namespace
