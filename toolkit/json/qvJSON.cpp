/*
 * Converts JSON text to qvJsonValue trees and back. Reading runs on one cursor: ReadToken
 * classifies what stands there, ParseByToken picks the routine that consumes it, and containers
 * call back into both for their elements. The two steps share a contract on who moves the cursor,
 * so a token must be handed on, not read again. Writing walks the tree by kind and appends to one
 * string. Parser and Serializer objects live for a single call, so nothing carries over between
 * calls.
 */
#include "toolkit/json/qvJSON.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "toolkit/qvUtf16.h"

namespace {

// Deeper containers read as null: a reply of nested brackets must not exhaust the stack.
constexpr int kMaxDepth = 256;

// A word stops before one of these or before white space, so "12]" yields "12" and leaves the
// bracket for the next token.
constexpr std::string_view kWordBreak = "{}[],:\"";

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Valid only for characters that passed IsHexDigit. Setting bit 0x20 folds upper case onto lower:
// 'B' becomes 'b', and 'b' - 'a' + 10 is 11.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The 16-bit units that encode characters above U+FFFF in pairs: the high half comes first, the
// low half second.
bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// True when the conversion used up the whole text. The error is handed back apart from that,
// because from_chars also runs past all the digits of a number that is too large: "whole" and "out
// of range" can hold together, and NumberOfWord needs to tell that case from stray characters.
template <class T>
bool ReadsWhole(std::string_view sText, T& value, std::errc& ec) {
  const auto result = std::from_chars(sText.data(), sText.data() + sText.size(), value);
  ec = result.ec;
  return result.ptr == sText.data() + sText.size();
}

// Never fails. "12" gives an integer and "1.5" a double; "9223372036854775808" is one past the
// signed range and becomes a double. Malformed text gives zero of the type its spelling suggests:
// "12x" is integer 0, "1.5x" is 0.0.
qvJsonValue NumberOfWord(std::string_view sWord) {
  std::errc ec{};
  if (sWord.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t nValue = 0;
    const bool bWhole = ReadsWhole(sWord, nValue, ec);
    if (bWhole && ec == std::errc()) return nValue;
    // Digits beyond 64 bits still make a number: read them as a double.
    if (!(bWhole && ec == std::errc::result_out_of_range)) return std::int64_t{0};
  }
  double fValue = 0;
  // "1e999" is reported as out of range and ends as 0.0. The finite test is needed because
  // from_chars also accepts spellings of infinity and NaN.
  if (ReadsWhole(sWord, fValue, ec) && ec == std::errc() && std::isfinite(fValue)) return fValue;
  return 0.0;
}

}  // namespace

// --- Reading ---------------------------------------------------------------------------------

// Reads the UTF-8 text in place: replies are read whole and often, so no copy of the text is made.
// Character for character it reads as a cursor over 16-bit units would; "\u" escapes give such
// units, and two in a row join into one character.
class qvJSON::Parser {
 public:
  static qvJsonValue Parse(std::string_view sJSON) {
    Parser parser(sJSON);
    return parser.ParseByToken(parser.ReadToken());
  }

 private:
  // NONE stands both for the end of the text and for an unknown word such as "tru"; containers
  // give up on either.
  enum class Token {
    NONE,
    CURLY_OPEN,
    CURLY_CLOSE,
    SQUARED_OPEN,
    SQUARED_CLOSE,
    COLON,
    COMMA,
    STRING,
    NUMBER,
    TRUE,
    FALSE,
    NULL_VALUE
  };

  explicit Parser(std::string_view sJSON) : m_sText(sJSON) {}

  // Entering a container; leaving it again on every path out.
  class DepthScope {
   public:
    explicit DepthScope(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    ~DepthScope() { --m_nDepth; }
    // A copy would lower the depth a second time when destroyed.
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

   private:
    int& m_nDepth;
  };

  // Commas, closing brackets and words are consumed here. Opening brackets, quotes, colons and the
  // first character of a number stay at the cursor, since the code that handles them steps over
  // them itself.
  Token ReadToken() {
    EatWhitespaces();
    if (IsEOF()) return Token::NONE;
    switch (PeekChar()) {
      case '{':
        return Token::CURLY_OPEN;
      case '[':
        return Token::SQUARED_OPEN;
      case '"':
        return Token::STRING;
      case ':':
        return Token::COLON;
      case '}':
        ++m_nPos;
        return Token::CURLY_CLOSE;
      case ']':
        ++m_nPos;
        return Token::SQUARED_CLOSE;
      case ',':
        ++m_nPos;
        return Token::COMMA;
      default:
        break;
    }
    const char c = PeekChar();
    // Tested before ReadWord, which would consume the digits that ParseByToken still has to read.
    if (c == '-' || (c >= '0' && c <= '9')) return Token::NUMBER;
    // At least one character is consumed: white space is already eaten and each word-break
    // character has its own case above.
    const std::string_view sWord = ReadWord();
    if (sWord == "true") return Token::TRUE;
    if (sWord == "false") return Token::FALSE;
    if (sWord == "null") return Token::NULL_VALUE;
    return Token::NONE;
  }

