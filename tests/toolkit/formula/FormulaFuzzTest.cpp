/*
 * Feeds damaged formulas to both evaluators in search of crashes and foreign exceptions. The
 * judging happens in RunOne, which swallows the expected errors and aborts the process on other
 * exceptions or leftover slots, so a problem there ends the run and does not appear as a failed
 * expectation.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/toolkit/formula/FormulaFuzz.h"

namespace {

// The fuzz body over a fixed corpus and a bounded set of seeded mutations of it, so that every
// build runs it; the libFuzzer target explores further.
TEST(FormulaFuzzTest, MalformedTextsOnlyEverRaiseTheirOwnErrors) {
  const std::vector<std::string> corpus = {
      "2+3*4",
      "(2+3)*4",
      "2^3^2",
      "-2^2",
      "max(1, min(4,2))",
      "abs(-3)",
      "round(2.5)",
      "pi*2",
      "SUM(1,10,i)",
      "SUM(1,3,SUM(1,i,j))",
      "INTDIV(-7,2)",
      "FLOOR(-2.5)",
      "MAX(3,1,2)",
      "1,5+1",
      "speed*level%3",
      "POW(2,10)/0",
      "-(1)",
      "1.2.3",
      "((1)",
      "max(,)",
      "SUM(1,1/0,i)",
      "sqrt(-1)",
      "2147483648",
      "9999999999999999999999999999999",
      "f(g(h(1)))",
      "\xC2\x80",
      "\xFF\xFE",
      "€",
  };
  const std::string alphabet = "0123456789.,+-*/%^()  ,piPIabsmaxminSUMFLOORijk_xyz\t\n\x80\xC2";
  // A fixed seed makes a failing run repeatable with the same standard library.
  std::mt19937 random(20240611);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  std::size_t runs = 0;
  for (const std::string& seed : corpus) {
    formula_fuzz::RunOne(seed);
    for (int m = 0; m < 400; ++m) {
      std::string text = seed;
      for (int edits = 1 + static_cast<int>(pick(4)); edits > 0; --edits) {
        // May equal the text's length, which suits insertion at the end; erasing and overwriting
        // check for it.
        const std::size_t at = text.empty() ? 0 : pick(text.size() + 1);
        switch (pick(4)) {
          case 0:
            text.insert(at, 1, alphabet[pick(alphabet.size())]);
            break;
          case 1:
            if (at < text.size()) text.erase(at, 1);
            break;
          case 2:
            text.insert(at, corpus[pick(corpus.size())]);
            break;
          default:
            if (at < text.size()) text[at] = alphabet[pick(alphabet.size())];
            break;
        }
      }
      formula_fuzz::RunOne(text);
      ++runs;
    }
  }
  // Nesting far past the bounds, built from the corpus.
  formula_fuzz::RunOne(std::string(3000, '(') + "1" + std::string(3000, ')'));
  // At six characters per call this exceeds the 4096 that RunOne keeps, so the text breaks off
  // after 682 openings and a bare "max(".
  std::string calls;
  for (int i = 0; i < 1000; ++i) calls += "max(1,";
  formula_fuzz::RunOne(calls + "1" + std::string(1000, ')'));
  // Counts the mutations alone, not the unmodified seeds.
  EXPECT_EQ(runs, corpus.size() * 400);
}

}  // namespace
