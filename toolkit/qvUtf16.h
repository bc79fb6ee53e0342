#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Texts are UTF-8; a few formats count or escape 16-bit units (XML positions, JSON "\u"). These
// helpers convert and iterate in those units. Bytes that are not UTF-8 and lone surrogates both
// become U+FFFD, so every conversion gives well-formed text.
class qvUtf16 {
 public:
  qvUtf16() = delete;

  static constexpr char32_t kReplacement = 0xFFFD;

  // The code point at `i`, moving `i` past it; an invalid sequence gives U+FFFD and moves one byte.
  static char32_t DecodeUtf8(std::string_view sText, std::size_t& i);
  static void AppendUtf8(std::string& sOut, char32_t cCodePoint);
  static void AppendUnits(std::u16string& sOut, char32_t cCodePoint);

  // Appends the bytes as they are when they are UTF-8, else with U+FFFD for each bad sequence.
  static void AppendSanitised(std::string& sOut, std::string_view sBytes);

  static std::u16string FromUtf8(std::string_view sText);
  // Pairs of surrogates join into one code point.
  static std::string ToUtf8(std::u16string_view sUnits);
  static void AppendUtf8(std::string& sOut, std::u16string_view sUnits);
  static std::size_t CountUnits(std::string_view sText);

  // Calls f(char16_t) for each unit of the text, surrogate pairs as two calls.
  template <class F>
  static void ForEachUnit(std::string_view sText, F&& f) {
    std::size_t i = 0;
    while (i < sText.size()) {
      const unsigned char c = static_cast<unsigned char>(sText[i]);
      if (c < 0x80) {
        f(static_cast<char16_t>(c));
        ++i;
        continue;
      }
      const char32_t cp = DecodeUtf8(sText, i);
      if (cp >= 0x10000) {
        f(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        f(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        f(static_cast<char16_t>(cp));
      }
    }
  }

  // Unicode white space, as the platform's character test knows it.
  static bool IsWhiteSpace(char32_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    return c >= 0x85 && IsWideWhiteSpace(c);
  }
  static std::string_view TrimWhiteSpace(std::string_view sText);

 private:
  static bool IsWideWhiteSpace(char32_t c);
};
