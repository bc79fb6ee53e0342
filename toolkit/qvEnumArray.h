#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/Math.h"
#include "toolkit/qvEnumTraits.h"

// Non-generic base, so that tools can recognise every enum array alike.
class qvEnumArrayBaseClass {};

// A slot's value before anything is written: missing, false, 0, or the zero colour.
template <class T>
T qvEnumSlotDefault() {
  if constexpr (std::is_same_v<T, engine::Color>) {
    return engine::Color::Clear();
  } else {
    return T{};
  }
}

// A fixed array with one slot per declared value of t_Enum, read and written by position or by
// enum value. Slots follow the enum's value list (qvEnumValueList). Holders declare named
// subclasses that add nothing. A position outside the slots, or a value no member has, raises
// std::out_of_range.
template <qvReflectedEnum t_Enum, class t_Content>
class qvEnumArray : public qvEnumArrayBaseClass {
 public:
  static constexpr int kLength = static_cast<int>(qvEnumValueList<t_Enum>.size());
  using Slots = std::array<t_Content, static_cast<std::size_t>(kLength)>;

  qvEnumArray() { m_internalArray.fill(qvEnumSlotDefault<t_Content>()); }

  int nLength() const { return kLength; }

  t_Content& operator[](int nIndex) { return m_internalArray.at(CheckedPosition(nIndex)); }
  const t_Content& operator[](int nIndex) const { return m_internalArray.at(CheckedPosition(nIndex)); }
  t_Content& operator[](t_Enum enumValue) { return m_internalArray[PositionOf(enumValue)]; }
  const t_Content& operator[](t_Enum enumValue) const { return m_internalArray[PositionOf(enumValue)]; }

  Slots ToArray() const { return m_internalArray; }

  auto begin() { return m_internalArray.begin(); }
  auto end() { return m_internalArray.end(); }
  auto begin() const { return m_internalArray.begin(); }
  auto end() const { return m_internalArray.end(); }

 private:
  static std::size_t CheckedPosition(int nIndex) {
    if (nIndex < 0 || nIndex >= kLength)
      throw std::out_of_range("qvEnumArray: position " + std::to_string(nIndex) + " outside " +
                              std::to_string(kLength) + " slots");
    return static_cast<std::size_t>(nIndex);
  }
  static std::size_t PositionOf(t_Enum enumValue) {
    const int nPosition = qvEnumPosition(enumValue);
    if (nPosition < 0)
      throw std::out_of_range("qvEnumArray: value " + std::to_string(qvEnumToInteger(enumValue)) +
                              " is no member of the enum");
    return static_cast<std::size_t>(nPosition);
  }

  Slots m_internalArray;
};
