// Composite formatting as the game's assertions use it: "{index[,alignment][:format]}" items
// with the standard numeric formats of the invariant culture.
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/qvTools.h"

namespace {

using Argument = qvTools::FormatArgument;
using Kind = Argument::Kind;

// Bounds item indexes as well as alignment widths.
constexpr int kMaxAlignment = 999999;
constexpr int kMaxPrecision = 99;

// Both helpers throw the same type, so callers can tell them apart only by message: this one is
// for the layout of an item, the next for its format letter and precision.
[[noreturn]] void RaiseFormat() { throw std::invalid_argument("Input string was not in a correct format."); }
[[noreturn]] void RaiseSpecifier() { throw std::invalid_argument("Format specifier was invalid."); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from `i` on, as a number of at most `nMax`; advances `i`. False when there is none or it
// is larger.
bool ReadNumber(std::string_view sText, std::size_t& i, int nMax, int& nValue) {
  const std::size_t nStart = i;
  nValue = 0;
  for (; i < sText.size() && IsDigit(sText[i]); ++i) {
    nValue = nValue * 10 + (sText[i] - '0');
    // Checked after each digit, so the largest interim value is 10 * 999999 + 9 = 9999999, which
    // fits in an int.
    if (nValue > nMax) return false;
  }
  return i > nStart;
}

void SkipBlanks(std::string_view sText, std::size_t& i) {
  while (i < sText.size() && sText[i] == ' ') ++i;
}

std::string Chars(double fValue, std::chars_format eFormat, int nPrecision) {
  // The largest double has 309 digits before the point; with a sign, the point and 99 decimals
  // that makes 410 characters, so the buffer holds the longest fixed text.
  std::array<char, 512> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), fValue, eFormat, nPrecision);
  return std::string(buffer.data(), result.ptr);
}

bool IsInteger(const Argument& value) { return value.eKind == Kind::Signed || value.eKind == Kind::Unsigned; }
bool IsNegative(const Argument& value) { return value.eKind == Kind::Signed && value.nSigned < 0; }

// Negation happens in unsigned arithmetic, which wraps: -5 becomes 2^64 - 5, and 0 minus that is
// 5. The smallest 64-bit integer gives 2^63, where negating it as a signed value would overflow.
std::uint64_t Magnitude(const Argument& value) {
  if (value.eKind == Kind::Unsigned) return value.nUnsigned;
  return IsNegative(value) ? 0 - static_cast<std::uint64_t>(value.nSigned) : static_cast<std::uint64_t>(value.nSigned);
}

// Integers beyond 2^53 may be rounded here, so the exact formats work from Magnitude instead.
double AsReal(const Argument& value) {
  if (value.eKind == Kind::Real) return value.fReal;
  return IsNegative(value) ? static_cast<double>(value.nSigned) : static_cast<double>(Magnitude(value));
}

// The size is compared as an int because nMinDigits is -1 when no precision was given; as an
// unsigned number that would be huge. Signs must be added by the caller afterwards, or the zeros
// would land in front of them.
std::string PadZeros(std::string sDigits, int nMinDigits) {
  if (static_cast<int>(sDigits.size()) < nMinDigits) sDigits.insert(0, nMinDigits - sDigits.size(), '0');
  return sDigits;
}

// Fixed-point with nDecimals decimals; integers exactly, whatever their size.
std::string Fixed(const Argument& value, int nDecimals) {
  if (!IsInteger(value)) return Chars(value.fReal, std::chars_format::fixed, nDecimals);
  std::string sText = std::string(IsNegative(value) ? "-" : "").append(std::to_string(Magnitude(value)));
  if (nDecimals > 0) sText.append(".").append(static_cast<std::size_t>(nDecimals), '0');
  return sText;
}

// Commas go in from right to left, so the positions still to come don't shift. "-1234567.00" has
// its point at 8: a comma at 5 gives "-1234,567.00", the next at 2 gives "-1,234,567.00". Counting
// from nStart keeps a comma from following the sign, as in "-123".
std::string Grouped(std::string sFixed) {
  const std::size_t nStart = sFixed.front() == '-' ? 1 : 0;
  // find returns npos when there are no decimals; the minimum then takes the end of the text as
  // the point.
  const std::size_t nPoint = std::min(sFixed.find('.'), sFixed.size());
  for (std::size_t nAt = nPoint; nAt > nStart + 3; nAt -= 3) sFixed.insert(nAt - 3, 1, ',');
  return sFixed;
}

// "1.234500E+003": the mantissa with nDecimals decimals, the exponent with a sign and 3 digits.
std::string Exponent(double fValue, int nDecimals, char cE) {
  // to_chars writes the exponent as 'e', a sign and at least two digits: 1234.5 with 6 decimals
  // gives "1.234500e+03". The sign is therefore at nE + 1 and the digits "03" start at nE + 2.
  std::string sText = Chars(fValue, std::chars_format::scientific, nDecimals);
  const std::size_t nE = sText.find('e');
  const std::string sPower = sText.substr(nE + 2);
  return sText.substr(0, nE) + cE + sText[nE + 1] + PadZeros(sPower, 3);
}

std::string General(const Argument& value, int nPrecision, char cE) {
  // "G" and "G0" use the text the argument already carries. Other precisions count significant
  // digits: 1234567 with 3 gives "1.23E+06".
  if (nPrecision == 0) return value.sText;
  std::string sText = Chars(AsReal(value), std::chars_format::general, nPrecision);
  for (char& c : sText)
    if (c == 'e') c = cE;
  return sText;
}

