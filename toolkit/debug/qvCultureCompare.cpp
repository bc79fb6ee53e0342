/*
 * Orders two texts in up to three passes: first by the class and value of each byte with case
 * folded, then by length, and last by case. A later pass runs only when the earlier ones found no
 * difference.
 */
#include "toolkit/debug/qvCultureCompare.h"

#include <utility>

namespace {

// Primary weight of one byte: (class, value); bytes outside ASCII sort after everything by value.
std::pair<int, int> PrimaryWeight(unsigned char c) {
  if (c >= '0' && c <= '9') return {1, c};
  if (c >= 'a' && c <= 'z') return {2, c};
  if (c >= 'A' && c <= 'Z') return {2, c - 'A' + 'a'};
  if (c >= 0x80) return {3, c};
  return {0, c};
}

bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

int qvCultureCompare(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto wa = PrimaryWeight(static_cast<unsigned char>(a[i]));
    const auto wb = PrimaryWeight(static_cast<unsigned char>(b[i]));
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  // Length is settled before case, so "ABC" comes before "abcd" although its letters are upper
  // case.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    const bool ua = IsUpper(static_cast<unsigned char>(a[i])), ub = IsUpper(static_cast<unsigned char>(b[i]));
    if (ua != ub) return ua ? 1 : -1;
  }
  return 0;
}
