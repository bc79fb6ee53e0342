/*
 * Each public converter switches on the kind of the JSON value and reads it through the accessor
 * for that kind. Integer and real targets share one template each, instantiated by the type of the
 * default argument. Text goes through qvParseTools, whose status Check turns into an exception,
 * except for booleans, where a failed read falls back to the default. Formatting to text takes the
 * opposite path and ends in one shared template.
 */
#include "toolkit/qvConvertTools.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "toolkit/qvParseTools.h"
#include "toolkit/qvUtf16.h"

namespace {

using Kind = qvJsonValue::Kind;
using NumberStatus = qvParseTools::NumberStatus;
using NumberStyle = qvParseTools::NumberStyle;

[[noreturn]] void RaiseUnreadable() { throw std::invalid_argument("Input string was not in a correct format."); }

// sType brings its own article, as in "an Int32", because it is pasted straight into the sentence.
[[noreturn]] void RaiseOverflow(std::string_view sType) {
  throw std::overflow_error("Value was either too large or too small for " + std::string(sType) + ".");
}

// Whatever is not a list is reported as a dictionary, so call this only for those two kinds.
[[noreturn]] void RaiseCast(const qvJsonValue& oValue, std::string_view sType) {
  throw std::invalid_argument("Unable to convert a " + std::string(oValue.IsList() ? "list" : "dictionary") + " to " +
                              std::string(sType) + ".");
}

// Returns only if the status is neither failure, so the number read may be used after it.
void Check(NumberStatus eStatus, std::string_view sType) {
  if (eStatus == NumberStatus::Unreadable) RaiseUnreadable();
  if (eStatus == NumberStatus::OutOfRange) RaiseOverflow(sType);
}

// Rounded half to even, as the values a double can hold exactly decide the range.
template <class T>
T RoundToInteger(double fValue, std::string_view sType) {
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. Rounding comes before the range
  // test: for an int, 2147483647.4 passes and 2147483647.5 overflows, while -0.5 is accepted as 0
  // for an unsigned target.
  const double fRounded = std::nearbyint(fValue);
  constexpr double fLow = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double fHigh = static_cast<double>(std::numeric_limits<T>::max());
  // The test is negated so that NaN, which fails every comparison, raises as well instead of
  // reaching the cast, where the result would be undefined.
  if (!(fRounded >= fLow && fRounded <= fHigh)) RaiseOverflow(sType);
  return static_cast<T>(fRounded);
}

// std::in_range compares by mathematical value across signedness, so -1 is rejected for an
// unsigned target rather than wrapping to 4294967295.
template <class T, class N>
T CheckedInteger(N nValue, std::string_view sType) {
  if (!std::in_range<T>(nValue)) RaiseOverflow(sType);
  return static_cast<T>(nValue);
}

// The kind is settled before each accessor is dereferenced, so a new case must pair its kind with
// the matching accessor. Lists and objects leave the switch and raise.
template <class T>
T ToInteger(const qvJsonValue& oValue, T nDefault, std::string_view sType) {
  switch (oValue.GetKind()) {
    case Kind::Null:
      return nDefault;
    case Kind::Integer:
      return CheckedInteger<T>(*oValue.AsInteger(), sType);
    case Kind::UnsignedInteger:
      return CheckedInteger<T>(*oValue.AsUnsignedInteger(), sType);
    case Kind::Floating:
      return RoundToInteger<T>(*oValue.AsFloating(), sType);
    case Kind::Single:
      return RoundToInteger<T>(*oValue.AsSingle(), sType);
    case Kind::Boolean:
      return *oValue.AsBoolean() ? 1 : 0;
    case Kind::String: {
      T nValue{};
      Check(qvParseTools::ReadInteger(*oValue.AsString(), NumberStyle::Integer, nValue), sType);
      return nValue;
    }
    case Kind::List:
    case Kind::Object:
      break;
  }
  RaiseCast(oValue, sType);
}

// A double beyond the float range becomes infinity (or the largest float, where it rounds to it).
float NarrowToFloat(double fValue) {
  constexpr double fMax = std::numeric_limits<float>::max();
  constexpr double fRoundsToInfinity = fMax + 0x1p103;  // half a unit of the largest float's last place
  // Casting a finite double outside the float range is undefined in C++, so those values are
  // settled by hand: 3.5e38 becomes infinity. Infinities and NaN skip this branch and convert
  // normally.
  if (std::isfinite(fValue) && std::fabs(fValue) > fMax) {
    const float fLimit = std::fabs(fValue) >= fRoundsToInfinity ? std::numeric_limits<float>::infinity()
                                                                : std::numeric_limits<float>::max();
    return std::signbit(fValue) ? -fLimit : fLimit;
  }
  return static_cast<float>(fValue);
}

// Integers convert without a range check but may lose precision: 16777217 becomes 16777216 as a
// float. An oversized floating value turns into infinity, whereas a text reported as out of range
// raises.
template <class F>
F ToReal(const qvJsonValue& oValue, F fDefault, std::string_view sType) {
  switch (oValue.GetKind()) {
    case Kind::Null:
      return fDefault;
    case Kind::Integer:
      return static_cast<F>(*oValue.AsInteger());
    case Kind::UnsignedInteger:
      return static_cast<F>(*oValue.AsUnsignedInteger());
    case Kind::Floating:
      if constexpr (std::is_same_v<F, float>) {
        return NarrowToFloat(*oValue.AsFloating());
      } else {
        return *oValue.AsFloating();
      }
    case Kind::Single:
      return static_cast<F>(*oValue.AsSingle());
    case Kind::Boolean:
      return *oValue.AsBoolean() ? F(1) : F(0);
    case Kind::String: {
      F fValue{};
      Check(qvParseTools::ReadReal(*oValue.AsString(), NumberStyle::Float, fValue), sType);
      return fValue;
    }
    case Kind::List:
    case Kind::Object:
      break;
  }
  RaiseCast(oValue, sType);
}

// Only a is folded to lower case, so b must already be lower case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

// The words are tried first, then a whole number, so "TRUE" and "7" are true and "0" is false. A
// number too large for 64 bits gives the default, like unreadable text.
bool TextToBool(std::string_view sText, bool bDefault) {
  const std::string_view sWord = qvUtf16::TrimWhiteSpace(sText);
  if (EqualsIgnoringAsciiCase(sWord, "true")) return true;
  if (EqualsIgnoringAsciiCase(sWord, "false")) return false;
  std::int64_t nValue = 0;
  if (qvParseTools::ReadInteger(sText, NumberStyle::Integer, nValue) == NumberStatus::Ok) return nValue != 0;
  return bDefault;
}

template <class F>
std::string FormatGeneralAs(F fValue, int nSignificantDigits) {
  // Non-finite values are handled first because std::to_chars would spell them "nan" and "inf". It
  // also ignores the locale, which keeps '.' as the decimal point.
  if (std::isnan(fValue)) return "NaN";
  if (std::isinf(fValue)) return fValue > 0 ? "Infinity" : "-Infinity";
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), fValue, std::chars_format::general,
                                    nSignificantDigits);
  std::string sText(buffer.data(), result.ptr);
  // Only the exponent marker can be an 'e' here, so 1e20 with 15 digits ends up as "1E+20".
  for (char& c : sText)
    if (c == 'e') c = 'E';
  return sText;
}

}  // namespace

