/*
 * Parses numbers, booleans and enum text, reporting unusable text through a status, an empty
 * optional or the caller's default. Numeric text goes through NumberScanner, which reduces it to a
 * sign, significant digits and a power of ten under the rules of the chosen style. ReadWhole
 * rebuilds an integer magnitude from these parts and ReadRealAs a floating value. The Safe number
 * parsers use the Any style and turn each failure into the default. Enum text is split here, but
 * turning a name into a number is left to the caller's lookup.
 */
#include "toolkit/qvParseTools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "toolkit/qvUtf16.h"

namespace {

using NumberStyle = qvParseTools::NumberStyle;
using NumberStatus = qvParseTools::NumberStatus;

// RulesOf fills these fields by position, so reordering them means changing each of its brace
// lists too.
struct StyleRules {
  bool bParentheses;
  bool bTrailingSign;
  bool bCurrency;
  bool bThousands;
  bool bFraction;
  bool bExponent;
};

constexpr StyleRules RulesOf(NumberStyle eStyle) {
  switch (eStyle) {
    case NumberStyle::Any:
      return {true, true, true, true, true, true};
    case NumberStyle::Float:
      return {false, false, false, true, true, true};
    case NumberStyle::Integer:
      break;
  }
  // Integer ends up here, as does a value outside the enum. Blanks around the number and a leading
  // sign are still accepted, since no rule governs them.
  return {false, false, false, false, false, false};
}

constexpr std::string_view kCurrencySign = "\xC2\xA4";  // U+00A4, the invariant culture's
constexpr std::int64_t kScaleLimit = 1'000'000'000;     // far beyond any double, still no overflow

// digits x 10^nScale, digits without leading or trailing zeros (empty for zero).
struct ScannedNumber {
  bool bNegative = false;
  std::string sDigits;
  std::int64_t nScale = 0;
};

bool IsNumberBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Good for one Scan: the position, the flags and the number build up and are never reset. The sign
// and currency flags span the leading and trailing parts, so each may appear once in the whole
// text.
class NumberScanner {
 public:
  NumberScanner(std::string_view sText, StyleRules rules) : m_sText(sText), m_rules(rules) {}

  std::optional<ScannedNumber> Scan() {
    ReadLeading();
    if (!ReadDigits()) return std::nullopt;
    ReadExponent();
    ReadTrailing();
    // The parts stop at the first character they cannot use, so leftovers are caught here: "12abc"
    // stops at 'a' and is refused, as is "(5" with its parenthesis still open.
    if (m_nPos != m_sText.size() || m_bParenOpen) return std::nullopt;
    Normalise();
    return m_number;
  }

 private:
  // The '\0' given past the end is neither digit, blank nor sign, so the reading loops stop
  // without bounds checks of their own. A real NUL in the text stops them too and is then refused
  // as leftover.
  char At(std::size_t i) const { return i < m_sText.size() ? m_sText[i] : '\0'; }
  bool AtCurrency() const {
    return m_rules.bCurrency && !m_bCurrency && m_sText.substr(m_nPos).starts_with(kCurrencySign);
  }

  void ReadLeading() {
    for (;;) {
      const char c = At(m_nPos);
      // Blanks are allowed before the sign but not after it: " -5" reads, "- 5" does not.
      if (IsNumberBlank(c) && !m_bSign) {
        ++m_nPos;
      } else if ((c == '+' || c == '-') && !m_bSign) {
        m_bSign = true;
        m_number.bNegative = c == '-';
        ++m_nPos;
      } else if (c == '(' && m_rules.bParentheses && !m_bSign) {
        // A parenthesis counts as the sign, so "(5)" is -5 while "(-5)" and "(5)-" are refused.
        m_bSign = m_bParenOpen = m_number.bNegative = true;
        ++m_nPos;
      } else if (AtCurrency()) {
        m_bCurrency = true;
        m_nPos += kCurrencySign.size();
      } else {
        return;
      }
    }
  }

