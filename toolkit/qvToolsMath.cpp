#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "toolkit/qvTools.h"

int qvTools::GetNearestPow2(int nNumber) {
  // Beyond 2^30 the power no longer fits in an int, and a logarithm of a negative is not a number.
  if (nNumber < 0 || nNumber > (1 << 30))
    throw std::out_of_range("GetNearestPow2: " + std::to_string(nNumber) + " is outside 0 to 2^30");
  // Counted in integers: the single-precision logarithm rounds 2^k + 1 down to 2^k from k = 21 on.
  if (nNumber == 0) return 0;
  int nPower = 1;
  while (nPower < nNumber) nPower <<= 1;
  return nPower;
}

engine::Color qvTools::ConvertHexaToColor(int hexaColor) {
  const auto bits = static_cast<std::uint32_t>(hexaColor);
  const auto channel = [bits](int nShift) { return static_cast<float>((bits >> nShift) & 0xFFu) / 255.0f; };
  return engine::Color(channel(16), channel(8), channel(0), 1.0f);
}

float qvTools::ComputeAngleFromVector(engine::Vector2 vNormalized) {
  const float fAngle = static_cast<float>(std::acos(static_cast<double>(vNormalized.x))) * 57.29578f;
  return (vNormalized.y < 0 && fAngle < 180.0f) ? 360.0f - fAngle : fAngle;
}

int qvTools::ComputePGCD(int a, int b) {
  // Repeated subtraction never ends on a negative argument.
  if (a < 0 || b < 0)
    throw std::invalid_argument("ComputePGCD: negative argument (" + std::to_string(a) + ", " + std::to_string(b) +
                                ")");
  // Euclid's remainders give what repeated subtraction gives, without its worst case of 2^31 steps.
  while (a != 0 && b != 0) {
    if (a > b) {
      a %= b;
    } else {
      b %= a;
    }
  }
  return a != 0 ? a : b;
}

int qvTools::ComputePPCM(int a, int b) {
  if (a == 0 && b == 0) throw std::invalid_argument("ComputePPCM: both arguments are 0");
  const std::int64_t nProduct = static_cast<std::int64_t>(a) * b;
  if (nProduct > std::numeric_limits<int>::max())
    throw std::overflow_error("ComputePPCM: " + std::to_string(a) + " x " + std::to_string(b) + " overflows");
  return static_cast<int>(nProduct / ComputePGCD(a, b));
}

int qvTools::ComputePPCM(std::span<const int> array) {
  if (array.size() < 2) throw std::out_of_range("ComputePPCM: needs at least two numbers");
  int nResult = ComputePPCM(array[0], array[1]);
  for (std::size_t i = 2; i < array.size(); ++i) nResult = ComputePPCM(nResult, array[i]);
  return nResult;
}
