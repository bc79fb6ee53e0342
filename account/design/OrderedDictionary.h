#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A design table's rows by id, in the order they were added (file order), as the tables draw
// and list them. Rows are shared and immutable, so a row handed out stays valid for its holder.
template <class T>
class OrderedDictionary {
 public:
  using Row = std::pair<std::string, std::shared_ptr<const T>>;

  // False (and nothing added) when the id is already there.
  bool Add(std::string sId, T value) {
    if (m_index.contains(sId)) return false;
    m_index.emplace(sId, m_rows.size());
    m_rows.emplace_back(std::move(sId), std::make_shared<const T>(std::move(value)));
    return true;
  }

  // Null for an id that is not there.
  std::shared_ptr<const T> Find(std::string_view sId) const {
    const auto it = m_index.find(sId);
    return it == m_index.end() ? nullptr : m_rows[it->second].second;
  }
  bool Contains(std::string_view sId) const { return m_index.find(sId) != m_index.end(); }

  std::size_t Count() const { return m_rows.size(); }
  bool Empty() const { return m_rows.empty(); }
  typename std::vector<Row>::const_iterator begin() const { return m_rows.begin(); }
  typename std::vector<Row>::const_iterator end() const { return m_rows.end(); }

 private:
  std::vector<Row> m_rows;
  std::map<std::string, std::size_t, std::less<>> m_index;
};
