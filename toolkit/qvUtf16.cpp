/*
 * Converts between UTF-8 bytes, code points and UTF-16 units, putting U+FFFD in place of malformed
 * input instead of failing. Reading UTF-8 rests on DecodeUtf8, which takes an index and advances
 * it by at least one byte, so the loops built on it end. Writing checks the code point again
 * before it is split into bytes or units. The functions keep no state between calls; the bulk
 * conversions write through a raw pointer and then cut the buffer to the length used.
 */
#include "toolkit/qvUtf16.h"

namespace {

bool IsContinuation(std::string_view sText, std::size_t i) {
  return i < sText.size() && (static_cast<unsigned char>(sText[i]) & 0xC0) == 0x80;
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

struct Utf8Form {
  unsigned char lead;  // first byte at least this
  int length;
  char32_t minimum;  // below it the sequence is overlong
};

// Longest form first, because `lead` is only a lower bound: 0xE2 also passes the 0xC0 test and
// would be read as a two-byte lead if that entry came earlier.
constexpr Utf8Form kForms[] = {{0xF0, 4, 0x10000}, {0xE0, 3, 0x800}, {0xC0, 2, 0x80}};

}  // namespace

// `i` must be below the size, as the first byte is read unchecked. For E2 82 AC the lead gives 2,
// then (2 << 6) | 2 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC, and `i` moves by 3. A stray
// continuation byte matches no form and ends at the replacement below.
char32_t qvUtf16::DecodeUtf8(std::string_view sText, std::size_t& i) {
  const unsigned char c = static_cast<unsigned char>(sText[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  for (const Utf8Form& form : kForms) {
    if (c < form.lead) continue;
    // 0xF8 and above pass the 0xF0 test but start no valid sequence.
    if (c >= 0xF8) break;
    char32_t cp = c & (0x3F >> (form.length - 1));
    for (int k = 1; k < form.length; ++k) {
      if (!IsContinuation(sText, i + k)) {
        // Only the lead is skipped, so the byte that broke the sequence is decoded afresh: C3 41
        // gives U+FFFD and then 'A'.
        ++i;
        return kReplacement;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(sText[i + k]) & 0x3F);
    }
    if (cp < form.minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) break;
    i += form.length;
    return cp;
  }
  ++i;
  return kReplacement;
}

void qvUtf16::AppendUtf8(std::string& sOut, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    sOut += static_cast<char>(cp);
  } else if (cp < 0x800) {
    sOut += static_cast<char>(0xC0 | (cp >> 6));
    sOut += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    sOut += static_cast<char>(0xE0 | (cp >> 12));
    sOut += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    sOut += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    sOut += static_cast<char>(0xF0 | (cp >> 18));
    sOut += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    sOut += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    sOut += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void qvUtf16::AppendUnits(std::u16string& sOut, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x10000) {
    sOut += static_cast<char16_t>(cp);
  } else {
    // U+1F600 leaves 0xF600 after the subtraction: the top ten bits, 0x3D, give 0xD83D and the low
    // ten, 0x200, give 0xDE00.
    sOut += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    sOut += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

void qvUtf16::AppendSanitised(std::string& sOut, std::string_view sBytes) {
  std::size_t i = 0;
  while (i < sBytes.size()) {
    std::size_t nRun = i;  // a run of well-formed text is copied at once
    while (nRun < sBytes.size()) {
      if (static_cast<unsigned char>(sBytes[nRun]) < 0x80) {
        ++nRun;
        continue;
      }
      std::size_t next = nRun;
      // A U+FFFD already present in the input decodes to the same value as an error, so its three
      // bytes are compared to keep it within the run.
      if (DecodeUtf8(sBytes, next) == kReplacement && sBytes.substr(nRun, 3) != "\xEF\xBF\xBD") break;
      nRun = next;
    }
    sOut.append(sBytes.substr(i, nRun - i));
    if (nRun == sBytes.size()) return;
    AppendUtf8(sOut, kReplacement);
    // One byte on, the same step DecodeUtf8 takes after an error.
    i = nRun + 1;
  }
}

// Both conversions write straight into a buffer sized for the longest result: texts are read and
// written in bulk by the codecs, and most of them are plain ASCII.
std::u16string qvUtf16::FromUtf8(std::string_view sText) {
  std::u16string sOut(sText.size(), u'\0');  // never more units than bytes
  char16_t* out = sOut.data();
  std::size_t i = 0;
  while (i < sText.size()) {
    const unsigned char c = static_cast<unsigned char>(sText[i]);
    if (c < 0x80) {
      *out++ = c;
      ++i;
      continue;
    }
    const char32_t cp = DecodeUtf8(sText, i);
    if (cp >= 0x10000) {
      *out++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(cp);
    }
  }
  sOut.resize(static_cast<std::size_t>(out - sOut.data()));
  return sOut;
}

std::string qvUtf16::ToUtf8(std::u16string_view sUnits) {
  std::string sOut;
  AppendUtf8(sOut, sUnits);
  return sOut;
}

void qvUtf16::AppendUtf8(std::string& sOut, std::u16string_view sUnits) {
  const std::size_t nStart = sOut.size();
  sOut.resize(nStart + sUnits.size() * 3);  // three bytes per unit at most, a pair makes four
  char* out = sOut.data() + nStart;
  // Takes code points from 0x80 up; ASCII must be written by the caller, since the last byte here
  // is a continuation byte in every case.
  const auto put = [&out](char32_t cp) {
    if (cp < 0x800) {
      *out++ = static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (cp >> 12));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (cp >> 18));
      *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  };
  for (std::size_t i = 0; i < sUnits.size(); ++i) {
    const char32_t unit = sUnits[i];
    if (unit < 0x80) {
      *out++ = static_cast<char>(unit);
    } else if (IsHighSurrogate(unit) && i + 1 < sUnits.size() && IsLowSurrogate(sUnits[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      put(0x10000 + ((unit - 0xD800) << 10) + (sUnits[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      put(kReplacement);
    } else {
      put(unit);
    }
  }
  sOut.resize(static_cast<std::size_t>(out - sOut.data()));
}

std::size_t qvUtf16::CountUnits(std::string_view sText) {
  std::size_t n = 0;
  ForEachUnit(sText, [&](char16_t) { ++n; });
  return n;
}

// Completes IsWhiteSpace, which settles the range up to 0x20 itself; an ordinary space passed here
// gives false.
bool qvUtf16::IsWideWhiteSpace(char32_t c) {
  if (c <= 0xFF) return c == 0x85 || c == 0xA0;
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The result is a view into `sText`, so the caller's buffer must outlive it. For "  a b " begin is
// 2 and end is 5: the inner space stays because `end` moves on at 'b'. A malformed byte counts as
// text, and input of white space alone gives an empty view.
std::string_view qvUtf16::TrimWhiteSpace(std::string_view sText) {
  std::size_t begin = 0;
  std::size_t end = 0;  // just after the last code point that is not white space
  std::size_t i = 0;
  bool bSeenText = false;
  while (i < sText.size()) {
    const std::size_t at = i;
    const char32_t c = DecodeUtf8(sText, i);
    if (IsWhiteSpace(c)) continue;
    if (!bSeenText) begin = at;
    bSeenText = true;
    end = i;
  }
  return bSeenText ? sText.substr(begin, end - begin) : std::string_view();
}