  // Expects the cursor exactly where ReadToken left it for this token. The default covers the null
  // literal and also punctuation in place of a value: in {"a":,"b":1} the comma is consumed as the
  // value of "a", which becomes null, and reading goes on with "b".
  qvJsonValue ParseByToken(Token token) {
    switch (token) {
      case Token::CURLY_OPEN:
        return ParseObject();
      case Token::SQUARED_OPEN:
        return ParseArray();
      case Token::STRING:
        return ParseString();
      case Token::NUMBER:
        return NumberOfWord(ReadWord());
      case Token::TRUE:
        return true;
      case Token::FALSE:
        return false;
      default:
        return nullptr;
    }
  }

  qvJsonValue ParseValue() { return ParseByToken(ReadToken()); }

  // Commas are skipped wherever they stand between members, so {,"a":1,,} holds just "a". Giving
  // up returns null and drops the members read so far; an enclosing container stores that null and
  // carries on from wherever the cursor stopped.
  qvJsonValue ParseObject() {
    // The depth counts the containers already open, so the 256th level is still read and the 257th
    // is skipped.
    if (m_nDepth >= kMaxDepth) return SkipContainer();
    const DepthScope scope(m_nDepth);
    ++m_nPos;
    qvJsonObjectPtr dic = qvMakeJsonObject();
    for (;;) {
      const Token token = ReadToken();
      if (token == Token::COMMA) continue;
      if (token == Token::NONE) return nullptr;
      if (token == Token::CURLY_CLOSE) return dic;
      std::string sName = ParseString();
      if (ReadToken() != Token::COLON) return nullptr;
      // ReadToken leaves the colon at the cursor; without this step ParseValue would see it again
      // and return null.
      ++m_nPos;
      dic->Set(std::move(sName), ParseValue());
    }
  }

  qvJsonValue ParseArray() {
    if (m_nDepth >= kMaxDepth) return SkipContainer();
    const DepthScope scope(m_nDepth);
    ++m_nPos;
    qvJsonListPtr list = qvMakeJsonList();
    for (;;) {
      const Token token = ReadToken();
      switch (token) {
        case Token::COMMA:
          continue;
        case Token::NONE:
        case Token::COLON:
          return nullptr;
        case Token::SQUARED_CLOSE:
          return list;
        default:
          // Passes on the token already read. Reading a new one would lose words such as true,
          // which ReadToken has consumed.
          list->push_back(ParseByToken(token));
      }
    }
  }

  // The opening character is skipped whatever it is.
  std::string ParseString() {
    // Ordinary text is copied in runs up to the next quote or backslash, and escapes are handled
    // one at a time. A string without a closing quote returns what was collected up to the end of
    // the text.
    SkipCharacter();
    std::string sText;
    char16_t cPendingHigh = 0;  // a "\u" high surrogate waiting for its low half
    // Writes U+FFFD for a high half that found no partner. It must run before other text is
    // appended, or the replacement would land after it.
    const auto flushPending = [&] {
      if (cPendingHigh != 0) qvUtf16::AppendUtf8(sText, qvUtf16::kReplacement);
      cPendingHigh = 0;
    };
    while (!IsEOF()) {
      // With no quote or backslash left, find_first_of returns npos, which the minimum turns into
      // the end of the text.
      const std::size_t nStop = std::min(m_sText.find_first_of("\"\\", m_nPos), m_sText.size());
      if (nStop > m_nPos) {
        flushPending();
        qvUtf16::AppendSanitised(sText, m_sText.substr(m_nPos, nStop - m_nPos));
      }
      m_nPos = nStop;
      // The middle test also moves the cursor past the stop character, so the last one asks
      // whether anything follows the backslash.
      if (IsEOF() || m_sText[m_nPos++] == '"' || IsEOF()) break;  // a backslash at the very end ends it
      const char cEscape = m_sText[m_nPos++];
      if (cEscape == 'u') {
        if (const std::optional<char16_t> unit = ReadHexUnit()) {
          AppendUnit(sText, *unit, cPendingHigh);
          continue;
        }
      }
      flushPending();
      AppendEscape(sText, cEscape);
    }
    flushPending();
    return sText;
  }

