#pragma once

#include <optional>
#include <string>
#include <string_view>

// A cursor over one text. The text is held as UTF-16 units and every position, count and length
// is in those units; what it hands back as text is UTF-8 again.
class qvStringReader {
 public:
  // A missing text logs a warning and reads as an empty one.
  explicit qvStringReader(std::optional<std::string_view> sInput);
  explicit qvStringReader(const char* sInput)
      : qvStringReader(sInput != nullptr ? std::optional<std::string_view>(sInput) : std::nullopt) {}

  int Position() const { return m_nPos; }
  // Any value is stored; reads outside the text then see its end.
  void SetPosition(int nPos) { m_nPos = nPos; }

  // The unit at nPos, or -1 outside the text. Moves nothing.
  int PeekAt(int nPos) const {
    return (nPos >= 0 && nPos < m_nLength) ? static_cast<int>(m_sContent[static_cast<std::size_t>(nPos)]) : -1;
  }
  int Peek() const { return PeekAt(m_nPos); }
  // The next unit and one step on, or -1 at the end.
  int Read() {
    const int c = Peek();
    if (c >= 0) ++m_nPos;
    return c;
  }
  // The next nChars units; raises std::out_of_range when they run past the end.
  std::string Read(int nChars);
  // Up to the next CR or LF; every CR and LF after it is skipped too. Missing at the end.
  std::optional<std::string> ReadLine();
  // Units from nBegin up to nEnd (excluded); raises std::out_of_range outside the text.
  std::string Extract(int nBegin, int nEnd) const;
  void Skip(int nChars);
  // Also true before the start, where reads see the end as well.
  // The whole text, for readers that scan runs of units at once.
  std::u16string_view Units() const { return m_sContent; }
  bool IsEOF() const { return m_nPos >= m_nLength || m_nPos < 0; }
  void Dispose();

 private:
  std::u16string m_sContent;
  int m_nPos = 0;
  int m_nLength = 0;
};
