#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/assets/Asset.h"
#include "toolkit/debug/qvCultureCompare.h"
#include "toolkit/debug/qvSortedSet.h"

// A snapshot of every loaded asset of type T on the current device, largest first; the largest
// MAX_LINE_COUNT entries are kept in an array. Assets hidden and never saved are left out.
template <class T>
class qvMemory {
 public:
  struct MemoryData {
    std::string m_sName;
    std::int64_t m_nBytes = 0;
    // Tells apart assets of equal size and name, so that no asset is refused by the set.
    std::int64_t m_nInstanceId = 0;
  };

  // Larger sizes first; equal sizes by name, the later one in the device's text order first; then
  // by asset, so that two different assets are never equal.
  struct MemoryDataComparer {
    int operator()(const MemoryData& a, const MemoryData& b) const {
      if (a.m_nBytes != b.m_nBytes) return a.m_nBytes > b.m_nBytes ? -1 : 1;
      if (const int byName = qvCultureCompare(b.m_sName, a.m_sName); byName != 0) return byName;
      return a.m_nInstanceId < b.m_nInstanceId ? -1 : (a.m_nInstanceId > b.m_nInstanceId ? 1 : 0);
    }
  };

  // Entries kept per snapshot, per device and asset type (10 unless set).
  static int MAX_LINE_COUNT() { return engine::Context::Require().registry().template Get<LineCount>().value; }
  static void SetMaxLineCount(int nCount) {
    engine::Context::Require().registry().template Get<LineCount>().value = std::max(nCount, 0);
  }

  qvMemory() : m_memoryDataArray(static_cast<std::size_t>(MAX_LINE_COUNT())) {}

  void Init() { m_sortedAssets = std::make_unique<qvSortedSet<MemoryData>>(MemoryDataComparer{}); }

  // Does nothing before Init and after Destroy.
  void SnapMemory() {
    if (!m_sortedAssets) return;
    m_sortedAssets->Clear();
    m_nMemorySize = 0;
    if (const engine::AssetList* list = engine::AssetList::Current()) {
      for (const T* asset : list->template FindObjectsOfTypeAll<T>()) {
        if (asset->hideFlags() == engine::HideFlags::HideAndDontSave) continue;
        m_sortedAssets->Add({asset->name(), asset->RuntimeMemorySize(), asset->instanceId()});
        m_nMemorySize += asset->RuntimeMemorySize();
      }
    }
    const int kept = std::min({MAX_LINE_COUNT(), static_cast<int>(m_memoryDataArray.size()), m_sortedAssets->Count()});
    m_nMemoryCount = std::max(kept, 0);
    for (int i = 0; i < m_nMemoryCount; ++i) m_memoryDataArray[static_cast<std::size_t>(i)] = (*m_sortedAssets)[i];
  }

  void Destroy() {
    if (m_sortedAssets) m_sortedAssets->Clear();
    m_sortedAssets.reset();
  }

  const std::vector<MemoryData>& dataArray() const { return m_memoryDataArray; }
  int nDataCount() const { return m_nMemoryCount; }
  std::int64_t nDataSize() const { return m_nMemorySize; }

  static bool IsObjectInArray(const std::vector<T*>* objects, const T* o) {
    return objects != nullptr && std::find(objects->begin(), objects->end(), o) != objects->end();
  }

 private:
  struct LineCount {
    int value = 10;
  };

  std::unique_ptr<qvSortedSet<MemoryData>> m_sortedAssets;
  std::vector<MemoryData> m_memoryDataArray;
  int m_nMemoryCount = 0;
  std::int64_t m_nMemorySize = 0;
};