std::string Hexadecimal(const Argument& value, int nMinDigits, bool bUpper) {
  std::uint64_t nBits = value.eKind == Kind::Unsigned ? value.nUnsigned : static_cast<std::uint64_t>(value.nSigned);
  // Cuts the sign extension down to the argument's own width: -1 in 32 bits prints as 8 digits,
  // not 16. A width of 64 is left out because shifting a 64-bit value by 64 is undefined.
  if (value.nBits < 64) nBits &= (std::uint64_t{1} << value.nBits) - 1;
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), nBits, 16);
  std::string sDigits(buffer.data(), result.ptr);
  if (bUpper)
    for (char& c : sDigits)
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return PadZeros(sDigits, nMinDigits);
}

// A number written with one standard numeric format; texts and booleans keep their text.
std::string Formatted(const Argument& value, std::string_view sFormat) {
  // A text argument returns before its format is parsed, so no format can raise an error for it.
  if (sFormat.empty() || value.eKind == Kind::Text) return value.sText;
  const char cLetter = sFormat.front();
  const char cUpper = static_cast<char>(cLetter >= 'a' && cLetter <= 'z' ? cLetter - 'a' + 'A' : cLetter);
  std::size_t i = 1;
  // -1 stands for no precision, which lets "F" default to 2 decimals while "F0" asks for none.
  int nPrecision = -1;
  if (i < sFormat.size() && !ReadNumber(sFormat, i, kMaxPrecision, nPrecision)) RaiseSpecifier();
  if (i != sFormat.size()) RaiseSpecifier();
  // Infinities and NaN have no digits to lay out. The format's syntax has been checked by now, but
  // its letter hasn't.
  if (value.eKind == Kind::Real && !std::isfinite(value.fReal)) return value.sText;
  switch (cUpper) {
    case 'D':
      if (!IsInteger(value)) RaiseSpecifier();
      // Padding applies to the digits alone, so -7 with "D3" gives "-007".
      return std::string(IsNegative(value) ? "-" : "").append(PadZeros(std::to_string(Magnitude(value)), nPrecision));
    case 'X':
      if (!IsInteger(value)) RaiseSpecifier();
      return Hexadecimal(value, nPrecision, cLetter == 'X');
    case 'F':
      return Fixed(value, nPrecision < 0 ? 2 : nPrecision);
    case 'N':
      return Grouped(Fixed(value, nPrecision < 0 ? 2 : nPrecision));
    case 'E':
      return Exponent(AsReal(value), nPrecision < 0 ? 6 : nPrecision, cLetter);
    case 'G':
      return General(value, nPrecision < 0 ? 0 : nPrecision, cLetter == 'G' ? 'E' : 'e');
    default:
      RaiseSpecifier();
  }
}

// A positive alignment pads on the left, a negative one on the right, and longer text is never
// cut. Width is counted in bytes, so a multi-byte character takes up more than one column.
std::string Aligned(std::string sText, int nAlignment) {
  const std::size_t nWidth = static_cast<std::size_t>(nAlignment < 0 ? -nAlignment : nAlignment);
  if (sText.size() >= nWidth) return sText;
  const std::string sPad(nWidth - sText.size(), ' ');
  return nAlignment < 0 ? sText + sPad : sPad + sText;
}

}  // namespace

// Copies plain characters and replaces each item in one pass; an item leaves i on its closing
// brace, which the loop's own step then passes. "{0,6:F1}" with 2.5 gives "2.5" behind three
// spaces.
std::string qvTools::FormatComposite(std::string_view sFormat, std::span<const FormatArgument> vArguments) {
  std::string text;
  for (std::size_t i = 0; i < sFormat.size(); ++i) {
    const char c = sFormat[i];
    // Doubled braces must be tested before single ones: "{{0}}" then yields the literal "{0}" and
    // reads no argument.
    if ((c == '{' || c == '}') && i + 1 < sFormat.size() && sFormat[i + 1] == c) {
      text += c;
      ++i;
      continue;
    }
    if (c == '}') RaiseFormat();
    if (c != '{') {
      text += c;
      continue;
    }
    // {index[,alignment][:format]}
    ++i;
    int nIndex = 0;
    if (!ReadNumber(sFormat, i, kMaxAlignment, nIndex)) RaiseFormat();
    SkipBlanks(sFormat, i);
    int nAlignment = 0;
    if (i < sFormat.size() && sFormat[i] == ',') {
      ++i;
      SkipBlanks(sFormat, i);
      // ReadNumber accepts digits only, so the minus sign is taken off first and applied
      // afterwards.
      const bool bLeft = i < sFormat.size() && sFormat[i] == '-';
      if (bLeft) ++i;
      if (!ReadNumber(sFormat, i, kMaxAlignment, nAlignment)) RaiseFormat();
      if (bLeft) nAlignment = -nAlignment;
      SkipBlanks(sFormat, i);
    }
    std::string_view sItemFormat;
    if (i < sFormat.size() && sFormat[i] == ':') {
      // Either brace ends the format text; if it is an opening one, the check for '}' below
      // rejects the item.
      const std::size_t nStart = ++i;
      while (i < sFormat.size() && sFormat[i] != '}' && sFormat[i] != '{') ++i;
      sItemFormat = sFormat.substr(nStart, i - nStart);
    }
    if (i >= sFormat.size() || sFormat[i] != '}') RaiseFormat();
    if (static_cast<std::size_t>(nIndex) >= vArguments.size()) RaiseFormat();
    text += Aligned(Formatted(vArguments[static_cast<std::size_t>(nIndex)], sItemFormat), nAlignment);
  }
  return text;
}

std::string qvTools::FormatComposite(std::string_view sFormat, std::span<const std::string> vArguments) {
  std::vector<FormatArgument> values;
  // The wrapped values must live until the call returns, since the other overload only views them
  // through a span.
  values.reserve(vArguments.size());
  for (const std::string& sText : vArguments) values.push_back({sText});
  return FormatComposite(sFormat, values);
}