  static void AppendEscape(std::string& sText, char c) {
    // The two tables are matched by position: 'n' is at index 5 in the first and the line feed at
    // index 5 in the second. A new escape needs an entry at the same place in both.
    static constexpr std::string_view kFrom = "\"/\\bfnrt";
    static constexpr std::string_view kTo = "\"/\\\b\f\n\r\t";
    const std::size_t i = kFrom.find(c);
    if (i != std::string_view::npos) sText += kTo[i];  // any other escape is dropped with its backslash
  }

  // Joins two halves or keeps a high one waiting; 0 means none waits. D83D then DE00 gives 0x10000
  // + (0x3D << 10) + 0x200 = 0x1F600. A second high half turns the first into U+FFFD and waits in
  // its place.
  static void AppendUnit(std::string& sText, char16_t cUnit, char16_t& cPendingHigh) {
    if (cPendingHigh != 0 && IsLowSurrogate(cUnit)) {
      qvUtf16::AppendUtf8(sText, 0x10000 + ((static_cast<char32_t>(cPendingHigh) - 0xD800) << 10) + (cUnit - 0xDC00));
      cPendingHigh = 0;
      return;
    }
    if (cPendingHigh != 0) qvUtf16::AppendUtf8(sText, qvUtf16::kReplacement);
    cPendingHigh = IsHighSurrogate(cUnit) ? cUnit : 0;
    if (cPendingHigh == 0) qvUtf16::AppendUtf8(sText, cUnit);  // a lone low half becomes U+FFFD there
  }

  // Without four hex digits the escape is dropped and what follows reads as ordinary text.
  std::optional<char16_t> ReadHexUnit() {
    if (m_sText.size() - m_nPos < 4) return std::nullopt;
    int nUnit = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = m_sText[m_nPos + i];
      if (!IsHexDigit(c)) return std::nullopt;
      nUnit = nUnit * 16 + HexValue(c);
    }
    // Moved only once all four digits are checked, so a failed read leaves them to be read as
    // text.
    m_nPos += 4;
    return static_cast<char16_t>(nUnit);
  }

  // A container too deep to read: its text is passed over without recursion and it reads as null.
  qvJsonValue SkipContainer() {
    // The cursor stands on the opening bracket, so the first character raises the count to 1.
    // "[[1],2]" counts 1, 2, 1, 0 and stops after the last bracket. Braces and square brackets
    // share one count, and strings are stepped over so that brackets inside them do not change it.
    int nOpen = 0;
    while (!IsEOF()) {
      const char c = m_sText[m_nPos++];
      if (c == '"') {
        SkipStringBody();
      } else if (c == '{' || c == '[') {
        ++nOpen;
      } else if ((c == '}' || c == ']') && --nOpen == 0) {
        break;
      }
    }
    return nullptr;
  }

  void SkipStringBody() {
    while (!IsEOF()) {
      const char c = m_sText[m_nPos++];
      if (c == '"') return;
      // The character after a backslash is skipped unseen, so an escaped quote does not end the
      // string.
      if (c == '\\' && !IsEOF()) ++m_nPos;
    }
  }

  std::string_view ReadWord() {
    const std::size_t nBegin = m_nPos;
    while (!IsEOF() && !IsWordBreak()) SkipCharacter();
    return m_sText.substr(nBegin, m_nPos - nBegin);
  }

  void EatWhitespaces() {
    while (!IsEOF() && WhiteSpaceLength() > 0) m_nPos += WhiteSpaceLength();
  }

  // Bytes of the white-space character at the cursor, 0 when there is none.
  std::size_t WhiteSpaceLength() const {
    const unsigned char c = static_cast<unsigned char>(m_sText[m_nPos]);
    if (c < 0x80) return qvUtf16::IsWhiteSpace(c) ? 1 : 0;
    // DecodeUtf8 advances the index it is given; a copy leaves the cursor alone and the difference
    // is the character's width in bytes.
    std::size_t next = m_nPos;
    return qvUtf16::IsWhiteSpace(qvUtf16::DecodeUtf8(m_sText, next)) ? next - m_nPos : 0;
  }

  bool IsWordBreak() const {
    return kWordBreak.find(m_sText[m_nPos]) != std::string_view::npos || WhiteSpaceLength() > 0;
  }

