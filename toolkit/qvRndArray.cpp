/*
 * Draws numbers without repetition by keeping one bit per value, set while that value is drawn,
 * together with a count of clear bits and the first byte that can still hold one. A draw picks a
 * rank among the free values, turns it into a value by scanning the bitmap, then sets the bit and
 * updates the count. Marking a value by hand goes through the same bitmap and count, so both ways
 * of taking values share one cycle. Init must size the bitmap before anything can be drawn or
 * marked.
 */
#include "toolkit/qvRndArray.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Context.h"
#include "toolkit/TwRndHandler.h"

namespace {

constexpr std::uint8_t kFullByte = 0xFF;

// [nMin, nMax) from the device's unseeded generator.
int UnseededRange(std::uint32_t nMin, std::uint32_t nMax) {
  return engine::Context::Require().random().Range(static_cast<int>(nMin), static_cast<int>(nMax));
}

}  // namespace

qvRndArray::qvRndArray(std::uint32_t nNbrValues) : qvRndArray(nNbrValues, false) {}

qvRndArray::qvRndArray(std::uint32_t nNbrValues, bool bEnsureNoRepeat) { InitRndArray(nNbrValues, bEnsureNoRepeat); }

void qvRndArray::InitRndArray(std::uint32_t nNbrValues, bool bEnsureNoRepeat) {
  // A zero count leaves the bag exactly as it was, including its no-repeat flag.
  if (nNbrValues == 0) return;
  m_bEnsureNoRepeat = bEnsureNoRepeat;
  Init(nNbrValues);
}

void qvRndArray::Init(std::uint32_t nNbrValues) {
  // Rounded up to whole bytes: 10 values give 17 / 8 = 2 bytes. The 6 spare bits stay clear, so
  // the count, not the bitmap, tells how many values are free.
  m_nByteCount = (nNbrValues + 7) / 8;
  m_buffer.assign(m_nByteCount, 0);
  m_nNbrValues = nNbrValues;
  Reset();
}

void qvRndArray::Reset() {
  std::fill(m_buffer.begin(), m_buffer.end(), std::uint8_t{0});
  m_nNbrLeft = m_nNbrValues;
  m_nFirstFreeByte = 0;
}

std::uint32_t qvRndArray::ChooseValue(bool bUseSeed) {
  if (m_buffer.empty() || m_nNbrValues == 0) throw std::logic_error("qvRndArray: drawn from a bag without values");
  if (m_nNbrLeft == 0) Reset();
  // With a single free value the rank is known, so no number is taken from either generator.
  std::uint32_t n = m_nNbrLeft >= 2 ? DrawPosition(bUseSeed) : 1;
  if (m_bEnsureNoRepeat && m_nNbrValues >= 2 && m_nNbrLeft == m_nNbrValues) n = AvoidLastValue(n, bUseSeed);
  const std::uint32_t nValue = FindFreeValue(n);
  // The bit must be set before DecreaseNbrLeft, which tests whether this byte is now full.
  m_buffer[nValue / 8] = static_cast<std::uint8_t>(m_buffer[nValue / 8] | (1u << (nValue % 8)));
  DecreaseNbrLeft(nValue / 8);
  m_nLastValue = static_cast<int>(nValue);
  return nValue;
}

// 1 to m_nNbrLeft: which free value to take.
std::uint32_t qvRndArray::DrawPosition(bool bUseSeed) const {
  if (bUseSeed) return TwRndHandler::RndRange(1u, m_nNbrLeft + 1);
  return static_cast<std::uint32_t>(UnseededRange(1, m_nNbrLeft + 1));
}

// On a cycle's first draw the n-th free value is n - 1. Taking the last value again is replaced
// by one draw among the other N - 1 values, each equally likely; redrawing until it differs could
// loop forever (N = 2) and never reached the top value.
std::uint32_t qvRndArray::AvoidLastValue(std::uint32_t n, bool bUseSeed) const {
  if (m_nLastValue < 0 || n != static_cast<std::uint32_t>(m_nLastValue) + 1) return n;
  const int nTop = static_cast<int>(m_nNbrLeft) - 1;
  const int nDraw = bUseSeed ? TwRndHandler::RndRange(0, nTop) : UnseededRange(0, static_cast<std::uint32_t>(nTop));
  std::uint32_t nOther = 1 + static_cast<std::uint32_t>(nDraw);
  // Steps over the rejected rank. With N = 5 and n = 3, draws 0 to 3 give 1, 2, 3, 4 and become 1,
  // 2, 4, 5.
  if (nOther >= n) ++nOther;
  return nOther;
}

