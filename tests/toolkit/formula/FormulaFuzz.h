#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "toolkit/formula/FormulaEvaluator.h"
#include "toolkit/formula/Methods.h"
#include "toolkit/formula/qvMathEval.h"

namespace formula_fuzz {

// Inputs longer than this are cut: the point is malformed structure, not sheer size.
constexpr std::size_t kMaxInput = 4096;

// Runs one text through the expression evaluator and through the formula parser and evaluator.
// Their own error kinds are the expected outcome of bad input; anything else (another exception,
// a crash, a sanitizer report, a hang) is a fault.
inline void RunOne(std::string_view text) {
  if (text.size() > kMaxInput) text = text.substr(0, kMaxInput);
  try {
    qvMathEval eval;
    eval.Execute(text);
  } catch (const qvMathEval::EvalException&) {
  }
  try {
    FormulaParser::SymbolHandler handler;
    handler.AddVariables({"speed", "level"});
    for (const FormulaParser::SymbolHandler* symbols : {static_cast<const FormulaParser::SymbolHandler*>(nullptr),
                                                        static_cast<const FormulaParser::SymbolHandler*>(&handler)}) {
      try {
        auto block = FormulaParser::Methods::ParseFormula(text, symbols);
        FormulaEvaluator evaluator;
        if (block) evaluator.Evaluate(*block);
        if (evaluator.metaArgumentSlotCount() != 0) std::abort();
      } catch (const std::invalid_argument&) {
      }
    }
  } catch (...) {
    std::abort();
  }
}

}  // namespace formula_fuzz
