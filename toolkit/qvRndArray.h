#pragma once

#include <cstdint>
#include <vector>

// A draw bag over 0 to N - 1: each draw returns a value not yet drawn in the current cycle, and a
// new cycle begins once every value has been drawn. Draws come from TwRndHandler (reproducible
// across devices) or from the device's unseeded generator.
//
// A bag without values (N = 0, or after Delete) cannot be drawn from, and values given to the
// marking calls must lie below N: both raise instead of reading outside the bitmap.
class qvRndArray {
 public:
  explicit qvRndArray(std::uint32_t nNbrValues = 0);
  qvRndArray(std::uint32_t nNbrValues, bool bEnsureNoRepeat);

  void InitRndArray(std::uint32_t nNbrValues, bool bEnsureNoRepeat);
  void Init(std::uint32_t nNbrValues);
  // A new cycle; the last value drawn is kept for the no-repeat rule.
  void Reset();

  std::uint32_t ChooseValue(bool bUseSeed);
  bool SetValueAsChoosen(std::uint32_t nValue);
  bool SetValueAsAvailable(std::uint32_t nValue);
  bool HasValueBeenChoosen(std::uint32_t nValue) const;

  std::uint32_t GetNbrValues() const { return m_nNbrValues; }
  std::uint32_t GetNbrLeft() const { return m_nNbrLeft; }
  int GetLastValue() const { return m_nLastValue; }

  void Delete();
  void Destroy();

  // nIndex: the value's byte; xMask: its bit. Returns whether the value is drawn.
  bool SplitValue(std::uint32_t nValue, std::uint32_t& nIndex, std::uint8_t& xMask) const;
  void DecreaseNbrLeft(std::uint32_t nIndex);
  void IncreaseNbrLeft(std::uint32_t nIndex);

 private:
  std::uint32_t DrawPosition(bool bUseSeed) const;
  std::uint32_t AvoidLastValue(std::uint32_t n, bool bUseSeed) const;
  std::uint32_t FindFreeValue(std::uint32_t n) const;
  void CheckValue(std::uint32_t nValue) const;

  std::vector<std::uint8_t> m_buffer;
  std::uint32_t m_nByteCount = 0;
  std::uint32_t m_nNbrValues = 0;
  std::uint32_t m_nNbrLeft = 0;
  std::uint32_t m_nFirstFreeByte = 0;
  bool m_bEnsureNoRepeat = false;
  int m_nLastValue = -1;
};
