/*
 * Keeps a vector sorted by placing each new item where a binary search points. FindIndex is the
 * base of Add, Remove and Contains: it gives one position, and IsEqualAt then tells whether an
 * equal item is there or only a gap. Equality is the comparer returning 0, so the comparer must
 * stay consistent for as long as items are held.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <ranges>
#include <span>
#include <stdexcept>
#include <vector>

// A list kept in ascending order of a comparer (negative, zero or positive) that never holds two
// items the comparer calls equal.
template <class T>
class qvSortedSet {
 public:
  using Comparer = std::function<int(const T&, const T&)>;

  // Walks the live set: a step fails once the index reaches the set's current count.
  class Enumerator {
   public:
    // Only a pointer to the set is kept, so the set must outlive the enumerator.
    explicit Enumerator(const qvSortedSet& collection) : m_collection(&collection) {}

    const T& Current() const {
      if (!m_bHasCurrent) throw std::out_of_range("Enumerator has no current item.");
      return m_currentItem;
    }
    void Dispose() {}
    bool MoveNext() {
      if (m_nCurrentIndex + 1 >= m_collection->Count()) {
        m_nCurrentIndex = m_collection->Count();
        m_bHasCurrent = false;
        return false;
      }
      // The item is copied, so Current stays readable if the set changes before the next step.
      m_currentItem = (*m_collection)[++m_nCurrentIndex];
      m_bHasCurrent = true;
      return true;
    }
    void Reset() {
      m_nCurrentIndex = -1;
      m_currentItem = T{};
      m_bHasCurrent = false;
    }

   private:
    const qvSortedSet* m_collection;
    int m_nCurrentIndex = -1;
    T m_currentItem{};
    bool m_bHasCurrent = false;
  };

  qvSortedSet() : qvSortedSet(0, Comparer{}) {}
  explicit qvSortedSet(int nCapacity) : qvSortedSet(nCapacity, Comparer{}) {}
  explicit qvSortedSet(Comparer comparer) : qvSortedSet(0, std::move(comparer)) {}
  // An empty comparer stands for T's default order (T must have operator<).
  qvSortedSet(int nCapacity, Comparer comparer) : m_comparer(comparer ? std::move(comparer) : DefaultComparer()) {
    // The member is tested because the parameter may already have been moved from.
    if (!m_comparer) throw std::invalid_argument("qvSortedSet: no comparer and no default order for the item type");
    if (nCapacity > 0) m_internalList.reserve(static_cast<std::size_t>(nCapacity));
  }
  template <class R>
  requires std::ranges::input_range<R> qvSortedSet(int nCapacity, const R& items, Comparer comparer = {})
      : qvSortedSet(nCapacity, std::move(comparer)) {
    AddRange(items);
  }
  template <class R>
  requires std::ranges::input_range<R>
  explicit qvSortedSet(const R& items, Comparer comparer = {}) : qvSortedSet(0, items, std::move(comparer)) {}

  const Comparer& GetComparer() const { return m_comparer; }
  int Count() const { return static_cast<int>(m_internalList.size()); }

  // The index of an equal item, or where the item would be inserted.
  int FindIndex(const T& item) const {
    // The answer stays within low..high, and an equal item sets both to middle, which ends the
    // loop. In 10, 20, 30 a search for 25 goes right of 20, then left of 30, and returns 2, the
    // place to insert it.
    int low = 0, high = Count();
    while (low < high) {
      const int middle = low + (high - low) / 2;
      const int order = m_comparer(item, m_internalList[static_cast<std::size_t>(middle)]);
      if (order >= 0) low = order > 0 ? middle + 1 : middle;
      if (order <= 0) high = middle;
    }
    return low;
  }

  bool Add(const T& item) {
    const int index = FindIndex(item);
    if (IsEqualAt(index, item)) return false;
    m_internalList.insert(m_internalList.begin() + index, item);
    return true;
  }
  template <class R>
  bool AddRange(const R& items) {
    bool added = false;
    // Add stands first so that it runs for every item; with added on the left, the first success
    // would skip all later ones.
    for (const auto& item : items) added = Add(item) || added;
    return added;
  }
  bool Contains(const T& item) const { return IsEqualAt(FindIndex(item), item); }
  bool Remove(const T& item) {
    const int index = FindIndex(item);
    if (!IsEqualAt(index, item)) return false;
    m_internalList.erase(m_internalList.begin() + index);
    return true;
  }
  // The vector keeps its capacity, so refilling the set to the same size needs no new allocation.
  void Clear() { m_internalList.clear(); }

  // A negative index turns into a huge unsigned one, so at() throws for it as well.
  const T& operator[](int nIndex) const { return m_internalList.at(static_cast<std::size_t>(nIndex)); }
  std::vector<T> ToArray() const { return m_internalList; }
  Enumerator GetEnumerator() const { return Enumerator(*this); }

  // Every item into the array from index 0 (or nIndex); std::out_of_range when they do not fit.
  void CopyTo(std::span<T> array) const { CopyTo(array, 0); }
  void CopyTo(std::span<T> array, int nIndex) const {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) + m_internalList.size() > array.size())
      throw std::out_of_range("Destination array is not long enough.");
    std::copy(m_internalList.begin(), m_internalList.end(), array.begin() + nIndex);
  }
  // nCount items from the set's item nIndex on, into the array from index 0.
  void CopyTo(std::span<T> array, int nIndex, int nCount) const {
    // The signs are tested first because the sums below are unsigned. Here nIndex is an offset in
    // the set, whereas in the overload above it is an offset in the array.
    if (nIndex < 0 || nCount < 0 || static_cast<std::size_t>(nIndex) + nCount > m_internalList.size() ||
        static_cast<std::size_t>(nCount) > array.size())
      throw std::out_of_range("Source or destination range is outside the arrays.");
    std::copy_n(m_internalList.begin() + nIndex, nCount, array.begin());
  }

 private:
  static Comparer DefaultComparer() {
    // A type without operator< gets an empty comparer, which the constructor rejects at run time
    // rather than at compile time.
    if constexpr (requires(const T& a, const T& b) { a < b; })
      return [](const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); };
    else
      return {};
  }
  bool IsEqualAt(int index, const T& item) const {
    // FindIndex may return Count(), for an empty set or an item beyond the last, so the bound is
    // tested before the element is read.
    return index < Count() && m_comparer(item, m_internalList[static_cast<std::size_t>(index)]) == 0;
  }

  std::vector<T> m_internalList;
  Comparer m_comparer;
};
