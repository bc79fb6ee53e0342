/*
 * Keeps amounts per index and source, and turns the whole set into text and back. Deserialize
 * stores through SetValue, so amounts read from text follow the same rule for negatives as direct
 * calls. Sums run in 64 bits and are clamped to int only at the end. An index without an entry
 * reads as 0, and reading it does not create one.
 */
#include "account/player/ItemSet.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

#include "account/player/PackedText.h"
#include "toolkit/qvParseTools.h"

namespace {

std::int64_t Sum(const ItemSet::SourceValues& values) {
  return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

}  // namespace

int ItemSet::ClampAmount(std::int64_t nValue) {
  return static_cast<int>(
      std::clamp<std::int64_t>(nValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

ItemSet::SourceValues* ItemSet::FindValues(int nIndex) {
  const auto it = m_itemsDic.find(nIndex);
  return it == m_itemsDic.end() ? nullptr : &it->second;
}

int ItemSet::GetTotalValue(int nIndex) const {
  const auto it = m_itemsDic.find(nIndex);
  return it == m_itemsDic.end() ? 0 : ClampAmount(Sum(it->second));
}

int ItemSet::GetValue(int nIndex, GameItem::ItemSource eSource) const {
  const auto it = m_itemsDic.find(nIndex);
  if (it == m_itemsDic.end() || !GameItem::IsValidSource(eSource)) return 0;
  return it->second[static_cast<std::size_t>(eSource)];
}

bool ItemSet::SetValue(int nIndex, int nValue, GameItem::ItemSource eSource) {
  if (!GameItem::IsValidSource(eSource)) return false;
  const auto nSource = static_cast<std::size_t>(eSource);
  const auto it = m_itemsDic.find(nIndex);
  // A negative amount asks for a clear, and the answer is false even when something was cleared.
  // Only a positive amount in another source keeps the entry: with 5 and 3 in two sources,
  // clearing the first leaves 0 and 3, and clearing the second then erases the entry.
  if (nValue < 0) {
    if (it == m_itemsDic.end()) return false;
    SourceValues& values = it->second;
    bool bOtherHolds = false;
    for (std::size_t i = 0; i < values.size(); ++i) bOtherHolds |= i != nSource && values[i] > 0;
    if (bOtherHolds)
      values[nSource] = 0;
    else
      m_itemsDic.erase(it);
    return false;
  }
  if (it == m_itemsDic.end()) {
    SourceValues values{};
    values[nSource] = nValue;
    m_itemsDic.emplace(nIndex, values);
  } else {
    it->second[nSource] = nValue;
  }
  return true;
}

int ItemSet::GetSumValues() const {
  std::int64_t nSum = 0;
  // Adds the raw sums rather than the clamped totals, so the limit applies once, to the result.
  for (const auto& [nIndex, values] : m_itemsDic) nSum += Sum(values);
  return ClampAmount(nSum);
}

std::string ItemSet::Serialize() const {
  std::string sData;
  for (const auto& [nIndex, values] : m_itemsDic) {
    // An index set to 0 counts in GetCount but is gone after a round trip through the text.
    if (std::none_of(values.begin(), values.end(), [](int n) { return n > 0; })) continue;
    if (!sData.empty()) sData += '|';
    sData += std::to_string(nIndex);
    sData += '_';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) sData += ',';
      sData += std::to_string(values[i]);
    }
  }
  return sData;
}

std::optional<std::string> ItemSet::Deserialize(std::string_view sData) {
  Reset();
  const std::vector<std::string_view> entries = PackedText::Split(sData, '|');
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const auto entry = PackedText::SplitPair(entries[e], '_');
    if (!entry) {
      // "4_1|x" gives index 4 and no reason, while "x|4_1" returns a reason and leaves the set
      // empty.
      if (e + 1 == entries.size()) break;
      return "entry without its index separator: \"" + std::string(entries[e]) + "\"";
    }
    const int nIndex = qvParseTools::ParseIntSafe(entry->first, 0);
    const std::vector<std::string_view> amounts = PackedText::Split(entry->second, ',');
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      const int nAmount = qvParseTools::ParseIntSafe(amounts[i], 0);
      if (i < static_cast<std::size_t>(GameItem::SOURCE_COUNT)) {
        // An index that comes twice has the listed positions overwritten by the later entry.
        SetValue(nIndex, nAmount, static_cast<GameItem::ItemSource>(i));
      } else {
        // Sources the client does not know yet still count in the total.
        const std::int64_t nUnknown = GetValue(nIndex, GameItem::ItemSource::Unknown);
        // Position 0, Unknown itself, was stored earlier in this loop, so the extra amounts add to
        // it.
        SetValue(nIndex, ClampAmount(nUnknown + nAmount), GameItem::ItemSource::Unknown);
      }
    }
  }
  return std::nullopt;
}
