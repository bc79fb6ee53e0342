#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "account/player/GameItem.h"

// The amounts of one item type: per index, one amount per source. An entry exists once anything
// was set for its index, and may hold only zeros.
class ItemSet {
 public:
  using SourceValues = std::array<int, GameItem::SOURCE_COUNT>;
  using ItemsDictionary = std::map<int, SourceValues>;

  void Reset() { m_itemsDic.clear(); }

  int GetTotalValue(int nIndex) const;
  int GetValue(int nIndex, GameItem::ItemSource eSource) const;
  // A negative value clears the source (and the entry once no source holds anything) and gives
  // false; otherwise stores it, creating the entry, and gives true. A source outside the
  // seventeen is refused.
  bool SetValue(int nIndex, int nValue, GameItem::ItemSource eSource);

  int GetCount() const { return static_cast<int>(m_itemsDic.size()); }
  int GetSumValues() const;
  ItemsDictionary& GetDictionary() { return m_itemsDic; }
  const ItemsDictionary& GetDictionary() const { return m_itemsDic; }
  // The stored amounts of an index, which callers may change in place; null without an entry.
  SourceValues* FindValues(int nIndex);

  // Entries "index_a0,a1,...,a16" joined by '|'; entries holding only zeros are left out.
  std::string Serialize() const;
  // Empties the set and reads entries "index_amounts" joined by '|'; amounts are one integer (the
  // Unknown source) or integers by source position, the eighteenth and later added to Unknown.
  // An entry without '_' is skipped when last; anywhere else reading stops there, what was read
  // stays, and the reason is returned.
  std::optional<std::string> Deserialize(std::string_view sData);

  // Totals of amounts from the backend must not wrap around.
  static int ClampAmount(std::int64_t nValue);

 private:
  ItemsDictionary m_itemsDic;
};
