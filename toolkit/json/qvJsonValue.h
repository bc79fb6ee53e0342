#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/qvEnumTraits.h"

class qvJsonValue;
class qvJsonObject;
using qvJsonList = std::vector<qvJsonValue>;
// Lists and objects are shared, not copied, as the reader's callers expect of them: a request
// envelope holds the very parameter dictionary the caller keeps filling.
using qvJsonListPtr = std::shared_ptr<qvJsonList>;
using qvJsonObjectPtr = std::shared_ptr<qvJsonObject>;

// One JSON value: what the reader produces (null, text, 64-bit integer, double, boolean, list,
// object) and the few more kinds the writer is given by program code (unsigned 64-bit integers
// beyond the signed range, and single floats, written in their own shortest exact form).
// Characters become one-character texts and reflected enums their member name.
class qvJsonValue {
 public:
  enum class Kind { Null, String, Integer, Floating, Boolean, List, Object, UnsignedInteger, Single };

  qvJsonValue() = default;
  qvJsonValue(std::nullptr_t) {}
  qvJsonValue(bool bValue) : m_value(bValue) {}
  qvJsonValue(double fValue) : m_value(fValue) {}
  qvJsonValue(float fValue) : m_value(fValue) {}
  qvJsonValue(std::string sValue) : m_value(std::move(sValue)) {}
  qvJsonValue(std::string_view sValue) : m_value(std::string(sValue)) {}
  qvJsonValue(const char* sValue);  // null reads as a null value
  qvJsonValue(char cValue) : m_value(std::string(1, cValue)) {}
  qvJsonValue(char16_t cValue);
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t> &&
           !std::same_as<T, char32_t> && !std::same_as<T, char8_t> && !std::same_as<T, wchar_t>) qvJsonValue(T nValue) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      if (nValue > static_cast<T>(INT64_MAX)) {
        m_value = static_cast<std::uint64_t>(nValue);
        return;
      }
    }
    m_value = static_cast<std::int64_t>(nValue);
  }
  template <qvReflectedEnum E>
  qvJsonValue(E eValue) : m_value(qvEnumToText(eValue)) {}
  qvJsonValue(qvJsonListPtr list);
  qvJsonValue(qvJsonObjectPtr object);
  // A new list holding each element.
  template <class T>
  qvJsonValue(const std::vector<T>& values);
  // A new object; keys are written by their text form (enums by name).
  template <class K, class V>
  qvJsonValue(const std::map<K, V>& values);
  template <class T>
  qvJsonValue(const T*) = delete;  // no accidental pointer-to-bool

  Kind GetKind() const { return static_cast<Kind>(m_value.index()); }
  bool IsNull() const { return GetKind() == Kind::Null; }
  bool IsString() const { return GetKind() == Kind::String; }
  bool IsList() const { return GetKind() == Kind::List; }
  bool IsObject() const { return GetKind() == Kind::Object; }

  // Null unless the value is of that kind.
  const std::string* AsString() const { return std::get_if<std::string>(&m_value); }
  const std::int64_t* AsInteger() const { return std::get_if<std::int64_t>(&m_value); }
  const double* AsFloating() const { return std::get_if<double>(&m_value); }
  const bool* AsBoolean() const { return std::get_if<bool>(&m_value); }
  const std::uint64_t* AsUnsignedInteger() const { return std::get_if<std::uint64_t>(&m_value); }
  const float* AsSingle() const { return std::get_if<float>(&m_value); }
  qvJsonListPtr AsList() const;
  qvJsonObjectPtr AsObject() const;

  // Same kind and value; lists and objects compare their contents.
  friend bool operator==(const qvJsonValue& a, const qvJsonValue& b);

 private:
  // Order matches Kind.
  std::variant<std::monostate, std::string, std::int64_t, double, bool, qvJsonListPtr, qvJsonObjectPtr, std::uint64_t,
               float>
      m_value;
};

// A JSON object: members keep the order they were first set in; setting a key again replaces its
// value in place.
class qvJsonObject {
 public:
  using Member = std::pair<std::string, qvJsonValue>;

  // Null when the key is absent.
  const qvJsonValue* Find(std::string_view sKey) const;
  qvJsonValue* Find(std::string_view sKey);
  bool Contains(std::string_view sKey) const { return Find(sKey) != nullptr; }
  void Set(std::string sKey, qvJsonValue value);
  bool Remove(std::string_view sKey);

  std::size_t Size() const { return m_members.size(); }
  bool Empty() const { return m_members.empty(); }
  std::vector<Member>::const_iterator begin() const { return m_members.begin(); }
  std::vector<Member>::const_iterator end() const { return m_members.end(); }

  friend bool operator==(const qvJsonObject& a, const qvJsonObject& b) { return a.m_members == b.m_members; }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::optional<std::size_t> IndexOf(std::string_view sKey) const;
  void RebuildIndex();

  std::vector<Member> m_members;
  // Only for larger objects, where scanning every member would make reading them quadratic.
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> m_index;
};

inline qvJsonListPtr qvMakeJsonList() { return std::make_shared<qvJsonList>(); }
inline qvJsonObjectPtr qvMakeJsonObject() { return std::make_shared<qvJsonObject>(); }

template <class T>
qvJsonValue::qvJsonValue(const std::vector<T>& values) {
  auto list = qvMakeJsonList();
  list->reserve(values.size());
  for (const T& value : values) list->emplace_back(value);
  m_value = std::move(list);
}

template <class K, class V>
qvJsonValue::qvJsonValue(const std::map<K, V>& values) {
  auto object = qvMakeJsonObject();
  for (const auto& [key, value] : values) {
    if constexpr (std::is_convertible_v<const K&, std::string_view>) {
      object->Set(std::string(std::string_view(key)), qvJsonValue(value));
    } else if constexpr (qvReflectedEnum<K>) {
      object->Set(qvEnumToText(key), qvJsonValue(value));
    } else {
      static_assert(std::is_integral_v<K>, "object keys are texts, integers or reflected enums");
      object->Set(std::to_string(key), qvJsonValue(value));
    }
  }
  m_value = std::move(object);
}