  bool ReadDigits() {
    bool bAny = false;
    // Commas are skipped once a digit has been read, with no check on group sizes: "1,2,3" reads
    // as 123, but ",5" is refused.
    for (char c = At(m_nPos); IsDigit(c) || (c == ',' && m_rules.bThousands && bAny); c = At(++m_nPos)) {
      if (c == ',') continue;
      m_number.sDigits += c;
      bAny = true;
    }
    // Fraction digits join the same digit string and lower the scale, so "1.25" becomes 125 with
    // scale -2. One digit on either side is enough: "5." and ".5" read, "." does not.
    if (m_rules.bFraction && At(m_nPos) == '.') {
      for (char c = At(++m_nPos); IsDigit(c); c = At(++m_nPos)) {
        m_number.sDigits += c;
        --m_number.nScale;
        bAny = true;
      }
    }
    return bAny;
  }

  // An 'e' without digits after it is left for the trailing part, which then refuses it.
  void ReadExponent() {
    const char c = At(m_nPos);
    if (!m_rules.bExponent || (c != 'e' && c != 'E')) return;
    // Looks ahead with its own index, so m_nPos moves only once a digit is found.
    std::size_t i = m_nPos + 1;
    const bool bNegative = At(i) == '-';
    if (At(i) == '-' || At(i) == '+') ++i;
    if (!IsDigit(At(i))) return;
    std::int64_t nExponent = 0;
    // Capping at every step keeps an exponent of any length from overflowing, and the capped value
    // is still extreme enough to settle the outcome.
    for (; IsDigit(At(i)); ++i) nExponent = std::min(nExponent * 10 + (At(i) - '0'), kScaleLimit);
    m_number.nScale += bNegative ? -nExponent : nExponent;
    m_nPos = i;
  }

  void ReadTrailing() {
    for (;;) {
      const char c = At(m_nPos);
      if (IsNumberBlank(c)) {
        ++m_nPos;
      } else if ((c == '+' || c == '-') && m_rules.bTrailingSign && !m_bSign) {
        m_bSign = true;
        m_number.bNegative = c == '-';
        ++m_nPos;
      } else if (c == ')' && m_bParenOpen) {
        m_bParenOpen = false;
        ++m_nPos;
      } else if (AtCurrency()) {
        m_bCurrency = true;
        m_nPos += kCurrencySign.size();
      } else {
        return;
      }
    }
  }

  // Gives each value a single form: "0.050" arrives as digits 0050 with scale -3, loses its
  // leading zeros, then drops one trailing zero and ends as 5 with scale -2. The digit string of a
  // zero becomes empty, and its scale is set to 0.
  void Normalise() {
    std::string& sDigits = m_number.sDigits;
    // For all zeros the search gives npos, which the minimum turns into the full length, so
    // everything is erased.
    const std::size_t nLead = std::min(sDigits.find_first_not_of('0'), sDigits.size());
    sDigits.erase(0, nLead);
    const std::size_t nLast = sDigits.find_last_not_of('0');
    const std::size_t nKeep = nLast == std::string::npos ? 0 : nLast + 1;
    m_number.nScale += static_cast<std::int64_t>(sDigits.size() - nKeep);
    sDigits.resize(nKeep);
    if (sDigits.empty()) m_number.nScale = 0;
  }

