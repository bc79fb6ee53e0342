#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// Items kept sorted by rising priority; equal priorities in the order they were added.
template <class T>
class qvPriorityQueue {
 public:
  // Walks the live queue: a step fails once the index reaches the queue's current count.
  class Enumerator {
   public:
    explicit Enumerator(const qvPriorityQueue& collection) : m_collection(&collection) {}

    bool MoveNext() {
      if (m_nCurrentIndex + 1 >= m_collection->nCount()) {
        m_nCurrentIndex = m_collection->nCount();
        m_bHasCurrent = false;
        return false;
      }
      m_currentItem = m_collection->m_internalList[static_cast<std::size_t>(++m_nCurrentIndex)];
      m_bHasCurrent = true;
      return true;
    }
    // Valid after a successful MoveNext.
    const T& Current() const {
      if (!m_bHasCurrent) throw std::out_of_range("Enumerator has no current item.");
      return m_currentItem;
    }
    void Reset() {
      m_nCurrentIndex = -1;
      m_currentItem = T{};
      m_bHasCurrent = false;
    }
    void Dispose() {}

   private:
    const qvPriorityQueue* m_collection;
    int m_nCurrentIndex = -1;
    T m_currentItem{};
    bool m_bHasCurrent = false;
  };

  int nCount() const { return static_cast<int>(m_internalList.size()); }

  void Add(int nPriority, T item) {
    std::size_t index = FindIndex(nPriority);
    while (index < m_priorityList.size() && m_priorityList[index] == nPriority) ++index;
    m_internalList.insert(m_internalList.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    m_priorityList.insert(m_priorityList.begin() + static_cast<std::ptrdiff_t>(index), nPriority);
  }

  const T& Peek() const {
    RequireItems();
    return m_internalList.front();
  }
  int PeekPriority() const {
    RequireItems();
    return m_priorityList.front();
  }
  T Pop() {
    RequireItems();
    T item = std::move(m_internalList.front());
    m_internalList.erase(m_internalList.begin());
    m_priorityList.erase(m_priorityList.begin());
    return item;
  }

  void Clear() {
    m_internalList.clear();
    m_priorityList.clear();
  }
  std::vector<T> ToArray() const { return m_internalList; }

  // Every item into the array from index 0 (or nIndex); std::out_of_range when they do not fit.
  void CopyTo(std::span<T> arrayArray) const { CopyTo(arrayArray, 0); }
  void CopyTo(std::span<T> arrayArray, int nIndex) const {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) + m_internalList.size() > arrayArray.size())
      throw std::out_of_range("Destination array is not long enough.");
    std::copy(m_internalList.begin(), m_internalList.end(), arrayArray.begin() + nIndex);
  }
  // nCount items from the queue's item nIndex on, into the array from index 0.
  void CopyTo(std::span<T> arrayArray, int nIndex, int nCount) const {
    if (nIndex < 0 || nCount < 0 || static_cast<std::size_t>(nIndex) + nCount > m_internalList.size() ||
        static_cast<std::size_t>(nCount) > arrayArray.size())
      throw std::out_of_range("Source or destination range is outside the arrays.");
    std::copy_n(m_internalList.begin() + nIndex, nCount, arrayArray.begin());
  }

  Enumerator GetEnumerator() const { return Enumerator(*this); }

 private:
  // First position whose priority is not below nPriority.
  std::size_t FindIndex(int nPriority) const {
    std::size_t low = 0, high = m_priorityList.size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (m_priorityList[middle] < nPriority)
        low = middle + 1;
      else
        high = middle;
    }
    return low;
  }
  void RequireItems() const {
    if (m_internalList.empty()) throw std::out_of_range("Priority queue does not have any element.");
  }

  std::vector<T> m_internalList;
  std::vector<int> m_priorityList;
};
