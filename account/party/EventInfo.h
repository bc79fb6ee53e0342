#pragma once

#include <cstdint>
#include <string>

#include "toolkit/json/qvJsonValue.h"

// One special event the backend has scheduled: its model and its dates.
class EventInfo {
 public:
  EventInfo() = default;
  // An entry of the backend's event list. A value of the wrong type raises, as the dictionary
  // getters do; the dates are read as unsigned, the type they have.
  explicit EventInfo(const qvJsonObjectPtr& dic);

  // Begin and end are both part of the event.
  bool IsEventRunning(std::uint32_t nDate) const { return m_dateBegin <= nDate && nDate <= m_dateEnd; }
  std::uint32_t GetTimeUntilStart(std::uint32_t nDate) const { return nDate < m_dateBegin ? m_dateBegin - nDate : 0; }
  std::uint32_t GetRemainTime(std::uint32_t nDate) const { return IsEventRunning(nDate) ? m_dateEnd - nDate : 0; }
  // The end's day and month in UTC, "dd/MM".
  std::string GetEndDateString() const;

  int m_nEventId = 0;
  std::string m_sEventModelId;
  std::uint32_t m_dateBegin = 0;
  std::uint32_t m_dateEnd = 0;
};
