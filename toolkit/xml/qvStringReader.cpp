/*
 * Holds the text as UTF-16 units and moves one int position over it. Reading methods slice through
 * Extract, which checks the range and converts back to UTF-8, while peeks answer -1 outside the
 * text.
 */
#include "toolkit/xml/qvStringReader.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/Log.h"
#include "toolkit/qvUtf16.h"

namespace {

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

}  // namespace

qvStringReader::qvStringReader(std::optional<std::string_view> sInput) {
  if (!sInput) {
    engine::LogWarning("qvStringReader created with null string");
    return;
  }
  m_sContent = qvUtf16::FromUtf8(*sInput);
  if (m_sContent.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("qvStringReader: text too long");
  // The check above keeps this cast from losing length.
  m_nLength = static_cast<int>(m_sContent.size());
}

std::string qvStringReader::Read(int nChars) {
  // Extract comes before Skip, so a range error leaves the position unmoved. A negative count
  // gives an empty text.
  std::string sText = Extract(m_nPos, m_nPos + std::max(nChars, 0));
  Skip(nChars);
  return sText;
}

std::optional<std::string> qvStringReader::ReadLine() {
  if (IsEOF()) return std::nullopt;
  const int nBegin = m_nPos;
  while (!IsEOF() && !IsLineEnd(Peek())) ++m_nPos;
  // The slice is taken before the line ends are passed: "a\r\n\r\nb" gives "a", then "b".
  std::string sLine = Extract(nBegin, m_nPos);
  while (IsLineEnd(Peek())) ++m_nPos;  // empty lines are never returned
  return sLine;
}

std::string qvStringReader::Extract(int nBegin, int nEnd) const {
  // Extract never clips: a range past the end is an error, unlike Skip, which stops there.
  if (nBegin < 0 || nEnd < nBegin || nEnd > m_nLength)
    throw std::out_of_range("qvStringReader: range " + std::to_string(nBegin) + " to " + std::to_string(nEnd) +
                            " outside a text of " + std::to_string(m_nLength));
  return qvUtf16::ToUtf8(std::u16string_view(m_sContent)
                             .substr(static_cast<std::size_t>(nBegin), static_cast<std::size_t>(nEnd - nBegin)));
}

void qvStringReader::Skip(int nChars) {
  if (nChars <= 0 || IsEOF()) return;
  // Computed in 64 bits: a huge count must not wrap the position round.
  m_nPos = static_cast<int>(std::min<long long>(static_cast<long long>(m_nPos) + nChars, m_nLength));
}

void qvStringReader::Dispose() {
  m_sContent.clear();
  m_sContent.shrink_to_fit();
  m_nPos = 0;
  m_nLength = 0;
}
