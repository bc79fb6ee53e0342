/*
 * Converts flag words, durations and numbers to or from text, next to a clock query, an assertion
 * and an in-place replacement. Nothing is stored between calls, and only the clock query needs the
 * engine context. Durations are whole seconds, split by division and remainder and then padded by
 * a shared helper.
 */
#include <array>
#include <charconv>
#include <stdexcept>
#include <string>

#include "engine/Context.h"
#include "toolkit/qvTools.h"

namespace {

struct BoolWord {
  std::string_view sWord;
  bool bValue;
};

// Entries must be in upper case, because only the input is converted before the comparison.
constexpr BoolWord kBoolWords[] = {{"TRUE", true},   {"YES", true}, {"ON", true},   {"1", true}, {"-1", true},
                                   {"FALSE", false}, {"NO", false}, {"OFF", false}, {"0", false}};

// The words are ASCII and the device culture is invariant: ASCII upper-casing is the whole rule.
bool EqualsUpperCased(std::string_view sText, std::string_view sUpperWord) {
  // Lengths must agree exactly, so a word with a blank around it isn't recognised and ReadBool
  // returns its default.
  if (sText.size() != sUpperWord.size()) return false;
  for (std::size_t i = 0; i < sText.size(); ++i) {
    const char c = sText[i];
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != sUpperWord[i]) return false;
  }
  return true;
}

// Pads but never cuts: with two digits, 5 becomes "05" and 123 stays "123".
std::string Decimal(std::uint32_t nValue, int nMinDigits) {
  std::string text = std::to_string(nValue);
  if (static_cast<int>(text.size()) < nMinDigits) text.insert(0, nMinDigits - text.size(), '0');
  return text;
}

// Without a precision, to_chars writes the fewest digits that read back to the same value of that
// type. Keeping float apart from double matters: 0.1f gives "0.1", but widened to double it would
// give "0.10000000149011612".
template <class F>
std::string ShortestText(F fValue) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), fValue);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

bool qvTools::ReadBool(std::string_view sValue, bool bDefault) {
  for (const BoolWord& word : kBoolWords)
    if (EqualsUpperCased(sValue, word.sWord)) return word.bValue;
  return bDefault;
}

std::uint32_t qvTools::GetTimeSinceUnixEpoch(bool bLocal) {
  const engine::Time& time = engine::Context::Require().time();
  return bLocal ? static_cast<std::uint32_t>(time.LocalNowSeconds()) : time.UtcNowSeconds();
}

// Each remainder drops the larger units before dividing: 90061 seconds come out as 1 day, 1 hour,
// 1 minute and 1 second.
void qvTools::ConvertTime(std::uint32_t nTimeInSeconds, std::uint32_t& nDays, std::uint32_t& nHours,
                          std::uint32_t& nMinutes, std::uint32_t& nSeconds) {
  nDays = nTimeInSeconds / 86400;
  nHours = nTimeInSeconds % 86400 / 3600;
  nMinutes = nTimeInSeconds % 3600 / 60;
  nSeconds = nTimeInSeconds % 60;
}

// Hours run on past a day, so 90000 gives "25:00:00". Only the first field goes unpadded: 125 with
// the hour trimmed gives "2:05", or "2" without seconds.
std::string qvTools::TimeToString(std::uint32_t nTime, bool bTrimHour, bool bSeconds) {
  const std::uint32_t fields[] = {nTime / 3600, nTime / 60 % 60, nTime % 60};
  const std::size_t nFirst = (nTime < 3600 && bTrimHour) ? 1 : 0;
  const std::size_t nLast = bSeconds ? 2 : 1;
  std::string text = Decimal(fields[nFirst], 1);
  for (std::size_t i = nFirst + 1; i <= nLast; ++i) text.append(":").append(Decimal(fields[i], 2));
  return text;
}

std::string qvTools::TimeToStringWithDay(std::uint32_t nTime, std::string_view sDay, std::string_view sHours,
                                         std::string_view sMinute, std::string_view sSecond, bool bSeconds) {
  enum { kDays, kHours, kMinutes, kSeconds };
  const std::uint32_t values[] = {nTime / 86400, nTime / 3600 % 24, nTime / 60 % 60, nTime % 60};
  const std::string_view words[] = {sDay, sHours, sMinute, sSecond};

  // Starts at the largest unit in use. Minutes are the fallback, so without seconds a time of 30
  // still shows "00" and the minute word.
  std::size_t nFirst = kMinutes;
  if (nTime >= 86400) {
    nFirst = kDays;
  } else if (values[kHours] > 0) {
    nFirst = kHours;
  } else if (bSeconds && values[kMinutes] == 0) {
    nFirst = kSeconds;
  }
  const std::size_t nLast = bSeconds ? kSeconds : kMinutes;

  std::string text;
  for (std::size_t i = nFirst; i <= nLast; ++i) {
    if (i > nFirst) text += (i == kHours && !bSeconds) ? "  " : " ";  // the day line without seconds has two
    // Days are unpadded, the other units take two digits: 90061 with "d", "h", "m" and "s" gives
    // "1d 01h 01m 01s".
    text += Decimal(values[i], i == kDays ? 1 : 2);
    text += words[i];
  }
  return text;
}

void qvTools::Assert(bool bToEvaluate, std::string_view sMessage) {
  if (!bToEvaluate) throw std::runtime_error("ASSERT: " + std::string(sMessage));
}

std::string qvTools::FormatNumber(float fValue) { return ShortestText(fValue); }
std::string qvTools::FormatNumber(double fValue) { return ShortestText(fValue); }

void qvTools::ReplaceAll(std::string& sText, std::string_view sFrom, std::string_view sTo) {
  // An empty search text would match at each position, and the loop would not end.
  if (sFrom.empty()) return;
  // The search resumes behind the inserted text, so replacing "a" with "aa" in "aba" gives "aabaa"
  // and stops.
  for (std::size_t nAt = sText.find(sFrom); nAt != std::string::npos; nAt = sText.find(sFrom, nAt + sTo.size()))
    sText.replace(nAt, sFrom.size(), sTo);
}