  // Moves by whole UTF-8 characters, so the next white-space test in ReadWord does not start in
  // the middle of one.
  void SkipCharacter() {
    if (IsEOF()) return;
    if (static_cast<unsigned char>(m_sText[m_nPos]) < 0x80) {
      ++m_nPos;
    } else {
      qvUtf16::DecodeUtf8(m_sText, m_nPos);
    }
  }

  // The index is unchecked: callers test IsEOF first.
  char PeekChar() const { return m_sText[m_nPos]; }
  bool IsEOF() const { return m_nPos >= m_sText.size(); }

  // Only a view: the caller's text must outlive the parser. The values produced hold their own
  // strings.
  std::string_view m_sText;
  std::size_t m_nPos = 0;
  // Containers currently being read; changed only through DepthScope.
  int m_nDepth = 0;
};

qvJsonValue qvJSON::Deserialize(std::string_view sJSON) {
  if (sJSON.empty()) return nullptr;
  return Parser::Parse(sJSON);
}

// --- Writing ---------------------------------------------------------------------------------

class qvJSON::Serializer {
 public:
  static std::string Serialize(const qvJsonValue& obj, bool bPretty) {
    Serializer serializer(bPretty);
    serializer.SerializeValue(obj);
    // The builder is a member, so a plain return would copy it.
    return std::move(serializer.m_builder);
  }

 private:
  explicit Serializer(bool bPretty) : m_bPretty(bPretty) {}

  // The dereferences rely on the kind just tested. The default takes the number kinds.
  void SerializeValue(const qvJsonValue& value) {
    switch (value.GetKind()) {
      case qvJsonValue::Kind::Null:
        m_builder += "null";
        break;
      case qvJsonValue::Kind::String:
        SerializeString(*value.AsString());
        break;
      case qvJsonValue::Kind::Boolean:
        m_builder += *value.AsBoolean() ? "true" : "false";
        break;
      case qvJsonValue::Kind::List:
        SerializeArray(*value.AsList());
        break;
      case qvJsonValue::Kind::Object:
        SerializeObject(*value.AsObject());
        break;
      default:
        SerializeOther(value);
        break;
    }
  }

  // In pretty mode the line feed and tabs come before the brace, so even a top-level object starts
  // with a line feed, and an empty one still spans lines. The tab count goes up after the opening
  // brace and down before the closing one, which lines the two up.
  void SerializeObject(const qvJsonObject& dic) {
    if (m_bPretty) {
      m_builder += '\n';
      AddTabs();
    }
    m_builder += '{';
    if (m_bPretty) {
      m_builder += '\n';
      ++m_nTabs;
    }
    bool bFirst = true;
    for (const auto& [sKey, value] : dic) {
      if (!bFirst) m_builder += ',';
      if (!bFirst && m_bPretty) m_builder += '\n';
      if (m_bPretty) AddTabs();
      bFirst = false;
      SerializeString(sKey);
      m_builder += ':';
      SerializeValue(value);
    }
    if (m_bPretty) {
      m_builder += '\n';
      --m_nTabs;
      AddTabs();
    }
    m_builder += '}';
  }

