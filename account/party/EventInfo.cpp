/*
 * Builds a scheduled event from a backend dictionary, with 0 or empty text for missing keys, and
 * formats its end date for display.
 */
#include "account/party/EventInfo.h"

#include <chrono>
#include <cstdio>

#include "toolkit/qvDicTools.h"

EventInfo::EventInfo(const qvJsonObjectPtr& dic)
    : m_nEventId(qvDicTools::GetValueInt32(dic, "nEventId", 0)),
      m_sEventModelId(qvDicTools::GetValueString(dic, "sEventModelId", "")),
      m_dateBegin(qvDicTools::GetValueUInt32(dic, "begin", 0)),
      m_dateEnd(qvDicTools::GetValueUInt32(dic, "end", 0)) {}

std::string EventInfo::GetEndDateString() const {
  using namespace std::chrono;
  // Rounds the seconds since 1970 down to a whole day: 86399 gives "01/01", 86400 gives "02/01".
  const year_month_day date{floor<days>(sys_seconds{seconds{m_dateEnd}})};
  char sText[8];
  std::snprintf(sText, sizeof(sText), "%02u/%02u", static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()));
  return sText;
}
