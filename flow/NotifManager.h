#pragma once

#include <cstdint>
#include <limits>
#include <string>

// The device's local notifications: scheduled when the game goes to the background (energy full
// again, next party starting), cancelled when it comes back. The root owns the one instance.
class NotifManager {
 public:
  enum class NotifType : int { Energy = 0, Party = 1, Count = 2 };
  // The plugin takes its delay as a 32-bit count of milliseconds: about 24.8 days.
  static constexpr std::int64_t kMaxDelayMs = std::numeric_limits<std::int32_t>::max();
  // A party closer than this gets no notification.
  static constexpr std::int64_t kMinPartyLeadSeconds = 10;

  // Cancels every notification still pending, from this run or an earlier one.
  void Init(bool bRegister);
  void Register() {}
  void ClearBadgeNumber() {}
  void CancelAll();
  // Energy full again; then, once the first-time tutorial is over, the next party's start.
  void Setup();
  // Nothing for an empty title. Delays are counted in 64 bits and brought down to the plugin's
  // limit; a delay below 0 shows at once.
  void Send(int nId, const std::string& sTitle, const std::string& sDescription, std::int64_t nTimeMs);
};
