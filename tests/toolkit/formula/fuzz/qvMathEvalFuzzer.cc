// libFuzzer entry for the expression evaluator and the formula language. Not part of the test
// executables (they pick up *.cpp only); FormulaFuzzTest runs the same body over a fixed corpus.
// Build with clang, the libraries compiled with -fsanitize=fuzzer-no-link,address,undefined:
//   clang++ -std=c++20 -I. -fsanitize=fuzzer,address,undefined \
//     tests/toolkit/formula/fuzz/qvMathEvalFuzzer.cc <toolkit and engine libraries>
// and run bounded, for instance: qvMathEvalFuzzer -max_len=512 -max_total_time=60 -timeout=5
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/toolkit/formula/FormulaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formula_fuzz::RunOne(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
