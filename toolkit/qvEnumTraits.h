#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Reflection for the enums the toolkit reads and writes by name (enum arrays, enum parsing, JSON).
// Each such enum gets one table, written once beside the enum:
//
//   QV_ENUM_TRAITS(GameItem::ItemType, QV_ENUM_ENTRY(GameItem::ItemType, Currency), ...);
//
// Entries keep their declaration order; `isFlags` marks enums whose names combine with ','.

template <class E>
struct qvEnumEntry {
  std::string_view name;
  E value;
};

template <class E>
struct qvEnumTraits;  // specialised by QV_ENUM_TRAITS; no primary definition on purpose

template <class E>
concept qvReflectedEnum = std::is_enum_v<E> && requires {
  qvEnumTraits<E>::entries;
};

template <qvReflectedEnum E>
constexpr std::span<const qvEnumEntry<E>> qvEnumEntries() {
  return std::span<const qvEnumEntry<E>>(qvEnumTraits<E>::entries);
}

template <qvReflectedEnum E>
constexpr bool qvEnumIsFlags() {
  if constexpr (requires { qvEnumTraits<E>::isFlags; }) {
    return qvEnumTraits<E>::isFlags;
  } else {
    return false;
  }
}

template <qvReflectedEnum E>
constexpr std::int64_t qvEnumToInteger(E value) {
  return static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value));
}

// The first declared name of a value; empty when no member has it.
template <qvReflectedEnum E>
constexpr std::string_view qvEnumName(E value) {
  for (const auto& entry : qvEnumEntries<E>())
    if (entry.value == value) return entry.name;
  return {};
}

// Exact, case-sensitive lookup of a member name.
template <qvReflectedEnum E>
constexpr std::optional<E> qvEnumFromName(std::string_view name) {
  for (const auto& entry : qvEnumEntries<E>())
    if (entry.name == name) return entry.value;
  return std::nullopt;
}

// Whether some member has this value.
template <qvReflectedEnum E>
constexpr bool qvEnumIsDefined(std::int64_t value) {
  for (const auto& entry : qvEnumEntries<E>())
    if (qvEnumToInteger(entry.value) == value) return true;
  return false;
}

#define QV_ENUM_ENTRY(Enum, Member) \
  ::qvEnumEntry<Enum> { #Member, Enum::Member }

#define QV_ENUM_TRAITS(Enum, ...)                                   \
  template <>                                                       \
  struct qvEnumTraits<Enum> {                                       \
    static constexpr ::qvEnumEntry<Enum> entries[] = {__VA_ARGS__}; \
  }

#define QV_FLAGS_ENUM_TRAITS(Enum, ...)                             \
  template <>                                                       \
  struct qvEnumTraits<Enum> {                                       \
    static constexpr bool isFlags = true;                           \
    static constexpr ::qvEnumEntry<Enum> entries[] = {__VA_ARGS__}; \
  }

// The enum's value list in slot order, as the enum-indexed containers lay it out: one entry per
// declared name, sorted by value compared as unsigned (so negative values come last).
template <qvReflectedEnum E>
inline constexpr auto qvEnumValueList = [] {
  using Unsigned = std::make_unsigned_t<std::underlying_type_t<E>>;
  constexpr auto entries = qvEnumEntries<E>();
  std::array<E, entries.size()> values{};
  for (std::size_t i = 0; i < entries.size(); ++i) values[i] = entries[i].value;
  std::sort(values.begin(), values.end(), [](E a, E b) {
    return static_cast<Unsigned>(static_cast<std::underlying_type_t<E>>(a)) <
           static_cast<Unsigned>(static_cast<std::underlying_type_t<E>>(b));
  });
  return values;
}();

// Position of the first entry of the value list equal to `value`; -1 when no member has it.
template <qvReflectedEnum E>
constexpr int qvEnumPosition(E value) {
  const auto& values = qvEnumValueList<E>;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] == value) return static_cast<int>(i);
  return -1;
}

// The text form of a value: its first member name; for a flags enum a value that no member has
// reads as the names of its bits, lowest first, joined by ", "; any other value as its number.
template <qvReflectedEnum E>
std::string qvEnumToText(E value) {
  if (const std::string_view name = qvEnumName(value); !name.empty()) return std::string(name);
  const std::int64_t number = qvEnumToInteger(value);
  if constexpr (qvEnumIsFlags<E>()) {
    const auto& values = qvEnumValueList<E>;
    std::uint64_t left = static_cast<std::uint64_t>(number);
    std::string text;
    for (auto it = values.rbegin(); it != values.rend() && left != 0; ++it) {
      const auto bits = static_cast<std::uint64_t>(qvEnumToInteger(*it));
      if (bits == 0 || (left & bits) != bits) continue;
      left &= ~bits;
      text.insert(0, text.empty() ? std::string(qvEnumName(*it)) : std::string(qvEnumName(*it)) + ", ");
    }
    if (left == 0 && !text.empty()) return text;
  }
  return std::to_string(number);
}