// The n-th smallest value whose bit is clear, from the first byte that may hold one.
std::uint32_t qvRndArray::FindFreeValue(std::uint32_t n) const {
  std::uint32_t nByte = m_nFirstFreeByte;
  for (bool bFirst = true; nByte < m_nByteCount; ++nByte, bFirst = false) {
    const std::uint8_t bits = m_buffer[nByte];
    if (!bFirst && bits == kFullByte) continue;
    // An untouched byte holds 8 free values, so a rank of 9 or more lies beyond it: n = 12 goes on
    // as 4.
    if (!bFirst && bits == 0 && n >= 9) {
      n -= 8;
      continue;
    }
    // Ranks never exceed the free count, so the spare bits of the last byte are not reached.
    for (std::uint32_t bit = 0; bit < 8; ++bit)
      if ((bits & (1u << bit)) == 0 && --n == 0) return nByte * 8 + bit;
  }
  throw std::logic_error("qvRndArray: fewer free values than counted");
}

bool qvRndArray::SetValueAsChoosen(std::uint32_t nValue) {
  std::uint32_t nIndex = 0;
  std::uint8_t xMask = 0;
  // A value already drawn must not lower the count a second time.
  if (SplitValue(nValue, nIndex, xMask)) return false;
  m_buffer[nIndex] = static_cast<std::uint8_t>(m_buffer[nIndex] | xMask);
  DecreaseNbrLeft(nIndex);
  return true;
}

bool qvRndArray::SetValueAsAvailable(std::uint32_t nValue) {
  std::uint32_t nIndex = 0;
  std::uint8_t xMask = 0;
  if (!SplitValue(nValue, nIndex, xMask)) return false;
  m_buffer[nIndex] = static_cast<std::uint8_t>(m_buffer[nIndex] & ~xMask);
  IncreaseNbrLeft(nIndex);
  return true;
}

bool qvRndArray::HasValueBeenChoosen(std::uint32_t nValue) const {
  std::uint32_t nIndex = 0;
  std::uint8_t xMask = 0;
  return SplitValue(nValue, nIndex, xMask);
}

void qvRndArray::Delete() { Destroy(); }

void qvRndArray::Destroy() {
  m_buffer.clear();
  // The value counts survive, which is why drawing and CheckValue also test for an empty buffer.
  m_buffer.shrink_to_fit();
}

bool qvRndArray::SplitValue(std::uint32_t nValue, std::uint32_t& nIndex, std::uint8_t& xMask) const {
  CheckValue(nValue);
  nIndex = nValue / 8;
  xMask = static_cast<std::uint8_t>(1u << (nValue % 8));
  return (m_buffer[nIndex] & xMask) != 0;
}

void qvRndArray::DecreaseNbrLeft(std::uint32_t nIndex) {
  --m_nNbrLeft;
  if (m_nNbrLeft == 0) return;
  if (nIndex != m_nFirstFreeByte || nIndex >= m_nByteCount) return;
  // Bytes further on may have been filled earlier, so one step may not be enough.
  while (nIndex < m_nByteCount && m_buffer[nIndex] == kFullByte) {
    ++nIndex;
    ++m_nFirstFreeByte;
  }
}

void qvRndArray::IncreaseNbrLeft(std::uint32_t nIndex) {
  ++m_nNbrLeft;
  // A freed value below the first free byte would otherwise be missed by the scan.
  if (nIndex < m_nFirstFreeByte) m_nFirstFreeByte = nIndex;
}

void qvRndArray::CheckValue(std::uint32_t nValue) const {
  if (nValue >= m_nNbrValues || m_buffer.empty())
    throw std::out_of_range("qvRndArray: value " + std::to_string(nValue) + " outside the bag of " +
                            std::to_string(m_nNbrValues));
}
