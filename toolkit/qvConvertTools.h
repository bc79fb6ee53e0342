#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/json/qvJsonValue.h"

// One decoded JSON value to a plain type; the caller's default when the value is null. A present
// value that cannot be converted raises: std::invalid_argument for an unreadable text, a list or an
// object, std::overflow_error for a value outside the type. ToBool and ToChar never raise and give
// their default instead. Floating values round to whole numbers half to even; texts are read in the
// device culture, which is invariant.
class qvConvertTools {
 public:
  qvConvertTools() = delete;

  static int ToInt32(const qvJsonValue& oValue, int nDefault);
  static std::uint32_t ToUInt32(const qvJsonValue& oValue, std::uint32_t nDefault);
  static float ToFloat(const qvJsonValue& oValue, float fDefault);
  static double ToDouble(const qvJsonValue& oValue, double fDefault);
  static bool ToBool(const qvJsonValue& oValue, bool bDefault);
  // A 16-bit unit: an integer code from 0 to 65535, or a text of exactly one unit.
  static char16_t ToChar(const qvJsonValue& oValue, char16_t cDefault);
  // The value's text form: floating values in general format with up to 15 significant digits,
  // booleans "True" and "False".
  static std::string ToString(const qvJsonValue& oValue, std::string sDefault);
  // Null stays missing.
  static std::optional<std::string> ToString(const qvJsonValue& oValue);

  // General format with up to that many significant digits, '.' and an "E+05"-style exponent;
  // "NaN", "Infinity" and "-Infinity" for values that are not finite.
  static std::string FormatGeneral(double fValue, int nSignificantDigits);
  static std::string FormatGeneral(float fValue, int nSignificantDigits);
};