// The type of nDefault picks the range: 3000000000 overflows here but fits in ToUInt32.
int qvConvertTools::ToInt32(const qvJsonValue& oValue, int nDefault) { return ToInteger(oValue, nDefault, "an Int32"); }

std::uint32_t qvConvertTools::ToUInt32(const qvJsonValue& oValue, std::uint32_t nDefault) {
  return ToInteger(oValue, nDefault, "a UInt32");
}

float qvConvertTools::ToFloat(const qvJsonValue& oValue, float fDefault) {
  return ToReal(oValue, fDefault, "a Single");
}

double qvConvertTools::ToDouble(const qvJsonValue& oValue, double fDefault) {
  return ToReal(oValue, fDefault, "a Double");
}

bool qvConvertTools::ToBool(const qvJsonValue& oValue, bool bDefault) {
  switch (oValue.GetKind()) {
    case Kind::Integer:
      return *oValue.AsInteger() != 0;
    case Kind::UnsignedInteger:
      return *oValue.AsUnsignedInteger() != 0;
    // Compared without rounding, so 0.5 is true here although ToInt32 makes it 0. NaN is true too.
    case Kind::Floating:
      return *oValue.AsFloating() != 0;
    case Kind::Single:
      return *oValue.AsSingle() != 0;
    case Kind::Boolean:
      return *oValue.AsBoolean();
    case Kind::String:
      return TextToBool(*oValue.AsString(), bDefault);
    default:
      return bDefault;
  }
}

char16_t qvConvertTools::ToChar(const qvJsonValue& oValue, char16_t cDefault) {
  if (const std::int64_t* nCode = oValue.AsInteger())
    return (*nCode >= 0 && *nCode <= 0xFFFF) ? static_cast<char16_t>(*nCode) : cDefault;
  if (const std::string* sText = oValue.AsString()) {
    // Length is counted in UTF-16 units, so a character beyond U+FFFF takes two and gives the
    // default, as does an empty text.
    const std::u16string sUnits = qvUtf16::FromUtf8(*sText);
    return sUnits.size() == 1 ? sUnits.front() : cDefault;
  }
  return cDefault;
}

std::string qvConvertTools::ToString(const qvJsonValue& oValue, std::string sDefault) {
  // The default replaces null only; lists and objects still yield their fixed names.
  std::optional<std::string> sText = ToString(oValue);
  return sText ? std::move(*sText) : std::move(sDefault);
}

std::optional<std::string> qvConvertTools::ToString(const qvJsonValue& oValue) {
  switch (oValue.GetKind()) {
    case Kind::Null:
      return std::nullopt;
    case Kind::String:
      return *oValue.AsString();
    case Kind::Integer:
      return std::to_string(*oValue.AsInteger());
    case Kind::UnsignedInteger:
      return std::to_string(*oValue.AsUnsignedInteger());
    case Kind::Floating:
      // Fifteen digits hide binary rounding noise, so 0.1 + 0.2 reads "0.3", but the text may not
      // parse back to the identical double.
      return FormatGeneral(*oValue.AsFloating(), 15);
    case Kind::Single:
      return FormatGeneral(*oValue.AsSingle(), 7);
    case Kind::Boolean:
      return *oValue.AsBoolean() ? "True" : "False";
    case Kind::List:
      return "qvJsonList";
    case Kind::Object:
      return "qvJsonObject";
  }
  return std::nullopt;
}

// With 3 digits, 1234567 becomes "1.23E+06", since the exponent form starts once the whole part
// needs more digits than allowed.
std::string qvConvertTools::FormatGeneral(double fValue, int nSignificantDigits) {
  return FormatGeneralAs(fValue, nSignificantDigits);
}

std::string qvConvertTools::FormatGeneral(float fValue, int nSignificantDigits) {
  return FormatGeneralAs(fValue, nSignificantDigits);
}
