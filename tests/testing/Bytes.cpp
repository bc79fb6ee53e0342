/*
 * Builds the text byte by byte, with a space before each byte but the first.
 */
#include "tests/testing/Bytes.h"

#include <cstdio>

namespace testing_support {

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Fits " FF" and its terminator.
  char part[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(part, sizeof part, "%s%02X", out.empty() ? "" : " ", b);
    out += part;
  }
  return out;
}

}  // namespace testing_support
