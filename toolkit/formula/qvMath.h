#pragma once

#include <cstdint>
#include <vector>

// The arithmetic of the formula language's built-in functions; angles in degrees. Integer steps
// truncate to 32 bits: an operand whose truncation leaves that range (or is not a number) raises
// std::invalid_argument, as does an empty list for Min and Max.
class qvMath {
 public:
  qvMath() = delete;

  static double Min(const std::vector<double>& values);
  static double Max(const std::vector<double>& values);
  static double Abs(double value) { return value > 0 ? value : -value; }
  static double Cos(double angleInDegree);
  static double Sin(double angleInDegree);
  static double Tan(double angleInDegree);
  static double Pow(double value, double power);
  static double Sqrt(double value);
  // The floor of the quotient.
  static double IntegerDivision(double dividend, double divisor);
  static double Floor(double value);
  static double Ceil(double value);

  static bool IsPowerOfTwo(std::uint16_t n) { return n != 0 && (n & (n - 1)) == 0; }
  static bool IsPowerOfTwo(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }
  static bool IsPowerOfTwo(std::uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

  // value truncated toward zero, when that fits a signed 32-bit integer.
  static std::int64_t Truncate32(double value, const char* sWhat);
};