  std::string_view m_sText;
  StyleRules m_rules;
  std::size_t m_nPos = 0;
  bool m_bSign = false;
  bool m_bParenOpen = false;
  bool m_bCurrency = false;
  ScannedNumber m_number;
};

std::optional<ScannedNumber> Scan(std::string_view sText, NumberStyle eStyle) {
  return NumberScanner(sText, RulesOf(eStyle)).Scan();
}

std::string_view TrimNumberBlanks(std::string_view sText) {
  while (!sText.empty() && IsNumberBlank(sText.front())) sText.remove_prefix(1);
  while (!sText.empty() && IsNumberBlank(sText.back())) sText.remove_suffix(1);
  return sText;
}

// Matches exact spelling, case included, after trimming blanks; the style plays no part, so these
// words are accepted under each style.
template <class F>
std::optional<F> SpecialValue(std::string_view sText) {
  const std::string_view sWord = TrimNumberBlanks(sText);
  if (sWord == "NaN") return std::numeric_limits<F>::quiet_NaN();
  if (sWord == "Infinity") return std::numeric_limits<F>::infinity();
  if (sWord == "-Infinity") return -std::numeric_limits<F>::infinity();
  return std::nullopt;
}

template <class F>
NumberStatus ReadRealAs(std::string_view sText, NumberStyle eStyle, F& fValue) {
  if (const std::optional<F> special = SpecialValue<F>(sText)) {
    fValue = *special;
    return NumberStatus::Ok;
  }
  const std::optional<ScannedNumber> number = Scan(sText, eStyle);
  if (!number) return NumberStatus::Unreadable;
  const F fSign = number->bNegative ? F(-1) : F(1);
  if (number->sDigits.empty()) {
    // Multiplying keeps the sign of zero, so "-0" reads as negative zero.
    fValue = fSign * F(0);
    return NumberStatus::Ok;
  }
  // std::from_chars accepts no plus sign, blanks or commas, so it gets a rebuilt form such as
  // "125e-2". It parses straight into F, which spares a float from being rounded first as a
  // double.
  const std::string sForm = number->sDigits + "e" + std::to_string(number->nScale);
  F fMagnitude{};
  const auto [ptr, ec] = std::from_chars(sForm.data(), sForm.data() + sForm.size(), fMagnitude);
  // The same error code covers both extremes, so digit count plus scale tells them apart: 1e400
  // gives 1 + 400 = 401 and is too large, 1e-400 gives -399 and becomes zero.
  if (ec == std::errc::result_out_of_range) {
    // Too small reads as zero; too large is outside the type.
    if (static_cast<std::int64_t>(number->sDigits.size()) + number->nScale > 0) return NumberStatus::OutOfRange;
    fMagnitude = F(0);
  } else if (ec != std::errc() || ptr != sForm.data() + sForm.size() || !std::isfinite(fMagnitude)) {
    return NumberStatus::OutOfRange;
  }
  fValue = fSign * fMagnitude;
  return NumberStatus::Ok;
}

template <class T>
T ParseIntegerSafe(std::string_view sValue, T nDefault) {
  T nValue{};
  return qvParseTools::ReadInteger(sValue, NumberStyle::Any, nValue) == NumberStatus::Ok ? nValue : nDefault;
}

template <class F>
F ParseRealSafe(std::string_view sValue, F fDefault) {
  F fValue{};
  return qvParseTools::ReadReal(sValue, NumberStyle::Any, fValue) == NumberStatus::Ok ? fValue : fDefault;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The text must not be empty, as front() is read at once; ParseEnumText ensures this. The plus is
// removed because std::from_chars accepts only a minus. Trailing characters or a value beyond 64
// bits give nullopt.
std::optional<std::int64_t> ParseEnumNumber(std::string_view sText) {
  if (sText.front() == '+') sText.remove_prefix(1);
  std::int64_t nValue = 0;
  const auto [ptr, ec] = std::from_chars(sText.data(), sText.data() + sText.size(), nValue);
  if (ec != std::errc() || ptr != sText.data() + sText.size()) return std::nullopt;
  return nValue;
}

}  // namespace

// Sign and magnitude are returned apart, so the full unsigned 64-bit range fits, and "-0" gives
// bNegative with magnitude 0. Use the outputs only on Ok: unreadable text can leave them
// untouched, and an overflow leaves a wrapped magnitude. "1.0" counts as whole under a style with
// fractions, "1.5" does not.
NumberStatus qvParseTools::ReadWhole(std::string_view sText, NumberStyle eStyle, bool& bNegative,
                                     std::uint64_t& nMagnitude) {
  const std::optional<ScannedNumber> number = Scan(sText, eStyle);
  if (!number) return NumberStatus::Unreadable;
  bNegative = number->bNegative;
  nMagnitude = 0;
  if (number->sDigits.empty()) return NumberStatus::Ok;
  if (number->nScale < 0) return NumberStatus::Unreadable;  // trailing zeros are gone: not whole
  // The largest 64-bit value has 20 digits. Refusing longer numbers here also bounds the
  // zero-appending loop below, which an exponent at the cap would otherwise run a billion times.
  if (static_cast<std::int64_t>(number->sDigits.size()) + number->nScale > 20) return NumberStatus::OutOfRange;
  const auto accumulate = [&nMagnitude](unsigned nDigit) {
    return !__builtin_mul_overflow(nMagnitude, 10u, &nMagnitude) &&
           !__builtin_add_overflow(nMagnitude, nDigit, &nMagnitude);
  };
  for (const char c : number->sDigits)
    if (!accumulate(static_cast<unsigned>(c - '0'))) return NumberStatus::OutOfRange;
  // Applies the power of ten by appending zeros: "12e2" goes from 12 to 120 to 1200.
  for (std::int64_t i = 0; i < number->nScale; ++i)
    if (!accumulate(0)) return NumberStatus::OutOfRange;
  return NumberStatus::Ok;
}

NumberStatus qvParseTools::ReadReal(std::string_view sText, NumberStyle eStyle, double& fValue) {
  return ReadRealAs(sText, eStyle, fValue);
}

NumberStatus qvParseTools::ReadReal(std::string_view sText, NumberStyle eStyle, float& fValue) {
  return ReadRealAs(sText, eStyle, fValue);
}

int qvParseTools::ParseIntSafe(std::string_view sValue, int nDefault) { return ParseIntegerSafe(sValue, nDefault); }

std::uint32_t qvParseTools::ParseUIntSafe(std::string_view sValue, std::uint32_t nDefault) {
  return ParseIntegerSafe(sValue, nDefault);
}

std::int64_t qvParseTools::ParseLongSafe(std::string_view sValue, std::int64_t nDefault) {
  return ParseIntegerSafe(sValue, nDefault);
}

float qvParseTools::ParseFloatSafe(std::string_view sValue, float fDefault) { return ParseRealSafe(sValue, fDefault); }

double qvParseTools::ParseDoubleSafe(std::string_view sValue, double fDefault) {
  return ParseRealSafe(sValue, fDefault);
}

// Only these two words count, in any ASCII case and with white space around them; "1" or an empty
// text gives the default.
bool qvParseTools::ParseBoolSafe(std::string_view sValue, bool bDefault) {
  const std::string_view sWord = qvUtf16::TrimWhiteSpace(sValue);
  if (EqualsIgnoringAsciiCase(sWord, "true")) return true;
  if (EqualsIgnoringAsciiCase(sWord, "false")) return false;
  return bDefault;
}

// Accepts either one number or a comma-separated list of names, and the second field of the result
// is true for a number. A single name that lookup does not know fails the whole text.
std::optional<qvParseTools::EnumText> qvParseTools::ParseEnumText(std::string_view sEnum, NameLookup lookup) {
  const std::string_view sText = qvUtf16::TrimWhiteSpace(sEnum);
  if (sText.empty()) return std::nullopt;
  const char cFirst = sText.front();
  // A leading digit or sign commits to a number: "3D" or "1,2" fails without its parts being tried
  // as names.
  if (IsDigit(cFirst) || cFirst == '-' || cFirst == '+') {
    const std::optional<std::int64_t> nValue = ParseEnumNumber(sText);
    if (!nValue) return std::nullopt;
    return EnumText{*nValue, true};
  }
  std::int64_t nCombined = 0;
  // The <= lets a trailing comma produce one last empty name, which goes to lookup like the
  // others. After the final piece nBegin is size + 1, which ends the loop.
  for (std::size_t nBegin = 0; nBegin <= sText.size();) {
    const std::size_t nComma = std::min(sText.find(',', nBegin), sText.size());
    const std::optional<std::int64_t> nValue = lookup(qvUtf16::TrimWhiteSpace(sText.substr(nBegin, nComma - nBegin)));
    if (!nValue) return std::nullopt;
    // Names combine bitwise, so "A, B" with values 1 and 4 gives 5.
    nCombined |= *nValue;
    nBegin = nComma + 1;
  }
  return EnumText{nCombined, false};
}
