/*
 * Degree-based trigonometry, powers and roots on top of the standard library, plus floor, ceiling
 * and floor division built on a range-checked truncation. The three integer functions call
 * Truncate32 first, then move its result by one where dropping the fraction went the wrong way. No
 * state is kept between calls.
 */
#include "toolkit/formula/qvMath.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// better must be a strict comparison, so that among equal values the earliest is kept.
double Pick(const std::vector<double>& values, const char* sWhat, bool (*better)(double, double)) {
  if (values.empty()) throw std::invalid_argument(std::string("Invalid formula : ") + sWhat + " of no value.");
  double current = values.front();
  for (double value : values)
    if (better(value, current)) current = value;
  return current;
}

}  // namespace

double qvMath::Min(const std::vector<double>& values) {
  return Pick(values, "MIN", [](double a, double b) { return a < b; });
}

double qvMath::Max(const std::vector<double>& values) {
  return Pick(values, "MAX", [](double a, double b) { return a > b; });
}

double qvMath::Cos(double angleInDegree) { return std::cos(angleInDegree * 3.141592653589793 / 180); }
double qvMath::Sin(double angleInDegree) { return std::sin(angleInDegree * 3.141592653589793 / 180); }
double qvMath::Tan(double angleInDegree) { return std::tan(angleInDegree * 3.141592653589793 / 180); }
double qvMath::Pow(double value, double power) { return std::pow(value, power); }
double qvMath::Sqrt(double value) { return std::sqrt(value); }

std::int64_t qvMath::Truncate32(double value, const char* sWhat) {
  // The range test is written so that not-a-number fails it too.
  if (!(value > -2147483649.0 && value < 2147483648.0)) {
    char text[64];
    if (std::isnan(value))
      std::snprintf(text, sizeof text, "NaN");
    else if (std::isinf(value))
      std::snprintf(text, sizeof text, "%s", value > 0 ? "Infinity" : "-Infinity");
    else
      std::snprintf(text, sizeof text, "%.17g", value);
    throw std::invalid_argument(std::string("Invalid formula : ") + sWhat + " of " + text +
                                " is outside the 32-bit integer range.");
  }
  return static_cast<std::int64_t>(value);
}

double qvMath::IntegerDivision(double dividend, double divisor) {
  // A zero divisor gives an infinity or a NaN here, which Truncate32 then rejects.
  const double q = dividend / divisor;
  const std::int64_t t = Truncate32(q, "INTDIV");
  // Truncation moves negative quotients up: -7 / 2 is -3.5, t is -3, and t - 1 gives the floor,
  // -4.
  return static_cast<double>(q >= static_cast<double>(t) ? t : t - 1);
}

double qvMath::Floor(double value) {
  const std::int64_t t = Truncate32(value, "FLOOR");
  return static_cast<double>(value >= static_cast<double>(t) ? t : t - 1);
}

double qvMath::Ceil(double value) {
  const std::int64_t t = Truncate32(value, "CEIL");
  return static_cast<double>(value <= static_cast<double>(t) ? t : t + 1);
}
