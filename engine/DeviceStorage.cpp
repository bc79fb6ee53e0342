/*
 * Changes the full flag and the file name together; a completed write clears both.
 */
#include "engine/DeviceStorage.h"

namespace engine {

void DeviceStorage::ReportFull(std::string_view sWhere) {
  m_bFull = true;
  m_sFullAt = sWhere;
}

void DeviceStorage::ReportWritten() {
  m_bFull = false;
  m_sFullAt.clear();
}

}  // namespace engine
