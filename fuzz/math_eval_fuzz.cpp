// The expression evaluator and the formula language raise their own error kinds on bad input; the
// same body runs over a fixed corpus in the tests (FormulaFuzzTest).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzDevice.h"
#include "tests/toolkit/formula/FormulaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ContextScope scope(FuzzDevice());
  formula_fuzz::RunOne(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzDevice().log().ClearHistory();
  return 0;
}
