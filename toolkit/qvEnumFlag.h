/*
 * Implements a fixed-size set of enum flags stored inline as bytes. Access by enum value is first
 * turned into a position by qvEnumPosition; single flags are then range-checked and read or
 * written through the static byte helpers, while & and | combine whole bytes. Comparison and
 * hashing work on the raw bytes, which is why each operation has to leave the unused high bits
 * clear. The conversions and the Enumerator walk the positions in ascending order.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/qvEnumTraits.h"

// Non-generic base, the companion of qvEnumArrayBaseClass.
class qvEnumFlagBaseClass {};

// A set of flags with one bit per declared value of t_Enum, in the positions of the enum's value
// list: bit (position mod 8) of byte (position / 8), least significant first. Bits past the last
// position stay clear, so equal sets compare and hash equal.
template <qvReflectedEnum t_Enum>
class qvEnumFlag : public qvEnumFlagBaseClass {
 public:
  static constexpr int BIT_PER_ELEMENT = 8;
  static constexpr const auto& ENUM_VALUES = qvEnumValueList<t_Enum>;
  // Counts declared names, so two names for one value take two positions; access by enum value
  // reaches the first of them.
  static constexpr int COUNT = static_cast<int>(ENUM_VALUES.size());
  // Rounds up to whole bytes: 8 flags give (8 + 7) / 8 = 1 byte, 9 flags give 2.
  static constexpr int ARRAY_LENGTH = (COUNT + BIT_PER_ELEMENT - 1) / BIT_PER_ELEMENT;

  qvEnumFlag() = default;
  explicit qvEnumFlag(bool bValue) { SetAll(bValue); }
  // Starts from the all-clear bytes of the member initialiser, so a value repeated in the span
  // changes nothing.
  explicit qvEnumFlag(std::span<const t_Enum> values) {
    for (t_Enum value : values) Set(value, true);
  }

  bool operator[](int nIndex) const { return GetFlagValue(m_nValues, Checked(nIndex)); }
  // A value that no member has becomes position -1, which Checked turns into std::out_of_range
  // instead of a false result.
  bool operator[](t_Enum value) const { return (*this)[qvEnumPosition(value)]; }
  void Set(int nIndex, bool bValue) { SetFlagValue(m_nValues, Checked(nIndex), bValue); }
  void Set(t_Enum value, bool bValue) { Set(qvEnumPosition(value), bValue); }

  // Goes through the positions instead of filling the bytes with ones, which would also set the
  // unused bits.
  void SetAll(bool bValue) {
    for (int i = 0; i < COUNT; ++i) Set(i, bValue);
  }

  friend qvEnumFlag operator&(const qvEnumFlag& a, const qvEnumFlag& b) { return Combine(a, b, std::bit_and<>{}); }
  friend qvEnumFlag operator|(const qvEnumFlag& a, const qvEnumFlag& b) { return Combine(a, b, std::bit_or<>{}); }
  // Flips flag by flag because inverting bytes would set the unused bits: with 10 flags, 6 bits of
  // the second byte would turn on, and the complement of an empty set would differ from
  // SetAll(true).
  friend qvEnumFlag operator~(const qvEnumFlag& a) {
    qvEnumFlag out;
    for (int i = 0; i < COUNT; ++i) out.Set(i, !a[i]);
    return out;
  }
  friend bool operator==(const qvEnumFlag& a, const qvEnumFlag& b) { return a.m_nValues == b.m_nValues; }

  // Order-dependent polynomial over the bytes, wrapping on overflow: bytes {1, 2} give 1 * 131 + 2
  // = 133.
  std::size_t GetHashCode() const {
    std::size_t h = 0;
    for (std::uint8_t byte : m_nValues) h = h * 131 + byte;
    return h;
  }

  // One flag per position.
  std::array<bool, COUNT> ToArray() const {
    std::array<bool, COUNT> out{};
    for (int i = 0; i < COUNT; ++i) out[static_cast<std::size_t>(i)] = (*this)[i];
    return out;
  }
  // The values whose flag is set, in position order.
  std::vector<t_Enum> ToFlags() const {
    std::vector<t_Enum> out;
    for (int i = 0; i < COUNT; ++i)
      if ((*this)[i]) out.push_back(ENUM_VALUES[static_cast<std::size_t>(i)]);
    return out;
  }

  // (value, flag) pairs in position order.
  class Enumerator {
   public:
    // Keeps a pointer to the set, so the set must outlive the enumerator; flags are read at
    // dereference and show later changes.
    Enumerator(const qvEnumFlag& collection, int nIndex) : m_collection(&collection), m_nCurrentIndex(nIndex) {}
    std::pair<t_Enum, bool> operator*() const {
      return {ENUM_VALUES[static_cast<std::size_t>(m_nCurrentIndex)], (*m_collection)[m_nCurrentIndex]};
    }
    Enumerator& operator++() {
      ++m_nCurrentIndex;
      return *this;
    }
    // Compares positions only, so enumerators are meaningful to compare only within one set.
    bool operator==(const Enumerator& other) const { return m_nCurrentIndex == other.m_nCurrentIndex; }

   private:
    const qvEnumFlag* m_collection;
    int m_nCurrentIndex;
  };
  Enumerator begin() const { return Enumerator(*this, 0); }
  Enumerator end() const { return Enumerator(*this, COUNT); }

  static bool GetFlagValue(std::span<const std::uint8_t> byteArray, int nBitIndex) {
    const auto [nByte, xMask] = Split(byteArray.size(), nBitIndex);
    return (byteArray[nByte] & xMask) != 0;
  }
  static void SetFlagValue(std::span<std::uint8_t> byteArray, int nBitIndex, bool bValue) {
    const auto [nByte, xMask] = Split(byteArray.size(), nBitIndex);
    // The operands are promoted to int, so ~xMask has high bits set; the cast brings the result
    // back to one byte.
    byteArray[nByte] = static_cast<std::uint8_t>(bValue ? byteArray[nByte] | xMask : byteArray[nByte] & ~xMask);
  }

 private:
  static int Checked(int nIndex) {
    if (nIndex < 0 || nIndex >= COUNT)
      throw std::out_of_range("qvEnumFlag: position " + std::to_string(nIndex) + " outside " + std::to_string(COUNT) +
                              " flags");
    return nIndex;
  }
  // Bit 10 gives byte 1 and mask 1 << 2 = 4. The negative test comes first because the cast to
  // size_t would turn a negative index into a huge one. The limit is the byte count, not COUNT, as
  // the public helpers accept byte spans of other lengths.
  static std::pair<std::size_t, std::uint8_t> Split(std::size_t nBytes, int nBitIndex) {
    if (nBitIndex < 0 || static_cast<std::size_t>(nBitIndex) / BIT_PER_ELEMENT >= nBytes)
      throw std::out_of_range("qvEnumFlag: bit " + std::to_string(nBitIndex) + " outside the bytes");
    return {static_cast<std::size_t>(nBitIndex) / BIT_PER_ELEMENT,
            static_cast<std::uint8_t>(1u << (nBitIndex % BIT_PER_ELEMENT))};
  }
  template <class Op>
  static qvEnumFlag Combine(const qvEnumFlag& a, const qvEnumFlag& b, Op op) {
    qvEnumFlag out;
    for (std::size_t i = 0; i < out.m_nValues.size(); ++i)
      out.m_nValues[i] = static_cast<std::uint8_t>(op(a.m_nValues[i], b.m_nValues[i]));
    return out;
  }

  std::array<std::uint8_t, static_cast<std::size_t>(ARRAY_LENGTH)> m_nValues{};
};

template <qvReflectedEnum t_Enum>
struct std::hash<qvEnumFlag<t_Enum>> {
  std::size_t operator()(const qvEnumFlag<t_Enum>& flags) const { return flags.GetHashCode(); }
};
