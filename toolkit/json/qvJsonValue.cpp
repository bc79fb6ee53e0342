/*
 * Implements null handling, comparison and keyed lookup for JSON values. An object keeps its
 * members in a vector, in order, and from nine members on also a hash index from key to position.
 * IndexOf trusts the index alone at that size, so each change to the members must keep it in step.
 */
#include "toolkit/json/qvJsonValue.h"

#include "toolkit/qvUtf16.h"

namespace {

// Objects at most this large are searched member by member.
constexpr std::size_t kIndexedFrom = 9;

}  // namespace

qvJsonValue::qvJsonValue(const char* sValue) {
  if (sValue != nullptr) m_value = std::string(sValue);
}

qvJsonValue::qvJsonValue(char16_t cValue) : m_value(qvUtf16::ToUtf8(std::u16string_view(&cValue, 1))) {}

// A null pointer leaves the value Null, so a List built here has a list behind it; comparison and
// writing dereference it unchecked.
qvJsonValue::qvJsonValue(qvJsonListPtr list) {
  if (list) m_value = std::move(list);
}

qvJsonValue::qvJsonValue(qvJsonObjectPtr object) {
  if (object) m_value = std::move(object);
}

qvJsonListPtr qvJsonValue::AsList() const {
  const qvJsonListPtr* list = std::get_if<qvJsonListPtr>(&m_value);
  return list != nullptr ? *list : nullptr;
}

qvJsonObjectPtr qvJsonValue::AsObject() const {
  const qvJsonObjectPtr* object = std::get_if<qvJsonObjectPtr>(&m_value);
  return object != nullptr ? *object : nullptr;
}

// Comparing the variants directly would compare shared pointers by identity, so containers are
// compared by contents. Member order counts, and integer 1 differs from double 1.0 by kind.
bool operator==(const qvJsonValue& a, const qvJsonValue& b) {
  if (a.GetKind() != b.GetKind()) return false;
  switch (a.GetKind()) {
    case qvJsonValue::Kind::List:
      return *a.AsList() == *b.AsList();
    case qvJsonValue::Kind::Object:
      return *a.AsObject() == *b.AsObject();
    default:
      return a.m_value == b.m_value;
  }
}

std::optional<std::size_t> qvJsonObject::IndexOf(std::string_view sKey) const {
  if (m_members.size() >= kIndexedFrom) {
    const auto it = m_index.find(sKey);
    if (it == m_index.end()) return std::nullopt;
    return it->second;
  }
  for (std::size_t i = 0; i < m_members.size(); ++i)
    if (m_members[i].first == sKey) return i;
  return std::nullopt;
}

const qvJsonValue* qvJsonObject::Find(std::string_view sKey) const {
  const std::optional<std::size_t> i = IndexOf(sKey);
  return i ? &m_members[*i].second : nullptr;
}

qvJsonValue* qvJsonObject::Find(std::string_view sKey) {
  const std::optional<std::size_t> i = IndexOf(sKey);
  return i ? &m_members[*i].second : nullptr;
}

void qvJsonObject::Set(std::string sKey, qvJsonValue value) {
  if (qvJsonValue* existing = Find(sKey)) {
    *existing = std::move(value);
    return;
  }
  m_members.emplace_back(std::move(sKey), std::move(value));
  // The ninth member triggers indexing of all nine; later ones are added singly.
  if (m_members.size() == kIndexedFrom) {
    RebuildIndex();
  } else if (m_members.size() > kIndexedFrom) {
    m_index.emplace(m_members.back().first, m_members.size() - 1);
  }
}

bool qvJsonObject::Remove(std::string_view sKey) {
  const std::optional<std::size_t> i = IndexOf(sKey);
  if (!i) return false;
  m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(*i));
  // Erasing shifts every later position. Below nine members this just empties the index.
  RebuildIndex();
  return true;
}

void qvJsonObject::RebuildIndex() {
  m_index.clear();
  if (m_members.size() < kIndexedFrom) return;
  for (std::size_t i = 0; i < m_members.size(); ++i) m_index.emplace(m_members[i].first, i);
}
