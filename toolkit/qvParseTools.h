#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "toolkit/qvEnumTraits.h"

// Text to plain values in the invariant culture. Never fails: any failure gives the caller's
// default. Numbers may carry surrounding blanks, one sign before or after, parentheses for a
// negative value, ',' group separators in the integral part, a '.' fraction, an exponent and the
// currency sign; integer targets take a fraction or exponent only when the value is whole.
class qvParseTools {
 public:
  qvParseTools() = delete;

  static int ParseIntSafe(std::string_view sValue, int nDefault);
  static std::uint32_t ParseUIntSafe(std::string_view sValue, std::uint32_t nDefault);
  static std::int64_t ParseLongSafe(std::string_view sValue, std::int64_t nDefault);
  // Also "NaN", "Infinity" and "-Infinity"; a finite value outside the type's range fails.
  static float ParseFloatSafe(std::string_view sValue, float fDefault);
  static double ParseDoubleSafe(std::string_view sValue, double fDefault);
  // "True" or "False" in any case, blanks around ignored.
  static bool ParseBoolSafe(std::string_view sValue, bool bDefault);

  // One member name, or several joined by ',' combined as bits (exact case, blanks ignored), or a
  // number that some member has.
  template <qvReflectedEnum T>
  static T ParseEnumSafe(std::string_view sEnum, T eDefault) {
    T eResult{};
    return TryParseEnum(sEnum, eResult) ? eResult : eDefault;
  }
  // On failure eResult becomes the value 0.
  template <qvReflectedEnum T>
  static bool TryParseEnum(std::string_view sEnum, T& eResult) {
    const std::optional<EnumText> text =
        ParseEnumText(sEnum, [](std::string_view sName) -> std::optional<std::int64_t> {
          const std::optional<T> member = qvEnumFromName<T>(sName);
          if (!member) return std::nullopt;
          return qvEnumToInteger(*member);
        });
    // A number must be some member's value, so it can never index past an enum-sized table.
    const bool bFound = text && (!text->bIsNumber || qvEnumIsDefined<T>(text->nValue));
    eResult = static_cast<T>(bFound ? static_cast<std::underlying_type_t<T>>(text->nValue) : 0);
    return bFound;
  }

  // --- The number reader, shared with qvConvertTools ----------------------------------------
  // Any: every form above. Integer: blanks and a leading sign around digits. Float: Integer plus
  // ',' groups, a '.' fraction and an exponent.
  enum class NumberStyle { Any, Integer, Float };
  enum class NumberStatus { Ok, Unreadable, OutOfRange };

  // Not whole is Unreadable.
  template <std::integral T>
  static NumberStatus ReadInteger(std::string_view sText, NumberStyle eStyle, T& nValue) {
    bool bNegative = false;
    std::uint64_t nMagnitude = 0;
    const NumberStatus eStatus = ReadWhole(sText, eStyle, bNegative, nMagnitude);
    if (eStatus != NumberStatus::Ok) return eStatus;
    constexpr auto nMax = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (!bNegative || nMagnitude == 0) {
      if (nMagnitude > nMax) return NumberStatus::OutOfRange;
      nValue = static_cast<T>(nMagnitude);
      return NumberStatus::Ok;
    }
    if constexpr (std::is_unsigned_v<T>) {
      return NumberStatus::OutOfRange;
    } else {
      if (nMagnitude > nMax + 1) return NumberStatus::OutOfRange;
      nValue = static_cast<T>(-static_cast<std::int64_t>(nMagnitude - 1) - 1);
      return NumberStatus::Ok;
    }
  }
  // "NaN", "Infinity" and "-Infinity" are read; other values beyond the type's range are not.
  static NumberStatus ReadReal(std::string_view sText, NumberStyle eStyle, double& fValue);
  static NumberStatus ReadReal(std::string_view sText, NumberStyle eStyle, float& fValue);

 private:
  static NumberStatus ReadWhole(std::string_view sText, NumberStyle eStyle, bool& bNegative, std::uint64_t& nMagnitude);

  struct EnumText {
    std::int64_t nValue;
    bool bIsNumber;
  };
  using NameLookup = std::optional<std::int64_t> (*)(std::string_view);
  static std::optional<EnumText> ParseEnumText(std::string_view sEnum, NameLookup lookup);
};
