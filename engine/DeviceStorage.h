#pragma once

#include <string>
#include <string_view>

namespace engine {

// What one device knows of its own storage. The writers that live on the device (its
// preferences, a service running in the game's process) report a write refused for want of
// space and a write that went through: the storage is full from the first until the second.
// The game reads it to tell the player that the device, not the network, is at fault.
class DeviceStorage {
 public:
  // sWhere: the file the refused write was going to.
  void ReportFull(std::string_view sWhere);
  void ReportWritten();

  bool full() const { return m_bFull; }
  // The file of the last refused write while full; empty otherwise.
  const std::string& fullAt() const { return m_sFullAt; }

 private:
  bool m_bFull = false;
  std::string m_sFullAt;
};

}  // namespace engine