  // Adds no layout of its own in either mode; objects inside still break lines when pretty.
  void SerializeArray(const qvJsonList& list) {
    m_builder += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) m_builder += ',';
      SerializeValue(list[i]);
    }
    m_builder += ']';
  }

  // Printable ASCII goes as it is, in runs; every other 16-bit unit is escaped.
  void SerializeString(std::string_view sText) {
    m_builder += '"';
    std::size_t i = 0;
    while (i < sText.size()) {
      std::size_t nRun = i;
      while (nRun < sText.size() && IsPlain(sText[nRun])) ++nRun;
      m_builder.append(sText.substr(i, nRun - i));
      if (nRun == sText.size()) break;
      if (static_cast<unsigned char>(sText[nRun]) < 0x80) {
        AppendEscapedUnit(static_cast<char16_t>(sText[nRun]));
        i = nRun + 1;
        continue;
      }
      const char32_t cp = qvUtf16::DecodeUtf8(sText, nRun);
      std::u16string sUnits;
      qvUtf16::AppendUnits(sUnits, cp);
      for (const char16_t unit : sUnits) AppendEscapedUnit(unit);
      i = nRun;
    }
    m_builder += '"';
  }

  // Bytes of multi-byte characters fail whichever way char is signed: they are either negative or
  // above 0x7E.
  static bool IsPlain(char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; }

  void AppendEscapedUnit(char16_t c) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Matched by position with kLetter, so both must change together. The slash is absent and goes
    // out unescaped.
    static constexpr std::u16string_view kShort = u"\"\\\b\t\n\f\r";
    static constexpr std::string_view kLetter = "\"\\btnfr";
    if (const std::size_t n = kShort.find(c); n != std::u16string_view::npos) {
      m_builder += '\\';
      m_builder += kLetter[n];
      return;
    }
    m_builder += "\\u";
    // Takes four bits at a time from the top: 0x00E9 gives 0, 0, e, 9.
    for (int shift = 12; shift >= 0; shift -= 4) m_builder += kHex[(c >> shift) & 0xF];
  }

  void SerializeOther(const qvJsonValue& value) {
    if (const std::int64_t* n = value.AsInteger()) {
      m_builder += std::to_string(*n);
    } else if (const std::uint64_t* u = value.AsUnsignedInteger()) {
      m_builder += std::to_string(*u);
    } else if (const double* f = value.AsFloating()) {
      // Doubles and singles are formatted in their own type: 0.1f is written as 0.1, where
      // widening it to a double first would give 0.10000000149011612.
      m_builder += ExactText(*f);
    } else if (const float* s = value.AsSingle()) {
      m_builder += ExactText(*s);
    }
  }

  // The fewest significant digits that read back as the same value (std::to_chars' shortest
  // form), '.' whatever the C locale. The layout is the general one of the usual precision (15
  // digits, 17 when more are needed; 7 and 9 for 32-bit values): the exponent form, with an
  // upper-case E, a sign and two digits at least, once the decimal exponent reaches that
  // precision or falls below -4.
  template <class F>
  static std::string ExactText(F fValue) {
    if (!std::isfinite(fValue)) return "null";
    constexpr bool bSingle = std::is_same_v<F, float>;
    char buffer[64];
    // Scientific form puts one digit before the point, so its exponent is the decimal exponent the
    // layout rules need. 1234.5 becomes "1.2345e+03", then digits "12345" and exponent 3.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, fValue, std::chars_format::scientific);
    const std::string_view sScientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t nE = sScientific.find('e');
    const bool bNegative = sScientific.front() == '-';
    std::string sDigits;
    for (const char c : sScientific.substr(0, nE))
      if (c >= '0' && c <= '9') sDigits += c;
    int nExponent = 0;
    const std::string_view sExponent = sScientific.substr(nE + 1);
    // from_chars accepts a leading minus but no plus, so the plus is stepped over.
    std::from_chars(sExponent.data() + (sExponent.front() == '+' ? 1 : 0), sExponent.data() + sExponent.size(),
                    nExponent);
    // 1e15 has one digit, so the limit is 15 and it is written as 1E+15. 1234567890123456 has 16
    // digits, so the limit is 17 and it stays in plain form.
    const int nPrecision =
        static_cast<int>(sDigits.size()) <= (bSingle ? 7 : 15) ? (bSingle ? 7 : 15) : (bSingle ? 9 : 17);
    std::string sText = bNegative ? "-" : "";
    if (nExponent >= nPrecision || nExponent < -4) {
      sText += sDigits.substr(0, 1);
      if (sDigits.size() > 1) sText.append(".").append(sDigits, 1);
      const std::string sPower = std::to_string(nExponent < 0 ? -nExponent : nExponent);
      sText += std::string(nExponent < 0 ? "E-" : "E+") + (sPower.size() < 2 ? "0" : "") + sPower;
    } else if (nExponent < 0) {
      // For 0.00012 the exponent is -4: three zeros follow the point, then "12".
      sText.append("0.").append(static_cast<std::size_t>(-nExponent - 1), '0').append(sDigits);
    } else {
      // Digits before the point. 1234.5 has four, giving "1234" and "5"; 1200 has digits "12" and
      // is padded with two zeros. A whole double gets no point, so 5.0 is written as "5" and reads
      // back as an integer.
      const std::size_t nWhole = static_cast<std::size_t>(nExponent) + 1;
      if (sDigits.size() <= nWhole) {
        sText += sDigits + std::string(nWhole - sDigits.size(), '0');
      } else {
        sText.append(sDigits, 0, nWhole).append(".").append(sDigits, nWhole);
      }
    }
    return sText;
  }

  void AddTabs() { m_builder.append(static_cast<std::size_t>(m_nTabs), '\t'); }

  std::string m_builder;
  bool m_bPretty;
  // Grows per open object in pretty mode and stays 0 otherwise.
  int m_nTabs = 0;
};

std::string qvJSON::Serialize(const qvJsonValue& obj, bool bPretty) { return Serializer::Serialize(obj, bPretty); }
